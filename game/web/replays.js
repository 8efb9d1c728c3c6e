// The page's offer of the last battle's recording, to attach to a bug report: once the data
// folder holds one, a small link in the middle of the page's foot, where no screen has a
// button, saves it as a file. The game keeps its recordings in replays/ as
// battle-NNNNNNNN.txt, so the greatest name is the last battle.
(function () {
  var FOLDER = '/data/replays';
  var NAME = /^battle-[0-9]{8}\.txt$/;
  var link = null;

  // The last battle's file name, or null when there is none yet.
  function lastReplay() {
    var names;
    try {
      names = FS.readdir(FOLDER).filter(function (n) { return NAME.test(n); });
    } catch (e) {
      return null;
    }
    names.sort();
    return names.length ? names[names.length - 1] : null;
  }
  Module.lumbrixLastReplay = lastReplay;

  function save() {
    var name = lastReplay();
    if (!name) return;
    var blob = new Blob([FS.readFile(FOLDER + '/' + name)], {type: 'text/plain'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }

  function offer() {
    if (link || !lastReplay()) return;
    link = document.createElement('a');
    link.id = 'lumbrix-last-replay';
    link.href = '#';
    link.textContent = 'last battle \u2913';
    link.title = 'Save the recording of the last battle, to attach to a bug report';
    link.style.cssText = 'position:fixed;left:50%;transform:translateX(-50%);bottom:2px;' +
        'padding:1px 6px;font:11px sans-serif;color:#fff;background:rgba(0,0,0,0.35);' +
        'border-radius:3px;text-decoration:none;z-index:1';
    link.addEventListener('click', function (event) {
      event.preventDefault();
      save();
    });
    document.body.appendChild(link);
  }

  // A battle's file is written when it ends; a look every two seconds is enough to offer it.
  Module.postRun = (Module.postRun || []).concat([function () {
    offer();
    setInterval(offer, 2000);
  }]);
})();
