#!/usr/bin/python3
"""The site's install rule, into a folder shared with other files (a web root).

`cmake --install` of the browser build (PULSEWAKE_WEB_BUILD_DIR, build-web by default) into a folder
that holds a stranger's files, some named as the site's own are (jquery.min.js, logo.2x.png,
app.0123456789.js), and an earlier build of the site (the same rule run on a source whose page style
differs, so some of its names differ):
  - the stranger's files are all there, unchanged, after the earlier build's install and after each
    of two installs of the new one;
  - the earlier build's own files are gone: the folder holds the stranger's files and exactly what
    an install into an empty folder writes.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import session  # noqa: E402
from session import ROOT, Failure, skip_or_fail  # noqa: E402

BUILD = os.path.abspath(os.environ.get('PULSEWAKE_WEB_BUILD_DIR', os.path.join(ROOT, 'build-web')))

STRANGERS = {'jquery.min.js': b'/* a library of the same server */\n',
             'logo.2x.png': b'\x89PNG\r\n\x1a\n not really\n',
             'app.0123456789.js': b'// another app, its files named by their contents too\n',
             'style.css': b'body { color: red; }\n'}


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise Failure('%s failed:\n%s' % (' '.join(command), done.stdout[-3000:]))


def install(folder):
    run(['cmake', '--install', BUILD, '--prefix', folder])


def earlier_install(tmp, folder):
    """The rule itself, as the earlier build's install ran it: the same game, another page style."""
    source = os.path.join(tmp, 'source')
    build = os.path.join(tmp, 'build')
    os.makedirs(source)
    os.makedirs(build)
    for name in os.listdir(ROOT):
        if name != 'web':
            os.symlink(os.path.join(ROOT, name), os.path.join(source, name))
    shutil.copytree(os.path.join(ROOT, 'web'), os.path.join(source, 'web'))
    with open(os.path.join(source, 'web', 'page.css'), 'a') as f:
        f.write('/* the earlier build */\n')
    # The rule writes into the build's folder too: a copy of it.
    for name in os.listdir(BUILD):
        if os.path.isfile(os.path.join(BUILD, name)):
            shutil.copy(os.path.join(BUILD, name), build)
    run(['cmake', '-DPULSEWAKE_SITE_INSTALL=ON', '-Dsite_source=' + source, '-Dsite_build=' + build,
         '-Dsite_licenses=', '-Dsite_url=', '-DCMAKE_INSTALL_PREFIX=' + folder,
         '-P', os.path.join(ROOT, 'cmake', 'WebSite.cmake')])


def listing(folder):
    return set(os.listdir(folder))


def strangers_there(folder, when):
    for name, data in STRANGERS.items():
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or open(path, 'rb').read() != data:
            raise Failure('the stranger\'s %s is %s %s' % (
                name, 'changed' if os.path.isfile(path) else 'gone', when))


def test():
    if not os.path.isfile(os.path.join(BUILD, 'pulsewake.wasm')):
        skip_or_fail('no browser build in %s (bash tools/build-web.sh)' % BUILD)
    if not shutil.which('cmake'):
        skip_or_fail('cmake is not installed')
    tmp = tempfile.mkdtemp(prefix='pulsewake-install-rule-')
    try:
        fresh = os.path.join(tmp, 'fresh')
        install(fresh)
        new = listing(fresh)
        root = os.path.join(tmp, 'www')
        os.makedirs(root)
        for name, data in STRANGERS.items():
            with open(os.path.join(root, name), 'wb') as f:
                f.write(data)
        earlier_install(tmp, root)
        strangers_there(root, 'after the earlier build\'s install')
        earlier = listing(root) - set(STRANGERS) - new
        if not earlier:
            raise Failure('the earlier build wrote no file of its own: the test shows nothing')
        for n in (1, 2):
            install(root)
            strangers_there(root, 'after install %d of the new build' % n)
            left = listing(root) - set(STRANGERS)
            if left != new:
                raise Failure('after install %d of the new build the folder holds %s beside the '
                              'stranger\'s files; a fresh install writes %s' % (n, sorted(left), sorted(new)))
        print('the stranger\'s %s stayed through three installs; the earlier build\'s %s went'
              % (', '.join(sorted(STRANGERS)), ', '.join(sorted(earlier))))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    session.main(test, 'the install removes its own earlier files only')
