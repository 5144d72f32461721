// The player's own runs, kept in this browser alone (localStorage, one key): after each result its
// link's text and figures, as the best run of its difficulty or, for a mission of the day, the best
// run of that day (the last 30 days). Listed on the start cover, then in the header or below the
// game where there is none; each is watched as a shared run is, or shared. A store that cannot be
// read or written, or that holds what this page did not write, is left as it is and the list
// stays hidden: the game plays all the same.
(function (page) {
  'use strict';
  var KEY = 'pulsewake.runs';
  var VERSION = 1;
  var DAYS = 30;  // the days kept: today's mission and the 29 before it
  var el = page.el, body = document.body;
  var box = document.getElementById('your-runs');
  var list = document.getElementById('your-runs-list');
  var forget = document.getElementById('your-runs-forget');
  var run = pulsewake.run;

  var store = null;  // { version, best: { difficulty: entry }, days: { "2026-12-17": entry } }
  var usable = true;  // false once the store could not be read or written
  var ready = false;  // the game's program is up: a run can be watched
  var picked = null;  // the run whose Watch button was the gate's click

  var TEXT = /^[A-Za-z0-9_-]+$/, DATE = /^(\d{4})-(\d\d)-(\d\d)$/, RANK = /^[A-Z]{1,3}$/;

  function isoDate(date) {
    function two(n) { return (n < 10 ? '0' : '') + n; }
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate());
  }

  // Days since 1970-01-01 of a date "2026-12-17" (the player's calendar, whatever the zone).
  function dayNumber(day) {
    var d = DATE.exec(day);
    return Date.UTC(Number(d[1]), Number(d[2]) - 1, Number(d[3])) / 86400000;
  }

  function isEntry(entry) {
    return !!entry && typeof entry === 'object' && typeof entry.run === 'string' &&
           TEXT.test(entry.run) && Number.isInteger(entry.difficulty) && entry.difficulty >= 0 &&
           typeof entry.label === 'string' && entry.label.length > 0 && entry.label.length <= 40 &&
           typeof entry.cleared === 'boolean' && Number.isInteger(entry.score) && entry.score >= 0 &&
           typeof entry.rank === 'string' && RANK.test(entry.rank) &&
           typeof entry.date === 'string' && DATE.test(entry.date);
  }

  function isMap(value) { return !!value && typeof value === 'object' && !Array.isArray(value); }

  // The store as kept (an empty one where there is none yet), days past pruned. Throws where it
  // cannot be read, or is damaged, or of another version (a newer page's, kept for that page).
  function read() {
    var text = window.localStorage.getItem(KEY);
    if (text === null) return { version: VERSION, best: {}, days: {} };
    var kept = JSON.parse(text);
    if (!isMap(kept) || kept.version !== VERSION || !isMap(kept.best) || !isMap(kept.days)) {
      throw new Error('the store is not one this page wrote');
    }
    Object.keys(kept.best).forEach(function (key) {
      if (!isEntry(kept.best[key]) || String(kept.best[key].difficulty) !== key) {
        throw new Error('a best run is damaged');
      }
    });
    var oldest = dayNumber(isoDate(new Date())) - DAYS;
    Object.keys(kept.days).forEach(function (key) {
      if (!DATE.test(key) || !isEntry(kept.days[key])) throw new Error('a day\'s run is damaged');
      if (dayNumber(key) <= oldest) delete kept.days[key];
    });
    return kept;
  }

  function unusable(why) {
    if (usable) console.info('Pulsewake: your runs are not kept in this browser (' + why + ').');
    usable = false;
    store = null;
    show();
  }

  function load() {
    try {
      store = read();
    } catch (e) {
      unusable(e && e.message ? e.message : e);
    }
  }

  function write() {
    try {
      if (Object.keys(store.best).length || Object.keys(store.days).length) {
        window.localStorage.setItem(KEY, JSON.stringify(store));
      } else {
        window.localStorage.removeItem(KEY);
      }
    } catch (e) {
      unusable(e && e.message ? e.message : e);
    }
  }

  // --- The list ---------------------------------------------------------------------------------
  function button(words, name, action) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = words;
    b.setAttribute('aria-label', name);
    b.addEventListener('click', action);
    return b;
  }

  function item(entry, title, which) {
    var figures = (entry.cleared ? 'cleared' : 'caught') + ', score ' + entry.score + ', rank ' +
                  entry.rank;
    var li = document.createElement('li');
    var words = document.createElement('span');
    words.textContent = title + ': ' + (entry.cleared ? entry.score : 'caught') + ', rank ' +
                        entry.rank;
    var watch = button('Watch', 'Watch ' + which + ' (' + figures + ')', function () {
      if (!ready || page.ended || page.failed) return;
      // On the gate the cover's own click starts the game; start.js then asks for this run.
      if (page.started) page.share.watch(entry.run);
      else picked = entry.run;
    });
    watch.disabled = !ready;
    var share = button('Share', 'Share ' + which + ' (' + figures + ')', function (event) {
      event.stopPropagation();  // not a click that starts the game
      page.shareRun(page.runLink(entry.run), title + ', ' + figures);
    });
    li.appendChild(words);
    li.appendChild(watch);
    li.appendChild(share);
    list.appendChild(li);
  }

  function show() {
    list.textContent = '';
    var best = store ? Object.keys(store.best).sort() : [];
    var days = store ? Object.keys(store.days).sort().reverse() : [];
    best.forEach(function (key) {
      var entry = store.best[key];
      item(entry, entry.label, 'your best run on ' + entry.label);
    });
    days.forEach(function (key) {
      var entry = store.days[key], name = 'the mission of ' + page.dayName(key);
      item(entry, page.dayName(key) + ', ' + entry.label,
           'your best run of ' + name + ', ' + entry.label);
    });
    var hidden = !usable || best.length + days.length === 0;
    if (box.hidden !== hidden) {
      if (hidden && box.contains(document.activeElement) && !el.start.hidden) el.start.focus();
      box.hidden = hidden;
      place();
    }
  }

  forget.addEventListener('click', function (event) {
    event.stopPropagation();  // not a click that starts the game
    if (!usable) return;
    store = { version: VERSION, best: {}, days: {} };
    write();
    show();
  });

  // --- A result: kept where it is the best of its difficulty or of its day ---------------------
  function keep() {
    if (!usable || page.share.watching()) return;  // a run watched is not the player's
    var text = run.link();
    var figures = /, (cleared|caught): score (\d+), rank ([A-Z]+)$/.exec(run.summary());
    if (!text || !figures) return;  // too long to share: there is nothing to watch it from
    var difficulty = run.open(text), day = run.day();
    if (difficulty < 0) return;
    var entry = { run: text, difficulty: difficulty, label: run.label(difficulty),
                  cleared: figures[1] === 'cleared', score: Number(figures[2]), rank: figures[3],
                  date: isoDate(new Date()) };
    load();  // another tab may have kept runs since
    if (!usable) return;
    var runs = day ? store.days : store.best, key = day || String(difficulty);
    if (day && dayNumber(day) <= dayNumber(entry.date) - DAYS) return;
    // The earlier run stays where the new one only matches it.
    if (runs[key] && runs[key].score >= entry.score) return;
    runs[key] = entry;
    write();
    show();
  }
  pulsewake.on('scene', function (scene) { if (scene === 'result') keep(); });

  // Another tab kept a run or forgot them.
  window.addEventListener('storage', function (event) {
    if (!usable || (event.key !== KEY && event.key !== null)) return;
    load();
    show();
  });

  // --- Where the list sits: on the start cover until the game starts, then beside the header's
  // how-to where that leaves it room, otherwise below the game (phones, frames, narrow windows).
  var placed = null;
  function place() {
    if (!page.started) return;
    var bare = body.classList.contains('bare');
    var now = [bare, box.hidden, window.innerWidth].join();
    if (now === placed) return;
    placed = now;
    var howto = el.header.querySelector('p.howto'), below = bare;
    if (!bare) {
      box.className = 'header';
      el.header.insertBefore(box, howto ? howto.nextSibling : null);
      below = !box.hidden && !!howto && howto.getBoundingClientRect().width < 200;
    }
    if (below) {
      box.className = 'below';
      var after = el.stage.nextSibling;
      while (after && after.id === 'share') after = after.nextSibling;
      body.insertBefore(box, after);
    }
    // Below the game the list takes from the play area.
    page.layout();
  }
  window.addEventListener('resize', function () { requestAnimationFrame(place); });

  // The runs kept show from the page's first paint, so the list never moves the cover later.
  load();
  show();

  page.runs = {
    // The gate shows: the game's program is up, its runs can be watched.
    gate: function () {
      ready = true;
      show();
    },
    // The game starts: the list leaves the cover. The run whose Watch was the gate's click, or null.
    started: function () {
      place();
      return picked;
    }
  };
})(page);
