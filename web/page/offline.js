// Offline: a worker keeps this build's files once they have all arrived (so it never competes with
// the first download), and the page says when it is the copy the worker kept.
(function (page) {
  'use strict';
  var body = document.body;

  // The offline worker answered with the copy it keeps (service-worker.js marks why: no network,
  // no answer in time, or the server's 502, 503 or 504): the player should know this may not be
  // the site's latest.
  if (body.dataset.kept) {
    var keptNote = document.getElementById('kept');
    keptNote.textContent = (navigator.onLine === false ? 'You are offline' : 'The server did not answer') +
      ': this is the copy kept on this device.';
    keptNote.hidden = false;
  }

  // The worker learns its build from its address: the id the install wrote into this page, by
  // which it knows its own build's page. Where workers are refused, the page works as without.
  page.keepOffline = function () {
    try {
      if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
      var address = 'service-worker.js?build=' + encodeURIComponent(body.dataset.build);
      navigator.serviceWorker.register(address).catch(function (e) {
        console.info('Pulsewake: the game is not kept for play offline: ' + e);
      });
    } catch (e) {
      console.info('Pulsewake: the game is not kept for play offline: ' + e);
    }
  };
})(page);
