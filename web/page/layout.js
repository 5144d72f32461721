// The layout: nothing above the game where space is short; the fitting rule itself is the game's.
(function (page) {
  'use strict';
  var el = page.el, body = document.body;
  var turnNote = document.getElementById('turn');
  var coverPicture = document.getElementById('cover-picture');
  var framed = (function () { try { return window.top !== window; } catch (e) { return true; } })();

  // Lays the page out again; the parts around the game call it when they change the play area.
  page.layout = function () {
    // A frame, a short page (a phone on its side) or a narrow one (a phone upright) gets the
    // game alone; the header's how-to-play moves onto the start cover.
    body.classList.toggle('bare', framed || window.innerHeight < 560 || window.innerWidth < 640);
    // A phone held upright shows a strip of the picture: turning it gives a bigger one.
    turnNote.hidden = !(page.touch && window.innerHeight > window.innerWidth);
    if (pulsewake.layout(el.stage.clientWidth, el.stage.clientHeight, window.devicePixelRatio || 1)) {
      // The cover's picture takes the canvas' place as the program gave it (the stylesheet's rule
      // knows only the usual pixel ratios, and not a frame).
      var from = el.canvas.style, to = coverPicture.style;
      to.left = from.left;
      to.top = from.top;
      to.width = from.width;
      to.height = from.height;
    }
    placeControls();
    page.placePaused();
  };

  // The controls sit in the header where it shows; in a bare page or in full screen (the play area
  // alone) in a corner of the play area beside the picture, or, with no room, only over the cover.
  function placeControls() {
    var controls = el.controls;
    var inStage = body.classList.contains('bare') || !!page.fullElement();
    var home = inStage ? el.stage : el.header;
    if (controls.parentNode !== home) home.appendChild(controls);
    if (!inStage) {
      controls.className = '';
      return;
    }
    var s = el.stage.getBoundingClientRect(), c = el.canvas.getBoundingClientRect();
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

  window.addEventListener('resize', page.layout);
  // The pixel ratio changes without a resize when the window moves to another monitor (or zooms).
  (function watchRatio() {
    if (!window.matchMedia) return;
    var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var again = function () {
      if (query.removeEventListener) query.removeEventListener('change', again);
      else query.removeListener(again);
      page.layout();
      watchRatio();
    };
    if (query.addEventListener) query.addEventListener('change', again);
    else query.addListener(again);
  })();
})(page);
