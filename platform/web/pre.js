// The page's files: the packed content at /vantor (the program folder, read-only, so the game keeps
// what it writes in the user's folders), and the user's folders in IndexedDB under /home/web_user,
// read in before the game starts and written back after every save and when the page is hidden.
var Module = typeof Module != 'undefined' ? Module : {};
(function() {
  var home = '/home/web_user';
  // A reload or a closed tab ends the page before IndexedDB has finished a write-back: when the
  // page goes, the files written since the last finished write-back are also put into
  // localStorage (which writes at once), and put back at the next start over an older copy.
  var kept = 'vantor-unsaved-files', kMaxFile = 262144, kMaxAll = 2097152;
  var storedUpTo = 0;  // every file written before this time (ms) is in IndexedDB
  var keptAt = 0;      // when files were last put into localStorage
  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }
  function newerFiles(since) {
    var found = [], total = 0;
    (function walk(dir) {
      FS.readdir(dir).forEach(function(name) {
        if (name == '.' || name == '..') return;
        var path = dir + '/' + name, st;
        try { st = FS.lstat(path); } catch (e) { return; }
        if (FS.isDir(st.mode)) return walk(path);
        if (!FS.isFile(st.mode) || st.mtime.getTime() < since || st.size > kMaxFile || total + st.size > kMaxAll) return;
        var bytes = FS.readFile(path), text = '';
        for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        found.push({path: path, time: st.mtime.getTime(), bytes: text});
        total += st.size;
      });
    })(home);
    return found;
  }
  function keepUnsaved() {
    var s = storage();
    if (!s) return;
    try {
      var files = newerFiles(storedUpTo);
      if (!files.length) return;
      s.setItem(kept, JSON.stringify(files));
      keptAt = Date.now();
    } catch (e) {
      console.log('vantor: the unsaved files could not be kept: ' + e);
    }
  }
  // Puts back what a page that went kept, where IndexedDB had no newer copy; true if any.
  function putBackKept() {
    var s = storage(), files = null, any = false;
    try { files = s && JSON.parse(s.getItem(kept) || 'null'); } catch (e) {}
    if (!Array.isArray(files)) return false;
    files.forEach(function(f) {
      if (!f || typeof f.path != 'string' || typeof f.bytes != 'string' || typeof f.time != 'number' ||
          f.path.indexOf(home + '/') != 0 || /\/\.\.?(\/|$)/.test(f.path)) return;
      var st = null;
      try { st = FS.stat(f.path); } catch (e) {}
      if (st && st.mtime.getTime() >= f.time) return;
      try {
        FS.mkdirTree(f.path.slice(0, f.path.lastIndexOf('/')));
        var bytes = new Uint8Array(f.bytes.length);
        for (var i = 0; i < bytes.length; i++) bytes[i] = f.bytes.charCodeAt(i) & 255;
        FS.writeFile(f.path, bytes);
        FS.utime(f.path, f.time, f.time);
        any = true;
      } catch (e) {
        console.log('vantor: ' + f.path + ' could not be put back: ' + e);
      }
    });
    return any;
  }

  // Opening the saves' database takes a while, most of all on a new profile where it is made: it
  // is asked for at once, while the program is still being compiled, as IDBFS (version 21, one
  // store FILE_DATA with a timestamp index) opens it. IDBFS reads the files through it before main
  // (not earlier: it writes them into the program's memory).
  var savesDb = typeof indexedDB == 'undefined' ? null : new Promise(function(resolve) {
    try {
      var request = indexedDB.open(home, 21);
      request.onupgradeneeded = function(e) {
        var db = e.target.result;
        var store = db.objectStoreNames.contains('FILE_DATA') ? e.target.transaction.objectStore('FILE_DATA')
                                                              : db.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function(e) { e.preventDefault(); resolve(null); };
    } catch (e) {
      resolve(null);
    }
  });
  // The saved files are read at once too, in one transaction, while the program compiles and the
  // content arrives: {path: IDBFS entry}, or null where that fails (IDBFS then reads them itself).
  var savedFiles = !savesDb ? null : savesDb.then(function(db) {
    if (!db) return null;
    return new Promise(function(resolve) {
      try {
        var store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
        var keys = store.getAllKeys(), values = store.getAll();
        values.onsuccess = function() {
          var entries = {};
          keys.result.forEach(function(key, i) { entries[key] = values.result[i]; });
          resolve(entries);
        };
        values.onerror = function(e) { e.preventDefault(); resolve(null); };
      } catch (e) {
        resolve(null);
      }
    });
  });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    FS.mount(IDBFS, {}, home);
    addRunDependency('vantor-saves');
    var readDone = function(err) {
      if (err) console.log('vantor: saved files could not be read: ' + err);
      // What was put back goes to IndexedDB too; until it is there, a page that goes keeps it
      // again with the rest.
      var putBack = putBackKept();
      storedUpTo = putBack ? 0 : Date.now();
      if (putBack) setTimeout(sync, 0);
      removeRunDependency('vantor-saves');
    };
    // The files read ahead are stored as IDBFS stores what it reads (the user's folders are empty
    // here): parents before their files. A damaged entry is left out, the others still come.
    var storeRead = function(entries) {
      var paths = Object.keys(entries).filter(function(p) {
        return p.indexOf(home + '/') == 0 && !/\/\.\.?(\/|$)/.test(p);
      }).sort();
      var failed = null;
      paths.forEach(function(path) {
        IDBFS.storeLocalEntry(path, entries[path], function(err) {
          if (err) failed = (failed ? failed + '; ' : '') + path + ': ' + err;
        });
      });
      readDone(failed);
    };
    if (!savesDb) {
      FS.syncfs(true, readDone);
    } else {
      Promise.all([savesDb, savedFiles]).then(function(found) {
        var db = found[0], entries = found[1];
        // Another version of Emscripten's IDBFS opens its database and reads its files itself.
        var ours = db && IDBFS.DB_VERSION == 21 && IDBFS.DB_STORE_NAME == 'FILE_DATA';
        if (ours && !IDBFS.dbs[home]) IDBFS.dbs[home] = db;
        if (ours && entries && typeof IDBFS.storeLocalEntry == 'function') storeRead(entries);
        else FS.syncfs(true, readDone);
      });
    }
    FS.symlink('/vantor/vantor', '/proc/self/exe');

    var syncing = false, again = false, waiting = [];
    function sync(done) {
      if (done) waiting.push(done);
      if (syncing) { again = true; return; }
      syncing = true;
      var started = Date.now();
      FS.syncfs(false, function(err) {
        syncing = false;
        if (err) {
          console.log('vantor: saving to the browser failed: ' + err);
        } else {
          storedUpTo = Math.max(storedUpTo, started);
          // IndexedDB now has what localStorage kept.
          var s = storage();
          if (s && started >= keptAt) try { s.removeItem(kept); } catch (e) {}
        }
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
    // writes when the page is hidden go with these.
    window.addEventListener('visibilitychange', function() {
      if (document.visibilityState != 'hidden') return;
      keepUnsaved();
      sync();
    });
    window.addEventListener('pagehide', function() {
      keepUnsaved();
      sync();
    });
  });
})();

// The music, most of the content's bytes, comes after the first frame, so that the picture is up
// sooner: the menu's track first, then the others together. Until a track is in, the music module
// waits for it (Module.lateContent answers platform::LateContentArriving).
(function() {
  var program = '/vantor';
  var lateFiles = Module['lateFiles'] || [];
  Module['lateContent'] = {};
  lateFiles.forEach(function(name) { Module['lateContent'][program + '/' + name] = true; });
  Module['fetchLateContent'] = function() {
    var fetchOne = function(name) {
      return fetch(name).then(function(response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function(bytes) {
        FS.writeFile(program + '/' + name, new Uint8Array(bytes), {canOwn: true});
        FS.chmod(program + '/' + name, 292 /* 0444 */);
      }).catch(function(e) {
        console.log('vantor: ' + name + ' could not be fetched: ' + e);
      }).then(function() {
        delete Module['lateContent'][program + '/' + name];
      });
    };
    if (!lateFiles.length) return;
    fetchOne(lateFiles[0]).then(function() { return Promise.all(lateFiles.slice(1).map(fetchOne)); });
  };
})();
Module['onRuntimeInitialized'] = function() {
  // The content is the program's own: nothing is written beside it.
  FS.chmod('/vantor', 365 /* 0555 */);
  FS.chmod('/vantor/data', 365);
};
