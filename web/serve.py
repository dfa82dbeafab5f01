#!/usr/bin/python3
"""Serves the web build (build-web/site) on loopback.

    web/serve.py [--root DIR] [--port N] [--host H [--allow-remote]] [--quiet]

What python3 -m http.server does not: a file X that has a precompressed X.br
or X.gz beside it is sent as that with Content-Encoding: br or gzip when the
browser accepts it, brotli first (Content-Type stays X's, so scrubbly.wasm
still streams as application/wasm); a content-hashed name (NAME.0123456789.EXT, web/publish.py)
may be kept for a year, every other answer says Cache-Control: no-cache, so a
rebuilt page is never stale; the cross-origin isolation headers (COOP/COEP) are sent, so a
threaded build could run too; "{origin}" in a served .json file becomes the
page's origin ("http://127.0.0.1:PORT/"), since the house-ad data must name its
pictures by absolute address. Paths never leave the root folder: every file
sent (a folder's index.html and the packed copies too) is checked after its
links are resolved. A request line with a NUL answers 400; a connection that sends
nothing for IDLE_SECONDS is closed, and at most MAX_CONNECTIONS are served at
once. A host other than loopback is refused unless --allow-remote is given,
and then warned about: the server is for a developer's own browser.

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
LOOPBACK_HOSTS = ("127.0.0.1", "localhost", "::1")
MAX_TEMPLATE = 1 << 20
IDLE_SECONDS = 20
MAX_CONNECTIONS = 64
# Precompressed copies (web/publish.py writes them), in the order they are preferred.
PACKED = (("br", ".br"), ("gzip", ".gz"))


def inside(root, path):
    """path with its links resolved when it lies under root, else None."""
    full = os.path.realpath(path)
    if full != root and not full.startswith(root + os.sep):
        return None
    return full


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    quiet = False
    # A half-sent request must not hold its thread for ever.
    timeout = IDLE_SECONDS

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
        """The path under the root for this request (links resolved), or None when outside it."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        root = os.path.realpath(self.directory)
        full = inside(root, os.path.join(root, path.lstrip("/")))
        if full is not None and os.path.isdir(full):
            # The index may itself be a link out of the site.
            full = inside(root, os.path.join(full, "index.html"))
        return full

    def _candidates(self, full):
        """(plain file, [(encoding, precompressed file)]) under the root; absent or outside ones left out."""
        root = os.path.realpath(self.directory)
        plain = full if os.path.isfile(full) else None
        packed = []
        for encoding, ending in PACKED:
            path = inside(root, full + ending)
            if path is not None and os.path.isfile(path):
                packed.append((encoding, path))
        return plain, packed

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
        if "\0" in urllib.parse.unquote(self.path):
            self.send_error(400, "Bad request")
            return
        full = self._local()
        plain, packed = self._candidates(full) if full is not None else (None, [])
        if plain is None and not packed:
            self.send_error(404, "Not found")
            return
        send = plain
        encoded = None
        accepts = {part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, path in packed:
            if encoding in accepts:
                send, encoded = path, encoding
                break
        if send is None:  # only packed copies and none accepted: gzip's all the same
            encoded, send = packed[-1]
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
                self.send_header("Content-Encoding", encoded)
                self.send_header("Vary", "Accept-Encoding")
                if plain is not None:
                    # The page's progress bar counts decoded bytes.
                    self.send_header("X-Decoded-Length", str(os.path.getsize(plain)))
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
    max_connections = MAX_CONNECTIONS
    # The default backlog of 5 makes a burst of connections wait for SYN retries.
    request_queue_size = 128

    def server_activate(self):
        self._slots = threading.BoundedSemaphore(self.max_connections)
        super().server_activate()

    def process_request(self, request, client_address):
        # Past the limit a connection is closed at once rather than given a thread.
        if not self._slots.acquire(blocking=False):
            self.shutdown_request(request)
            return
        super().process_request(request, client_address)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._slots.release()


def is_loopback(host):
    return host.strip("[]").lower() in LOOPBACK_HOSTS or host.startswith("127.")


def start(root, port=0, host="127.0.0.1", quiet=True, idle_seconds=IDLE_SECONDS):
    """Serves root in a background thread; returns (server, base URL)."""
    handler = type("BoundHandler", (Handler,), {"quiet": quiet, "timeout": idle_seconds})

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
    parser.add_argument("--allow-remote", action="store_true",
                        help="serve on a host other than loopback (other machines can then read the site)")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    if not is_loopback(args.host):
        if not args.allow_remote:
            print("serve: %s is not a loopback address; other machines could reach the server. "
                  "Add --allow-remote to serve there anyway." % args.host, file=sys.stderr)
            return 2
        print("serve: warning: listening on %s, reachable from other machines" % args.host, file=sys.stderr)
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
