// The page's side of the browser build: the command line from the page's address, the
// writable folder kept in IndexedDB across reloads, and the signals a test reads.
//
//   index.html                           the game
//   index.html?level=12&autoplay         any of the game's options: ?name=value is --name value
//   index.html?script=my.txt&epoch=1     a headless script (fetched from beside the page) on
//                                        the virtual clock and a data folder of its own;
//                                        its log is in /lumbrix.log
(function () {
  var DATA = '/data';
  var params = new URLSearchParams(window.location.search);
  // The console is the page's terminal: it gets the whole log (also kept in the data folder).
  var args = ['--data-dir', DATA, '--assets', '/assets', '--verbose',
              '--size', Math.max(16, window.innerWidth) + 'x' + Math.max(16, window.innerHeight)];
  var script = params.get('script');
  // Only a script served with the page: a link must not make the game run another site's
  // taps and file writes (a dump can name any file, the player's data folder too).
  if (script && new URL(script, window.location.href).origin !== window.location.origin) {
    console.error('lumbrix: the script ' + script + ' is not served with the page; not run');
    script = null;
  }
  params.forEach(function (value, name) {
    if (name === 'script') return;
    args.push('--' + name);
    if (value !== '') args.push(value);
  });
  if (script) args.push('--headless', '--script', '/script.txt', '--log', '/lumbrix.log');
  Module.arguments = args;

  // Files of the writable folder, with their sizes and times: what changed since the last copy.
  function fingerprint() {
    var parts = [];
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path);
        else parts.push(path + ':' + st.size + ':' + st.mtime.getTime());
      });
    })(DATA);
    return parts.join('|');
  }

  var synced = '';
  var syncing = false;
  var storage = true; // false once IndexedDB has failed (a private window, say): one line, then no retries
  // Called after every frame (and when the tab is hidden or the game ends): a write is in
  // IndexedDB within a frame or so of the store returning from it.
  Module.lumbrixPersist = function () {
    if (syncing || !storage) return;
    var now = fingerprint();
    if (now === synced) return;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        storage = false;
        console.error('lumbrix: cannot keep the data folder in IndexedDB (' + err +
                      '); progress made now will not be kept');
        return;
      }
      synced = now;
    });
  };
  // True when nothing written is waiting to reach IndexedDB.
  Module.lumbrixSaved = function () {
    return storage && !syncing && fingerprint() === synced;
  };
  Module.lumbrixEnded = function (code) {
    Module.lumbrixExitCode = code;
    Module.lumbrixPersist();
    if (!script) Module.setStatus('The game has ended. Reload the page to play again.');
  };

  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdir(DATA);
    if (script) {
      // A script starts from a fresh data folder of its own, as a headless run on an empty
      // --data-dir does, and leaves the player's saved game alone.
      storage = false;
      addRunDependency('lumbrix-script');
      fetch(script).then(function (reply) {
        if (!reply.ok) throw new Error('HTTP ' + reply.status);
        return reply.arrayBuffer();
      }).then(function (body) {
        FS.writeFile('/script.txt', new Uint8Array(body));
      }).catch(function (err) {
        console.error('lumbrix: cannot fetch the script ' + script + ': ' + err);
      }).finally(function () {
        removeRunDependency('lumbrix-script');
      });
      return;
    }
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('lumbrix-data');
    FS.syncfs(true, function (err) {
      if (err) {
        storage = false;
        console.error('lumbrix: cannot read the data folder from IndexedDB (' + err +
                      '); the game starts afresh and keeps nothing');
      }
      synced = fingerprint();
      removeRunDependency('lumbrix-data');
    });
  }]);

  document.addEventListener('visibilitychange', function () {
    if (document.hidden && Module.lumbrixPersist) Module.lumbrixPersist();
  });
})();
