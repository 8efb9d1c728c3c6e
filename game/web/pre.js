// The page's side of the browser build: the command line from the page's address, the
// writable folder kept in IndexedDB across reloads, and the signals a test reads.
//
//   index.html                           the game
//   index.html?level=12&autoplay         start the battle of level 12, a bot playing
//   index.html?epoch=1767225600          the wall-clock time the game sees
//   index.html?trace                     the trace lines, in /trace.txt
//   index.html?print-settings            print every stored setting to the console
//   index.html?script=my.txt&epoch=1     a headless script (fetched from beside the page) on
//                                        the virtual clock and a data folder of its own;
//                                        its log is in /lumbrix.log
//
// Nothing else is taken from the address: any site can link a player to the page, so no
// parameter names a file or a folder (a log "written" over the saved game would wipe it).
(function () {
  var DATA = '/data';
  var params = new URLSearchParams(window.location.search);
  // Each parameter the page takes: the game's option, and what its value must look like
  // (null: it takes none, and a value given is not looked at).
  var OPTIONS = {
    'level': {option: '--level', value: /^[0-9]{1,2}$/},
    'autoplay': {option: '--autoplay', value: null},
    'epoch': {option: '--epoch', value: /^-?[0-9]{1,12}$/},
    'trace': {option: '--trace', file: '/trace.txt'},
    'print-settings': {option: '--print-settings', value: null},
  };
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
    var known = Object.prototype.hasOwnProperty.call(OPTIONS, name) ? OPTIONS[name] : null;
    if (!known) {
      console.error('lumbrix: the page takes no ?' + name + ' (only ?' +
                    Object.keys(OPTIONS).concat('script').join(', ?') + '); ignored');
      return;
    }
    if (known.value && !known.value.test(value)) {
      console.error('lumbrix: ?' + name + '=' + value + ' will not do; ignored');
      return;
    }
    args.push(known.option);
    if (known.file) args.push(known.file);
    if (known.value) args.push(value);
  });
  if (script) args.push('--headless', '--script', '/script.txt', '--log', '/lumbrix.log');
  Module.arguments = args;

  // Whether anything under the data folder was written, created, renamed or removed since
  // the last copy to IndexedDB began: the file system's own calls are watched, so a frame
  // that wrote nothing costs one test of a flag.
  var dirty = false;
  var syncing = false;
  var storage = true; // false once IndexedDB has failed (a private window, say): one line, then no retries
  function inData(target) {
    var path = typeof target === 'string' ? target
             : target && (target.path || (target.mount ? FS.getPath(target) : ''));
    return !path || path[0] !== '/' || path === DATA || path.indexOf(DATA + '/') === 0;
  }
  function watch(name, targets) {
    var call = FS[name];
    FS[name] = function () {
      var args = arguments;
      if (!dirty && (targets.length === 0 || targets.some(function (i) { return inData(args[i]); }))) {
        dirty = true;
      }
      return call.apply(this, args);
    };
  }
  // Called after every frame (and when the tab is hidden or the game ends): a write is in
  // IndexedDB within a frame or so of the store returning from it.
  Module.lumbrixPersist = function () {
    if (!dirty || syncing || !storage) return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        storage = false;
        console.error('lumbrix: cannot keep the data folder in IndexedDB (' + err +
                      '); progress made now will not be kept');
      }
    });
  };
  // True when nothing written is waiting to reach IndexedDB.
  Module.lumbrixSaved = function () {
    return storage && !dirty && !syncing;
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
      watch('write', [0]);
      watch('mknod', [0]);
      watch('rename', [0, 1]);
      watch('unlink', [0]);
      watch('rmdir', [0]);
      watch('truncate', [0]);
      watch('ftruncate', []); // by descriptor: always counted
      removeRunDependency('lumbrix-data');
    });
  }]);

  document.addEventListener('visibilitychange', function () {
    if (document.hidden && Module.lumbrixPersist) Module.lumbrixPersist();
  });
})();
