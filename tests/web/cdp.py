"""A small client of the Chrome DevTools protocol for headless Chromium.

Starts Debian's chromium (CHROMIUM setting, else chromium on PATH) with a new
empty profile and the flags that keep it off the network, and talks to one page
through the protocol over a websocket (Debian's python3-websockets, so run it
with /usr/bin/python3). Commands are awaited by id; events are kept in a list
that waits can search, so an event that arrived before the wait is not lost.
"""

import asyncio
import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

import websockets


class CdpError(Exception):
    pass


def find_chromium():
    """Path of the browser to drive, or None."""
    for name in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if not name:
            continue
        path = shutil.which(name) or (name if os.path.isfile(name) and os.access(name, os.X_OK) else None)
        if path:
            return path
    return None


def _die_with_parent():
    """A prefix that makes the kernel kill the browser when this script dies,
    even by SIGKILL (a test runner's timeout), so no headless browser is left
    behind burning CPU. setpriv is util-linux's; without it close() still ends
    the browser on a normal exit."""
    setpriv = shutil.which("setpriv")
    return [setpriv, "--pdeathsig", "KILL"] if setpriv else []


class Browser:
    """One headless Chromium process with its own throw-away profile."""

    def __init__(self, path, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="scrubbly-chromium-")
        flags = [
            "--headless=new",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--disable-default-apps",
            "--mute-audio",
            "--hide-scrollbars",
            "--remote-debugging-port=0",
            "--user-data-dir=" + self.profile,
        ]
        # Chromium refuses to start as root with its sandbox; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.log_path = os.path.join(self.profile, "chromium.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen([*_die_with_parent(), path, *flags, *extra_flags, "about:blank"], stdout=self._log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        start_new_session=True)
        self.port = self._wait_port()

    def _wait_port(self, seconds=30):
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise CdpError("chromium exited at start (status %s): %s" % (self.process.returncode, self.tail()))
            try:
                with open(marker) as f:
                    line = f.readline().strip()
                if line:
                    return int(line)
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise CdpError("chromium did not open its debugging port in %ds: %s" % (seconds, self.tail()))

    def tail(self, lines=15):
        try:
            with open(self.log_path, "rb") as f:
                return "\n".join(f.read().decode("utf-8", "replace").splitlines()[-lines:])
        except OSError:
            return ""

    def page_socket(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return t["webSocketDebuggerUrl"]
        raise CdpError("chromium has no page target")

    def close(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.process.wait()
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """The protocol session of one page."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.pending = {}
        self.events = []
        self.event_added = asyncio.Event()
        self.reader = asyncio.ensure_future(self._read())

    @classmethod
    async def connect(cls, url):
        socket = await websockets.connect(url, max_size=None, ping_interval=None)
        return cls(socket)

    async def _read(self):
        try:
            async for text in self.socket:
                msg = json.loads(text)
                if "id" in msg:
                    fut = self.pending.pop(msg["id"], None)
                    if fut and not fut.done():
                        fut.set_result(msg)
                else:
                    self.events.append(msg)
                    self.event_added.set()
        except websockets.ConnectionClosed:
            pass
        for fut in self.pending.values():
            if not fut.done():
                fut.set_exception(CdpError("the browser closed the connection"))

    async def send(self, method, timeout=60, **params):
        self.next_id += 1
        fut = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = fut
        await self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        msg = await asyncio.wait_for(fut, timeout)
        if "error" in msg:
            raise CdpError("%s: %s" % (method, msg["error"].get("message")))
        return msg.get("result", {})

    async def wait_event(self, method, predicate=lambda p: True, timeout=30, since=0):
        """The first event named method (at index >= since) whose params satisfy predicate."""
        deadline = time.monotonic() + timeout
        seen = since
        while True:
            for i in range(seen, len(self.events)):
                e = self.events[i]
                if e.get("method") == method and predicate(e.get("params", {})):
                    return e["params"]
            seen = len(self.events)
            left = deadline - time.monotonic()
            if left <= 0:
                raise CdpError("no %s within %gs" % (method, timeout))
            self.event_added.clear()
            try:
                await asyncio.wait_for(self.event_added.wait(), left)
            except asyncio.TimeoutError:
                pass

    async def eval(self, expression, timeout=60):
        """Value of a JavaScript expression (promises awaited); page exceptions raise."""
        r = await self.send("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                            awaitPromise=True)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise CdpError("page exception in %r: %s" % (expression[:80], d.get("exception", {}).get(
                "description", d.get("text"))))
        return r.get("result", {}).get("value")

    async def wait_for(self, expression, timeout=30, interval=0.1, what=None):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = await self.eval(expression)
            except CdpError:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError("timed out after %gs waiting for %s" % (timeout, what or expression))
            await asyncio.sleep(interval)

    async def screenshot(self, path):
        r = await self.send("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))

    async def navigate(self, url, timeout=60):
        since = len(self.events)
        await self.send("Page.navigate", url=url)
        await self.wait_event("Page.loadEventFired", timeout=timeout, since=since)

    async def reload(self, timeout=60):
        since = len(self.events)
        await self.send("Page.reload", ignoreCache=True)
        await self.wait_event("Page.loadEventFired", timeout=timeout, since=since)

    async def close(self):
        self.reader.cancel()
        await self.socket.close()


class Pointer:
    """Presses, drags and taps as a person's mouse or finger would, in page CSS pixels."""

    def __init__(self, page, touch=False):
        self.page = page
        self.touch = touch

    async def _mouse(self, kind, x, y, buttons):
        await self.page.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                             buttons=buttons, clickCount=1 if kind != "mouseMoved" else 0)

    async def _touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        await self.page.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    async def down(self, x, y):
        if self.touch:
            await self._touch("touchStart", x, y)
        else:
            await self._mouse("mouseMoved", x, y, 0)
            await self._mouse("mousePressed", x, y, 1)

    async def move(self, x, y):
        if self.touch:
            await self._touch("touchMove", x, y)
        else:
            await self._mouse("mouseMoved", x, y, 1)

    async def up(self, x, y):
        if self.touch:
            await self._touch("touchEnd", x, y)
        else:
            await self._mouse("mouseReleased", x, y, 0)

    async def tap(self, x, y, hold=0.08):
        await self.down(x, y)
        await asyncio.sleep(hold)
        await self.up(x, y)

    async def drag(self, points, step=12.0, dwell=0.0, at=None, on_the_way=None):
        """Presses at the first point and moves through the others in steps of at most step px;
        awaits on_the_way() (a screenshot, say) with the finger still down after point index at."""
        x0, y0 = points[0]
        await self.down(x0, y0)
        await asyncio.sleep(0.05)
        for i, (x1, y1) in enumerate(points[1:], start=1):
            n = max(1, int(((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5 / step) + 1)
            for k in range(1, n + 1):
                await self.move(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n)
                if dwell:
                    await asyncio.sleep(dwell)
            x0, y0 = x1, y1
            if i == at and on_the_way:
                await on_the_way()
        await asyncio.sleep(0.1)
        await self.up(x0, y0)
