#!/usr/bin/python3
"""Lighthouse's audit of the page, as a phone (its default) and as a desktop (--preset=desktop).

Against the built site (dist/web or PULSEWAKE_WEB_DIST) served from a plain local server, npm's
lighthouse@12.2.3 (installed by `bash tools/install-deps.sh browsers` into
~/.cache/pulsewake-npm/lighthouse, or PULSEWAKE_LIGHTHOUSE) in Debian's Chromium, headless:
  - the cumulative layout shift is at most 0.05;
  - accessibility, best practices and SEO score 1.0; a lower one is named with the ids of the
    audits that failed in it.
The performance score is printed, not judged: it is the machine's as much as the page's. Under
load Lighthouse's figures vary (and its own time limits may run out), so a profile that misses is
run once more, both runs printed, and fails only when the second misses too.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log, skip_or_fail  # noqa: E402

VERSION = '12.2.3'
PREFIX = os.environ.get('PULSEWAKE_LIGHTHOUSE',
                        os.path.join(os.path.expanduser('~'), '.cache', 'pulsewake-npm', 'lighthouse'))
MAX_CLS = 0.05
JUDGED = ('accessibility', 'best-practices', 'seo')
PROFILES = [('phone', []), ('desktop', ['--preset=desktop'])]


def lighthouse():
    """The pinned Lighthouse's command, or a skip naming how to install it."""
    program = os.path.join(PREFIX, 'node_modules', '.bin', 'lighthouse')
    try:
        with open(os.path.join(PREFIX, 'node_modules', 'lighthouse', 'package.json')) as f:
            version = json.load(f).get('version')
    except (OSError, ValueError):
        version = None
    if version != VERSION or not os.access(program, os.X_OK):
        skip_or_fail('lighthouse@%s is not in %s (bash tools/install-deps.sh browsers)' % (VERSION, PREFIX))
    if not session.find_program('node'):
        skip_or_fail('node is not installed')
    return program


def audit(program, url, flags, out):
    """One Lighthouse run; the report's figures: CLS, the categories' scores, and the ids of the
    failed audits of each category."""
    env = dict(os.environ, CHROME_PATH=browser.find_chromium())
    done = subprocess.run(
        [program, url] + flags + ['--quiet', '--chrome-flags=--headless=new --no-sandbox',
                                  '--output=json', '--output-path=' + out],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    if not os.path.isfile(out):
        raise Failure('lighthouse exited %d with no report: %s' % (done.returncode, done.stdout.strip()[-2000:]))
    with open(out) as f:
        report = json.load(f)
    # A run error (exit 1) may leave the judged figures whole: a response body the compression
    # audit asks for (the megabytes of data) can take longer than Lighthouse waits on a busy
    # machine. It is told; the figures decide.
    error = report.get('runtimeError')
    audits, categories = report['audits'], report['categories']
    if error and any(categories.get(name, {}).get('score') is None for name in JUDGED):
        raise Failure('lighthouse could not audit the page: %s' % error.get('message', error))
    cls = audits['cumulative-layout-shift'].get('numericValue')
    if cls is None:
        raise Failure('lighthouse measured no layout shift: %s'
                      % audits['cumulative-layout-shift'].get('errorMessage'))
    failed = {}
    for name, category in categories.items():
        failed[name] = [ref['id'] for ref in category['auditRefs']
                        if audits[ref['id']].get('score') is not None and audits[ref['id']]['score'] < 1
                        and ref.get('weight', 0) > 0]
    return {'cls': cls, 'scores': {name: c['score'] for name, c in categories.items()}, 'failed': failed,
            'error': error.get('code', '?') if error else None}


def misses(figures):
    """What a run misses, in words; empty when it passes."""
    out = []
    if figures['cls'] > MAX_CLS:
        out.append('cumulative layout shift %.3f > %g (cumulative-layout-shift)' % (figures['cls'], MAX_CLS))
    for name in JUDGED:
        score = figures['scores'].get(name)
        if score != 1:
            out.append('%s %s (failed: %s)' % (name, score, ', '.join(figures['failed'].get(name, [])) or '?'))
    return out


def shown(figures):
    scores = figures['scores']
    return 'CLS %.3f, performance %s, accessibility %s, best practices %s, SEO %s%s' % (
        figures['cls'], scores.get('performance'), scores.get('accessibility'),
        scores.get('best-practices'), scores.get('seo'),
        ' (its run error: %s)' % figures['error'] if figures['error'] else '')


def profile(program, url, name, flags, tmp):
    missed = []
    for run in (1, 2):
        try:
            figures = audit(program, url, flags, os.path.join(tmp, '%s-%d.json' % (name, run)))
        except Failure as e:  # Lighthouse's own time limits are among what load upsets
            missed = [str(e)]
            log('  %s, run %d: %s' % (name, run, e))
            continue
        missed = misses(figures)
        log('  %s, run %d: %s%s' % (name, run, shown(figures), '; misses: ' + '; '.join(missed) if missed else ''))
        if not missed:
            return
    raise Failure('%s, in both runs: %s' % (name, '; '.join(missed)))


def test():
    browser.require(DIST)
    program = lighthouse()
    tmp = tempfile.mkdtemp(prefix='pulsewake-lighthouse-')
    server = subprocess.Popen(
        ['/usr/bin/python3', '-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', DIST, '0'],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    failures = []
    try:
        line = server.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (...)"
        try:
            url = 'http://127.0.0.1:%d/' % int(line.split(' port ')[1].split()[0])
        except (IndexError, ValueError):
            raise Failure('the static server did not start: %r' % line)
        for name, flags in PROFILES:
            session.case(name, lambda: profile(program, url, name, flags, tmp), failures)
    finally:
        session.stop(server)
        shutil.rmtree(tmp, ignore_errors=True)
    return failures


if __name__ == '__main__':
    session.main(test, "Lighthouse's phone and desktop runs: CLS <= %g; accessibility, best practices "
                       'and SEO 1.0' % MAX_CLS)
