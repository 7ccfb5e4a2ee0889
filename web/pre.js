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

  // Files of the game kept apart from its main data package. The page's own pictures (its loading
  // screen is the launch screen: the same backdrop and logo) are read from the page's copies, so
  // they cross the network once; the match's package is fetched while the home screen shows.
  var pagePictures = {'UI/home_bg.png': 'home_bg.png', 'UI/logo.png': 'logo.png'};
  var matchPackage = 'suitstorm-match.data';
  function locate(name) { return Module.locateFile ? Module.locateFile(name, '') : name; }
  function put(where, bytes) {
    var dir = where.slice(0, where.lastIndexOf('/'));
    FS.mkdirTree(dir);
    FS.writeFile(where, bytes);
  }
  // The match's package: a little-endian 32-bit length, that many bytes of JSON listing
  // [path, size] in order, then the files' bytes one after the other (web/pack.mjs).
  function unpack(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.length < 4) throw new Error(matchPackage + ' is cut off');
    var head = view.getUint32(0, true);
    if (4 + head > bytes.length) throw new Error(matchPackage + ' is cut off');
    var list = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + head)));
    var at = 4 + head, files = [];
    list.forEach(function (entry) {
      if (at + entry[1] > bytes.length) throw new Error(matchPackage + ' is cut off');
      files.push([entry[0], bytes.subarray(at, at + entry[1])]);
      at += entry[1];
    });
    if (at !== bytes.length) throw new Error(matchPackage + ' has ' + (bytes.length - at) + ' bytes too many');
    // Written only once all of it is known to be whole: the game never reads half a package.
    files.forEach(function (f) { put('/data/' + f[0], f[1]); });
  }

  if (!inBrowser) {
    // Under node (the headless bot) every file is read from beside the program before main: this
    // emscripten would hand a path to node's fetch, which takes only URLs.
    if (typeof process === 'object') {
      var fs = require('fs'), path = require('path');
      var beside = function (name) { return path.join(__dirname, name); };
      if (!Module.wasmBinary) Module.wasmBinary = fs.readFileSync(beside('suitstorm.wasm'));
      Module.preRun = Module.preRun || [];
      Module.preRun.push(function () {
        for (var where in pagePictures) put('/data/' + where, fs.readFileSync(beside(pagePictures[where])));
        unpack(new Uint8Array(fs.readFileSync(beside(matchPackage))));
      });
    }
    return;
  }

  // The page's pictures, before main: the browser has them already (the loading screen shows
  // them), so this asks its cache, not the network.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    Object.keys(pagePictures).forEach(function (where) {
      var name = pagePictures[where];
      addRunDependency('picture ' + name);
      fetch(locate(name)).then(function (r) {
        if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (buffer) {
        put('/data/' + where, new Uint8Array(buffer));
        removeRunDependency('picture ' + name);
      }).catch(function (e) {
        if (Module.onDownloadFailed) Module.onDownloadFailed(name, e);
      });
    });
  });

  // The match's package, in the background once the home screen takes taps (the program asks,
  // engine/io/LaterData.cpp): a failed try is tried again a few times, then the state is
  // "failed" and the page tells the player when the game needs it.
  var later = {state: 'idle', error: null, tries: 0, done: []};
  Module.onLaterData = function (then) {
    if (later.state === 'here') then(); else later.done.push(then);
  };
  Module.fetchLaterData = function () {
    if (later.state !== 'idle') return;
    later.state = 'arriving';
    later.askedMs = performance.now();
    var attempt = function () {
      later.tries++;
      fetch(locate(matchPackage)).then(function (r) {
        if (!r.ok) throw new Error(matchPackage + ': HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (buffer) {
        unpack(new Uint8Array(buffer));
        later.state = 'here';
        console.log('suitstorm: the match\'s files are in (' + (buffer.byteLength / 1048576).toFixed(2) + ' MB)');
        later.done.splice(0).forEach(function (f) { f(); });
      }).catch(function (e) {
        console.warn('suitstorm: downloading the match\'s files, try ' + later.tries + ': ' + e);
        if (later.tries < 3) { setTimeout(attempt, 2000 * later.tries); return; }
        later.state = 'failed';
        later.error = e;
        if (later.needed && Module.onDownloadFailed) Module.onDownloadFailed(matchPackage, e);
      });
    };
    attempt();
  };
  // For the program (engine/io/LaterData.cpp): 0 here, 1 arriving, 2 failed. Asked by a caller
  // that needs the files, the download starts if it has not, and a failure is told to the player.
  Module.laterDataState = function (needed) {
    if (needed) {
      later.needed = true;
      if (later.state === 'idle') Module.fetchLaterData();
      if (later.state === 'failed' && Module.onDownloadFailed) Module.onDownloadFailed(matchPackage, later.error);
    }
    return later.state === 'here' ? 0 : later.state === 'failed' ? 2 : 1;
  };
  window.suitstormLaterData = later;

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
