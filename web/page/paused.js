// Paused: the game stands still while the page has lost the focus (its own loop sees to that).
// The note says so; its layer over the play area takes the click or tap that goes on, so that one
// never reaches the game as a move.
(function (page) {
  'use strict';
  var el = page.el, note = el.paused;
  var away = false;  // the window lost the focus and has not had it back
  var pressedNote = false;  // a press on the note's layer that has not yet become its click
  var hideTimer = 0;

  // Beside the picture where there is room (below it, else above it), else in the header in place
  // of the how-to words; over the picture, dimmed, only where there is neither.
  page.placePaused = function () {
    if (note.hidden) return;
    var s = el.stage.getBoundingClientRect(), c = el.canvas.getBoundingClientRect();
    var text = note.firstElementChild, band;
    var howto = el.header.querySelector('.howto').getBoundingClientRect();
    note.className = '';
    text.style.left = text.style.width = text.style.height = '';
    if (s.bottom - c.bottom >= 40) {
      band = Math.min(s.bottom - c.bottom, 80);
      text.style.top = Math.round(c.bottom - s.top + (band - text.offsetHeight) / 2) + 'px';
    } else if (c.top - s.top >= 40) {
      band = Math.min(c.top - s.top, 80);
      text.style.top = Math.round(c.top - s.top - band + (band - text.offsetHeight) / 2) + 'px';
    } else if (!page.fullElement() && howto.height > 0 && howto.width >= 160) {
      note.className = 'header';
      text.style.left = Math.round(howto.left) + 'px';
      text.style.width = Math.round(howto.width) + 'px';
      text.style.top = Math.floor(howto.top) + 'px';
      text.style.height = Math.ceil(howto.height) + 'px';
    } else {
      note.className = 'dim';
      text.style.top = '';
    }
  };

  function showPaused() {
    clearTimeout(hideTimer);
    pressedNote = false;
    note.firstElementChild.textContent = page.touch ? 'Paused. Tap to go on.' : 'Paused. Click to go on.';
    note.hidden = false;
    page.placePaused();
    page.showControls();
  }

  page.hidePaused = function () {
    clearTimeout(hideTimer);
    pressedNote = false;
    note.hidden = true;
    page.showControls();
  };

  // The gate's click brought the page in front (the game takes it so too).
  page.inFront = function () { away = false; };

  window.addEventListener('blur', function () {
    if (!page.started || page.ended || page.failed) return;
    away = true;
    showPaused();
  });
  // The focus comes back either by a click on the page (the note's layer takes it: its press comes
  // just after the focus) or from elsewhere (a key, another window closing): then the note goes
  // once no press has come.
  window.addEventListener('focus', function () {
    away = false;
    if (note.hidden) return;
    clearTimeout(hideTimer);
    hideTimer = setTimeout(function () { if (!pressedNote) page.hidePaused(); }, 400);
  });
  ['pointerdown', 'mousedown', 'touchstart', 'pointerup', 'mouseup', 'touchend'].forEach(function (type) {
    note.addEventListener(type, function (event) {
      event.stopPropagation();
      if (type === 'pointerdown') pressedNote = true;
    });
  });
  note.addEventListener('click', function (event) {
    event.stopPropagation();
    page.hidePaused();
    // A click on the page is the page in front again, whether or not the browser said so.
    if (away) {
      away = false;
      window.dispatchEvent(new FocusEvent('focus'));
    }
  });
})(page);
