// Full screen, where the browser offers it (prefixed where only that exists).
(function (page) {
  'use strict';
  var el = page.el;
  var fullButton = document.getElementById('full');
  var fullEnabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  page.fullElement = function () {
    return document.fullscreenElement || document.webkitFullscreenElement;
  };

  // In full screen a phone is asked to lie on its side, where the browser allows it; where it does
  // not, the game plays on as it is.
  function fullChanged() {
    page.layout();
    var orientation = screen.orientation;
    if (page.fullElement() && orientation && orientation.lock) {
      try {
        var locked = orientation.lock('landscape');
        if (locked && locked.catch) locked.catch(function () {});
      } catch (e) { /* not offered here */ }
    }
  }
  fullButton.hidden = !fullEnabled;
  fullButton.addEventListener('click', function () {
    if (page.fullElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      return;
    }
    var ask = el.stage.requestFullscreen || el.stage.webkitRequestFullscreen;
    var asked = ask && ask.call(el.stage);
    if (asked && asked.catch) asked.catch(function () {});
  });
  document.addEventListener('fullscreenchange', fullChanged);
  document.addEventListener('webkitfullscreenchange', fullChanged);
  el.canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
})(page);
