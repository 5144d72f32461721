// Keeps one build of the game for play without a network. Its name never changes, so the browser
// finds each new build's worker in the same place and swaps it in; the install rule writes into it
// the names of its build's files (all named by their contents, so they can be kept for good). Its
// build's id comes from its address (service-worker.js?build=<id>), where the page put the id the
// install wrote into it.
//
// The page itself (index.html) is asked from the network first, so an update reaches the player on
// the next visit online; the kept copy answers when the network is gone, when the server says it
// cannot answer now (502, 503, 504) and when it has not answered within a few seconds, and the page
// then says it is the kept copy. The files are answered from the cache. Once a new build is kept,
// the one before is dropped.
'use strict';
var BUILD = new URL(self.location.href).searchParams.get('build') || '';
var FILES = [@FILES@];

var scope = new URL(self.registration.scope);
// Several copies of the game may live on one origin under different paths: each keeps its own.
var PREFIX = 'pulsewake ' + scope.pathname + ' ';
var CACHE = PREFIX + BUILD;
var PAGE = scope.href;
// How long the page may take from the server before the kept copy answers instead.
var PATIENCE = 4000;

// The page of this very build carries its id; a newer build's page (this worker is about to be
// replaced) or a server's own page (an error, a login) is never kept in its place.
function isThisBuildsPage(html) {
  return BUILD !== '' && html.indexOf(' data-build="' + BUILD + '"') >= 0;
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return fetch(PAGE, { cache: 'no-cache' }).then(function (page) {
      if (!page.ok) throw new Error('the page answered ' + page.status);
      return page.text().then(function (html) {
        if (!isThisBuildsPage(html)) throw new Error('the page on the server is of another build');
        return cache.put(PAGE, new Response(html, { headers: page.headers }));
      });
    }).then(function () {
      return cache.addAll(FILES);
    });
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key.indexOf(PREFIX) === 0 && key !== CACHE;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The kept page, marked for the page to say why it shows (`why`: offline, timeout or the server's
// status); null where none is kept.
function keptPage(why) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(PAGE);
  }).then(function (kept) {
    if (!kept) return null;
    return kept.text().then(function (html) {
      var headers = new Headers(kept.headers);
      headers.delete('Content-Length');
      headers.delete('Content-Encoding');
      return new Response(html.replace('<body ', '<body data-kept="' + why + '" '),
                          { headers: headers });
    });
  });
}

function networkFirst(event) {
  var asked = fetch(event.request);
  // This build's page from the network is kept in place of the one before, even once the kept
  // copy has answered for it.
  event.waitUntil(asked.then(function (response) {
    if (!response.ok || response.type !== 'basic') return;
    var copy = response.clone();
    return copy.text().then(function (html) {
      if (!isThisBuildsPage(html)) return;
      return caches.open(CACHE).then(function (cache) {
        return cache.put(PAGE, new Response(html, { headers: copy.headers }));
      });
    });
  }).catch(function () {}));
  return new Promise(function (resolve, reject) {
    var answered = false;
    // The kept copy, or where none is kept what the network gives (`answer`, or the wait for it).
    function fallBack(why, answer) {
      keptPage(why).catch(function () { return null; }).then(function (kept) {
        if (answered) return;
        if (kept) {
          answered = true;
          resolve(kept);
        } else if (answer !== undefined) {
          answered = true;
          if (answer instanceof Response) resolve(answer); else reject(answer);
        }
      });
    }
    var timer = setTimeout(function () { fallBack('timeout'); }, PATIENCE);
    asked.then(function (response) {
      clearTimeout(timer);
      // A server that is down behind its proxy, or overloaded; any other answer (a 404 among
      // them) is the site's own.
      if ([502, 503, 504].indexOf(response.status) >= 0) return fallBack(String(response.status), response);
      if (!answered) resolve(response);
      answered = true;
    }, function (offline) {
      clearTimeout(timer);
      fallBack('offline', offline);
    });
  });
}

function cacheFirst(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request);
  }).then(function (kept) {
    return kept || fetch(request);
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var rest = url.pathname.slice(scope.pathname.length);
  if (rest === '' || rest === 'index.html') {
    event.respondWith(networkFirst(event));
  } else if (FILES.indexOf(rest) >= 0) {
    event.respondWith(cacheFirst(request));
  }
  // Anything else of the site (the licence texts) comes from the network, as without a worker.
});
