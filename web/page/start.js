// The start: what cannot work at all is said at once; otherwise the game's files load, and the
// game starts on the player's first click or key on the gate (browsers allow sound only after
// one). From then on, the game's end or a fault in its program is said in the player's words.
(function (page) {
  'use strict';
  var el = page.el;
  var abortBox = document.getElementById('abort');

  function stopped() {
    page.ended = true;
    page.stopSound();
  }

  // The game's own fatal error shows its box first, and says what to do once it is closed.
  pulsewake.on('message', function (title, text) {
    console.error(title + '\n' + text);
    document.getElementById('abort-text').textContent = text;
    if (abortBox.showModal) abortBox.showModal(); else alert(title + '\n\n' + text);
  });
  abortBox.addEventListener('close', function () {
    if (page.ended) page.showCover('The game has stopped. Reload the page to play again.', '');
  });
  pulsewake.on('ended', stopped);
  pulsewake.on('abort', function (what) {
    console.error('Pulsewake: the game stopped: ' + what);
    if (page.ended) return;
    stopped();
    if (page.started) page.fail('The game has stopped. Reload the page to play again.\n' +
                                '(The reason is in the web console.)', 'Reload');
    else page.fail('The game could not start. (The reason is in the web console.)');
  });

  // Anything thrown from the game's program while it runs: the reason for the console, a plain
  // word for the player (the game's own fatal errors show their box instead).
  window.addEventListener('error', function (event) {
    if (page.ended || page.failed) return;
    console.error('Pulsewake: the game stopped on an error: ' + event.message);
    stopped();
    page.fail(page.started ? 'The game has stopped. Reload the page to play again.\n' +
                             '(The reason is in the web console.)'
                           : 'The game could not start. (The reason is in the web console.)',
              page.started ? 'Reload' : undefined);
  });

  function showGate() {
    if (page.failed) return;
    page.mark('pulsewake-gate');
    el.progress.hidden = true;
    el.status.textContent = '';
    el.start.textContent = page.touch ? 'Tap to start' : 'Click to start';
    el.start.hidden = false;
    // A shared run's link names the run on the gate, or says why it cannot be watched.
    page.share.gate(el.start, el.status);
    page.today.gate();
    page.runs.gate();
    el.cover.className = 'gate';
    // The gate's click (or Enter, Space on its button) unlocks sound and starts the game; it is
    // not a click of the game, which sees only what happens on the canvas afterwards.
    el.cover.addEventListener('click', start, { once: true });
    el.start.focus();
    page.keepOffline();
  }

  function start(event) {
    event.preventDefault();
    el.cover.hidden = true;
    page.showControls();
    page.started = true;
    page.inFront();
    var today = page.today.started();
    pulsewake.main();
    // The game's window now exists: give it the play area's size.
    page.layout();
    var mine = page.runs.started();  // one of the player's own runs, picked on the cover
    // A shared run's mission, or today's where the click was on its button, starts now, before the
    // game's first pass; the player's own run once it is proved.
    page.share.started(today || mine !== null);
    if (today) page.today.play();
    else if (mine !== null) page.share.watch(mine);
    page.startSound();
  }

  page.layout();
  if (location.protocol === 'file:') {
    page.fail('This page must be opened through a web server, not as a file.\n' +
              'From the folder that holds it, run:  python3 -m http.server\n' +
              'then open http://localhost:8000/', null);
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    page.fail('This browser cannot run WebAssembly, which the game needs.\n' +
              'Please use a current Firefox, Chromium, Chrome, Edge or Safari.', null);
  } else {
    page.load(showGate);
  }
})(page);
