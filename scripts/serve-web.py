#!/usr/bin/env python3
"""Serves a web build (scripts/web.sh) on 127.0.0.1: each file's brotli or gzip form when the
browser accepts it (Content-Encoding, Vary), the types browsers need (application/wasm streams
the compile), and cache headers by kind: files named with the build id never change and are
kept for a year; the page, the worker and the manifest are checked again on every visit.

    python3 scripts/serve-web.py [--port N] [--dir DIR] [--log]    (port 0: any free one)

--log prints one line per answer, "serve-web: STATUS METHOD PATH BYTES CODING", the bytes being
the body as sent (compressed): what the browser test adds up as the transfer of a visit.
"""
import argparse
import email.utils
import http.server
import os
import re
import sys

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
         '.wasm': 'application/wasm', '.data': 'application/octet-stream',
         '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
         '.json': 'application/json'}
# stampede.<build id>.js / .wasm / .data
IMMUTABLE = re.compile(r'^/stampede\.[0-9a-zA-Z]+\.(js|wasm|data)$')


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    out = set()
    for part in (header or '').split(','):
        fields = part.strip().split(';')
        coding = fields[0].strip().lower()
        q = 1.0
        for f in fields[1:]:
            k, _, v = f.strip().partition('=')
            if k.strip() == 'q':
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if coding and q > 0:
            out.add(coding)
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    answers_log = False

    def answered(self, status, size, coding):
        if self.answers_log:
            print(f'serve-web: {status} {self.command} {self.path} {size} {coding or "identity"}', flush=True)

    def send_head(self):
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        if path.endswith('/'):
            path += 'index.html'
        file = self.translate_path(path)  # stays inside the served folder
        if not os.path.isfile(file) or file.endswith(('.gz', '.br')):
            self.send_error(404)
            self.answered(404, 0, None)
            return None
        ext = os.path.splitext(file)[1]
        encoding, body = None, file
        allowed = accepted(self.headers.get('Accept-Encoding'))
        for coding, suffix in (('br', '.br'), ('gzip', '.gz')):
            if coding in allowed and os.path.isfile(file + suffix):
                encoding, body = coding, file + suffix
                break
        stat = os.stat(body)
        modified = email.utils.formatdate(int(stat.st_mtime), usegmt=True)
        cache = 'public, max-age=31536000, immutable' if IMMUTABLE.match(path) else 'no-cache'
        since = self.headers.get('If-Modified-Since')
        if since and since == modified:
            self.send_response(304)
            self.send_header('Cache-Control', cache)
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Content-Length', '0')
            self.end_headers()
            self.answered(304, 0, None)
            return None
        f = open(body, 'rb')
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(stat.st_size))
        self.send_header('Last-Modified', modified)
        self.send_header('Cache-Control', cache)
        if os.path.basename(file) == 'sw.js':
            self.send_header('Service-Worker-Allowed', '/')
        self.end_headers()
        self.answered(200, stat.st_size if self.command != 'HEAD' else 0, encoding)
        return f

    def log_message(self, fmt, *args):
        if os.environ.get('STAMPEDE_SERVE_LOG'):
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser closing a connection it no longer needs is no server error.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--log', action='store_true')
    ap.add_argument('--dir', default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'build/web'))
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, 'index.html')):
        sys.exit(f'serve-web: no web build in {a.dir}; run bash scripts/web.sh')
    Handler.answers_log = a.log
    handler = lambda *args, **kw: Handler(*args, directory=a.dir, **kw)
    server = Server(('127.0.0.1', a.port), handler)
    print(f'serve-web: http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
