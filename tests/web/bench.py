#!/usr/bin/python3
"""Web figures in one run, printed as `ratio ...` lines like scripts/bench.

    tests/web/bench.py [--site DIR] [--desktop BIN] [--game-bench BIN]

- Transfer: what the browser received for the page (wasm + js + content, as
  sent: Network.loadingFinished encodedDataLength) on a first visit, per kind
  (code, pictures, sounds, data), against 1 MB.
- Phone links (Network.emulateNetworkConditions, CPU 4x, 390 x 844 at device
  pixel ratio 3, a first visit with the cache off): the splash art on screen
  (the page's own `splash` mark, else the first frame) against 1.5 s, the
  first game frame against 5 s, the main menu against what the splash timer
  and the age answer allow, and, per level, when its content was in against
  the earliest moment that level can start: level 1 by Play (the main menu
  plus the loading screen's 2 s), each later one a level's shortest way
  later (the second from completion to the complete screen and the loading
  screen's 2 s after Next; playing takes longer still). The worst level is
  the figure; when every level's content was in against level 1's earliest
  Play is printed beside it.
- Start: navigation to the first frame and to the main menu (the main scene
  active and drawn), on a first visit (fresh profile, the age question
  answered) and on a return visit.
- Memory: the peak of the wasm heap plus every canvas's backing store while
  level 1 is played at device pixel ratio 3, and while the built-in player
  goes through every level ("?autoplay&fast", the full-screen backdrops
  included), against 256 MB.
- Frames: the mean work time of a frame (scrubbly.frameMs: step + draw, and
  the time from frame to frame beside it) while
  level 1 is scrubbed by touch in headless Chromium, against the desktop
  build's headless frame (step + draw of a --draw-every-frame autoplay run of
  level 1) and against the 60 Hz budget; bench_game_bench's level-1 draw is
  printed beside it when built.
"""

import argparse
import asyncio
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import browser_test as bt  # noqa: E402  (the same page helpers as the test)
import cdp  # noqa: E402
import serve  # noqa: E402

BUDGET = 1000 * 1000
SPLASH_BUDGET_MS = 1500
FIRST_FRAME_BUDGET_MS = 5000
MEMORY_BUDGET = 256 * 1024 * 1024
LOADING_SCREEN_MS = 2000
# From a level's completion to the next level's start at the least: the complete
# screen comes a second after completion, Next's loading screen takes 2 s.
LEVEL_TO_LEVEL_MS = 1000 + LOADING_SCREEN_MS
# down bytes/s, round trip ms, CPU slow-down
LINKS = [("1 Mbps, 150 ms, CPU 4x", 125000, 150, 4), ("4 Mbps, 80 ms, CPU 4x", 500000, 80, 4)]
PHONE3 = dict(bt.PHONE, deviceScaleFactor=3)
KINDS = [("code", (".wasm", ".js", ".html")), ("pictures", (".svg", ".png")), ("sounds", (".mp3", ".wav", ".ogg")),
         ("data", (".data", ".json", ".webmanifest"))]


def kind_of(name):
    if name.startswith("content/packs/"):
        return "pictures"  # a group's SVG pictures in one file
    for kind, endings in KINDS:
        if name.endswith(endings) or any(e + "." in name for e in endings):
            return kind
    return "other"


def splash_timer():
    with open(os.path.join(bt.CONTENT, "scenes", "splash.json")) as f:
        m = re.search(r'"splashSceneSwitchTime"\s*:\s*([\d.]+)', f.read())
    return float(m.group(1)) if m else 9.0


def ratio(what, value, goal, at_most):
    number = ("%.1f" if value >= 10 else "%.2f") % value
    return "ratio %s: %sx (goal %s %gx)" % (what, number, "<=" if at_most else ">=", goal)


def received(page, since):
    """Bytes as received per site path since an event index."""
    sizes = {}
    urls = {}
    for e in page.events[since:]:
        p = e.get("params", {})
        if e.get("method") == "Network.requestWillBeSent":
            urls[p["requestId"]] = p["request"]["url"]
        elif e.get("method") == "Network.loadingFinished":
            url = urls.get(p["requestId"], "?").split("?")[0]
            if not url.startswith("http"):
                continue  # blob: and data: addresses the page makes itself
            name = url.split("/", 3)[-1] if url.count("/") >= 3 else url
            name = name or "index.html"
            sizes[name] = sizes.get(name, 0) + p.get("encodedDataLength", 0)
    return sizes


