// Shared runs, watched. A page opened with a link reads it through the game's own code
// (src/share), then proves it (share-proof.js) before offering it: on the gate, or, for a link
// pasted into the tab later, on the title and the selection. A damaged link, or one that does not
// play as it says, is named as such and the game is offered instead. Nothing here changes the game.
(function (page) {
  'use strict';
  var note = document.getElementById('share-note');
  var stopButton = document.getElementById('share-stop');
  var watchButton = document.getElementById('share-watch');
  var run = pulsewake.run;

  var gate = null;  // the gate's button and status line while the gate shows
  var gateLabel = '';  // what the gate's button says without a link
  var running = false;  // the game has started
  var scene = '';  // the game's scene, once it runs
  var offered = null;  // the text of the proved run the page offers (the gate's or the button's)
  var watching = null;  // the text of the run being watched
  var asked = null;  // the text of the player's own run to watch once it is proved

  var MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
                'September', 'October', 'November', 'December'];

  // A day as run.day() gives it ("2026-12-17") in words ("17 December"); '' for none.
  page.dayName = function (day) {
    var date = /^\d{4}-(\d\d)-(\d\d)$/.exec(day);
    return date ? Number(date[2]) + ' ' + MONTHS[Number(date[1]) - 1] : '';
  };

  // The offer's words; a run of a day's mission names the day.
  function label(difficulty, day) {
    if (!page.dayName(day)) return 'Watch a shared run: ' + run.label(difficulty);
    return 'Watch a run of the mission of ' + page.dayName(day) + ': ' + run.label(difficulty);
  }

  // --- The gate: the run named on it once proved, or why not, and the game offered instead. ------
  function gateShows(words, kind, buttonWords) {
    gate.status.textContent = words;
    gate.status.className = kind;
    gate.button.textContent = buttonWords;
  }

  function readOnGate() {
    var text = page.runText();
    offered = null;
    if (text === null) {
      page.stopProof();
      gateShows('', '', gateLabel);
      return;
    }
    var difficulty = run.open(text), day = run.day();
    if (difficulty < 0) {
      // The link stays in the address until the player chooses: a newer version's is watched
      // after a reload. One beyond the limit is no run of any version, and an address of megabytes
      // slows the browser down: that one goes at once.
      if (text.length > run.limit()) page.dropRun();
      page.stopProof();
      gateShows(run.error() + '\nYou can play the game instead.', 'error', 'Play Pulsewake');
      return;
    }
    gateShows('Checking the shared run…', '', 'Play Pulsewake');
    page.prove(text, function (result) {
      if (!gate || page.runText() !== text) return;
      if (result.difficulty === difficulty) {
        offered = text;
        gateShows('', '', label(difficulty, day));
      } else {
        gateShows(result.error + '\nYou can play the game instead.', 'error', 'Play Pulsewake');
      }
    });
  }

  // --- While the game runs: a link pasted into the tab is offered on the title and the selection;
  // while a mission or its result is on, it waits for the title. -----------------------------------
  function idle() { return scene === 'title' || scene === 'select'; }

  function readInGame() {
    var text = page.runText();
    watchButton.hidden = true;
    if (text === null || text === watching) {
      offered = null;
      page.stopProof();
      page.placeShare();
      return;
    }
    if (!idle()) return;
    if (text === offered) {
      watchButton.hidden = false;
      page.placeShare();
      return;
    }
    offered = null;
    var difficulty = run.open(text), day = run.day();
    if (difficulty < 0) {
      page.stopProof();
      page.say(run.error());
      return;
    }
    page.say('Checking the shared run…');
    page.prove(text, function (result) {
      if (page.runText() !== text || !idle()) return;
      if (result.difficulty !== difficulty) {
        page.say(result.error);
        return;
      }
      offered = text;
      watchButton.textContent = label(difficulty, day);
      watchButton.hidden = false;
      page.say('');
    });
  }

  function startWatching(text) {
    watching = text;
    offered = null;
    watchButton.hidden = true;
    note.hidden = false;
    stopButton.hidden = false;
    page.say('');
  }

  function endWatching() {
    page.dropRun(watching);
    watching = null;
    note.hidden = true;
    stopButton.hidden = true;
    page.placeShare();
  }

  watchButton.addEventListener('click', function () {
    var text = offered;
    if (text === null || page.runText() !== text || !idle()) return;
    if (run.open(text) >= 0 && run.watch()) startWatching(text);
  });

  // The viewer would rather play: the title, and the run dropped.
  stopButton.addEventListener('click', function () {
    if (watching === null) return;
    run.stop();
    endWatching();
  });

  window.addEventListener('hashchange', function () {
    var text = page.runText();
    if (gate) readOnGate();
    else if (running) readInGame();
    else if (text !== null) page.prove(text, function () {});  // still loading: start early
    else page.stopProof();
  });

  function onScene(now) {
    scene = now;
    if (now === 'result') {
      page.offerRun();
    } else if (now === 'mission') {
      // The next mission: what was offered is of the one before.
      if (asked !== null) page.say('');
      asked = null;
      page.hideOffer();
      watchButton.hidden = true;
      page.placeShare();
    } else if (now === 'title') {
      // A shared run has been watched; from here it is the player's own game, and a link pasted
      // meanwhile is offered.
      if (watching !== null) endWatching();
      readInGame();
    }
  }

  page.share = {
    // The gate is up and the game's program is loaded: read the page's link, if it has one.
    gate: function (startButton, statusLine) {
      gate = { button: startButton, status: statusLine };
      gateLabel = startButton.textContent;
      readOnGate();
    },
    // The game has started (no pass has run yet): the proved run is watched, unless the player
    // chose their own game (`own`, today's mission); otherwise the link is dropped.
    started: function (own) {
      gate = null;
      running = true;
      pulsewake.on('scene', onScene);
      var text = offered;
      if (!own && text !== null && page.runText() === text && run.open(text) >= 0 && run.watch()) {
        startWatching(text);
        return;
      }
      offered = null;
      page.stopProof();
      page.dropRun();
    },
    // The player starts a mission of their own: the run being watched (the game stops it) is over.
    leave: function () {
      asked = null;
      if (watching !== null) endWatching();
    },
    // One of the player's own runs (runs.js), watched as a link's is: proved first (a run kept
    // from an earlier version of the game may no longer play as it did), then from the next pass,
    // whatever the game is showing.
    watch: function (text) {
      var difficulty = run.open(text);
      if (difficulty < 0) {
        page.say(run.error());
        return;
      }
      asked = text;
      page.say('Checking the run…');
      page.prove(text, function (result) {
        if (asked !== text) return;
        asked = null;
        if (result.difficulty !== difficulty) {
          page.say(result.error);
          return;
        }
        if (run.open(text) < 0 || !run.watch()) return;
        if (watching !== null) endWatching();  // the run watched until now is over
        page.hideOffer();
        startWatching(text);
      });
    },
    // Whether a run is being watched (its result is not the player's own).
    watching: function () { return watching !== null; }
  };
})(page);
