// The cover over the play area: the loading's words and bar, the start button, and every failure
// in the player's words (the toolchain's own messages go to the console). What the page's parts
// share is here too: their elements and where the game stands.
(function (page) {
  'use strict';
  var el = page.el = {
    stage: document.getElementById('stage'),
    canvas: document.getElementById('canvas'),
    cover: document.getElementById('cover'),
    status: document.getElementById('status'),
    progress: document.getElementById('progress'),
    start: document.getElementById('start'),
    retry: document.getElementById('retry'),
    header: document.querySelector('header'),
    controls: document.getElementById('controls'),
    paused: document.getElementById('paused')
  };
  // A touch screen as the main pointer: the player taps.
  page.touch = !!(window.matchMedia && matchMedia('(pointer: coarse)').matches);
  page.started = false;  // the game's main has run
  page.ended = false;  // the game has stopped (its own fatal error, or an abort)
  page.failed = false;

  // The controls show over the picture only while it is covered (the start cover, the paused note).
  page.showControls = function () {
    document.body.classList.toggle('covered', !el.cover.hidden || !el.paused.hidden);
  };

  // kind: 'error', 'news' (good news, such as a new version) or '' (a plain note).
  page.showCover = function (text, kind) {
    el.status.textContent = text;
    el.status.className = kind;
    el.progress.hidden = true;
    el.start.hidden = true;
    el.cover.className = '';
    el.cover.hidden = false;
    page.hidePaused();
    page.showControls();
  };

  // A failure the player can do something about: Retry loads the page (and so every file) again.
  page.fail = function (text, retryLabel, news) {
    if (page.failed) return;
    page.failed = true;
    page.showCover(text, news ? 'news' : 'error');
    if (news) console.info('Pulsewake: ' + text);
    else console.error('Pulsewake: ' + text);
    if (retryLabel !== null) {
      el.retry.textContent = retryLabel || 'Retry';
      el.retry.hidden = false;
      el.retry.focus();
    }
  };
  el.retry.addEventListener('click', function () { location.reload(); });

  // Steps of the start, for measuring it (bench/web_load.py); nothing else reads them.
  page.mark = function (name) {
    if (window.performance && performance.mark) performance.mark(name);
  };
})(page);
