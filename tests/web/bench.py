#!/usr/bin/python3
"""Web figures in one run, printed as `ratio ...` lines like scripts/bench.

    tests/web/bench.py [--site DIR] [--desktop BIN] [--game-bench BIN]

- Transfer: what the browser received for the page (wasm + js + content, as
  sent: Network.loadingFinished encodedDataLength), against 8 MB.
- Start: navigation to the first frame and to the main menu (the main scene
  active and drawn), on a first visit (fresh profile, the age question
  answered) and on a return visit.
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

BUDGET = 8 * 1000 * 1000


def ratio(what, value, goal, at_most):
    number = ("%.1f" if value >= 10 else "%.2f") % value
    return "ratio %s: %sx (goal %s %gx)" % (what, number, "<=" if at_most else ">=", goal)


async def visit(page, game, url, since):
    await page.navigate(url)
    await game.wait_running()
    await game.answer_age_dialog()
    await game.until("scrubbly.scene === 'main'", 90, "the main scene")
    await page.wait_for("scrubbly.marks.main", 5, what="the main-menu mark")
    marks = await page.eval("scrubbly.marks")
    sizes = {}
    urls = {}
    for e in page.events[since:]:
        p = e.get("params", {})
        if e.get("method") == "Network.requestWillBeSent":
            urls[p["requestId"]] = p["request"]["url"]
        elif e.get("method") == "Network.loadingFinished":
            name = urls.get(p["requestId"], "?").split("?")[0].rsplit("/", 1)[-1] or "index.html"
            sizes[name] = sizes.get(name, 0) + p.get("encodedDataLength", 0)
    return marks, sizes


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
    await game.play_level_1()
    await page.eval("window.__collect = false")
    at = await page.eval("window.__at")
    return await page.eval("window.__frames"), [b - a for a, b in zip(at, at[1:])]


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


async def run(browser, url):
    page = await cdp.Page.connect(browser.page_socket())
    game = bt.Game(page, tempfile.mkdtemp(prefix="scrubbly-bench-shots-"))
    try:
        for domain in ("Page", "Runtime", "Network"):
            await page.send(domain + ".enable")
        await game.viewport(bt.PHONE)
        first, sizes = await visit(page, game, url + "?fresh=1", len(page.events))
        again, _ = await visit(page, game, url, len(page.events))
        frames, intervals = await level_one_frames(page, game)
        return first, again, sizes, frames, intervals
    finally:
        await page.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(bt.ROOT, "build-web", "site"))
    parser.add_argument("--desktop", default=os.path.join(bt.ROOT, "build", "bin", "scrubbly"))
    parser.add_argument("--game-bench", default=os.path.join(bt.ROOT, "build", "bin", "bench_game_bench"))
    args = parser.parse_args()
    chromium = cdp.find_chromium()
    if not chromium or not os.path.isfile(os.path.join(args.site, "scrubbly.wasm")):
        print("web-bench: needs chromium and the web build in %s (scripts/web --build-only)" % args.site)
        return 1
    print("== load: %s on %d CPUs" % (" ".join(open("/proc/loadavg").read().split()[:3]), os.cpu_count()))
    server, url = serve.start(os.path.realpath(args.site))
    browser = cdp.Browser(chromium)
    try:
        first, again, sizes, frames, intervals = asyncio.run(asyncio.wait_for(run(browser, url), 600))
    finally:
        browser.close()
        server.shutdown()

    total = sum(sizes.values())
    print("== transfer (as received, first visit)")
    for name, n in sorted(sizes.items(), key=lambda kv: -kv[1]):
        print("  %-22s %9.1f KB" % (name, n / 1000))
    print("  %-22s %9.1f KB" % ("total", total / 1000))
    print(ratio("web transfer budget 8 MB vs page transfer", BUDGET / total, 1, False))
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
