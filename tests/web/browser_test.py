#!/usr/bin/python3
"""The web build played in headless Chromium, as a person on a phone would.

    tests/web/browser_test.py [--site DIR] [--shots DIR] [--fake] [--desktop BIN]

Serves the site (build-web/site) on loopback, opens it in a phone-sized
viewport with touch, and drives the game through the DevTools protocol with
real touch events. The first visit runs over an emulated slow phone link
(1 Mbps, 150 ms, CPU 4x; the moments and bytes are printed, not limited),
answers the age dialog and reaches the main menu; the bars around the picture must take the colours of its edges, the
picture must keep out of the safe-area insets, the page must be installable
(the manifest, no installability errors) and its service worker must hold every
file of the build. The menu's music must play (it starts on the splash before
its sound has come down), pause where it is and play on from there. Under every
ad card the game's voices must all be paused, and after it all play again. The
second visit has no network at all (the server is
stopped): the service worker starts the game, the kept remote values and the
house-ad cache answer, and level 1 is scrubbed clean with the tool, then Next.
The analytics events the page recorded (read through scrubbly.readFile) must
be those the desktop build records for the same play. After the settings
reached IndexedDB the page is reloaded, online, in a wide desktop window and
played by mouse: Play must start level 2. A last visit, again without
network, lets the built-in player play every level of the level list in
fast steps ("?autoplay&fast"): each must be completed, its content coming
from the service worker alone. Then the page is opened with pieces
missing (scrubbly.wasm, scrubbly.js, the content package, the browser's
WebAssembly) or with code or wasm of another build: each shows a message, never
a blank page or a hang. With --fake, a new build is also published over a site
that a service worker keeps: the page runs the kept build whole, then the new
one whole, and only the new build's cache is left.

Screenshots of the main menu, level 1 mid-scrub and the level-complete screen
go to --shots (default: a temporary folder, removed unless KEEP_SHOTS=1).
--fake plays against tests/web/fake/scrubbly.js (no emscripten needed).

Exit 0 passed, 1 failed, 77 skipped (no chromium, python3-websockets or site);
with CI=true a missing piece is a failure instead.
"""

import argparse
import asyncio
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "web"))
sys.path.insert(0, HERE)

IN_CI = os.environ.get("CI", "").lower() in ("1", "true", "yes")


def skip(why):
    if IN_CI:
        print("web test: FAIL: %s (required in CI)" % why)
        sys.exit(1)
    print("web test: SKIP (%s)" % why)
    sys.exit(77)


try:
    import cdp
except ImportError as e:  # websockets missing
    skip("python3-websockets is not installed: %s" % e)
import layout
import serve

CONTENT = os.path.join(ROOT, "content")
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}
PLAY = "/Canvas/MainMenu/PlayButton"
DESKTOP = {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False}
# A phone on a slow mobile link: 1 Mbps down (bytes/s), 150 ms round trip, a CPU four times slower.
SLOW = {"down": 125000, "up": 62500, "latency": 150, "cpu": 4}
# The built-in player's run through every level in fast steps, at the most.
AUTOPLAY_SECONDS = 300
KINDS = [("code", r"\.(js|wasm)$"), ("pictures", r"\.(png|svg|jpg|webp)$"), ("sounds", r"\.(mp3|ogg|wav|m4a)$"),
         ("data", r"\.(data|json)$"), ("page", r"")]


def received(events):
    """Bytes received per kind of file, from the protocol's network events."""
    urls, kinds = {}, {}
    for e in events:
        p = e.get("params", {})
        if e.get("method") == "Network.requestWillBeSent":
            urls[p["requestId"]] = p["request"]["url"].split("?")[0]
        elif e.get("method") == "Network.loadingFinished" and p["requestId"] in urls:
            url = urls[p["requestId"]]
            if url.startswith("data:"):
                continue
            kind = next(k for k, pattern in KINDS if re.search(pattern, url))
            kinds[kind] = kinds.get(kind, 0) + p.get("encodedDataLength", 0)
    return kinds


def seconds(ms):
    return "%.1f s" % (ms / 1000) if ms else "-"


class Failure(Exception):
    pass


START = time.monotonic()


def say(text):
    print("web test: [%5.1fs] %s" % (time.monotonic() - START, text), flush=True)


def check(cond, what):
    if not cond:
        raise Failure(what)


def fake_site(folder):
    """The site the build publishes, made of the stand-in module and an empty WebAssembly module."""
    out = os.path.join(folder, "out")
    site = os.path.join(folder, "site")
    os.makedirs(out, exist_ok=True)
    shutil.copy(os.path.join(HERE, "fake", "scrubbly.js"), os.path.join(out, "scrubbly.js"))
    with open(os.path.join(out, "scrubbly.wasm"), "wb") as f:
        f.write(b"\0asm\x01\0\0\0")
    publish(out, site)
    return site


def site_build(site):
    """The build id and the name map that the site's page was written with."""
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        m = re.search(r"var BUILD = (\{.*?\});", f.read())
    if not m:
        raise Failure("%s/index.html names no build" % site)
    return json.loads(m.group(1))


def server_data(site):
    """Site paths of the server's data (remote parameters, house ads and their pictures): the
    game fetches them itself and keeps its own copies, so no service worker may answer for them."""
    found = {"remoteconfig/template.json", "crosspromotion/house_ads.json"}
    path = os.path.join(site, "crosspromotion", "house_ads.json")
    if os.path.isfile(path):
        with open(path) as f:
            found.update(re.findall(r'\{origin\}([^"\s]+)', f.read()))
    return found


