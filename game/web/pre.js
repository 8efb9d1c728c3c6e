// The page's side of the browser build: the command line from the page's address, the
// writable folder kept in IndexedDB across reloads, and the signals a test reads.
//
//   index.html                           the game
//   index.html?level=12&autoplay         start the battle of level 12, a bot playing
//   index.html?epoch=1767225600          the wall-clock time the game sees
//   index.html?trace                     the trace lines, in /trace.txt
//   index.html?print-settings            print every stored setting to the console
//   index.html?renderer=gl               WebGL (or software) whatever stands behind WebGL
//   index.html?script=my.txt&epoch=1     a headless script (fetched from beside the page) on
//                                        the virtual clock and a data folder of its own;
//                                        its log is in /lumbrix.log
//
// Nothing else is taken from the address: any site can link a player to the page, so no
// parameter names a file or a folder (a log "written" over the saved game would wipe it).
(function () {
  var DATA = '/data';
  var params = new URLSearchParams(window.location.search);

  // The canvas is sized in device pixels, so that a phone's dense screen is drawn sharp, but
  // never past a 2560 x 1440 frame's worth of pixels, where a frame costs more than it shows.
  // A page taller than wide (a phone held upright) gets the game as every shape outside
  // the screens' range does, at the nearest between black bars, and in the bar above it a
  // hint to turn the phone.
  var MAX_CANVAS_PIXELS = 2560 * 1440;
  var page = {width: 0, height: 0, upright: null};
  function measurePage() {
    var w = Math.max(1, window.innerWidth);
    var h = Math.max(1, window.innerHeight);
    var upright = h > w;
    if (upright !== page.upright) showTurnHint(upright);
    page.upright = upright;
    var scale = Math.min(window.devicePixelRatio || 1, Math.sqrt(MAX_CANVAS_PIXELS / (w * h)));
    page.width = Math.max(16, Math.round(w * scale));
    page.height = Math.max(16, Math.round(h * scale));
  }
  function showTurnHint(upright) {
    var hint = document.getElementById('turn');
    if (!hint) return;
    hint.style.display = upright ? 'flex' : 'none';
    hint.lastElementChild.textContent = window.matchMedia('(pointer: coarse)').matches
        ? 'Turn your phone sideways for a bigger game' : 'A wider window shows a bigger game';
  }
  // Asked before every frame: the canvas's size in pixels.
  Module.lumbrixCanvasSize = function (at) {
    measurePage();
    HEAP32[at >> 2] = page.width;
    HEAP32[(at >> 2) + 1] = page.height;
  };
  measurePage();

  // What stands behind WebGL, asked on a canvas of its own (the game's is SDL's to take),
  // written to the game's buffer: its length, -1 without WebGL, 0 when the browser does not
  // say. Where it is a rasteriser on the processor (SwiftShader, llvmpipe), the game draws
  // in software, which costs less.
  Module.lumbrixWebGLRenderer = function (buffer, size) {
    var gl = document.createElement('canvas').getContext('webgl');
    if (!gl) return -1;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return stringToUTF8(name, buffer, size);
  };

  // The software renderer's frame on the canvas, a changed rectangle at a time: each row of
  // a rectangle is copied out of the frame's pixels (R, G, B and an unused byte, made
  // opaque here) into one picture of the canvas's size, and only the rectangle is put.
  var screen = null;
  Module.lumbrixPutRects = function (pixels, pitch, width, height, rects, count) {
    if (!screen || screen.width !== width || screen.height !== height) {
      var context = Module.canvas.getContext('2d', {alpha: false});
      if (!context) return;
      var image = context.createImageData(width, height);
      screen = {width: width, height: height, context: context, image: image,
                data: new Uint32Array(image.data.buffer)};
    }
    var data = screen.data;
    var stride = pitch >> 2;
    for (var i = 0; i < count; i++) {
      var r = (rects >> 2) + 4 * i;
      var x = HEAP32[r], y = HEAP32[r + 1], w = HEAP32[r + 2], h = HEAP32[r + 3];
      for (var row = y; row < y + h; row++) {
        var from = (pixels >> 2) + row * stride + x;
        var to = row * width + x;
        for (var k = 0; k < w; k++) data[to + k] = HEAPU32[from + k] | 0xff000000;
      }
      screen.context.putImageData(screen.image, 0, 0, x, y, w, h);
    }
  };

  // Each parameter the page takes: the game's option, and what its value must look like
  // (null: it takes none, and a value given is not looked at).
  var OPTIONS = {
    'level': {option: '--level', value: /^[0-9]{1,2}$/},
    'autoplay': {option: '--autoplay', value: null},
    'epoch': {option: '--epoch', value: /^-?[0-9]{1,12}$/},
    'trace': {option: '--trace', file: '/trace.txt'},
    'print-settings': {option: '--print-settings', value: null},
    'renderer': {option: '--renderer', value: /^(auto|gl|software)$/},
  };
  // What the page or the game will not take from the address ("lumbrix: --level needs ...")
  // is told over the game, one line: it starts all the same, with its defaults for that.
  Module.thisProgram = 'lumbrix';
  var problems = [];
  function optionProblem(line) {
    console.warn(line);
    problems.push(line.replace(/^lumbrix: /, ''));
    var count = problems.length > 1 ? problems.length + ' options ignored (see the console): '
                                    : 'Option ignored: ';
    Module.lumbrixNotice('option', count + problems[0], 15000);
  }
  // The console is the page's terminal: it gets the whole log (also kept in the data folder),
  // problems as warnings and the rest at its debug level.
  var args = ['--data-dir', DATA, '--assets', '/assets', '--verbose',
              '--size', page.width + 'x' + page.height];
  var script = params.get('script');
  // Only a script served with the page: a link must not make the game run another site's
  // taps and file writes (a dump can name any file, the player's data folder too).
  if (script && new URL(script, window.location.href).origin !== window.location.origin) {
    optionProblem('lumbrix: the script ' + script + ' is not served with the page; not run');
    script = null;
  }
  params.forEach(function (value, name) {
    if (name === 'script') return;
    var known = Object.prototype.hasOwnProperty.call(OPTIONS, name) ? OPTIONS[name] : null;
    if (!known) {
      optionProblem('lumbrix: the page takes no ?' + name + ' (only ?' +
                    Object.keys(OPTIONS).concat('script').join(', ?') + '); ignored');
      return;
    }
    if (known.value && !known.value.test(value)) {
      optionProblem('lumbrix: ?' + name + '=' + value + ' will not do; ignored');
      return;
    }
    args.push(known.option);
    if (known.file) args.push(known.file);
    if (known.value) args.push(value);
  });
  if (script) args.push('--headless', '--script', '/script.txt', '--log', '/lumbrix.log');
  Module.arguments = args;

  Module.printErr = function (line) {
    if (line.indexOf('lumbrix: ') === 0) {
      optionProblem(line);
    } else {
      console.warn(line);
    }
  };

  // Whether anything under the data folder was written, created, renamed or removed since
  // the last copy to IndexedDB began: the file system's own calls are watched, so a frame
  // that wrote nothing costs one test of a flag. The log's lines alone start no copy (a
  // battle logs several a second, and each copy rewrites the whole file): they go with the
  // next copy, and when the tab is hidden or the game ends.
  var LOG = DATA + '/log.txt';
  var dirty = false;
  var logged = false; // the log grew since the last copy began
  var saving = null;  // the copy to IndexedDB under way
  var storage = true; // false when nothing is to be kept (a script's run, an unreadable store)
  var failures = 0;   // copies failed in a row
  var retryAt = 0;    // no copy before this time (performance.now()) after a failure
  function pathOf(target) {
    return typeof target === 'string' ? target
         : target && (target.path || (target.mount ? FS.getPath(target) : ''));
  }
  function inData(path) {
    return !path || path[0] !== '/' || path === DATA || path.indexOf(DATA + '/') === 0;
  }
  function watch(name, targets) {
    var call = FS[name];
    FS[name] = function () {
      if (!dirty && targets.length === 0) dirty = true;
      for (var i = 0; !dirty && i < targets.length; i++) {
        var path = pathOf(arguments[targets[i]]);
        if (name === 'write' && path === LOG) {
          logged = true;
        } else if (inData(path)) {
          dirty = true;
        }
      }
      return call.apply(this, arguments);
    };
  }

  // A database closed under the page (the site's data cleared, another page upgrading it) is
  // opened again, empty or not, and the whole folder copied into it at the next frame. A
  // copy that aborts (a full store) says so at once: the file system's own code waits for
  // an answer that never comes.
  function watchDatabase() {
    var open = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      var fresh = !IDBFS.dbs[name];
      open(name, function (err, db) {
        if (!err && fresh) {
          db.onclose = function () {
            if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
            dirty = true;
          };
          db.onversionchange = function () {
            db.close();
            db.onclose();
          };
          var transaction = db.transaction;
          db.transaction = function () {
            var t = transaction.apply(db, arguments);
            t.addEventListener('abort', function () {
              if (saving) saving.finish(t.error ? t.error.name : 'aborted');
            });
            return t;
          };
        }
        callback(err, db);
      });
    };
  }
  function dropDatabase() {
    var db = IDBFS.dbs[DATA];
    delete IDBFS.dbs[DATA];
    try {
      if (db) db.close();
    } catch (e) { /* closed already */ }
  }

  // A copy that fails, or has not finished in 2 s, is tried again with a fresh connection
  // 2 s later. Until one succeeds the page says that progress cannot be kept; what was
  // written stays marked meanwhile, so the next copy takes it.
  var SAVE_PATIENCE_MS = 2000;
  function saveFailed(reason) {
    dirty = true;
    dropDatabase();
    if (failures++ === 0) {
      console.error('lumbrix: cannot save to the browser\'s storage (' + reason + '); trying again');
    }
    retryAt = performance.now() + SAVE_PATIENCE_MS;
    Module.lumbrixNotice('save', 'Progress cannot be saved for now. The game keeps trying.');
  }
  Module.lumbrixCopies = 0; // copies that reached IndexedDB
  function saveDone() {
    Module.lumbrixCopies++;
    if (failures > 0) {
      console.log('lumbrix: saved to the browser\'s storage again');
      Module.lumbrixNotice('save', 'Progress saved again.', 3000);
    }
    failures = 0;
  }
  // Called after every frame, and with `all` (the log too) when the tab is hidden or the
  // game ends: a write is in IndexedDB within a frame or so of the store returning from it.
  Module.lumbrixPersist = function (all) {
    if (all && logged) dirty = true;
    if (!dirty || saving || !storage || performance.now() < retryAt) return;
    dirty = false;
    logged = false;
    var attempt = {};
    attempt.finish = function (err) {
      if (saving !== attempt) return; // given up on: a later copy covers it
      clearTimeout(attempt.timer);
      saving = null;
      if (err) {
        saveFailed(err);
      } else {
        saveDone();
      }
    };
    saving = attempt;
    attempt.timer = setTimeout(function () { attempt.finish('no answer in 2 s'); }, SAVE_PATIENCE_MS);
    try {
      FS.syncfs(false, attempt.finish);
    } catch (e) {
      attempt.finish(e);
    }
  };
  // True when nothing written is waiting to reach IndexedDB.
  Module.lumbrixSaved = function () {
    return storage && !dirty && !saving && failures === 0;
  };
  // The game has ended: the player left (and was asked first), or it could not go on. The
  // page says so and offers to play again, which loads it afresh.
  Module.lumbrixEnded = function (code) {
    Module.lumbrixExitCode = code;
    Module.lumbrixPersist(true);
    var ended = document.getElementById('ended');
    if (script || !ended) return;
    ended.querySelector('p').textContent = code === 0 ? 'Thanks for playing!'
        : 'The game has stopped (the console says why).';
    ended.style.display = 'flex';
    var again = ended.querySelector('button');
    again.onclick = function () { window.location.reload(); };
    again.focus();
  };

  // The in-game host opens its pages (the privacy notice, a promoted app's) in new tabs; a
  // test puts a recorder in place of window.open. 1 when asked of the browser.
  Module.lumbrixOpen = function (url) {
    window.open(url, '_blank', 'noopener');
    return 1;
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
    watchDatabase();
    FS.syncfs(true, function (err) {
      if (err) {
        // Nothing is written back: a store that could not be read may still hold the
        // player's progress, which a fresh game's first save would replace.
        storage = false;
        dropDatabase();
        console.error('lumbrix: cannot read the data folder from IndexedDB (' + err +
                      '); the game starts afresh and keeps nothing');
        Module.lumbrixNotice('save', 'Saved progress cannot be read: this game will not be kept.');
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

  // The game's code, the largest download, fetched here so that it is counted as it comes;
  // it compiles while it streams, as it would without this.
  Module.instantiateWasm = function (imports, receive) {
    fetch(wasmBinaryFile, {credentials: 'same-origin'}).then(function (reply) {
      if (!reply.ok) throw new Error('HTTP ' + reply.status);
      // A compressed reply's length is not the length of what it gives.
      var total = reply.headers.get('Content-Encoding') ? 0
                : Number(reply.headers.get('Content-Length')) || 0;
      var loaded = 0;
      var reader = reply.body.getReader();
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) {
              controller.close();
              return;
            }
            loaded += part.value.length;
            Module.lumbrixProgress('index.wasm', loaded, total);
            controller.enqueue(part.value);
          });
        },
      });
      return WebAssembly.instantiateStreaming(
          new Response(counted, {headers: {'Content-Type': 'application/wasm'}}), imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }).catch(function (err) {
      console.error('lumbrix: the game\'s code cannot be loaded (' + err + ')');
      Module.setStatus('The game cannot be loaded here. Reload the page to try again.');
    });
    return {}; // the exports come to receive()
  };

  // Fullscreen: the corner button and the desktop's keys, F11 and Alt+Enter, which never
  // reach the game.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(function (err) {
        console.warn('lumbrix: no fullscreen here (' + err + ')');
      });
    }
  }
  function fullscreenKey(event) {
    return event.key === 'F11' || (event.key === 'Enter' && event.altKey);
  }
  ['keydown', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (!fullscreenKey(event)) return;
      event.preventDefault();
      event.stopPropagation(); // before SDL's own listeners
      if (type === 'keydown' && !event.repeat) toggleFullscreen();
    }, true);
  });
  (function () {
    var button = document.getElementById('fullscreen');
    if (!button) return;
    if (!document.fullscreenEnabled) {
      button.style.display = 'none';
      return;
    }
    var timer = 0;
    function show() {
      button.classList.add('shown');
      clearTimeout(timer);
      timer = setTimeout(function () { button.classList.remove('shown'); }, 2500);
    }
    button.addEventListener('click', function (event) {
      event.stopPropagation();
      toggleFullscreen();
      show();
    });
    ['pointermove', 'pointerdown'].forEach(function (type) {
      window.addEventListener(type, show, {capture: true, passive: true});
    });
  })();

  // Sound. A browser lets a page's AudioContext run only after a real gesture: a tap that
  // ends, a click, a key (a touchstart alone is not one). Every such gesture asks again
  // until the context runs; a context made after one starts running by itself. A hidden
  // tab suspends it, as the music is paused then.
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function wakeAudio() {
    var context = audioContext();
    if (context && context.state === 'suspended' && !document.hidden) {
      context.resume().catch(function () {}); // refused without a gesture: the next one asks
    }
  }
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wakeAudio, {capture: true, passive: true});
  });

  document.addEventListener('visibilitychange', function () {
    var context = audioContext();
    if (document.hidden) {
      if (context && context.state === 'running') context.suspend();
      if (Module.lumbrixPersist) Module.lumbrixPersist(true);
    } else {
      wakeAudio();
    }
  });
})();
