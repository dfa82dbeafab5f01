#!/usr/bin/python3
"""Serves the web build (build-web/site) on loopback.

    web/serve.py [--root DIR] [--port N] [--host H] [--quiet]

What python3 -m http.server does not: a file X that has a precompressed X.gz
beside it is sent as X.gz with Content-Encoding: gzip when the browser accepts
gzip (Content-Type stays X's, so scrubbly.wasm still streams as
application/wasm); a content-hashed name (NAME.0123456789.EXT, web/publish.py)
may be kept for a year, every other answer says Cache-Control: no-cache, so a
rebuilt page is never stale; the cross-origin isolation headers (COOP/COEP) are sent, so a
threaded build could run too; "{origin}" in a served .json file becomes the
page's origin ("http://127.0.0.1:PORT/"), since the house-ad data must name its
pictures by absolute address. Paths never leave the root folder.

Port 0 picks a free port. The first line printed is "Serving DIR at URL".
Also used as a module by the browser test and the benchmark (start()).
"""

import argparse
import http.server
import os
import re
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".jsonl": "application/json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".wav": "audio/wav",
    ".ogg": "audio/ogg",
    ".txt": "text/plain; charset=utf-8",
    ".webmanifest": "application/manifest+json",
}

# NAME.<10 hex digits of its content's hash>.EXT: the bytes behind such a name never change.
HASHED = re.compile(r"\.[0-9a-f]{10}\.[A-Za-z0-9]+$")


LOOPBACK_NAMES = ("127.0.0.1", "localhost", "[::1]")
MAX_TEMPLATE = 1 << 20


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    quiet = False

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("serve: %s %s\n" % (self.address_string(), fmt % args))

    def end_headers(self):
        path = urllib.parse.urlsplit(self.path).path
        lasting = getattr(self, "_status", 0) == 200 and HASHED.search(path)
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if lasting else "no-cache")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        super().end_headers()

    def _local(self):
        """The file under the root for this request, or None when outside it."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        root = os.path.realpath(self.directory)
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full

    def origin(self):
        """The origin the browser used, when it is this server on a loopback name; else the bound
        address. The Host header is the client's word, so nothing else of it is echoed."""
        port = self.server.server_address[1]
        host = (self.headers.get("Host") or "").strip().lower()
        for name in LOOPBACK_NAMES:
            if host == "%s:%d" % (name, port):
                return "http://%s/" % host
        return "http://127.0.0.1:%d/" % port

    def do_HEAD(self):
        self._serve(head=True)

    def do_GET(self):
        self._serve(head=False)

    def _serve(self, head):
        self._status = 0  # one handler serves every request of a kept-alive connection
        full = self._local()
        if full is None or not os.path.isfile(full) and not os.path.isfile(full + ".gz"):
            self.send_error(404, "Not found")
            return
        send = full
        encoded = False
        accepts = self.headers.get("Accept-Encoding", "")
        if os.path.isfile(full + ".gz") and ("gzip" in accepts or not os.path.isfile(full)):
            send = full + ".gz"
            encoded = True
        try:
            f = open(send, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return
        with f:
            size = os.fstat(f.fileno()).st_size
            ext = os.path.splitext(full)[1].lower()
            body = None
            if ext == ".json" and not encoded and size <= MAX_TEMPLATE:
                body = f.read().replace(b"{origin}", self.origin().encode())
                size = len(body)
            self._status = 200
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Length", str(size))
            if encoded:
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Vary", "Accept-Encoding")
                if os.path.isfile(full):
                    # The page's progress bar counts decoded bytes.
                    self.send_header("X-Decoded-Length", str(os.path.getsize(full)))
            self.end_headers()
            if head:
                return
            try:
                if body is not None:
                    self.wfile.write(body)
                    return
                while True:
                    chunk = f.read(256 * 1024)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def start(root, port=0, host="127.0.0.1", quiet=True):
    """Serves root in a background thread; returns (server, base URL)."""
    handler = type("BoundHandler", (Handler,), {"quiet": quiet})

    def make(*args, **kwargs):
        return handler(*args, directory=root, **kwargs)

    server = Server((host, port), make)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://%s:%d/" % (host, server.server_address[1])


def main():
    parser = argparse.ArgumentParser(description="Serve the Scrubbly web build on loopback.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", "build-web", "site"))
    parser.add_argument("--port", type=int, default=int(os.environ.get("PORT", "8080")))
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print("serve: no index.html in %s (build it with scripts/web)" % root, file=sys.stderr)
        return 1
    try:
        server, url = start(root, args.port, args.host, args.quiet)
    except OSError as e:
        print("serve: cannot listen on %s:%d: %s" % (args.host, args.port, e.strerror), file=sys.stderr)
        return 1
    print("Serving %s at %s" % (root, url), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
