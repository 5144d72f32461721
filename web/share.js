// Shared runs. When a mission's result shows, the page offers its link (…/index.html#run=<text>):
// through the system's share sheet where there is one, otherwise copied, and always in the
// #share-link anchor. A page opened with such a link shows the run's difficulty on the gate and,
// after it, the game plays that mission with the player's clicks set aside until the result; a
// damaged link is named as such and the game is offered instead. The game's own code reads and
// checks the link (src/platform/web/share.cpp); nothing here changes the game.
'use strict';
(function () {
  var body = document.body;
  var box = document.getElementById('share');
  var note = document.getElementById('share-note');
  var button = document.getElementById('share-button');
  var link = document.getElementById('share-link');
  var said = document.getElementById('share-said');
  var header = document.querySelector('header');
  var stage = document.getElementById('stage');
  var SCENE_TITLE = 1, SCENE_MISSION = 3, SCENE_RESULT = 4;

  var game = null;      // the game's module, from the gate on
  var opened = false;   // the page's link holds a sound run, to be watched once the game starts
  var watching = false;
  var url = '';
  var summary = '';

  function runText() {
    var hash = location.hash;
    return hash.indexOf('#run=') === 0 ? hash.slice(5) : null;
  }
  function dropRun() {
    if (runText() !== null && history.replaceState) {
      history.replaceState(null, '', location.pathname + location.search);
    }
  }
  function text(name, types, args) { return game.ccall(name, 'string', types || [], args || []); }

  // Beside the full-screen button while the header shows; below the game where nothing sits above
  // it (a phone, a frame), so it never covers the picture. The play area changes with it, so the
  // page lays the game out again.
  var placedBelow = null, shown = null;
  function place() {
    var below = body.classList.contains('bare');
    var visible = !note.hidden || !button.hidden || said.textContent !== '';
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

  function onScene(scene) {
    if (scene === SCENE_RESULT) {
      var run = text('pulsewake_run_link');
      if (!run) return;
      url = location.origin + location.pathname + location.search + '#run=' + run;
      summary = text('pulsewake_run_summary');
      button.textContent = 'Share this run (' + summary + ')';
      button.hidden = false;
      link.href = url;
      link.textContent = 'Link to this run';
      link.hidden = false;
      said.textContent = '';
      place();
    } else if (scene === SCENE_MISSION) {
      // The next mission: what was offered is of the one before.
      button.hidden = true;
      link.hidden = true;
      link.removeAttribute('href');
      said.textContent = '';
      place();
    } else if (scene === SCENE_TITLE && watching) {
      // The shared run has been watched; from here it is the player's own game.
      watching = false;
      note.hidden = true;
      dropRun();
      place();
    }
  }

  window.pulsewakeShare = {
    // The gate is up and the game's program is loaded: read the page's link, if it has one.
    gate: function (startButton, statusLine) {
      game = window.Module;
      var run = runText();
      if (run === null) return;
      // A text beyond the limit is refused by its length; only enough of it to say so crosses over.
      var limit = game._pulsewake_run_limit();
      var difficulty = game.ccall('pulsewake_run_open', 'number', ['string'], [run.slice(0, limit + 1)]);
      if (difficulty >= 0) {
        opened = true;
        startButton.textContent = 'Watch a shared run: ' +
          text('pulsewake_difficulty_label', ['number'], [difficulty]);
        return;
      }
      statusLine.textContent = text('pulsewake_run_error') + '\nYou can play the game instead.';
      statusLine.className = 'error';
      startButton.textContent = 'Play Pulsewake';
      dropRun();
    },
    // The game has started (no pass has run yet).
    started: function () {
      game = window.Module;
      game.pulsewakeScene = onScene;
      if (opened && game._pulsewake_run_watch()) {
        opened = false;
        watching = true;
        note.hidden = false;
        place();
      }
    }
  };
})();
