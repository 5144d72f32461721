// The page around the game: loads the game's three files side by side (the wasm compiles while the
// data downloads), checks the data, shows one progress bar, lays the canvas out by the game's own
// fitting rule, and starts the game on the player's first click or key (browsers allow sound only
// after one). Every failure names what went wrong in the player's words; the toolchain's own
// messages go to the console. Around the game: full screen and sound controls, a note while the
// game stands still for lost focus, and a worker that keeps the files for play offline.
'use strict';
(function () {
  var body = document.body;
  var files = {
    js: body.dataset.js,
    wasm: body.dataset.wasm,
    data: body.dataset.data
  };
  var WASM_BYTES = Number(body.dataset.wasmBytes);
  var DATA_BYTES = Number(body.dataset.dataBytes);
  var DATA_SHA256 = body.dataset.dataSha256;

  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');
  var cover = document.getElementById('cover');
  var statusLine = document.getElementById('status');
  var progress = document.getElementById('progress');
  var bar = progress.firstElementChild;
  var startButton = document.getElementById('start');
  var retryButton = document.getElementById('retry');
  var header = document.querySelector('header');
  var controls = document.getElementById('controls');
  var fullButton = document.getElementById('full');
  var soundButton = document.getElementById('sound');
  var turnNote = document.getElementById('turn');
  var keptNote = document.getElementById('kept');
  var pausedNote = document.getElementById('paused');
  // A touch screen as the main pointer: the player taps.
  var touch = !!(window.matchMedia && matchMedia('(pointer: coarse)').matches);
  var started = false;  // the game's main has run
  var ended = false;    // the game has stopped (its own fatal error, or an abort)
  var failed = false;

  // kind: 'error', 'news' (good news, such as a new version) or '' (a plain note).
  function showCover(text, kind) {
    statusLine.textContent = text;
    statusLine.className = kind;
    progress.hidden = true;
    startButton.hidden = true;
    cover.className = '';
    cover.hidden = false;
    hidePaused();
    showControls();
  }

  // A failure the player can do something about: Retry loads the page (and so every file) again.
  function fail(text, retryLabel, news) {
    if (failed) return;
    failed = true;
    showCover(text, news ? 'news' : 'error');
    if (news) console.info('Pulsewake: ' + text);
    else console.error('Pulsewake: ' + text);
    if (retryLabel !== null) {
      retryButton.textContent = retryLabel || 'Retry';
      retryButton.hidden = false;
      retryButton.focus();
    }
  }
  retryButton.addEventListener('click', function () { location.reload(); });

  // The offline worker answered with the copy it keeps (service-worker.js marks why: no network,
  // no answer in time, or the server's 502, 503 or 504): the player should know this may not be
  // the site's latest.
  if (body.dataset.kept) {
    keptNote.textContent = (navigator.onLine === false ? 'You are offline' : 'The server did not answer') +
      ': this is the copy kept on this device.';
    keptNote.hidden = false;
  }

  // --- Layout: nothing above the game where space is short; the rule itself is the game's. -------
  var framed = (function () { try { return window.top !== window; } catch (e) { return true; } })();
  var layoutNow = null;  // the game's layout function, once its program runs

  function layout() {
    // A frame, a short page (a phone on its side) or a narrow one (a phone upright) gets the
    // game alone; the header's how-to-play moves onto the start cover.
    body.classList.toggle('bare', framed || window.innerHeight < 560 || window.innerWidth < 640);
    // A phone held upright shows a strip of the picture: turning it gives a bigger one.
    turnNote.hidden = !(touch && window.innerHeight > window.innerWidth);
    if (layoutNow) layoutNow(stage.clientWidth, stage.clientHeight, window.devicePixelRatio || 1);
    placeControls();
    placePaused();
  }

  // The controls sit in the header where it shows; in a bare page or in full screen (the play area
  // alone) in a corner of the play area beside the picture, or, with no room, only over the cover.
  function placeControls() {
    var inStage = body.classList.contains('bare') || !!fullElement();
    var home = inStage ? stage : header;
    if (controls.parentNode !== home) home.appendChild(controls);
    if (!inStage) {
      controls.className = '';
      return;
    }
    var s = stage.getBoundingClientRect(), c = canvas.getBoundingClientRect();
    controls.className = '';
    var w = controls.offsetWidth + 16, h = controls.offsetHeight + 16;
    if (s.right - c.right >= w || c.top - s.top >= h) return;
    if (s.bottom - c.bottom >= h) {
      controls.className = 'below';
      return;
    }
    // A phone on its side: the margin beside the picture is narrow, the buttons go one above the other.
    controls.className = 'side';
    if (s.right - c.right >= controls.offsetWidth + 16) return;
    controls.className = 'over';
  }

  // The controls show over the picture only while it is covered (the start cover, the paused note).
  function showControls() {
    body.classList.toggle('covered', !cover.hidden || !pausedNote.hidden);
  }
  window.addEventListener('resize', layout);
  // The pixel ratio changes without a resize when the window moves to another monitor (or zooms).
  (function watchRatio() {
    if (!window.matchMedia) return;
    var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var again = function () {
      if (query.removeEventListener) query.removeEventListener('change', again);
      else query.removeListener(again);
      layout();
      watchRatio();
    };
    if (query.addEventListener) query.addEventListener('change', again);
    else query.addListener(again);
  })();
  layout();

  // --- Full screen, where the browser offers it (prefixed where only that exists). --------------
  var fullEnabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  function fullElement() { return document.fullscreenElement || document.webkitFullscreenElement; }
  // In full screen a phone is asked to lie on its side, where the browser allows it; where it does
  // not, the game plays on as it is.
  function fullChanged() {
    layout();
    var orientation = screen.orientation;
    if (fullElement() && orientation && orientation.lock) {
      try {
        var locked = orientation.lock('landscape');
        if (locked && locked.catch) locked.catch(function () {});
      } catch (e) { /* not offered here */ }
    }
  }
  fullButton.hidden = !fullEnabled;
  fullButton.addEventListener('click', function () {
    if (fullElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      return;
    }
    var ask = stage.requestFullscreen || stage.webkitRequestFullscreen;
    var asked = ask && ask.call(stage);
    if (asked && asked.catch) asked.catch(function () {});
  });
  document.addEventListener('fullscreenchange', fullChanged);
  document.addEventListener('webkitfullscreenchange', fullChanged);
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // --- Paused: the game stands still while the page has lost the focus (its own loop sees to
  // that). The note says so; its layer over the play area takes the click or tap that goes on, so
  // that one never reaches the game as a move. -------------------------------------------------
  var away = false;         // the window lost the focus and has not had it back
  var pressedNote = false;  // a press on the note's layer that has not yet become its click
  var hideTimer = 0;

  // Beside the picture where there is room (below it, else above it), else in the header in place
  // of the how-to words; over the picture, dimmed, only where there is neither.
  function placePaused() {
    if (pausedNote.hidden) return;
    var s = stage.getBoundingClientRect(), c = canvas.getBoundingClientRect();
    var text = pausedNote.firstElementChild, band;
    var howto = header.querySelector('.howto').getBoundingClientRect();
    pausedNote.className = '';
    text.style.left = text.style.width = text.style.height = '';
    if (s.bottom - c.bottom >= 40) {
      band = Math.min(s.bottom - c.bottom, 80);
      text.style.top = Math.round(c.bottom - s.top + (band - text.offsetHeight) / 2) + 'px';
    } else if (c.top - s.top >= 40) {
      band = Math.min(c.top - s.top, 80);
      text.style.top = Math.round(c.top - s.top - band + (band - text.offsetHeight) / 2) + 'px';
    } else if (!fullElement() && howto.height > 0 && howto.width >= 160) {
      pausedNote.className = 'header';
      text.style.left = Math.round(howto.left) + 'px';
      text.style.width = Math.round(howto.width) + 'px';
      text.style.top = Math.floor(howto.top) + 'px';
      text.style.height = Math.ceil(howto.height) + 'px';
    } else {
      pausedNote.className = 'dim';
      text.style.top = '';
    }
  }

  function showPaused() {
    clearTimeout(hideTimer);
    pressedNote = false;
    pausedNote.firstElementChild.textContent = touch ? 'Paused. Tap to go on.' : 'Paused. Click to go on.';
    pausedNote.hidden = false;
    placePaused();
    showControls();
  }

  function hidePaused() {
    clearTimeout(hideTimer);
    pressedNote = false;
    pausedNote.hidden = true;
    showControls();
  }

  window.addEventListener('blur', function () {
    if (!started || ended || failed) return;
    away = true;
    showPaused();
  });
  // The focus comes back either by a click on the page (the note's layer takes it: its press comes
  // just after the focus) or from elsewhere (a key, another window closing): then the note goes
  // once no press has come.
  window.addEventListener('focus', function () {
    away = false;
    if (pausedNote.hidden) return;
    clearTimeout(hideTimer);
    hideTimer = setTimeout(function () { if (!pressedNote) hidePaused(); }, 400);
  });
  ['pointerdown', 'mousedown', 'touchstart', 'pointerup', 'mouseup', 'touchend'].forEach(function (type) {
    pausedNote.addEventListener(type, function (event) {
      event.stopPropagation();
      if (type === 'pointerdown') pressedNote = true;
    });
  });
  pausedNote.addEventListener('click', function (event) {
    event.stopPropagation();
    hidePaused();
    // A click on the page is the page in front again, whether or not the browser said so.
    if (away) {
      away = false;
      window.dispatchEvent(new FocusEvent('focus'));
    }
  });

  // --- Sound on and off: the game's sound goes out through one gain of the page's, so muting is at
  // once and unmuting finds the music where it stands now (it went on unheard). The browser may
  // remember the choice for the next visit; the game itself writes nothing. -------------------
  var muted = false;
  try { muted = window.localStorage.getItem('pulsewake-muted') === '1'; } catch (e) { /* no storage */ }
  var gain = null;
  var routed = null;  // the game's sound node that goes through the gain

  function routeSound() {
    var sdl = window.Module && Module.SDL2;
    var audio = sdl && sdl.audioContext;
    var node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!audio || !node) return;
    if (!gain || gain.context !== audio) {
      gain = audio.createGain();
      gain.connect(audio.destination);
    }
    if (routed !== node) {
      node.disconnect();
      node.connect(gain);
      routed = node;
    }
    gain.gain.value = muted ? 0 : 1;
  }

  // The game opens its sound device with its first sound, some passes after it starts: look for
  // it a few times a second until it is there (or a minute has gone without sound).
  function routeSoundOnceOpen() {
    var tries = 240;
    var timer = setInterval(function () {
      routeSound();
      if (routed || ended || --tries <= 0) clearInterval(timer);
    }, 250);
  }

  function showSound() {
    soundButton.textContent = muted ? 'Unmute' : 'Mute';
  }
  soundButton.addEventListener('click', function () {
    muted = !muted;
    try { window.localStorage.setItem('pulsewake-muted', muted ? '1' : '0'); } catch (e) { /* none */ }
    showSound();
    routeSound();
  });
  showSound();

  // --- What cannot work at all. -----------------------------------------------------------------
  if (location.protocol === 'file:') {
    fail('This page must be opened through a web server, not as a file.\n' +
         'From the folder that holds it, run:  python3 -m http.server\n' +
         'then open http://localhost:8000/', null);
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which the game needs.\n' +
         'Please use a current Firefox, Chromium, Chrome, Edge or Safari.', null);
    return;
  }

  // --- Loading. -----------------------------------------------------------------------------------
  // Steps of the start, for measuring it (bench/web_load.py); nothing else reads them.
  function mark(name) {
    if (window.performance && performance.mark) performance.mark(name);
  }
  var received = { wasm: 0, data: 0 };
  var checking = false;  // the data's digest runs
  var shownAt = 0;
  function showProgress(now) {
    if (failed) return;
    // A few times a second is enough for the eye; every chunk would keep a slow phone busy
    // laying out the page while the bytes wait.
    if (!now) {
      var t = Date.now();
      if (t - shownAt < 100) return;
      shownAt = t;
    }
    var total = WASM_BYTES + DATA_BYTES, got = received.wasm + received.data;
    bar.style.width = Math.min(100, 100 * got / total) + '%';
    statusLine.textContent = checking && got >= total ? 'Checking…' : 'Loading… ' +
      (got / 1048576).toFixed(1) + ' of ' + (total / 1048576).toFixed(1) + ' MB';
  }

  function LoadError(text, retryLabel, news) {
    this.message = text;
    this.retryLabel = retryLabel;
    this.news = news;
  }

  // The game's files a page names, if it is the game's page (of any build): a server's own page
  // (an error, a login, a provider's notice) may be HTML too, but names no such files.
  function gameFiles(html) {
    var page = new DOMParser().parseFromString(html, 'text/html').body;
    if (!page) return null;
    var named = [page.dataset.js, page.dataset.wasm, page.dataset.data];
    var kinds = ['js', 'wasm', 'data'];
    for (var i = 0; i < kinds.length; i++) {
      if (!new RegExp('^pulsewake\\.[0-9a-f]{10}\\.' + kinds[i] + '$').test(named[i] || '')) return null;
    }
    return named;
  }

  // A file of this build that the server does not have: either it is gone because a newer build
  // replaced it (this page is older than the site), or it is really missing.
  function missing(name, response) {
    // The whole address: a path alone that starts with "//" names another host.
    return fetch(location.href.split('#')[0], { cache: 'no-cache' }).then(function (page) {
      return page.ok ? page.text() : '';
    }).catch(function () { return ''; }).then(function (html) {
      var named = html ? gameFiles(html) : null;
      if (named && named.indexOf(name) < 0) {
        throw new LoadError('A new version of Pulsewake is out. Reload the page to play it.', 'Reload',
                            true);
      }
      throw new LoadError('The game\'s file ' + name + ' is missing on the server (' + response.status +
        (response.statusText ? ' ' + response.statusText : '') + ').\nIt must sit next to this page.');
    });
  }

  function interrupted(name, got, expected) {
    return new LoadError('The download of the game\'s file ' + name + ' was interrupted: ' + got +
      ' of ' + expected + ' bytes arrived, so the file is damaged.\n' +
      'Retry, or copy the game\'s files to the server again if this repeats.');
  }

  // Asks for a file of the game; resolves with the response once the server has said it has it.
  function download(kind) {
    var name = files[kind];
    return fetch(name).catch(function () {
      throw new LoadError('The download of the game\'s file ' + name + ' was interrupted: the server ' +
        'did not answer.');
    }).then(function (response) {
      if (!response.ok) return missing(name, response);
      return response;
    });
  }

  function counted(kind, response) {
    var name = files[kind];
    var reader = response.body.getReader();
    return new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (step) {
          if (step.done) {
            controller.close();
            return;
          }
          received[kind] += step.value.length;
          showProgress();
          controller.enqueue(step.value);
        }, function () {
          controller.error(interrupted(name, received[kind], kind === 'wasm' ? WASM_BYTES : DATA_BYTES));
        });
      }
    });
  }

  function readAll(kind, response, expected) {
    var name = files[kind];
    if (!response.body || !response.body.getReader || typeof ReadableStream !== 'function') {
      return response.arrayBuffer().catch(function () {
        throw interrupted(name, 0, expected);
      }).then(function (buffer) {
        received[kind] = buffer.byteLength;
        return buffer;
      });
    }
    // Straight into one buffer of the size expected (a longer file is read on, to be reported).
    var reader = response.body.getReader();
    var all = new Uint8Array(expected), at = 0;
    function pump() {
      return reader.read().then(function (step) {
        if (step.done) return at === all.length ? all.buffer : all.buffer.slice(0, at);
        if (at + step.value.length > all.length) {
          var bigger = new Uint8Array(Math.max(all.length * 2, at + step.value.length));
          bigger.set(all.subarray(0, at));
          all = bigger;
        }
        all.set(step.value, at);
        at += step.value.length;
        received[kind] = at;
        showProgress();
        return pump();
      });
    }
    return pump().catch(function () {
      throw interrupted(name, at, expected);
    });
  }

  // The wasm compiles while it downloads where the server says what it is (application/wasm);
  // otherwise once it has arrived.
  function loadWasm() {
    var name = files.wasm;
    return download('wasm').then(function (response) {
      var type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
      if (type === 'application/wasm' && WebAssembly.compileStreaming && response.body &&
          typeof ReadableStream === 'function') {
        var streamed = new Response(counted('wasm', response),
                                    { headers: { 'Content-Type': 'application/wasm' } });
        return WebAssembly.compileStreaming(streamed).catch(function (e) {
          if (e instanceof LoadError) throw e;
          if (received.wasm !== WASM_BYTES) throw interrupted(name, received.wasm, WASM_BYTES);
          throw damaged(name, e);
        });
      }
      return readAll('wasm', response, WASM_BYTES).then(function (buffer) {
        if (buffer.byteLength !== WASM_BYTES) throw interrupted(name, buffer.byteLength, WASM_BYTES);
        return WebAssembly.compile(buffer).catch(function (e) { throw damaged(name, e); });
      });
    });
  }

  function damaged(name, why) {
    if (why) console.error('Pulsewake: ' + name + ': ' + why);
    return new LoadError('The game\'s file ' + name + ' is damaged: its contents do not match.\n' +
      'Please copy the game\'s files to the server again.');
  }

  function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
      return ('0' + b.toString(16)).slice(-2);
    }).join('');
  }

  // Resolves with the data once all of it has arrived (its size checked).
  function loadData() {
    var name = files.data;
    return download('data').then(function (response) {
      return readAll('data', response, DATA_BYTES);
    }).then(function (data) {
      if (data.byteLength !== DATA_BYTES) throw interrupted(name, data.byteLength, DATA_BYTES);
      mark('pulsewake-data');
      return data;
    });
  }

  // Resolves once the data's digest matches. The digest is only offered on secure pages (https,
  // localhost); the size was checked anyway. It works on its own copy of the bytes, so it runs
  // while the game's program sets up its files from them: nothing of the game runs before the
  // gate, and the gate waits for the digest.
  function checkData(data) {
    if (!window.crypto || !crypto.subtle) return Promise.resolve();
    checking = true;
    showProgress(true);
    var digesting = crypto.subtle.digest('SHA-256', data);
    return digesting.then(function (digest) {
      checking = false;
      mark('pulsewake-checked');
      if (hex(digest) !== DATA_SHA256) throw damaged(files.data);
      if (!failed) statusLine.textContent = 'Starting…';
    });
  }

  function runProgram() {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = files.js;
      script.onload = function () {
        mark('pulsewake-script');
        resolve();
      };
      script.onerror = function () {
        fetch(files.js, { method: 'HEAD', cache: 'no-cache' }).then(function (response) {
          return response.ok ? reject(new LoadError('The download of the game\'s file ' + files.js +
            ' was interrupted.')) : missing(files.js, response);
        }, function () {
          reject(new LoadError('The download of the game\'s file ' + files.js + ' was interrupted.'));
        }).catch(reject);
      };
      document.body.appendChild(script);
    });
  }

  // --- The game's module. -------------------------------------------------------------------------
  var wasmModule = null;
  var gameData = null;

  var Module = window.Module = {
    canvas: canvas,
    noInitialRun: true,
    // The game decodes its own pictures and sounds from the data; the browser decoding them too
    // would only delay the start (and need blob: URLs the page's policy does not allow).
    noImageDecoding: true,
    noAudioDecoding: true,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // Only the canvas takes the keyboard, and it never has the focus: the game is played with
    // the mouse, and the browser keeps its own keys (reload, full screen, ...).
    preRun: [function () { Module.ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas'; }],
    locateFile: function (path) {
      if (/\.wasm$/.test(path)) return files.wasm;
      if (/\.data$/.test(path)) return files.data;
      return path;
    },
    // The wasm was compiled while the data downloaded; instantiating it is quick.
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(wasmModule, imports).then(function (instance) {
        receive(instance, wasmModule);
      }, function (e) {
        console.error('Pulsewake: the game could not start: ' + e);
        fail('The game could not start. (The reason is in the web console.)');
      });
      return {};
    },
    // The data was fetched and checked before the game's program was run.
    getPreloadedPackage: function (name, size) {
      var data = gameData;
      gameData = null;
      return data && data.byteLength === size ? data : null;
    },
    onAbort: function (what) {
      console.error('Pulsewake: the game stopped: ' + what);
      // The game's own fatal error has shown its box already, and says what to do when closed.
      if (ended) return;
      ended = true;
      stopSound();
      if (started) fail('The game has stopped. Reload the page to play again.\n' +
                        '(The reason is in the web console.)', 'Reload');
      else fail('The game could not start. (The reason is in the web console.)');
    },
    onRuntimeInitialized: function () {
      mark('pulsewake-runtime');
      layoutNow = Module._pulsewake_layout;
      layout();
      runtimeReady();
    },
    pulsewakeMessageBox: function (title, text) {
      console.error(title + '\n' + text);
      document.getElementById('abort-text').textContent = text;
      var box = document.getElementById('abort');
      if (box.showModal) box.showModal(); else alert(title + '\n\n' + text);
    },
    pulsewakeEnded: function () {
      ended = true;
      stopSound();
    }
  };

  function stopSound() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'closed') audio.suspend();
  }

  // After the game's fatal error, once its box is dismissed: say what is left to do.
  document.getElementById('abort').addEventListener('close', function () {
    if (ended) showCover('The game has stopped. Reload the page to play again.', '');
  });

  function showGate() {
    if (failed) return;
    mark('pulsewake-gate');
    progress.hidden = true;
    statusLine.textContent = '';
    startButton.textContent = touch ? 'Tap to start' : 'Click to start';
    startButton.hidden = false;
    // A shared run's link names the run on the gate, or says why it cannot be watched (share.js).
    if (window.pulsewakeShare) window.pulsewakeShare.gate(startButton, statusLine);
    cover.className = 'gate';
    // The gate's click (or Enter, Space on its button) unlocks sound and starts the game; it is
    // not a click of the game, which sees only what happens on the canvas afterwards.
    cover.addEventListener('click', start, { once: true });
    startButton.focus();
    keepOffline();
  }

  // --- Offline: a worker keeps this build's files once they have all arrived (so it never
  // competes with the first download). Where workers are refused, the page works as without. ----
  function keepOffline() {
    try {
      if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
      navigator.serviceWorker.register('service-worker.js').catch(function (e) {
        console.info('Pulsewake: the game is not kept for play offline: ' + e);
      });
    } catch (e) {
      console.info('Pulsewake: the game is not kept for play offline: ' + e);
    }
  }

  function start(event) {
    event.preventDefault();
    cover.hidden = true;
    showControls();
    started = true;
    // The gate's click brought the page in front (the game takes it so too).
    away = false;
    try {
      Module.callMain([]);
    } catch (e) {
      if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
    }
    // The game's window now exists: give it the play area's size.
    layout();
    // A shared run's mission starts now, before the game's first pass (share.js).
    if (window.pulsewakeShare) window.pulsewakeShare.started();
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended' && !ended) audio.resume();
    routeSound();
    if (!routed) routeSoundOnceOpen();
  }

  // Anything thrown from the game's program while it runs: the reason for the console, a plain
  // word for the player (the game's own fatal errors show their box instead).
  window.addEventListener('error', function (event) {
    if (ended || failed) return;
    console.error('Pulsewake: the game stopped on an error: ' + event.message);
    ended = true;
    stopSound();
    fail(started ? 'The game has stopped. Reload the page to play again.\n' +
                   '(The reason is in the web console.)'
                 : 'The game could not start. (The reason is in the web console.)',
         started ? 'Reload' : undefined);
  });

  function failLoading(error) {
    if (error instanceof LoadError) fail(error.message, error.retryLabel, error.news);
    else {
      console.error('Pulsewake: ' + error);
      fail('The game could not start. (The reason is in the web console.)');
    }
  }

  var runtimeReady;
  var runtime = new Promise(function (resolve) { runtimeReady = resolve; });
  showProgress(true);
  var wasmReady = loadWasm();
  var dataReady = loadData();
  wasmReady.then(function () { mark('pulsewake-wasm'); }, function () {});
  Promise.all([wasmReady, dataReady]).then(function (both) {
    wasmModule = both[0];
    var checked = checkData(both[1]);
    gameData = both[1];
    return Promise.all([checked, runProgram(), runtime]);
  }).then(showGate, failLoading);
})();
