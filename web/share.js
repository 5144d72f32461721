// Shared runs. When a mission's result shows, the page offers its link (…/index.html#run=<text>):
// through the system's share sheet where there is one, otherwise copied, and always in the
// #share-link anchor. A page opened with such a link reads it through the game's own code
// (src/platform/web/share.cpp), then proves it in a worker (the verifier's own check,
// src/driver/prove_worker_main.cpp): the run is offered for watching only once its mission has been
// watched there to the result its link claims, so a viewer is never handed a mission that does not
// end as it says. A damaged link, or one that does not play as it says, is named as such and the
// game is offered instead. A link pasted into the tab later is read and proved the same way.
// Nothing here changes the game.
'use strict';
(function () {
  var body = document.body;
  var box = document.getElementById('share');
  var note = document.getElementById('share-note');
  var stopButton = document.getElementById('share-stop');
  var watchButton = document.getElementById('share-watch');
  var button = document.getElementById('share-button');
  var link = document.getElementById('share-link');
  var said = document.getElementById('share-said');
  var header = document.querySelector('header');
  var stage = document.getElementById('stage');
  var SCENE_TITLE = 'title', SCENE_SELECT = 'select', SCENE_MISSION = 'mission', SCENE_RESULT = 'result';

  var game = null;        // the game's module, from the gate on
  var gate = null;        // the gate's button and status line while the gate shows
  var gateLabel = '';     // what the gate's button says without a link
  var scene = -1;         // the game's scene, once it runs
  var offered = null;     // the text of the proved run the page offers (the gate's or the button's)
  var watching = null;    // the text of the run being watched
  var proof = null;       // { text, answer, waiting }: the latest text sent to the worker
  var worker = null;
  var url = '';
  var summary = '';

  function runText() {
    var hash = location.hash;
    return hash.indexOf('#run=') === 0 ? hash.slice(5) : null;
  }
  // The page's own address without its fragment. Built from the whole address, never from its
  // path: a path that starts with two slashes ("//games/…") would name another host.
  function pageAddress() {
    var href = location.href, hash = href.indexOf('#');
    return hash < 0 ? href : href.slice(0, hash);
  }
  // Drops the link from the address (`only`: only if it is still that text).
  function dropRun(only) {
    var run = runText();
    if (run === null || (only !== undefined && run !== only) || !history.replaceState) return;
    history.replaceState(null, '', pageAddress());
  }
  function text(name, types, args) { return game.ccall(name, 'string', types || [], args || []); }
  // Reads a link's text in the game: its difficulty, or -1 (damaged) or -2 (newer version). A text
  // beyond the limit is refused by its length; only enough of it to say so crosses over.
  function open(run) {
    var limit = game._pulsewake_run_limit();
    return game.ccall('pulsewake_run_open', 'number', ['string'], [run.slice(0, limit + 1)]);
  }
  function label(difficulty) {
    return 'Watch a shared run: ' + text('pulsewake_difficulty_label', ['number'], [difficulty]);
  }

  // --- The proof, in a worker: the page stays free while a long run is watched there. --------------
  function stopProof() {
    if (worker) worker.terminate();
    worker = null;
    proof = null;
  }

  // Calls done({ difficulty, error }) once the text is proved; at once when it already was.
  function prove(run, done) {
    if (proof && proof.text === run) {
      if (proof.answer) done(proof.answer);
      else proof.waiting.push(done);
      return;
    }
    stopProof();
    var asked = proof = { text: run, answer: null, waiting: [done] };
    function answer(result) {
      if (proof !== asked) return;
      asked.answer = result;
      if (worker) worker.terminate();
      worker = null;
      asked.waiting.splice(0).forEach(function (then) { then(result); });
    }
    function unproved(why) {
      console.error('Pulsewake: the shared run could not be checked: ' + why);
      answer({ difficulty: -1, error: 'This shared run could not be checked in this browser, so it ' +
                                      'is not played. (The reason is in the web console.)' });
    }
    try {
      worker = new Worker(body.dataset.prove);
    } catch (e) {
      unproved(e);
      return;
    }
    worker.onmessage = function (event) {
      // For measuring the proof (the worker's own time, and when the page had it): nothing reads
      // it otherwise.
      if (window.performance && performance.mark) {
        try {
          performance.mark('pulsewake-proved', { detail: { ms: event.data.ms } });
        } catch (e) { /* an older browser's mark takes no detail */ }
      }
      answer(event.data);
    };
    worker.onerror = function (event) {
      event.preventDefault();
      unproved(event.message || 'the checking worker failed');
    };
    worker.postMessage(run);
  }

  // --- The gate: the run named on it once proved, or why not, and the game offered instead. --------
  function gateShows(words, kind, buttonWords) {
    gate.status.textContent = words;
    gate.status.className = kind;
    gate.button.textContent = buttonWords;
  }

  function readOnGate() {
    var run = runText();
    offered = null;
    if (run === null) {
      stopProof();
      gateShows('', '', gateLabel);
      return;
    }
    var difficulty = open(run);
    if (difficulty < 0) {
      // The link stays in the address until the player chooses: a newer version's is watched
      // after a reload. One beyond the limit is no run of any version, and an address of megabytes
      // slows the browser down: that one goes at once.
      if (run.length > game._pulsewake_run_limit()) dropRun();
      stopProof();
      gateShows(text('pulsewake_run_error') + '\nYou can play the game instead.', 'error',
                'Play Pulsewake');
      return;
    }
    gateShows('Checking the shared run…', '', 'Play Pulsewake');
    prove(run, function (result) {
      if (!gate || runText() !== run) return;
      if (result.difficulty === difficulty) {
        offered = run;
        gateShows('', '', label(difficulty));
      } else {
        gateShows(result.error + '\nYou can play the game instead.', 'error', 'Play Pulsewake');
      }
    });
  }

  // --- While the game runs: a link pasted into the tab is offered on the title and the selection;
  // while a mission or its result is on, it waits for the title. --------------------------------------
  function idle() { return scene === SCENE_TITLE || scene === SCENE_SELECT; }

  function readInGame() {
    var run = runText();
    watchButton.hidden = true;
    if (run === null || run === watching) {
      offered = null;
      stopProof();
      place();
      return;
    }
    if (!idle()) return;
    if (run === offered) {
      watchButton.hidden = false;
      place();
      return;
    }
    offered = null;
    var difficulty = open(run);
    if (difficulty < 0) {
      stopProof();
      say(text('pulsewake_run_error'));
      return;
    }
    say('Checking the shared run…');
    prove(run, function (result) {
      if (runText() !== run || !idle()) return;
      if (result.difficulty !== difficulty) {
        say(result.error);
        return;
      }
      offered = run;
      watchButton.textContent = label(difficulty);
      watchButton.hidden = false;
      say('');
    });
  }

  function startWatching(run) {
    watching = run;
    offered = null;
    watchButton.hidden = true;
    note.hidden = false;
    stopButton.hidden = false;
    said.textContent = '';
    place();
  }

  watchButton.addEventListener('click', function () {
    var run = offered;
    if (run === null || runText() !== run || !idle()) return;
    if (open(run) >= 0 && game._pulsewake_run_watch()) startWatching(run);
  });

  // The viewer would rather play: the title, and the run dropped.
  stopButton.addEventListener('click', function () {
    if (watching === null) return;
    game._pulsewake_run_stop();
    endWatching();
  });

  function endWatching() {
    dropRun(watching);
    watching = null;
    note.hidden = true;
    stopButton.hidden = true;
    place();
  }

  window.addEventListener('hashchange', function () {
    if (gate) readOnGate();
    else if (game) readInGame();
    else if (runText() !== null) prove(runText(), function () {});  // still loading: start early
    else stopProof();
  });

  // Beside the full-screen button while the header shows; below the game where nothing sits above
  // it (a phone, a frame), so it never covers the picture. The play area changes with it, so the
  // page lays the game out again.
  var placedBelow = null, shown = null;
  function place() {
    var below = body.classList.contains('bare');
    var visible = !note.hidden || !button.hidden || !watchButton.hidden || said.textContent !== '';
    if (below === placedBelow && visible === shown) return;
    placedBelow = below;
    shown = visible;
    box.hidden = !visible;
    box.className = below ? 'below' : '';
    if (below) stage.parentNode.insertBefore(box, stage.nextSibling);
    else {
      // Beside the page's controls while they sit in the header; they move beside the picture
      // where there is no header.
      var controls = document.getElementById('controls');
      header.insertBefore(box, controls && controls.parentNode === header ? controls : null);
    }
    window.dispatchEvent(new Event('resize'));
  }
  window.addEventListener('resize', function () { requestAnimationFrame(place); });

  function say(words) {
    said.textContent = words;
    place();
  }

  function copy(value) {
    if (navigator.clipboard && navigator.clipboard.writeText) return navigator.clipboard.writeText(value);
    return new Promise(function (resolve, reject) {
      var area = document.createElement('textarea');
      area.value = value;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      body.appendChild(area);
      area.select();
      var done = false;
      try { done = document.execCommand('copy'); } catch (e) { done = false; }
      body.removeChild(area);
      if (done) resolve(); else reject(new Error('no clipboard'));
    });
  }

  button.addEventListener('click', function () {
    var title = 'Pulsewake: ' + summary;
    if (navigator.share) {
      navigator.share({ title: title, text: title, url: url }).then(function () {
        say('');
      }, function (e) {
        if (e && e.name === 'AbortError') return;  // the player closed the sheet
        copyLink();
      });
      return;
    }
    copyLink();
  });
  function copyLink() {
    copy(url).then(function () {
      say('Link copied: paste it anywhere to show this run.');
    }, function () {
      say('Copy the link to this run from "Link to this run".');
    });
  }

  function hideOffer() {
    button.hidden = true;
    link.hidden = true;
    link.removeAttribute('href');
    said.textContent = '';
  }

  function onScene(now) {
    scene = now;
    if (now === SCENE_RESULT) {
      var run = text('pulsewake_run_link');
      if (!run) {
        // A run too long for a link is said so where its link would be.
        hideOffer();
        say(text('pulsewake_run_error'));
        return;
      }
      url = pageAddress() + '#run=' + run;
      summary = text('pulsewake_run_summary');
      button.textContent = 'Share this run (' + summary + ')';
      button.hidden = false;
      link.href = url;
      link.textContent = 'Link to this run';
      link.hidden = false;
      said.textContent = '';
      place();
    } else if (now === SCENE_MISSION) {
      // The next mission: what was offered is of the one before.
      hideOffer();
      watchButton.hidden = true;
      place();
    } else if (now === SCENE_TITLE) {
      // A shared run has been watched; from here it is the player's own game, and a link pasted
      // meanwhile is offered.
      if (watching !== null) endWatching();
      readInGame();
    }
  }

  // A page opened with a link starts proving it while the game loads.
  if (runText() !== null) prove(runText(), function () {});

  window.pulsewakeShare = {
    // The gate is up and the game's program is loaded: read the page's link, if it has one.
    gate: function (startButton, statusLine) {
      game = window.Module;
      gate = { button: startButton, status: statusLine };
      gateLabel = startButton.textContent;
      readOnGate();
    },
    // The game has started (no pass has run yet): the proved run is watched; otherwise the game is
    // the player's own, and the link is dropped.
    started: function () {
      game = window.Module;
      gate = null;
      game.pulsewakeScene = onScene;
      var run = offered;
      if (run !== null && runText() === run && open(run) >= 0 && game._pulsewake_run_watch()) {
        startWatching(run);
        return;
      }
      offered = null;
      stopProof();
      dropRun();
    }
  };
})();