def kept_files(site):
    """What the service worker must hold: every file of the site a page uses, the server's data
    and the home-screen icons aside."""
    skip = server_data(site) | {"index.html", "sw.js", ".published"}
    files = {"/"}
    for top, _, names in os.walk(site):
        for n in names:
            rel = os.path.relpath(os.path.join(top, n), site).replace(os.sep, "/")
            if rel in skip or rel.endswith((".gz", ".br")) or re.fullmatch(r"(icon-.*|apple-touch-icon|favicon-.*)\.png", rel):
                continue
            files.add("/" + rel)
    return files


class Site:
    """The site served on one loopback port; stop() takes the network away, start() brings the
    same origin back (the service worker and the stored data belong to the origin)."""

    def __init__(self, root):
        self.root = root
        self.port = 0
        self.server = None
        self.start()

    def start(self):
        self.server, self.url = serve.start(self.root, self.port)
        self.port = self.server.server_address[1]

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


def site_without(site, folder, missing):
    """A copy of the site that lacks the files named in missing (and their packed copies)."""
    def leave_out(_, names):
        return [n for n in names if n in missing or n.endswith((".gz", ".br")) and n[:-3] in missing]
    shutil.copytree(site, folder, ignore=leave_out, copy_function=link_or_copy)
    return folder


def link_or_copy(src, dst):
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


