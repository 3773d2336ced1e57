// The suites under node see the host's environment (HOME, TMPDIR, XDG_*), as on Linux, and their
// own program file named by VANTOR_PROGRAM (node's own would be the answer otherwise).
var Module = typeof Module != 'undefined' ? Module : {};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  for (var key in process.env) ENV[key] = process.env[key];
  var program = process.env.VANTOR_PROGRAM;
  if (!program) return;
  var readlink = FS.readlink;
  FS.readlink = function(path) {
    return path == '/proc/self/exe' ? program : readlink.apply(FS, arguments);
  };
});