async def visit(page, game, url, since, wait_content=False):
    await page.navigate(url)
    await game.wait_running(timeout=120)
    await game.answer_age_dialog()
    answered = await page.eval("performance.now()")
    await game.until("scrubbly.scene === 'main'", 120, "the main scene")
    await page.wait_for("scrubbly.marks.main", 5, what="the main-menu mark")
    if wait_content:
        await page.wait_for("(() => { const C = Module.scrubWeb && Module.scrubWeb.content;"
                            " return !C || C.groups.every(g => scrubbly.marks['content.' + g.name]); })()",
                            120, what="every content group")
    marks = await page.eval("scrubbly.marks")
    marks["answered"] = answered
    marks["painted"] = await page.eval("scrubbly.framesPainted || 0")
    marks["kept"] = await page.eval("scrubbly.framesKept || 0")
    return marks, received(page, since)


async def phone_link(page, game, url, link):
    """A first visit over an emulated phone link; the figures of that visit."""
    _, down, rtt, cpu = link
    origin = url.split("/", 3)
    await page.send("Storage.clearDataForOrigin", origin="/".join(origin[:3]), storageTypes="all")
    await page.send("Network.setCacheDisabled", cacheDisabled=True)
    await page.send("Network.emulateNetworkConditions", offline=False, latency=rtt,
                    downloadThroughput=down, uploadThroughput=down)
    await page.send("Emulation.setCPUThrottlingRate", rate=cpu)
    try:
        await game.viewport(PHONE3)
        marks, sizes = await visit(page, game, url + "?fresh=1", len(page.events), wait_content=True)
    finally:
        await page.send("Emulation.setCPUThrottlingRate", rate=1)
        await page.send("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                        uploadThroughput=-1)
        await page.send("Network.setCacheDisabled", cacheDisabled=False)
    return marks, sizes


MEMORY_JS = ("(() => { const W = Module.scrubWeb || {}; const heap = (Module.HEAPU8 || {length: 0}).length;"
             " const canvas = W.canvasBytes ? W.canvasBytes() : 0; return [heap, canvas]; })()")


async def level_one_frames(page, game):
    await page.eval(
        "(() => { const a = scrubbly.frameMs; window.__frames = []; window.__at = []; window.__collect = false;"
        " const push = a.push; a.push = function (...v) { if (window.__collect) {"
        " window.__frames.push(...v); window.__at.push(performance.now()); }"
        " return push.apply(this, v); }; return true; })()")
    await asyncio.sleep(1.5)
    level = await game.press_until_level_starts(bt.PLAY)
    if level != 1:
        raise bt.Failure("Play started level %d, not 1" % level)
    await asyncio.sleep(1.0)
    await page.eval("window.__collect = true")
    peak = [0, 0, 0]

    async def sample():
        while True:
            heap, canvas = await page.eval(MEMORY_JS)
            if heap + canvas > peak[0]:
                peak[:] = [heap + canvas, heap, canvas]
            await asyncio.sleep(0.25)

    sampler = asyncio.ensure_future(sample())
    try:
        await game.play_level_1()
        await asyncio.sleep(1.5)  # the level-complete screen
    finally:
        sampler.cancel()
    await page.eval("window.__collect = false")
    at = await page.eval("window.__at")
    return await page.eval("window.__frames"), [b - a for a, b in zip(at, at[1:])], peak


def desktop_frame_ms(binary):
    """Mean wall ms per frame of a headless autoplay of level 1 that draws every frame."""
    data = tempfile.mkdtemp(prefix="scrubbly-bench-")
    log = os.path.join(data, "log.txt")
    start = time.monotonic()
    subprocess.run([binary, "--headless", "--fast", "--draw-every-frame", "--autoplay", "--levels", "1",
                    "--data-dir", data, "--log", log], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=300, check=False)
    wall = time.monotonic() - start
    with open(log) as f:
        text = f.read()
    m = re.findall(r"after (\d+) frames", text)
    subprocess.run(["rm", "-rf", data], check=False)
    if not m:
        return None
    return 1000 * wall / int(m[-1]), int(m[-1])


def game_bench_draw_ms(binary):
    r = subprocess.run([binary, "--benchmark_filter=BM_GameplayFrameLevelOne$", "--benchmark_repetitions=3",
                        "--benchmark_format=json"], capture_output=True, text=True, timeout=300, check=False)
    try:
        runs = [b for b in json.loads(r.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    except (ValueError, KeyError):
        return None
    times = [b["real_time"] * {"us": 1e-3, "ms": 1, "ns": 1e-6}[b["time_unit"]] for b in runs]
    return statistics.median(times) if times else None


async def every_level_memory(page, game, url):
    """Peak [total, heap, canvases] while the built-in player plays every level at ratio 3, and the
    seconds it took."""
    await game.viewport(PHONE3)
    await page.navigate(url + "?autoplay&fast")
    await game.wait_running(timeout=120)
    peak = [0, 0, 0]
    started = time.monotonic()
    while not await page.eval("scrubbly.autoplay || (scrubbly.state === 'error' && 'error')"):
        if time.monotonic() - started > 600:
            raise bt.Failure("the built-in player did not finish in 600 s")
        heap, canvas = await page.eval(MEMORY_JS)
        if heap + canvas > peak[0]:
            peak[:] = [heap + canvas, heap, canvas]
        await asyncio.sleep(0.25)
    return peak, time.monotonic() - started, await page.eval("scrubbly.autoplay")


async def run(browser, url):
    page = await cdp.Page.connect(browser.page_socket())
    game = bt.Game(page, tempfile.mkdtemp(prefix="scrubbly-bench-shots-"))
    try:
        for domain in ("Page", "Runtime", "Network"):
            await page.send(domain + ".enable")
        links = []
        for link in LINKS:
            links.append((link, await phone_link(page, game, url, link)))
        origin = "/".join(url.split("/", 3)[:3])
        await page.send("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
        await page.send("Network.setCacheDisabled", cacheDisabled=True)
        await game.viewport(PHONE3)
        first, sizes = await visit(page, game, url + "?fresh=1", len(page.events), wait_content=True)
        await page.send("Network.setCacheDisabled", cacheDisabled=False)
        again, _ = await visit(page, game, url, len(page.events))
        frames, intervals, peak = await level_one_frames(page, game)
        every = await every_level_memory(page, game, url)
        return first, again, sizes, frames, intervals, links, peak, every
    finally:
        await page.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(bt.ROOT, "build-web", "site"))
    parser.add_argument("--desktop", default=os.path.join(bt.ROOT, "build", "bin", "scrubbly"))
    parser.add_argument("--game-bench", default=os.path.join(bt.ROOT, "build", "bin", "bench_game_bench"))
    args = parser.parse_args()
    chromium = cdp.find_chromium()
    if not chromium or not os.path.isfile(os.path.join(args.site, "index.html")):
        print("web-bench: needs chromium and the web build in %s (scripts/web --build-only)" % args.site)
        return 1
    print("== load: %s on %d CPUs" % (" ".join(open("/proc/loadavg").read().split()[:3]), os.cpu_count()))
    server, url = serve.start(os.path.realpath(args.site))
    browser = cdp.Browser(chromium)
    try:
        first, again, sizes, frames, intervals, links, peak, every = asyncio.run(
            asyncio.wait_for(run(browser, url), 1500))
    finally:
        browser.close()
        server.shutdown()

    # The first visit is the first link's: storage cleared (no service worker)
    # and the cache off, every level's content waited for.
    sizes = links[0][1][1]
    total = sum(sizes.values())
    print("== transfer (as received on a first visit over %s, every level's content included)" % links[0][0][0])
    per_kind = {}
    for name, n in sizes.items():
        per_kind.setdefault(kind_of(name), []).append((name, n))
    for kind, files in sorted(per_kind.items(), key=lambda kv: -sum(n for _, n in kv[1])):
        files.sort(key=lambda f: -f[1])
        print("  %-9s %9.1f KB in %3d files (largest: %s)" % (
            kind, sum(n for _, n in files) / 1000, len(files),
            ", ".join("%s %.1f KB" % (name.rsplit("/", 1)[-1], n / 1000) for name, n in files[:3])))
    print("  %-9s %9.1f KB" % ("total", total / 1000))
    print(ratio("web first-visit transfer vs 1 MB budget", total / BUDGET, 1, True))
    timer = splash_timer() * 1000
    for (label, _, _, _), (m, link_sizes) in links:
        print("== %s, first visit at 390 x 844, ratio 3 (ms from navigation; %.1f KB received)" % (
            label, sum(link_sizes.values()) / 1000))
        splash = m.get("splash")
        shown = splash if splash else m.get("running", 0)
        allowed = max(m.get("running", 0) + timer, m.get("answered", 0))
        level_groups = [k for k in m if k.startswith("content.level_")]
        content_in = max((m[k] for k in level_groups), default=0)
        earliest_play = m.get("main", 0) + LOADING_SCREEN_MS
        # Per level: its content against its own earliest start.
        waits = sorted(((m[k] / (earliest_play + (int(k.split("_")[-1]) - 1) * LEVEL_TO_LEVEL_MS), k)
                        for k in level_groups), reverse=True)
        print("  splash art %6.0f%s  wasm ready %6.0f  first frame %6.0f  age answered %6.0f  main menu %6.0f"
              % (shown, "" if splash else " (no splash mark: the first frame)", m.get("wasmReady", 0),
                 m.get("running", 0), m.get("answered", 0), m.get("main", 0)))
        groups = sorted(((k[len("content."):], v) for k, v in m.items() if k.startswith("content.")),
                        key=lambda kv: kv[1])
        print("  content in: " + ", ".join("%s %.0f" % kv for kv in groups))
        print(ratio("%s: splash art on screen vs 1.5 s" % label, shown / SPLASH_BUDGET_MS, 1, True))
        print(ratio("%s: first game frame vs 5 s" % label, m.get("running", 0) / FIRST_FRAME_BUDGET_MS, 1, True))
        print(ratio("%s: main menu vs splash timer and age answer (%.0f ms)" % (label, allowed),
                    m.get("main", 0) / allowed, 1, True))
        print("  frames painted %d, left as they were %d" % (m.get("painted", 0), m.get("kept", 0)))
        if level_groups:
            worst, name = waits[0]
            print(ratio("%s: each level's content in vs that level's earliest start (worst: %s)" % (
                label, name[len("content."):]), worst, 1, True))
            print("  every level's content in at %.0f ms: %.2fx level 1's earliest Play (%.0f ms)" % (
                content_in, content_in / earliest_play, earliest_play))
    print("== memory at device pixel ratio 3 while level 1 is played")
    print("  peak %.1f MB: wasm heap %.1f MB + canvas backing %.1f MB" % (
        peak[0] / 1048576, peak[1] / 1048576, peak[2] / 1048576))
    print(ratio("web peak memory (wasm heap + canvases) vs 256 MB", peak[0] / MEMORY_BUDGET, 1, True))
    (total, heap, canvas), seconds, end = every
    print("== memory at device pixel ratio 3 while the built-in player plays every level (%s in %.0f s)" % (
        end, seconds))
    print("  peak %.1f MB: wasm heap %.1f MB + canvas backing %.1f MB" % (
        total / 1048576, heap / 1048576, canvas / 1048576))
    print(ratio("web peak memory over every level (wasm heap + canvases) vs 256 MB", total / MEMORY_BUDGET, 1,
                True))
    print("== start (ms from navigation)")
    for label, m in (("first visit", first), ("return visit", again)):
        print("  %-13s wasm ready %6.0f  first frame %6.0f  main menu %6.0f" %
              (label, m.get("wasmReady", 0), m.get("running", 0), m.get("main", 0)))
    print("== level 1 frames in headless Chromium")
    if not frames:
        print("  no frame times were collected")
        return 1
    mean = statistics.fmean(frames)
    p95 = sorted(frames)[int(0.95 * (len(frames) - 1))]
    print("  %d frames: mean %.2f ms, median %.2f ms, p95 %.2f ms" % (len(frames), mean,
                                                                     statistics.median(frames), p95))
    print("  frame to frame (what the player sees, software compositing in headless Chromium): "
          "mean %.1f ms, %.0f frames/s" % (statistics.fmean(intervals), 1000 / statistics.fmean(intervals)))
    print(ratio("web level-1 frame vs 60 Hz budget", mean / (1000 / 60), 1, True))
    if os.access(args.desktop, os.X_OK):
        d = desktop_frame_ms(args.desktop)
        if d:
            print("  desktop headless autoplay of level 1 (--draw-every-frame): %d frames, mean %.2f ms" % (d[1], d[0]))
            print(ratio("web level-1 frame vs desktop headless frame", mean / d[0], 3, True))
    if os.access(args.game_bench, os.X_OK):
        g = game_bench_draw_ms(args.game_bench)
        if g:
            print("  bench_game_bench gameplay frame (level 1, draw only): %.3f ms" % g)
    return 0


if __name__ == "__main__":
    sys.exit(main())