class Game:
    """The page of the game and the helpers that play it."""

    def __init__(self, page, shots):
        self.page = page
        self.shots = shots
        self.pointer = cdp.Pointer(page)
        self.main = layout.load(os.path.join(CONTENT, "scenes", "main.json"))
        self.consent = layout.load(os.path.join(CONTENT, "templates", "consent_dialog.json"))

    async def viewport(self, metrics):
        await self.page.send("Emulation.setDeviceMetricsOverride", **metrics)
        await self.page.send("Emulation.setTouchEmulationEnabled", enabled=metrics["mobile"],
                             maxTouchPoints=5 if metrics["mobile"] else 1)
        self.pointer.touch = metrics["mobile"]

    async def canvas_box(self):
        return await self.page.eval(
            "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
            " const d = document.documentElement;"
            " return {left: r.left, top: r.top, width: r.width, height: r.height,"
            " vw: innerWidth, vh: innerHeight, sw: d.scrollWidth, sh: d.scrollHeight}; })()")

    async def to_page(self, x, y):
        b = self.box
        return b["left"] + x * b["width"] / layout.WIDTH, b["top"] + y * b["height"] / layout.HEIGHT

    async def tap(self, x, y):
        await self.pointer.tap(*await self.to_page(x, y))

    async def drag(self, points, at_fraction=0.5, on_the_way=None, step=20):
        """Drags through logical points, one move a frame at most step logical px apart; awaits
        on_the_way() once the given share of the points is done."""
        page_points = [await self.to_page(x, y) for x, y in points]
        await self.pointer.drag(page_points, step=step * self.box["width"] / layout.WIDTH,
                                at=max(1, int(len(page_points) * at_fraction)), on_the_way=on_the_way)

    async def shot(self, name):
        path = os.path.join(self.shots, name + ".png")
        await self.page.screenshot(path)
        return path

    async def log(self):
        return await self.page.eval("scrubbly.log.join('\\n')") or ""

    async def settings(self):
        """The stored settings of the page (/data/settings.dat), {} when there are none."""
        data = await self.page.eval(
            "(() => { try { return Array.from((Module.FS || FS).readFile('/data/settings.dat')); }"
            " catch (e) { return null; } })()")
        return parse_settings(bytes(data or []))

    async def events(self):
        text = await self.page.eval("scrubbly.readFile('/data/analytics_events.jsonl')")
        return [json.loads(line) for line in (text or "").splitlines() if line.strip()]

    async def wait_running(self, timeout=90):
        state = await self.page.wait_for(
            "scrubbly.state !== 'loading' && scrubbly.state", timeout=timeout,
            what="the first frame (scrubbly.state 'running')")
        if state != "running":
            raise Failure("the page reports %s: %s" % (state, await self.page.eval("scrubbly.error")))
        self.box = await self.canvas_box()

    async def first_visit_on_slow_link(self, url):
        """The first visit over a phone's slow link (1 Mbps down, 150 ms round trip, CPU 4x slower),
        up to the main menu: the loading bar fills while the game downloads, never going back; the
        moments and the bytes received per kind are printed (figures, not limits)."""
        await self.page.send("Network.enable")
        since = len(self.page.events)
        await self.page.send("Network.emulateNetworkConditions", offline=False, latency=SLOW["latency"],
                             downloadThroughput=SLOW["down"], uploadThroughput=SLOW["up"])
        await self.page.send("Emulation.setCPUThrottlingRate", rate=SLOW["cpu"])
        try:
            await self.page.navigate(url, timeout=120)
            seen = []
            bars_checked = False
            while await self.page.eval("scrubbly.state") == "loading":
                if len(seen) < 400:
                    seen.append(await self.page.eval(
                        "[parseFloat(document.getElementById('fill').style.width) || 0,"
                        " document.getElementById('status').textContent]"))
                # Once the bar has shown some progress: the bars around the loading view.
                if not bars_checked and 0 < seen[-1][0] < 100:
                    bars_checked = True
                    await self.check_bars("loading view")
                await asyncio.sleep(0.1)
            await self.wait_running(timeout=180)
            await self.answer_age_dialog()
            await self.until("scrubbly.scene === 'main'", 120, "the main scene over the slow link")
            marks = await self.page.eval("scrubbly.marks")
        finally:
            await self.page.send("Emulation.setCPUThrottlingRate", rate=1)
            await self.page.send("Network.emulateNetworkConditions", offline=False, latency=0,
                                 downloadThroughput=-1, uploadThroughput=-1)
        widths = [w for w, _ in seen]
        check(widths == sorted(widths), "the loading bar went back: %s" % widths)
        check(any(0 < w < 100 for w in widths) and any("MB" in t for _, t in seen),
              "the loading bar showed no progress while the game downloaded: %s" % seen[:20])
        say("loading bar %s" % " ".join("%.0f%%" % w for w in widths[::max(1, len(widths) // 6)]))
        kinds = received(self.page.events[since:])
        say("slow link (1 Mbps, 150 ms, CPU 4x), first visit: splash art %s, first frame %s, main menu %s;"
            " received %.0f KB (%s)" % (
                seconds(marks.get("splash")), seconds(marks.get("running")), seconds(marks.get("main")),
                sum(kinds.values()) / 1000, ", ".join("%s %.0f KB" % (k, v / 1000) for k, v in sorted(kinds.items()))))
        await self.page.send("Network.disable")

    async def check_letterbox(self, what):
        b = await self.canvas_box()
        self.box = b
        check(abs(b["width"] * layout.HEIGHT - b["height"] * layout.WIDTH) < layout.WIDTH,
              "%s: the canvas box %.1f x %.1f is not 540:960" % (what, b["width"], b["height"]))
        fits_w = abs(b["width"] - b["vw"]) < 1 and b["height"] <= b["vh"] + 0.5
        fits_h = abs(b["height"] - b["vh"]) < 1 and b["width"] <= b["vw"] + 0.5
        check(fits_w or fits_h, "%s: the canvas %s does not fill the %dx%d window on one side" %
              (what, b, b["vw"], b["vh"]))
        check(abs(b["left"] * 2 + b["width"] - b["vw"]) < 1.5 and abs(b["top"] * 2 + b["height"] - b["vh"]) < 1.5,
              "%s: the canvas is not centred: %s" % (what, b))
        check(b["sw"] <= b["vw"] and b["sh"] <= b["vh"], "%s: the page scrolls: %s" % (what, b))

    async def screen_colours(self, points):
        """Colours [r, g, b] of the screenshot at page points (CSS px), decoded by the page itself."""
        shot = (await self.page.send("Page.captureScreenshot", format="png"))["data"]
        return await self.page.eval(
            "(async () => { const img = new Image(); img.src = 'data:image/png;base64,%s'; await img.decode();"
            " const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;"
            " const x = c.getContext('2d'); x.drawImage(img, 0, 0); const k = img.width / innerWidth;"
            " return %s.map(([px, py]) => Array.from(x.getImageData(Math.floor(px * k), Math.floor(py * k), 1, 1)"
            ".data.slice(0, 3))); })()" % (shot, json.dumps(points)))

    async def check_bars(self, what):
        """The bars above and below the picture are the colour of its top and bottom rows."""
        b = await self.canvas_box()
        if b["top"] < 4:
            return
        xs = [b["left"] + b["width"] * (i + 0.5) / 24 for i in range(24)]
        top_row = [(x, b["top"] + 1.5) for x in xs]
        bottom_row = [(x, b["top"] + b["height"] - 1.5) for x in xs]
        bars = [(b["vw"] / 2, b["top"] / 2), (b["vw"] / 2, (b["top"] + b["height"] + b["vh"]) / 2)]
        # The bars follow the picture a few frames later.
        for _ in range(10):
            colours = await self.screen_colours(top_row + bottom_row + bars)
            mean = lambda row: [sum(c[i] for c in row) / len(row) for i in range(3)]
            want = [mean(colours[:24]), mean(colours[24:48])]
            got = colours[48:]
            if all(abs(w[i] - g[i]) <= 12 for w, g in zip(want, got) for i in range(3)):
                say("%s: bars %s above, %s below, as the picture's edges" % (what, got[0], got[1]))
                return
            await asyncio.sleep(0.3)
        raise Failure("%s: the bars are %s, the picture's top and bottom rows %s" %
                      (what, got, [[round(v) for v in w] for w in want]))

    async def check_safe_area(self):
        """On a notched phone the picture stays inside the safe area and fills it on one side."""
        insets = {"top": 47, "bottom": 34, "left": 0, "right": 0}
        try:
            await self.page.send("Emulation.setSafeAreaInsetsOverride", insets=insets)
        except cdp.CdpError as e:
            say("safe-area insets not emulated by this browser (%s)" % e)
            return
        try:
            await asyncio.sleep(0.3)
            b = await self.canvas_box()
            room = b["vh"] - insets["top"] - insets["bottom"]
            check(b["top"] >= insets["top"] - 0.5 and b["top"] + b["height"] <= b["vh"] - insets["bottom"] + 0.5,
                  "the picture %s reaches into the safe-area insets %s" % (b, insets))
            check(abs(b["height"] - room) < 1 or abs(b["width"] - b["vw"]) < 1,
                  "the picture %s does not fill the safe area (%.0f px tall)" % (b, room))
            say("safe area: picture at %.1f..%.1f of %d" % (b["top"], b["top"] + b["height"], b["vh"]))
        finally:
            await self.page.send("Emulation.setSafeAreaInsetsOverride", insets={})
            await asyncio.sleep(0.2)
            self.box = await self.canvas_box()

    async def check_installable(self, site):
        """The web app manifest makes the page installable, and the service worker holds every
        file a visit needs."""
        await self.page.wait_for("scrubbly.worker === 'active' || scrubbly.worker === 'failed'", 60,
                                 what="the service worker (scrubbly.worker 'active')")
        check(await self.page.eval("scrubbly.worker") == "active",
              "the service worker did not start: %s" % (await self.log()).splitlines()[-3:])
        errors = (await self.page.send("Page.getInstallabilityErrors"))["installabilityErrors"]
        check(errors == [], "the page is not installable: %s" % errors)
        got = await self.page.send("Page.getAppManifest")
        check(got.get("url", "").endswith("manifest.webmanifest") and not got.get("errors"),
              "the manifest %s has errors %s" % (got.get("url"), got.get("errors")))
        manifest = json.loads(got["data"])
        for key, want in (("display", "standalone"), ("orientation", "portrait"), ("name", "Scrubbly"),
                          ("short_name", "Scrubbly")):
            check(manifest.get(key) == want, "the manifest's %s is %r, not %r" % (key, manifest.get(key), want))
        for key in ("theme_color", "background_color"):
            check(re.fullmatch(r"#[0-9a-f]{6}", manifest.get(key, "")), "the manifest's %s is %r" %
                  (key, manifest.get(key)))
        for icon in manifest["icons"]:
            with open(os.path.join(site, icon["src"]), "rb") as f:
                head = f.read(24)
            size = "%dx%d" % (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big"))
            check(head[:8] == b"\x89PNG\r\n\x1a\n" and size == icon["sizes"],
                  "the icon %s is not a %s PNG (%s)" % (icon["src"], icon["sizes"], size))
        cached = set(await self.page.eval(
            "caches.open('scrubbly-' + scrubbly.build).then(c => c.keys())"
            ".then(keys => keys.map(r => new URL(r.url).pathname))"))
        want = kept_files(site)
        check(want <= cached, "the service worker does not hold %s" % sorted(want - cached))
        check(not cached & {"/" + f for f in server_data(site)},
              "the service worker holds the server's data %s" % sorted(cached & {"/" + f for f in server_data(site)}))
        say("installable; the service worker holds the %d files of build %s" %
            (len(cached), await self.page.eval("scrubbly.build")))

    async def wait_synced(self):
        """Waits for an IndexedDB sync, then for a second without another one."""
        await self.page.wait_for("scrubbly.flushed > 0", 20, what="an IndexedDB sync (scrubbly.flushed)")
        last, quiet_since = await self.page.eval("scrubbly.flushed"), time.monotonic()
        while time.monotonic() - quiet_since < 1.0:
            await asyncio.sleep(0.2)
            now = await self.page.eval("scrubbly.flushed")
            if now != last:
                last, quiet_since = now, time.monotonic()

    async def clear_overlays(self, log):
        """Answers what the ad stand-ins and the consent gate put over the game, as a player would."""
        def count(text):
            return log.count(text)
        if count("Consent stand-in: the consent form is shown") > count("Consent stand-in: the player answered"):
            await asyncio.sleep(0.5)
            await self.tap(270, 628)
            await asyncio.sleep(0.5)
            return True
        ups = [line for line in log.splitlines() if "Ads stand-in" in line and "card up" in line]
        if len(ups) > count("card closed"):
            if "Rewarded" in ups[-1]:
                await asyncio.sleep(6)
            await asyncio.sleep(0.8)
            # Under the card the game's sound is paused: no voice has a playing source.
            voices = await self.voices()
            check(voices is None or voices["playing"] == 0,
                  "%d of the game's %d voices play under the card (%s)"
                  % (voices and voices["playing"], voices and voices["all"], ups[-1]))
            if voices:
                say("under the card: %d voices of the game, all paused" % voices["all"])
            await self.tap(492, 48)
            await asyncio.sleep(0.5)
            # Once it has gone the sound goes on: every voice plays again, from where it was.
            if (await self.log()).count("card closed") == len(ups):
                voices = await self.voices()
                check(voices is None or voices["playing"] == voices["all"],
                      "%d of the game's %d voices are still paused after the card"
                      % (voices and voices["all"] - voices["playing"], voices and voices["all"]))
                if voices:
                    say("after the card: %d voices of the game, all playing" % voices["all"])
            return True
        return False

    async def check_audio_pause(self):
        """The menu's music plays on a first visit (it starts on the splash, before its sound has
        come down the slow link). Then what a network ad card asks of it: paused, the voice has no
        playing source and keeps its place in the clip; resumed, a new source plays on from there."""
        if await self.page.eval("!!(window.Module && Module.scrubWeb && Module.scrubWeb.voices)"):
            await self.until("[...Module.scrubWeb.voices.values()].some(v => v.loop && v.source)", 30,
                             "the menu's music to play")
        r = await self.page.eval("""(async () => {
            const W = window.Module && Module.scrubWeb;
            if (!W || !W.voices || typeof scrub_audio_pause !== 'function') return null;
            const found = [...W.voices.entries()].find(([, v]) => v.loop && v.source);
            if (!found) return {loop: false};
            const [id, v] = found, before = v.source;
            scrub_audio_pause(id, 1);
            const place = v.offset, paused = v.source === null && W.voices.has(id);
            await new Promise(done => setTimeout(done, 300));
            const kept = v.source === null && v.offset === place;
            scrub_audio_pause(id, 0);
            const onFromPlace = Math.abs(W.audio.currentTime - v.startedAt - place) < 0.05;
            return {loop: true, paused, kept, place, length: v.buffer.duration,
                    resumed: !!v.source && v.source !== before && onFromPlace};
        })()""")
        if r is None:
            return
        check(r["loop"], "no looping voice plays at the main menu")
        check(r["paused"] and r["kept"], "a paused voice still plays or lost its place: %s" % r)
        check(0 <= r["place"] < r["length"], "a paused loop's place %.3f s is outside its %.3f s" % (r["place"], r["length"]))
        check(r["resumed"], "a resumed voice does not play on from its place: %s" % r)
        say("the music pauses at %.2f s of its %.1f s and plays on from there" % (r["place"], r["length"]))

    async def voices(self):
        """The WebAudio voices of the game and how many of them have a playing source; None without WebAudio."""
        return await self.page.eval(
            "(() => { const W = window.Module && Module.scrubWeb; if (!W || !W.voices) return null;"
            " const all = [...W.voices.values()];"
            " return {all: all.length, playing: all.filter(v => v.source).length}; })()")

    async def until(self, expression, timeout, what):
        """Waits for a page expression while clearing overlays on the way."""
        deadline = time.monotonic() + timeout
        while True:
            value = await self.page.eval(expression)
            if value:
                return value
            if await self.page.eval("scrubbly.state") == "error":
                raise Failure("the game stopped while waiting for %s: %s" % (what, await self.page.eval("scrubbly.error")))
            if time.monotonic() > deadline:
                raise Failure("timed out after %ds waiting for %s" % (timeout, what))
            await self.clear_overlays(await self.log())
            await asyncio.sleep(0.2)

    async def answer_age_dialog(self):
        """On a fresh profile the age question comes up over the splash once the remote values
        are in, and stays (over the main menu too) until answered: slide to an age, Continue."""
        (sx, sy), (sw, _) = layout.ui_center(self.consent, "/ConsentDialog/AgeDialog/Window/AgeSlider")
        (cx, cy), _ = layout.ui_center(self.consent, "/ConsentDialog/AgeDialog/Window/Continue")
        if "consent" in await self.settings():
            return  # answered on an earlier visit
        deadline = time.monotonic() + 30
        while True:
            log = await self.log()
            if "consent stored" in log:
                return
            if "AdsManager : asking the player's age" in log or time.monotonic() > deadline:
                break
            # A page without the remote configuration (the stand-in module) never asks.
            if "Remote Config: " not in log and await self.page.eval("scrubbly.scene") != "splash":
                return
            await asyncio.sleep(0.25)
        # The dialog takes a moment to draw; on a slow machine longer still.
        for _ in range(4):
            await asyncio.sleep(1)
            await self.drag([(sx - sw / 2 + 4, sy), (sx - sw / 2 + 103, sy)])
            await self.tap(cx, cy)
            try:
                await self.until("scrubbly.log.some(l => l.includes('consent stored'))", 4,
                                 "the age dialog's answer")
                return
            except Failure:
                continue
        raise Failure("the age dialog did not take an answer")

    async def starts(self):
        return [n for n in map(event_name, await self.events()) if str(n).startswith("Level_")
                and n.endswith("_started")]

    async def press_until_level_starts(self, button, tries=4):
        """Presses a button of the main scene until the game records one more level start;
        returns that level's number."""
        (x, y), _ = layout.ui_center(self.main, button)
        before = len(await self.starts())
        for _ in range(tries):
            await self.clear_overlays(await self.log())
            await self.tap(x, y)
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                now = await self.starts()
                if len(now) > before:
                    return int(now[-1].split("_")[1])
                await asyncio.sleep(0.2)
        raise Failure("pressing %s %d times started no level" % (button, tries))

    async def events_named(self, name):
        return [e for e in await self.events() if event_name(e) == name]

    async def every_level_offline(self, site):
        """Without network, the built-in player plays every level of the level list once (from the
        stored level on, round to it again); the service worker brings every level's content."""
        site.stop()
        await self.page.send("Network.enable")
        await self.page.send("Network.emulateNetworkConditions", offline=True, latency=0,
                             downloadThroughput=-1, uploadThroughput=-1)
        # A small window: the page draws one frame per many steps, the fewer pixels the faster.
        await self.viewport(dict(PHONE, width=270, height=480, deviceScaleFactor=1))
        before = len(await self.events())
        started = time.monotonic()
        try:
            await self.page.navigate(site.url + "?autoplay&fast")
            await self.wait_running()
            check(await self.page.eval("!!navigator.serviceWorker.controller && !navigator.onLine"),
                  "the autoplay visit is not served by the service worker")
            await self.page.wait_for("scrubbly.autoplay", AUTOPLAY_SECONDS, interval=0.5,
                                     what="the built-in player's end")
        finally:
            await self.page.send("Network.emulateNetworkConditions", offline=False, latency=0,
                                 downloadThroughput=-1, uploadThroughput=-1)
        check(await self.page.eval("scrubbly.autoplay") == "finished",
              "the built-in player stalled offline: %s" % (await self.log()).splitlines()[-5:])
        names = [event_name(e) for e in (await self.events())[before:]]
        count = level_count()
        missing = [n for n in range(1, count + 1) if "Level_%d_Completed" % n not in names]
        check(not missing, "offline, the built-in player did not complete the levels %s" % missing)
        failed = await self.page.eval("scrubbly.log.filter(l => l.includes('did not load')).slice(0, 5)")
        check(not failed, "offline, content did not load: %s" % failed)
        say("every level offline: the built-in player completed all %d in %.0f s" %
            (count, time.monotonic() - started))

    async def play_level_1(self):
        tool, pictures, radius = layout.scrub_activity(CONTENT, 1)
        for pass_no in range(6):
            points = layout.zigzag(tool, pictures, radius, pass_no)
            say("scrub pass %d" % pass_no)
            if pass_no == 0:
                await self.drag(points, 0.5, lambda: self.shot("level_1_mid_scrub"), step=0.8 * radius)
            else:
                await self.clear_overlays(await self.log())
                await self.drag(points, step=0.8 * radius)
            for _ in range(30):
                if await self.events_named("Level_1_Completed"):
                    return
                await asyncio.sleep(0.1)
        raise Failure("level 1 was not completed by six scrubs")


def level_count():
    with open(os.path.join(CONTENT, "levels", "LevelData.json"), encoding="utf-8") as f:
        return len(json.load(f)["fields"]["levels"])


def parse_settings(data):
    """Keys and values of the settings store's file: a 24-byte header ("SCRS", version, generation,
    count, body length), then per key a little-endian length, the key and a 32-bit value."""
    if len(data) < 24 or data[:4] != b"SCRS":
        return {}
    count, at, values = int.from_bytes(data[16:20], "little"), 24, {}
    for _ in range(count):
        n = int.from_bytes(data[at:at + 4], "little")
        key = data[at + 4:at + 4 + n].decode("utf-8", "replace")
        values[key] = int.from_bytes(data[at + 4 + n:at + 8 + n], "little", signed=True)
        at += 8 + n
    return values


def event_name(e):
    for key in ("event", "name", "eventName"):
        if key in e:
            return e[key]
    return None


def level_flow(events):
    """Names of the events of the run that played level 1, up to the second level's start: the ones
    both front-ends record for Play, level 1 and Next (ad revenue events depend on the ads' timing
    and are left out). A run starts with the login event."""
    names = []
    first_level = next((i for i, e in enumerate(events) if event_name(e) == "Level_1_started"), len(events))
    logins = [i for i, e in enumerate(events[:first_level]) if event_name(e) == "login"]
    for e in events[logins[-1] if logins else 0:]:
        name = event_name(e)
        if name == "ad_impression":
            continue
        names.append(name)
        if name == "Level_2_started":
            break
    return names


def desktop_events(binary):
    """What the desktop build records for Play, level 1 and Next, or None without a desktop build."""
    if not binary or not os.access(binary, os.X_OK):
        return None
    data = tempfile.mkdtemp(prefix="scrubbly-desktop-")
    try:
        subprocess.run([binary, "--headless", "--fast", "--autoplay", "--levels", "1", "--data-dir", data],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180, check=False)
        path = os.path.join(data, "analytics_events.jsonl")
        if not os.path.isfile(path):
            return None
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    finally:
        shutil.rmtree(data, ignore_errors=True)


async def play(browser, site, shots, desktop, fake):
    page = await cdp.Page.connect(browser.page_socket())
    game = Game(page, shots)
    url = site.url
    try:
        for domain in ("Page", "Runtime"):
            await page.send(domain + ".enable")
        await game.viewport(PHONE)
        await game.first_visit_on_slow_link(url + "?fresh=1")
        await game.check_letterbox("phone")
        await game.check_safe_area()
        await asyncio.sleep(1.5)
        await game.clear_overlays(await game.log())
        await game.shot("main_menu")
        await game.check_bars("main menu")
        say("main menu")
        await game.check_installable(site.root)
        await game.check_audio_pause()
        if not fake:
            # The remote values and the house ads of this visit are what the next one keeps.
            await game.until("scrubbly.log.some(l => l.includes('Remote Config: Remote data loaded')) &&"
                             " scrubbly.log.some(l => /CrossPromotion: All .* Images Loaded From Server/.test(l))",
                             30, "the remote values and the house-ad pictures")
        await game.wait_synced()

        # The second visit has no network at all: the page, the code and the content come from the
        # service worker, the remote values and house ads from the game's own kept copies.
        site.stop()
        await page.send("Network.enable")
        await page.send("Network.emulateNetworkConditions", offline=True, latency=0,
                        downloadThroughput=-1, uploadThroughput=-1)
        await page.navigate(url)
        await game.wait_running()
        check(await page.eval("!!navigator.serviceWorker.controller && !navigator.onLine"),
              "the offline visit is not served by the service worker")
        await game.until("scrubbly.scene === 'main'", 60, "the main scene of the offline visit")
        if not fake:
            await game.until("scrubbly.log.some(l => l.includes('Remote Config: Data loaded from previous state'))"
                             " && scrubbly.log.some(l => /CrossPromotion: All .* Images Loaded From Local/.test(l))",
                             30, "the kept remote values and house ads of the offline visit")
        await asyncio.sleep(1.5)
        say("offline second visit: main menu from the service worker")

        level = await game.press_until_level_starts(PLAY)
        check(level == 1 and await page.eval("scrubbly.level") == 0,
              "Play started level %s (scrubbly.level index %s), not 1" % (level, await page.eval("scrubbly.level")))
        await asyncio.sleep(0.8)
        await game.play_level_1()
        await asyncio.sleep(1.5)
        await game.shot("level_complete")
        say("level 1 complete, offline")

        level = await game.press_until_level_starts("/Canvas/LevelComplete/Panel/NextButton")
        check(level == 2 and await page.eval("scrubbly.level") == 1,
              "Next started level %s (scrubbly.level index %s), not 2" % (level, await page.eval("scrubbly.level")))

        web = await game.events()
        flow = level_flow(web)
        check(flow[-3:] == ["Level_1_started", "Level_1_Completed", "Level_2_started"],
              "the page recorded the events %s" % flow)
        if desktop is not None:
            want = level_flow(desktop)
            check(flow == want, "the page recorded %s, the desktop build %s" % (flow, want))
            first = lambda events, n: next(e for e in events if event_name(e) == n)
            for n in flow[-3:-1]:
                check(sorted(first(web, n)) == sorted(first(desktop, n)),
                      "%s: the page wrote the fields %s, the desktop %s" %
                      (n, sorted(first(web, n)), sorted(first(desktop, n))))

        # The level and the events must be in IndexedDB before the reload.
        await game.wait_synced()
        say("events %s; reloading online" % flow)
        await page.send("Network.emulateNetworkConditions", offline=False, latency=0,
                        downloadThroughput=-1, uploadThroughput=-1)
        await page.send("Network.disable")
        site.start()
        # A wide desktop window, the mouse, no fresh start: the game goes on at level 2.
        await game.viewport(DESKTOP)
        await page.navigate(url)
        await game.wait_running()
        await game.check_letterbox("desktop")
        await game.until("scrubbly.scene === 'main'", 60, "the main scene after the reload")
        kept = level_flow(await game.events())
        check(kept == flow, "after the reload the analytics file holds %s, before it %s" % (kept, flow))
        stored = await game.settings()
        check(stored.get("Level") == 1, "after the reload the stored settings are %s, not Level 1" % stored)
        await asyncio.sleep(1.5)
        level = await game.press_until_level_starts(PLAY)
        check(level == 2 and await page.eval("scrubbly.level") == 1,
              "after the reload Play started level %s (scrubbly.level index %s), not the stored level 2" %
              (level, await page.eval("scrubbly.level")))
        names = [event_name(e) for e in await game.events()]
        check(names.count("Level_2_started") == 2, "after the reload the page recorded %s" % names)
        say("level 1 played offline by touch, Next, reload, level 2 by mouse")
        if not fake:
            await game.every_level_offline(site)
    except (Failure, cdp.CdpError, asyncio.TimeoutError) as e:
        try:
            await game.shot("failure")
            tail = (await game.log()).splitlines()[-40:]
        except (cdp.CdpError, asyncio.TimeoutError):
            tail = []
        raise Failure("%s\n  state %s; the page's last log lines:\n    %s" % (
            str(e) or repr(e), await page.eval("scrubbly.state + ' ' + scrubbly.error") if tail else "?",
            "\n    ".join(tail))) from e
    finally:
        await page.close()


def publish(out, site):
    r = subprocess.run([sys.executable, os.path.join(ROOT, "web", "publish.py"), "--out", out, "--site", site],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise Failure("web/publish.py failed: %s" % r.stderr.strip())
    return site_build(site)["id"]


async def update(browser, work):
    """A new build published over a site that a visitor's service worker keeps: the next visits
    first run the kept build whole, then the page switches to the new build whole, by itself."""
    folder = os.path.join(work, "update")
    out, site = os.path.join(folder, "out"), os.path.join(folder, "site")
    os.makedirs(out)
    shutil.copy(os.path.join(HERE, "fake", "scrubbly.js"), os.path.join(out, "scrubbly.js"))
    with open(os.path.join(out, "scrubbly.wasm"), "wb") as f:
        f.write(b"\0asm\x01\0\0\0")
    old = publish(out, site)
    served = Site(site)
    page = await cdp.Page.connect(browser.page_socket())
    try:
        for domain in ("Page", "Runtime"):
            await page.send(domain + ".enable")
        await page.send("Emulation.setDeviceMetricsOverride", **PHONE)

        async def visit():
            await page.navigate(served.url)
            await page.wait_for("scrubbly.state === 'running'", 30, what="the game running")
            return await page.eval("[scrubbly.build, scrubbly.codeBuild]")

        check(await visit() == [old, old], "the first visit does not run build %s" % old)
        await page.wait_for("scrubbly.worker === 'active'", 30, what="the service worker")
        with open(os.path.join(out, "scrubbly.js"), "a") as f:
            f.write("\n// the next build\n")
        old_names = set(site_build(site)["files"].values())
        new = publish(out, site)
        check(new != old, "a changed scrubbly.js made no new build")
        gone = old_names - set(site_build(site)["files"].values())
        check(gone and not any(os.path.exists(os.path.join(site, n)) for n in gone),
              "the old build's files %s are still in the site" % sorted(gone))
        seen = []
        for _ in range(4):
            seen.append(await visit())
            check(seen[-1][0] == seen[-1][1], "a visit ran page build %s with code build %s" % tuple(seen[-1]))
            if seen[-1][0] == new:
                break
            # The new build's worker installs beside the kept one; it is waiting once that is done.
            try:
                await page.wait_for("navigator.serviceWorker.getRegistration().then(r => !!(r && r.waiting))", 10,
                                    what="the new build's service worker waiting")
            except cdp.CdpError:
                pass  # already switched while the page loaded
        check(seen[-1][0] == new, "after %d visits the page still runs build %s, not %s" % (len(seen), seen[-1][0], new))
        kept = await page.eval("caches.keys()")
        check(kept == ["scrubbly-" + new], "after the update the caches are %s" % kept)
        say("update: build %s, then %s (visits %s); only the new build's cache is left" %
            (old, new, " ".join(b for b, _ in seen)))
    finally:
        await page.close()
        served.stop()


async def worker_fails(browser, site, work):
    """A service worker that cannot keep the build (a listed file is gone from the server): the
    game still runs, and the page's log says there is no offline copy."""
    folder = site_without(site, os.path.join(work, "no-manifest"), {"manifest.webmanifest"})
    served = Site(folder)
    page = await cdp.Page.connect(browser.page_socket())
    try:
        for domain in ("Page", "Runtime"):
            await page.send(domain + ".enable")
        await page.navigate(served.url)
        await page.wait_for("scrubbly.state === 'running'", 30, what="the game running")
        await page.wait_for("scrubbly.worker === 'failed' || scrubbly.worker === 'active'", 30,
                            what="the service worker's end")
        check(await page.eval("scrubbly.worker") == "failed" and await page.eval("scrubbly.state") == "running",
              "without a listed file the worker is %s, the game %s" %
              (await page.eval("scrubbly.worker"), await page.eval("scrubbly.state")))
        check(await page.eval("scrubbly.log.some(l => l.includes('no offline copy'))"),
              "the page's log does not say that there is no offline copy")
        say("a worker that cannot keep the build: the game runs, the log says there is no offline copy")
    finally:
        await page.close()
        served.stop()


def restamp_code(data, build):
    """scrubbly.js as another build would have it: its first line names that build."""
    first, rest = data.split(b"\n", 1)
    return re.sub(rb'codeBuild = "[^"]*"', b'codeBuild = "%s"' % build.encode(), first) + b"\n" + rest


def restamp_wasm(data, build):
    """scrubbly.wasm as another build would have it: its last section, "scrubbly.build", names it."""
    name = b"scrubbly.build"
    at = data.rfind(name)
    if at < 0:
        raise Failure("scrubbly.wasm has no scrubbly.build section")
    return data[:at + len(name)] + build.encode()


BROKEN = [
    # (what is wrong, files left out, files rewritten (name, how), expose no WebAssembly,
    #  words the message must hold)
    ("scrubbly.wasm missing", {"scrubbly.wasm"}, (), False, "scrubbly.wasm"),
    ("scrubbly.js missing", {"scrubbly.js"}, (), False, "scrubbly.js"),
    ("the content package missing", {"scrubbly.data"}, (), False, "downloaded"),
    ("no WebAssembly", set(), (), True, "WebAssembly"),
    ("code of another build", set(), (("scrubbly.js", restamp_code),), False, "different builds"),
    ("wasm of another build", set(), (("scrubbly.wasm", restamp_wasm),), False, "different builds"),
]


async def broken_pages(browser, site, work, shots):
    page = await cdp.Page.connect(browser.page_socket())
    names = site_build(site)["files"]
    try:
        await page.send("Page.enable")
        await page.send("Runtime.enable")
        await page.send("Emulation.setDeviceMetricsOverride", **PHONE)
        for i, (what, missing, rewrite, no_wasm, words) in enumerate(BROKEN):
            if not all(m in names for m in missing) or not all(n in names for n, _ in rewrite):
                continue  # this build has no such file
            left_out = {names[m] for m in missing} | {names[n] for n, _ in rewrite}
            folder = site_without(site, os.path.join(work, "broken%d" % i), left_out)
            for n, how in rewrite:
                with open(os.path.join(site, names[n]), "rb") as f:
                    data = how(f.read(), "0badb0ild000")
                with open(os.path.join(folder, names[n]), "wb") as f:
                    f.write(data)
            server, url = serve.start(folder)
            script = None
            try:
                if no_wasm:
                    script = (await page.send("Page.addScriptToEvaluateOnNewDocument",
                                              source="delete window.WebAssembly;"))["identifier"]
                await page.navigate(url)
                try:
                    await page.wait_for("scrubbly.state === 'error'", 30, what="the error state")
                except cdp.CdpError:
                    raise Failure("with %s the page stays in state %s" % (what, await page.eval("scrubbly.state")))
                shown = await page.eval(
                    "(() => { const m = document.getElementById('message');"
                    " const o = document.getElementById('overlay');"
                    " return getComputedStyle(m).display !== 'none' && getComputedStyle(o).opacity === '1' ?"
                    " o.innerText : ''; })()")
                check(shown and words.lower() in shown.lower(),
                      "with %s the page shows %r, not a message with %r" % (what, shown, words))
                check(not await page.eval("scrubbly.marks.running"), "with %s the game ran" % what)
                await page.screenshot(os.path.join(shots, "error_%d.png" % i))
                say("%s: %r" % (what, shown.replace("\n", " ")[:110]))
            finally:
                if script:
                    await page.send("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
                server.shutdown()
                server.server_close()
        say("every broken site shows a message")
    finally:
        await page.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--shots", default=os.environ.get("WEB_TEST_SHOTS"))
    parser.add_argument("--fake", action="store_true", help="play the stand-in module (no web build needed)")
    parser.add_argument("--desktop", default=os.path.join(ROOT, "build", "bin", "scrubbly"),
                        help="desktop binary whose analytics the page must match (skipped when absent)")
    args = parser.parse_args()

    chromium = cdp.find_chromium()
    if not chromium:
        skip("no chromium on PATH (set CHROMIUM or install Debian's chromium)")
    work = tempfile.mkdtemp(prefix="scrubbly-webtest-")
    shots = args.shots or os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    if args.fake:
        try:
            site = fake_site(os.path.join(work, "fake"))
        except Failure as e:
            print("web test: FAIL: %s" % e)
            sys.exit(1)
    else:
        site = os.path.realpath(args.site)
        need = [f for f in ("index.html", "sw.js") if not os.path.isfile(os.path.join(site, f))]
        if need:
            shutil.rmtree(work, ignore_errors=True)
            skip("no web build: %s missing in %s (build it with scripts/web --build-only)" % (", ".join(need), site))

    # A runner that stops the test with SIGTERM still gets the browser closed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    served = Site(site)
    browser = None
    code = 0
    try:
        desktop = None if args.fake else desktop_events(args.desktop)
        if desktop is None and not args.fake:
            print("web test: no desktop build to compare the analytics with; checking the event names alone")
        browser = cdp.Browser(chromium)

        async def run():
            await play(browser, served, shots, desktop, args.fake)
            await broken_pages(browser, site, work, shots)
            if args.fake:
                await update(browser, work)
                await worker_fails(browser, site, work)

        asyncio.run(asyncio.wait_for(run(), 540))  # inside ctest's 600 s
        print("web test: PASS (screenshots: %s)" % ", ".join(sorted(os.listdir(shots))))
    except (Failure, cdp.CdpError, asyncio.TimeoutError) as e:
        print("web test: FAIL: %s" % (str(e) or repr(e)))
        code = 1
    finally:
        if code and browser:
            print("chromium log:\n" + "\n".join(l for l in browser.tail(40).splitlines() if "dbus" not in l))
        if browser:
            browser.close()
        served.stop()
        if args.shots:
            print("web test: screenshots in %s" % shots)
        if os.environ.get("KEEP_SHOTS") == "1" and not args.shots:
            print("web test: kept %s" % shots)
        else:
            shutil.rmtree(work, ignore_errors=True)
    sys.exit(code)


if __name__ == "__main__":
    main()
