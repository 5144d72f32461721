// Keeps one build of the game for play without a network. Its name never changes, so the browser
// finds each new build's worker in the same place and swaps it in; the install rule writes into it
// the names of its build's files (all named by their contents, so they can be kept for good).
//
// The page itself (index.html) is asked from the network first, so an update reaches the player on
// the next visit online; the kept copy answers only when the network is gone. The files are
// answered from the cache. Once a new build is kept, the one before is dropped.
'use strict';
var BUILD = '@BUILD@';
var FILES = [@FILES@];

var scope = new URL(self.registration.scope);
// Several copies of the game may live on one origin under different paths: each keeps its own.
var PREFIX = 'pulsewake ' + scope.pathname + ' ';
var CACHE = PREFIX + BUILD;
var PAGE = scope.href;

// The page of this very build names its files; a newer build's page (this worker is about to be
// replaced) or a server's own page (an error, a login) is never kept in its place.
function isThisBuildsPage(html) {
  return FILES.every(function (name) {
    return !/^(pulsewake|page)\./.test(name) || html.indexOf('"' + name + '"') >= 0;
  });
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

function networkFirst(request) {
  return fetch(request).then(function (response) {
    if (response.ok && response.type === 'basic') {
      var copy = response.clone();
      copy.text().then(function (html) {
        if (!isThisBuildsPage(html)) return;
        return caches.open(CACHE).then(function (cache) {
          return cache.put(PAGE, new Response(html, { headers: copy.headers }));
        });
      }).catch(function () {});
    }
    return response;
  }, function (offline) {
    return caches.open(CACHE).then(function (cache) {
      return cache.match(PAGE);
    }).then(function (kept) {
      if (kept) return kept;
      throw offline;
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
    event.respondWith(networkFirst(request));
  } else if (FILES.indexOf(rest) >= 0) {
    event.respondWith(cacheFirst(request));
  }
  // Anything else of the site (the licence texts) comes from the network, as without a worker.
});
