// The worker's side of a shared run's proof (--post-js of the pulsewake-prove module; the page's
// web/page/share-proof.js starts it and asks). Each message is a link's text; each answer is
// { difficulty, error, ms }: the run's difficulty (0..4) when it plays as its link says, otherwise
// -1 (-2 for a newer version) and the reason, and how long the proof took.
'use strict';
var proveReady = false;
var proveWaiting = [];

function proveText(text) {
  var began = Date.now();
  // A text beyond the limit is refused by its length; only enough of it to say so is handed in.
  var limit = Module['_pulsewake_prove_limit']();
  var difficulty = Module['ccall']('pulsewake_prove', 'number', ['string'], [text.slice(0, limit + 1)]);
  postMessage({
    difficulty: difficulty,
    error: Module['ccall']('pulsewake_prove_error', 'string', [], []),
    ms: Date.now() - began
  });
}

Module['onRuntimeInitialized'] = function () {
  proveReady = true;
  proveWaiting.splice(0).forEach(proveText);
};

self.onmessage = function (event) {
  var text = String(event.data);
  if (proveReady) proveText(text);
  else proveWaiting.push(text);
};
