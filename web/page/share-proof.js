// A shared run's proof, in a worker (the verifier's own check, src/driver/prove_worker_main.cpp):
// the run is offered for watching only once its mission has been watched there to the result its
// link claims, so a viewer is never handed a mission that does not end as it says. The page stays
// free while a long run is watched there.
(function (page) {
  'use strict';
  var proof = null;  // { text, answer, waiting }: the latest text sent to the worker
  var worker = null;

  page.stopProof = function () {
    if (worker) worker.terminate();
    worker = null;
    proof = null;
  };

  // Calls done({ difficulty, error }) once the text is proved; at once when it already was.
  page.prove = function (run, done) {
    if (proof && proof.text === run) {
      if (proof.answer) done(proof.answer);
      else proof.waiting.push(done);
      return;
    }
    page.stopProof();
    var asked = proof = { text: run, answer: null, waiting: [done] };
    function answer(result) {
      if (proof !== asked) return;
      asked.answer = result;
      if (worker) worker.terminate();
      worker = null;
      asked.waiting.splice(0).forEach(function (then) { then(result); });
    }
    function unproved(why) {
      console.error('Pulsewake: the shared run could not be checked: ' + why);
      answer({ difficulty: -1, error: 'This shared run could not be checked in this browser, so it ' +
                                      'is not played. (The reason is in the web console.)' });
    }
    try {
      worker = new Worker(document.body.dataset.prove);
    } catch (e) {
      unproved(e);
      return;
    }
    worker.onmessage = function (event) {
      // For measuring the proof (the worker's own time, and when the page had it): nothing reads
      // it otherwise.
      if (window.performance && performance.mark) {
        try {
          performance.mark('pulsewake-proved', { detail: { ms: event.data.ms } });
        } catch (e) { /* an older browser's mark takes no detail */ }
      }
      answer(event.data);
    };
    worker.onerror = function (event) {
      event.preventDefault();
      unproved(event.message || 'the checking worker failed');
    };
    worker.postMessage(run);
  };

  // A page opened with a link starts proving it while the game loads.
  if (page.runText() !== null) page.prove(page.runText(), function () {});
})(page);
