// Sound on and off: the game's sound goes out through one gain of the page's, so muting is at once
// and unmuting finds the music where it stands now (it went on unheard). The browser may remember
// the choice for the next visit; the game itself writes nothing.
(function (page) {
  'use strict';
  var soundButton = document.getElementById('sound');
  var muted = false;
  try { muted = window.localStorage.getItem('pulsewake-muted') === '1'; } catch (e) { /* no storage */ }
  var gain = null;
  var routed = null;  // the game's sound node that goes through the gain

  function routeSound() {
    var audio = pulsewake.audio(), node = pulsewake.soundNode();
    if (!audio || !node) return;
    if (!gain || gain.context !== audio) {
      gain = audio.createGain();
      gain.connect(audio.destination);
    }
    if (routed !== node) {
      node.disconnect();
      node.connect(gain);
      routed = node;
    }
    gain.gain.value = muted ? 0 : 1;
  }

  // The game has started: sound is allowed from the gate's click on. The game opens its sound
  // device with its first sound, some passes after it starts: look for it a few times a second
  // until it is there (or a minute has gone without sound).
  page.startSound = function () {
    var audio = pulsewake.audio();
    if (audio && audio.state === 'suspended' && !page.ended) audio.resume();
    routeSound();
    if (routed) return;
    var tries = 240;
    var timer = setInterval(function () {
      routeSound();
      if (routed || page.ended || --tries <= 0) clearInterval(timer);
    }, 250);
  };

  page.stopSound = function () {
    var audio = pulsewake.audio();
    if (audio && audio.state !== 'closed') audio.suspend();
  };

  function showSound() {
    soundButton.textContent = muted ? 'Unmute' : 'Mute';
  }
  soundButton.addEventListener('click', function () {
    muted = !muted;
    try { window.localStorage.setItem('pulsewake-muted', muted ? '1' : '0'); } catch (e) { /* none */ }
    showSound();
    routeSound();
  });
  showSound();
})(page);
