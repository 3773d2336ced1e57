// The program under node (tests): the host's files under /host, the working folder the same, and
// the program file named by VANTOR_PROGRAM (a Linux build's program, whose folder holds the content).
var Module = typeof Module != 'undefined' ? Module : {};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  for (var key in process.env) ENV[key] = process.env[key];
  FS.mkdir('/host');
  FS.mount(NODEFS, {root: '/'}, '/host');
  var program = process.env.VANTOR_PROGRAM || '';
  if (program) FS.symlink('/host' + require('path').resolve(program), '/proc/self/exe');
  FS.chdir('/host' + process.cwd());
});
