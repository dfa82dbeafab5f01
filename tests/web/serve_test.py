#!/usr/bin/python3
"""The loopback web server against hostile requests and planted links: nothing outside the site is
ever sent, bad request lines get an answer, idle connections are let go, and a public host needs
an explicit flag."""

import http.client
import os
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "web"))
import serve  # noqa: E402

SERVE = os.path.join(os.path.dirname(__file__), "..", "..", "web", "serve.py")
SECRET = b"outside the site"


class Site(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        base = self.tmp.name
        self.root = os.path.join(base, "site")
        outside = os.path.join(base, "secret.txt")
        with open(outside, "wb") as f:
            f.write(SECRET)
        os.makedirs(os.path.join(self.root, "folder"))
        os.makedirs(os.path.join(self.root, "linked"))
        with open(os.path.join(self.root, "index.html"), "wb") as f:
            f.write(b"<p>site</p>")
        with open(os.path.join(self.root, "page.txt"), "wb") as f:
            f.write(b"inside")
        # Planted: an X.gz and X.br beside X and a folder index that lead out of the site.
        os.symlink(outside, os.path.join(self.root, "page.txt.gz"))
        os.symlink(outside, os.path.join(self.root, "page.txt.br"))
        os.symlink(outside, os.path.join(self.root, "alone.txt.gz"))
        os.symlink(outside, os.path.join(self.root, "linked", "index.html"))
        with open(os.path.join(self.root, "folder", "index.html"), "wb") as f:
            f.write(b"<p>folder</p>")
        self.server, url = serve.start(self.root, idle_seconds=0.5)
        self.port = self.server.server_address[1]

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.tmp.cleanup()

    def get(self, path, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request("GET", path, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.read()
        finally:
            conn.close()

    def test_links_out_of_the_site_are_never_followed(self):
        cases = [
            ("/page.txt", {"Accept-Encoding": "gzip"}, 200, b"inside"),  # the planted .gz is passed over
            ("/page.txt", {"Accept-Encoding": "gzip, deflate, br"}, 200, b"inside"),  # and the planted .br
            ("/page.txt", {}, 200, b"inside"),
            ("/alone.txt", {"Accept-Encoding": "gzip"}, 404, None),  # only a planted .gz exists
            ("/linked/", {}, 404, None),
            ("/linked", {}, 404, None),
            ("/folder/", {}, 200, b"<p>folder</p>"),
            ("/", {}, 200, b"<p>site</p>"),
            ("/../secret.txt", {}, 404, None),
            ("/%2e%2e/secret.txt", {}, 404, None),
        ]
        for path, headers, status, body in cases:
            with self.subTest(path=path, headers=headers):
                got_status, got_body = self.get(path, headers)
                self.assertEqual(got_status, status)
                self.assertNotIn(SECRET, got_body)
                if body is not None:
                    self.assertEqual(got_body, body)

    def test_the_packed_copy_the_browser_accepts_is_sent_brotli_first(self):
        with open(os.path.join(self.root, "code.js"), "wb") as f:
            f.write(b"plain")
        for ending, body in ((".gz", b"gzip bytes"), (".br", b"brotli bytes")):
            with open(os.path.join(self.root, "code.js" + ending), "wb") as f:
                f.write(body)
        with open(os.path.join(self.root, "only.js.gz"), "wb") as f:
            f.write(b"gzip only")
        cases = [
            ("/code.js", "gzip, deflate, br, zstd", "br", b"brotli bytes"),
            ("/code.js", "br;q=1.0", "br", b"brotli bytes"),
            ("/code.js", "gzip, deflate", "gzip", b"gzip bytes"),
            ("/code.js", "", None, b"plain"),
            ("/code.js", "identity", None, b"plain"),
            ("/only.js", "br", "gzip", b"gzip only"),  # no plain file: its one packed copy
        ]
        for path, accepts, encoding, body in cases:
            with self.subTest(accepts=accepts, path=path):
                conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
                try:
                    conn.request("GET", path, headers={"Accept-Encoding": accepts} if accepts else {})
                    response = conn.getresponse()
                    got = response.read()
                    self.assertEqual(response.status, 200)
                    self.assertEqual(response.getheader("Content-Encoding"), encoding)
                    self.assertEqual(response.getheader("Content-Type"), "text/javascript; charset=utf-8")
                    self.assertEqual(got, body)
                    if encoding and path == "/code.js":
                        self.assertEqual(response.getheader("X-Decoded-Length"), "5")
                finally:
                    conn.close()

    def test_nul_in_the_path_answers_400(self):
        for path in ("/%00", "/page.txt%00.png", "/folder/%00/"):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], 400)

    def test_a_half_sent_request_is_let_go(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
            s.sendall(b"GET /page.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n")
            # The server closes its side (an empty read); without a timeout it would wait for ever
            # and this read would raise socket.timeout.
            self.assertEqual(s.recv(4096), b"")
        self.assertEqual(self.get("/page.txt")[0], 200)

    def test_connections_past_the_limit_are_closed_and_the_rest_served(self):
        self.server.shutdown()
        self.server.server_close()
        self.server, _ = serve.start(self.root, idle_seconds=30)
        self.port = self.server.server_address[1]
        idle = []
        try:
            for _ in range(serve.MAX_CONNECTIONS + 5):
                idle.append(socket.create_connection(("127.0.0.1", self.port), timeout=10))
            # Those past the limit are closed at once, the others wait for their request.
            for s in idle[serve.MAX_CONNECTIONS:]:
                self.assertEqual(s.recv(16), b"")
            idle[0].settimeout(0.2)
            with self.assertRaises(socket.timeout):
                idle[0].recv(16)
            idle[0].sendall(b"GET /page.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
            idle[0].settimeout(10)
            self.assertIn(b"200 OK", idle[0].recv(4096))
        finally:
            for s in idle:
                s.close()
        # Closed connections give their places back.
        self.assertEqual(self.get("/page.txt")[0], 200)


class Host(unittest.TestCase):
    def run_serve(self, *args):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "index.html"), "w") as f:
                f.write("x")
            proc = subprocess.Popen([sys.executable, SERVE, "--root", root, "--port", "0", "--quiet", *args],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                first = proc.stdout.readline()
            finally:
                proc.terminate()
                _, err = proc.communicate(timeout=10)
            return proc.returncode, first, err

    def test_a_public_host_needs_the_flag_and_is_warned_about(self):
        code, out, err = self.run_serve("--host", "0.0.0.0")
        self.assertEqual(code, 2)
        self.assertIn("not a loopback address", err)
        self.assertEqual(out, "")

        code, out, err = self.run_serve("--host", "0.0.0.0", "--allow-remote")
        self.assertTrue(out.startswith("Serving "), out + err)
        self.assertIn("warning: listening on 0.0.0.0", err)

        code, out, err = self.run_serve("--host", "127.0.0.1")
        self.assertTrue(out.startswith("Serving "), out + err)
        self.assertNotIn("warning", err)


if __name__ == "__main__":
    unittest.main()
