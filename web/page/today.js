// Today's mission: the mission of the player's own calendar date, the same for every player (the
// game has the rule). Its button sits on the start cover under the gate's, where its click also
// starts the game as the gate's does (the browser needs that click for sound); from then on it is
// one of the page's controls, in the header or beside the picture. Every click is a new try at the
// day's mission, with the usual countdown; a run being watched ends first.
(function (page) {
  'use strict';
  var el = page.el;
  var button = document.getElementById('today');
  var picked = false;  // the gate's click was on this button

  // The player's date now: year, month (1..12), day.
  function today() {
    var now = new Date();
    return [now.getFullYear(), now.getMonth() + 1, now.getDate()];
  }

  // Names the day's mission, and gives its date; hidden, and null, where the game cannot play it
  // (not loaded, stopped, or a clock set beyond the years it has missions for).
  function name() {
    var date = today();
    var difficulty = pulsewake.loaded() && !page.ended && !page.failed
      ? pulsewake.day.mission(date[0], date[1], date[2]) : -1;
    var words = difficulty < 0 ? '' : 'Today\'s mission: ' + pulsewake.run.label(difficulty);
    if (button.textContent !== words || button.hidden !== (difficulty < 0)) {
      button.textContent = words;
      button.hidden = difficulty < 0;
      // Among the controls, its width places them.
      if (button.parentNode === el.controls) page.layout();
    }
    return difficulty < 0 ? null : date;
  }

  function play() {
    var date = name();
    if (!date) return;
    page.share.leave();
    pulsewake.day.start(date[0], date[1], date[2]);
  }

  button.addEventListener('click', function () {
    // On the gate the cover's own click starts the game, and start.js then asks whether it was
    // this button's.
    if (page.started) play();
    else picked = true;
  });

  function gone() { button.hidden = true; }
  pulsewake.on('ended', gone);
  pulsewake.on('abort', gone);
  // The date turns at midnight while the page is open: named again at each scene and each minute.
  pulsewake.on('scene', function () { if (page.started) name(); });
  setInterval(function () { if (page.started) name(); }, 60000);

  page.today = {
    // The gate shows: the button under its start button.
    gate: function () {
      el.start.parentNode.insertBefore(button, el.start.nextSibling);
      name();
    },
    // The game starts: the button joins the page's controls. Whether the gate's click was its.
    started: function () {
      el.controls.insertBefore(button, el.controls.firstChild);
      return picked;
    },
    // The game has started on the button's click: the day's mission from its first pass.
    play: play
  };
})(page);
