// Loading: the game's three files side by side (the wasm compiles while the data downloads), the
// data checked, one progress bar; then the game's program is run up to its main. Every failure
// names what went wrong in the player's words.
(function (page) {
  'use strict';
  var body = document.body, el = page.el;
  var files = { js: body.dataset.js, wasm: body.dataset.wasm, data: body.dataset.data };
  var WASM_BYTES = Number(body.dataset.wasmBytes);
  var DATA_BYTES = Number(body.dataset.dataBytes);
  var DATA_SHA256 = body.dataset.dataSha256;
  var bar = el.progress.firstElementChild;
  var received = { wasm: 0, data: 0 };
  var checking = false;  // the data's digest runs
  var shownAt = 0;

  function showProgress(now) {
    if (page.failed) return;
    // A few times a second is enough for the eye; every chunk would keep a slow phone busy
    // laying out the page while the bytes wait.
    if (!now) {
      var t = Date.now();
      if (t - shownAt < 100) return;
      shownAt = t;
    }
    var total = WASM_BYTES + DATA_BYTES, got = received.wasm + received.data;
    bar.style.width = Math.min(100, 100 * got / total) + '%';
    el.status.textContent = checking && got >= total ? 'Checking…' : 'Loading… ' +
      (got / 1048576).toFixed(1) + ' of ' + (total / 1048576).toFixed(1) + ' MB';
  }

  function LoadError(text, retryLabel, news) {
    this.message = text;
    this.retryLabel = retryLabel;
    this.news = news;
  }

  // The game's files a page names, if it is the game's page (of any build): a server's own page
  // (an error, a login, a provider's notice) may be HTML too, but names no such files.
  function gameFiles(html) {
    var other = new DOMParser().parseFromString(html, 'text/html').body;
    if (!other) return null;
    var named = [other.dataset.js, other.dataset.wasm, other.dataset.data];
    var kinds = ['js', 'wasm', 'data'];
    for (var i = 0; i < kinds.length; i++) {
      if (!new RegExp('^pulsewake\\.[0-9a-f]{10}\\.' + kinds[i] + '$').test(named[i] || '')) return null;
    }
    return named;
  }

  // A file of this build that the server does not have: either it is gone because a newer build
  // replaced it (this page is older than the site), or it is really missing.
  function missing(name, response) {
    return fetch(page.address(), { cache: 'no-cache' }).then(function (answer) {
      return answer.ok ? answer.text() : '';
    }).catch(function () { return ''; }).then(function (html) {
      var named = html ? gameFiles(html) : null;
      if (named && named.indexOf(name) < 0) {
        throw new LoadError('A new version of Pulsewake is out. Reload the page to play it.', 'Reload',
                            true);
      }
      throw new LoadError('The game\'s file ' + name + ' is missing on the server (' + response.status +
        (response.statusText ? ' ' + response.statusText : '') + ').\nIt must sit next to this page.');
    });
  }

  function interrupted(name, got, expected) {
    return new LoadError('The download of the game\'s file ' + name + ' was interrupted: ' + got +
      ' of ' + expected + ' bytes arrived, so the file is damaged.\n' +
      'Retry, or copy the game\'s files to the server again if this repeats.');
  }

  function damaged(name, why) {
    if (why) console.error('Pulsewake: ' + name + ': ' + why);
    return new LoadError('The game\'s file ' + name + ' is damaged: its contents do not match.\n' +
      'Please copy the game\'s files to the server again.');
  }

  // Asks for a file of the game; resolves with the response once the server has said it has it.
  function download(kind) {
    var name = files[kind];
    return fetch(name).catch(function () {
      throw new LoadError('The download of the game\'s file ' + name + ' was interrupted: the server ' +
        'did not answer.');
    }).then(function (response) {
      if (!response.ok) return missing(name, response);
      return response;
    });
  }

  function counted(kind, response) {
    var reader = response.body.getReader();
    return new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (step) {
          if (step.done) {
            controller.close();
            return;
          }
          received[kind] += step.value.length;
          showProgress();
          controller.enqueue(step.value);
        }, function () {
          var expected = kind === 'wasm' ? WASM_BYTES : DATA_BYTES;
          controller.error(interrupted(files[kind], received[kind], expected));
        });
      }
    });
  }

  function readAll(kind, response, expected) {
    var name = files[kind];
    if (!response.body || !response.body.getReader || typeof ReadableStream !== 'function') {
      return response.arrayBuffer().catch(function () {
        throw interrupted(name, 0, expected);
      }).then(function (buffer) {
        received[kind] = buffer.byteLength;
        return buffer;
      });
    }
    // Straight into one buffer of the size expected (a longer file is read on, to be reported).
    var reader = response.body.getReader();
    var all = new Uint8Array(expected), at = 0;
    function pump() {
      return reader.read().then(function (step) {
        if (step.done) return at === all.length ? all.buffer : all.buffer.slice(0, at);
        if (at + step.value.length > all.length) {
          var bigger = new Uint8Array(Math.max(all.length * 2, at + step.value.length));
          bigger.set(all.subarray(0, at));
          all = bigger;
        }
        all.set(step.value, at);
        at += step.value.length;
        received[kind] = at;
        showProgress();
        return pump();
      });
    }
    return pump().catch(function () {
      throw interrupted(name, at, expected);
    });
  }

  // The wasm compiles while it downloads where the server says what it is (application/wasm);
  // otherwise once it has arrived.
  function loadWasm() {
    var name = files.wasm;
    return download('wasm').then(function (response) {
      var type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
      if (type === 'application/wasm' && WebAssembly.compileStreaming && response.body &&
          typeof ReadableStream === 'function') {
        var streamed = new Response(counted('wasm', response),
                                    { headers: { 'Content-Type': 'application/wasm' } });
        return WebAssembly.compileStreaming(streamed).catch(function (e) {
          if (e instanceof LoadError) throw e;
          if (received.wasm !== WASM_BYTES) throw interrupted(name, received.wasm, WASM_BYTES);
          throw damaged(name, e);
        });
      }
      return readAll('wasm', response, WASM_BYTES).then(function (buffer) {
        if (buffer.byteLength !== WASM_BYTES) throw interrupted(name, buffer.byteLength, WASM_BYTES);
        return WebAssembly.compile(buffer).catch(function (e) { throw damaged(name, e); });
      });
    });
  }

  function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
      return ('0' + b.toString(16)).slice(-2);
    }).join('');
  }

  // Resolves with the data once all of it has arrived (its size checked).
  function loadData() {
    var name = files.data;
    return download('data').then(function (response) {
      return readAll('data', response, DATA_BYTES);
    }).then(function (data) {
      if (data.byteLength !== DATA_BYTES) throw interrupted(name, data.byteLength, DATA_BYTES);
      page.mark('pulsewake-data');
      return data;
    });
  }

  // Resolves once the data's digest matches. The digest is only offered on secure pages (https,
  // localhost); the size was checked anyway. It works on its own copy of the bytes, so it runs
  // while the game's program sets up its files from them: nothing of the game runs before the
  // gate, and the gate waits for the digest.
  function checkData(data) {
    if (!window.crypto || !crypto.subtle) return Promise.resolve();
    checking = true;
    showProgress(true);
    return crypto.subtle.digest('SHA-256', data).then(function (digest) {
      checking = false;
      page.mark('pulsewake-checked');
      if (hex(digest) !== DATA_SHA256) throw damaged(files.data);
      if (!page.failed) el.status.textContent = 'Starting…';
    });
  }

  // The program up to its main; a script that did not load is missing or was interrupted.
  function runProgram(wasm, data) {
    return pulsewake.load(el.canvas, files, wasm, data, function () {
      page.mark('pulsewake-script');
    }).catch(function (why) {
      if (why !== 'script') throw why;
      var cut = new LoadError('The download of the game\'s file ' + files.js + ' was interrupted.');
      return fetch(files.js, { method: 'HEAD', cache: 'no-cache' }).then(function (response) {
        if (response.ok) throw cut;
        return missing(files.js, response);
      }, function () { throw cut; });
    }).then(function () {
      page.mark('pulsewake-runtime');
      page.layout();
    });
  }

  function failLoading(error) {
    if (error instanceof LoadError) page.fail(error.message, error.retryLabel, error.news);
    else {
      console.error('Pulsewake: ' + error);
      page.fail('The game could not start. (The reason is in the web console.)');
    }
  }

  // Loads everything; `ready` once the game can start, or the failure shown.
  page.load = function (ready) {
    showProgress(true);
    var wasmReady = loadWasm();
    var dataReady = loadData();
    wasmReady.then(function () { page.mark('pulsewake-wasm'); }, function () {});
    Promise.all([wasmReady, dataReady]).then(function (both) {
      return Promise.all([checkData(both[1]), runProgram(both[0], both[1])]);
    }).then(ready, failLoading);
  };
})(page);
