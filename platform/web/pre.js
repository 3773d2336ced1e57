// The page's files: the packed content at /vantor (the program folder, read-only, so the game keeps
// what it writes in the user's folders), and the user's folders in IndexedDB under /home/web_user,
// read in before the game starts and written back after every save and when the page is hidden.
var Module = typeof Module != 'undefined' ? Module : {};
// The saved files are read from IndexedDB while the program is still being compiled (opening the
// database takes a while, most of all on a new profile); main waits for them.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function() {
  FS.mount(IDBFS, {}, '/home/web_user');
  addRunDependency('vantor-saves');
  FS.syncfs(true, function(err) {
    if (err) console.log('vantor: saved files could not be read: ' + err);
    removeRunDependency('vantor-saves');
  });
});
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var home = '/home/web_user';
  FS.symlink('/vantor/vantor', '/proc/self/exe');

  var syncing = false, again = false, waiting = [];
  function sync(done) {
    if (done) waiting.push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err) console.log('vantor: saving to the browser failed: ' + err);
      if (again) { again = false; sync(); return; }
      var callbacks = waiting; waiting = [];
      callbacks.forEach(function(f) { f(err); });
    });
  }
  // Saves end with a rename of the finished temporary file over the old one.
  var rename = FS.rename;
  FS.rename = function(from, to) {
    var result = rename.apply(FS, arguments);
    if (String(to).indexOf(home + '/') == 0) setTimeout(sync, 0);
    return result;
  };
  Module['syncFiles'] = function() { return new Promise(function(resolve) { sync(resolve); }); };
  // Heard on the window, after the program's own listener on the document: the settings it
  // writes when the page is hidden go with this sync.
  window.addEventListener('visibilitychange', function() {
    if (document.visibilityState == 'hidden') sync();
  });
  window.addEventListener('pagehide', function() { sync(); });
});
Module['onRuntimeInitialized'] = function() {
  // The content is the program's own: nothing is written beside it.
  FS.chmod('/vantor', 365 /* 0555 */);
  FS.chmod('/vantor/data', 365);
};
