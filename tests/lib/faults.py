"""A static server for the site that fails on demand, as real servers do.

    /usr/bin/python3 faults.py ROOT        # prints "port N", then serves ROOT on 127.0.0.1

It sends the headers the README asks for: a page (a folder's address or an index.html) and
service-worker.js `Cache-Control: no-cache`, every other file cacheable for good. A request for
/__fault/WHAT sets how pages are answered from then on (files are always served):
  ok      as they are;
  502, 503, 504, 404 (any status)   that status with the server's own small error page;
  hang    no answer at all, until the fault is set again (the connection is then dropped);
  drop    the connection closed without an answer.

From a test, in place of a browser Session's plain static server:

    fail = faults.serve(s)     # s.url now names the same site on this server
    fail('503')
"""
import http.server
import os
import re
import socket
import subprocess
import sys
import threading
import urllib.request

from session import Failure

PAGE = re.compile(r'(^|/)(index\.html)?$')


class State:
    fault = 'ok'
    changed = threading.Condition()


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        path = self.path.split('?')[0]
        if PAGE.search(path) or path.endswith('/service-worker.js'):
            self.send_header('Cache-Control', 'no-cache')
        else:
            self.send_header('Cache-Control', 'public, max-age=31536000, immutable')
        super().end_headers()

    def do_GET(self):
        path = self.path.split('?')[0]
        if path.startswith('/__fault/'):
            with State.changed:
                State.fault = path[len('/__fault/'):]
                State.changed.notify_all()
            self.send_response(204)
            self.end_headers()
            return
        fault = State.fault
        if fault == 'ok' or not PAGE.search(path):
            return super().do_GET()
        if fault == 'hang':
            with State.changed:
                State.changed.wait_for(lambda: State.fault != 'hang', timeout=300)
            fault = 'drop'
        if fault == 'drop':
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        status = int(fault)
        body = ('<!doctype html><title>%d</title><h1>The server says %d</h1>' % (status, status)).encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(session):
    """Replaces a browser Session's static server by this one over the same folder; returns the
    function that sets the fault."""
    root = os.path.join(session.tmp, 'www')
    subpath = session.site[len(root):].lstrip('/')
    session.server.terminate()
    session.server.wait(10)
    session.server = subprocess.Popen(['/usr/bin/python3', '-u', os.path.abspath(__file__), root],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = session.server.stdout.readline()
    if not line.startswith('port '):
        raise Failure('the failing server did not start: %r' % line)
    origin = 'http://127.0.0.1:%d/' % int(line.split()[1])
    session.url = origin + subpath

    def fail(what):
        urllib.request.urlopen(origin + '__fault/' + what, timeout=10).read()
    return fail


def main():
    os.chdir(sys.argv[1])
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.daemon_threads = True
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
