// Runs before the program in the browser build: the player's folder kept in IndexedDB (read
// before main, written back after every settings save) and owned by one tab at a time, sound
// resumed by the first touch, the download's progress and failure reported to the page, and the
// page's hooks.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var inBrowser = typeof window === 'object' && typeof document === 'object';
  // Where the desktop keeps it too: $HOME/.local/share/suitstorm.
  var playerDir = '/home/web_user/.local/share/suitstorm';
  // The page's address may add a few of the program's options (?args=--seed+7+--verbose), for
  // watching bots and for tests. Only these: a link must not point the game at other folders or
  // files of its own.
  var fromPage = {'--seed': 1, '--verbose': 0, '--bot': 0, '--autoplay': 0, '--matches': 1,
                  '--difficulty': 1, '--overview': 0, '--ai-count': 1, '--no-zone': 0};
  function pageArguments() {
    var out = [];
    var given = new URLSearchParams(location.search).get('args');
    if (!given) return out;
    var words = given.split(/\s+/).filter(Boolean);
    for (var i = 0; i < words.length; ++i) {
      var w = words[i];
      if (!Object.prototype.hasOwnProperty.call(fromPage, w)) {
        var why = w.indexOf('--') === 0 ? 'the page address may not set ' + w : '"' + w + '" is not an option';
        console.warn('suitstorm: ' + why + '; ignored');
        if (Module.onOptionDropped) Module.onOptionDropped(why);
        continue;
      }
      out.push(w);
      if (fromPage[w] && i + 1 < words.length && /^[A-Za-z0-9._-]+$/.test(words[i + 1])) out.push(words[++i]);
    }
    return out;
  }
  if (!Module.arguments && inBrowser) Module.arguments = ['--assets', '/data'].concat(pageArguments());
  // In a page the program's main returns only when it could not start (a running game keeps its
  // frame loop): the page says so instead of staying on its loading bar.
  if (inBrowser) {
    Module.postRun = Module.postRun || [];
    Module.postRun.push(function () {
      if (typeof EXITSTATUS === 'number' && EXITSTATUS !== 0 && Module.onProgramEnded) Module.onProgramEnded(EXITSTATUS);
    });
  }
  if (!inBrowser) {
    // Under node (the headless bot) the program reads its code from beside itself: this
    // emscripten would hand the path to node's fetch, which takes only URLs.
    if (typeof process === 'object' && !Module.wasmBinary)
      Module.wasmBinary = require('fs').readFileSync(require('path').join(__dirname, 'suitstorm.wasm'));
    return;
  }

  var syncing = false, again = false;
  function flush() {
    // A tab that does not own the player's data never writes it: its copy would undo the owner's.
    if (Module.suitstormDataBusy) return;
    // One write-back at a time; a save during one queues exactly one more.
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('suitstorm: cannot store the player data in IndexedDB: ' + err);
      if (again) { again = false; flush(); }
      else if (!err && inBrowser) window.suitstormStored = (window.suitstormStored || 0) + 1;
    });
  }
  Module.flushPlayerData = flush;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // One tab owns the player's data, as one program owns a data folder on the desktop: the Web
    // Lock is held for the page's life and freed by the browser however the tab goes. A page
    // waits a moment for it (a reload's old page may still be letting go), then, refused, plays
    // without saving (the program reads suitstormDataBusy and tells the player).
    if (typeof navigator === 'object' && navigator.locks && navigator.locks.request) {
      var waiting = true;
      var answered = function () { if (waiting) { waiting = false; removeRunDependency('player-data-lock'); } };
      var giveUp = typeof AbortController === 'function' ? new AbortController() : null;
      var timer = giveUp && setTimeout(function () { giveUp.abort(); }, 2000);
      addRunDependency('player-data-lock');
      navigator.locks.request('suitstorm-player-data', giveUp ? {signal: giveUp.signal} : {ifAvailable: true}, function (lock) {
        if (timer) clearTimeout(timer);
        if (!lock) Module.suitstormDataBusy = true;
        answered();
        if (lock) return new Promise(function () {});
      }).catch(function (e) {
        if (e && e.name === 'AbortError') Module.suitstormDataBusy = true;
        else console.warn('suitstorm: no Web Lock on the player data (' + e + '); saving as the only tab');
        answered();
      });
    }
    FS.mkdirTree(playerDir);
    if (typeof indexedDB === 'undefined') {
      console.warn('suitstorm: this browser has no IndexedDB; medals and skins last until the page closes');
      return;
    }
    FS.mount(IDBFS, {}, playerDir);
    addRunDependency('player-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('suitstorm: cannot read the player data from IndexedDB: ' + err);
      removeRunDependency('player-data');
    });
    // The settings store saves by renaming its finished temporary file over the old one: that
    // rename is the moment the save is whole, so it is written back then.
    var rename = FS.rename;
    FS.rename = function (from, to) {
      rename(from, to);
      if (FS.lookupPath(to).path.indexOf(playerDir + '/') === 0) flush();
    };
  });

  // Browsers start Web Audio suspended until the page is touched.
  function resumeSound() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state !== 'running' && !document.hidden) c.audioCtx.resume();
    }
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeSound, {capture: true, passive: true});
  });
  Module.audioState = function () {
    if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return 'none';
    return AL.currentCtx.audioCtx.state;
  };
})();
