// The page's address, and a shared run's text in it: a link to a run is the page's address with
// #run=<text>. Read and written here alone.
(function (page) {
  'use strict';
  var RUN = '#run=';

  // The page's own address without its fragment. Built from the whole address, never from its
  // path: a path that starts with two slashes ("//games/…") would name another host.
  page.address = function () {
    var href = location.href, hash = href.indexOf('#');
    return hash < 0 ? href : href.slice(0, hash);
  };

  // The run's text in the address, or null where it names none.
  page.runText = function () {
    var hash = location.hash;
    return hash.indexOf(RUN) === 0 ? hash.slice(RUN.length) : null;
  };

  page.runLink = function (run) { return page.address() + RUN + run; };

  // Drops the run from the address (`only`: only if it is still that text).
  page.dropRun = function (only) {
    var run = page.runText();
    if (run === null || (only !== undefined && run !== only) || !history.replaceState) return;
    history.replaceState(null, '', page.address());
  };
})(page);
