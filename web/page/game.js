// The one door between the page and the game's program (the toolchain's Module, its exports, its
// canvas and SDL's sound): the page's other parts, the tests and the benchmarks reach the game
// through window.pulsewake alone, so the toolchain's names live in this file only.
(function () {
  'use strict';
  var Module = null;  // the program's module, from load() on
  var loaded = false;  // its runtime is up: its exports answer
  var environment = {};
  var listeners = { pass: [], scene: [], ended: [], abort: [], message: [] };

  function emit(name, args) {
    listeners[name].slice().forEach(function (listener) { listener.apply(null, args); });
  }

  function text(name, types, args) { return Module.ccall(name, 'string', types || [], args || []); }

  function limit() { return Module._pulsewake_run_limit(); }

  // SDL's sound, once the game has opened its device (with its first sound).
  function sdlAudio() { return (Module && Module.SDL2) || null; }

  // Runs the program (its script's file name `files.js`) on `canvas`, with its wasm compiled
  // (`wasm`) and its data fetched and checked (`data`, its file `files.data`). Resolves once its
  // runtime is up, before its main has run; rejects with 'script' where the script did not load.
  // `scriptRan` (optional) is called once the script has run.
  function load(canvas, files, wasm, data, scriptRan) {
    return new Promise(function (resolve, reject) {
      Module = window.Module = {
        canvas: canvas,
        noInitialRun: true,
        // The game decodes its own pictures and sounds from the data; the browser decoding them
        // too would only delay the start (and need blob: URLs the page's policy does not allow).
        noImageDecoding: true,
        noAudioDecoding: true,
        print: function (line) { console.log(line); },
        printErr: function (line) { console.warn(line); },
        // Only the canvas takes the keyboard, and it never has the focus: the game is played with
        // the mouse, and the browser keeps its own keys (reload, full screen, ...).
        preRun: [function () {
          Module.ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
          Object.keys(environment).forEach(function (name) { Module.ENV[name] = environment[name]; });
        }],
        locateFile: function (path) {
          if (/\.wasm$/.test(path)) return files.wasm;
          if (/\.data$/.test(path)) return files.data;
          return path;
        },
        // The wasm was compiled while the data downloaded; instantiating it is quick.
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(wasm, imports).then(function (instance) {
            receive(instance, wasm);
          }, function (e) {
            reject(new Error('the game could not start: ' + e));
          });
          return {};
        },
        // The data was fetched and checked before the program was run.
        getPreloadedPackage: function (name, size) {
          var given = data;
          data = null;
          return given && given.byteLength === size ? given : null;
        },
        onAbort: function (what) { emit('abort', [what]); },
        onRuntimeInitialized: function () {
          loaded = true;
          resolve();
        },
        pulsewakePass: function () { emit('pass', arguments); },
        pulsewakeScene: function (scene) { emit('scene', [scene]); },
        pulsewakeEnded: function (status) { emit('ended', [status]); },
        pulsewakeMessageBox: function (title, words) {
          if (listeners.message.length) emit('message', [title, words]);
          else alert(title + '\n\n' + words);
        }
      };
      var script = document.createElement('script');
      script.src = files.js;
      script.onload = function () { if (scriptRan) scriptRan(); };
      script.onerror = function () { reject('script'); };
      document.body.appendChild(script);
    });
  }

  window.pulsewake = {
    load: load,
    // Whether the program's runtime is up (its exports answer).
    loaded: function () { return loaded; },
    // The game's main: it opens its window and starts its loop, then returns to the browser.
    main: function () {
      try {
        Module.callMain([]);
      } catch (e) {
        if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
      }
    },
    // The game fits its picture into the play area (CSS pixels and the device pixel ratio);
    // 0 while its program is not loaded.
    layout: function (width, height, ratio) {
      return loaded ? Module._pulsewake_layout(width, height, ratio) : 0;
    },
    // Listeners: 'pass' (start, cost, scene, place in the pacing window, the latest copy's cost),
    // 'scene' (its name, at each change), 'ended' (the game stopped on its own), 'abort' (what
    // stopped the program), 'message' (a box's title and text; without a listener, alert()).
    // What a pass listener throws stops the game, as a fault of the pass would.
    on: function (name, listener) { listeners[name].push(listener); },
    off: function (name, listener) {
      var at = listeners[name].indexOf(listener);
      if (at >= 0) listeners[name].splice(at, 1);
    },
    // A variable of the game's environment, set before its runtime starts (SDL's renderer, for a
    // benchmark); the page itself sets none.
    environment: function (name, value) { environment[name] = String(value); },
    // The sound: the AudioContext SDL made, and the game's own output node before the page's; null
    // until the game has opened its device.
    audio: function () { var sdl = sdlAudio(); return (sdl && sdl.audioContext) || null; },
    soundNode: function () {
      var sdl = sdlAudio();
      return (sdl && sdl.audio && sdl.audio.scriptProcessorNode) || null;
    },
    // The picture as the game last put it on the canvas (its 2D copy), or null where it draws
    // through WebGL or has drawn nothing yet.
    shown: function () { return (Module && Module.pulsewakeShown) || null; },
    canvas: function () { return Module ? Module.canvas : null; },
    // Shared runs, in the game's own code: reading a link's text, its refusal, watching it, and
    // the link and the words of the mission just ended.
    run: {
      // The longest text worth handing over: a longer one is refused by its length.
      limit: limit,
      // The difficulty of a sound text (kept for watch()), or -1 (damaged), -2 (newer version).
      open: function (run) {
        return Module.ccall('pulsewake_run_open', 'number', ['string'], [run.slice(0, limit() + 1)]);
      },
      // Why the latest text was refused (or the latest mission has no link): in words, and the
      // refusal's code name ('' when none).
      error: function () { return text('pulsewake_run_error'); },
      refusal: function () { return text('pulsewake_run_refusal'); },
      label: function (difficulty) {
        return text('pulsewake_difficulty_label', ['number'], [difficulty]);
      },
      // The opened text's mission from the next pass; false when none was opened.
      watch: function () { return !!Module._pulsewake_run_watch(); },
      stop: function () { Module._pulsewake_run_stop(); },
      link: function () { return text('pulsewake_run_link'); },
      summary: function () { return text('pulsewake_run_summary'); },
      // The day the opened text's run is the mission of ("2026-12-17"), or '' for another run.
      day: function () { return text('pulsewake_run_day'); }
    },
    // The mission of the day, for a date of the player's calendar (month 1..12): its difficulty
    // (-1 for a date the game has none for), and starting it from the next pass.
    day: {
      mission: function (year, month, day) { return Module._pulsewake_day_mission(year, month, day); },
      start: function (year, month, day) { return !!Module._pulsewake_day_start(year, month, day); }
    }
  };
})();
