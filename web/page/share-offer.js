// Shared runs, offered: when a mission's result shows, the page offers its link
// (…/index.html#run=<text>) through the system's share sheet where there is one, otherwise
// copied, and always in the #share-link anchor. The box that holds it (and the note while a run
// is watched) sits beside the full-screen button while the header shows, below the game where
// nothing sits above it (a phone, a frame), so it never covers the picture.
(function (page) {
  'use strict';
  var body = document.body, el = page.el;
  var box = document.getElementById('share');
  var note = document.getElementById('share-note');
  var watchButton = document.getElementById('share-watch');
  var button = document.getElementById('share-button');
  var link = document.getElementById('share-link');
  var said = document.getElementById('share-said');
  var url = '';
  var summary = '';

  // The play area changes with the box, so the page lays the game out again.
  var placedBelow = null, shown = null;
  page.placeShare = function () {
    var below = body.classList.contains('bare');
    var visible = !note.hidden || !button.hidden || !watchButton.hidden || said.textContent !== '';
    if (below === placedBelow && visible === shown) return;
    placedBelow = below;
    shown = visible;
    box.hidden = !visible;
    box.className = below ? 'below' : '';
    if (below) el.stage.parentNode.insertBefore(box, el.stage.nextSibling);
    else {
      // Beside the page's controls while they sit in the header; they move beside the picture
      // where there is no header.
      el.header.insertBefore(box, el.controls.parentNode === el.header ? el.controls : null);
    }
    page.layout();
  };
  window.addEventListener('resize', function () { requestAnimationFrame(page.placeShare); });

  page.say = function (words) {
    said.textContent = words;
    page.placeShare();
  };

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

  function showLink(value) {
    link.href = value;
    link.textContent = 'Link to this run';
    link.hidden = false;
  }

  function copyLink(value) {
    copy(value).then(function () {
      page.say('Link copied: paste it anywhere to show this run.');
    }, function () {
      showLink(value);
      page.say('Copy the link to this run from "Link to this run".');
    });
  }

  // Offers a run's link (`words`, the run in words): the system's share sheet, or copied.
  page.shareRun = function (value, words) {
    var title = 'Pulsewake: ' + words;
    if (navigator.share) {
      navigator.share({ title: title, text: title, url: value }).then(function () {
        page.say('');
      }, function (e) {
        if (e && e.name === 'AbortError') return;  // the player closed the sheet
        copyLink(value);
      });
      return;
    }
    copyLink(value);
  };

  button.addEventListener('click', function () { page.shareRun(url, summary); });

  // The result shows: its link offered, or a run too long for a link said so where it would be.
  page.offerRun = function () {
    var run = pulsewake.run.link();
    if (!run) {
      page.hideOffer();
      page.say(pulsewake.run.error());
      return;
    }
    url = page.runLink(run);
    summary = pulsewake.run.summary();
    button.textContent = 'Share this run (' + summary + ')';
    button.hidden = false;
    showLink(url);
    said.textContent = '';
    page.placeShare();
  };

  page.hideOffer = function () {
    button.hidden = true;
    link.hidden = true;
    link.removeAttribute('href');
    said.textContent = '';
  };
})(page);
