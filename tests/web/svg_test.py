#!/usr/bin/python3
"""The pictures that use SVG filters (blur, colour matrix, component transfer)
drawn by Chromium, as the web page draws them, against rsvg-convert's drawing
(the desktop build's PNGs): the two must look alike.

    tests/web/svg_test.py [--shots DIR] [--content DIR]

Each picture with a <filter> is drawn by rsvg-convert at its own size and at
three times it (a phone's device pixels) and by the browser from the same text (the SVGs it draws in put in as data
addresses, as engine/backend/web/content.js does), both onto canvases of that
size. Compared per pixel (colour premultiplied by alpha, the largest channel
difference): the mean difference and the share of pixels off by more than a
fifth of the range. Edges are anti-aliased a little differently by the two, so
a picture without filters is drawn the same way as a yardstick and printed.
--shots writes each pair side by side (browser left, rsvg right).

At three times the size only pictures that draw no other picture in are
compared: rsvg-convert draws an <image> at its own size and then scales it
(soft), where the browser draws it sharp at the size it lands.

Needs Debian's chromium, python3-websockets and librsvg2-bin; without them it
is skipped (exit 77), with CI=true a missing piece fails.
"""

import argparse
import asyncio
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "web"))

SIZE = re.compile(r'<svg\b[^>]*?\bwidth="([\d.]+)"[^>]*?\bheight="([\d.]+)"', re.S)
HREF = re.compile(r'href="([A-Za-z0-9_]+\.svg)"')
# A pixel is "off" past this difference (of 255); the share of such pixels and
# the mean difference must stay under these.
OFF = 51
MAX_OFF_SHARE = 0.02
MAX_MEAN = 2.0
# Pictures without filters drawn as yardsticks.
YARDSTICKS = 2
# The picture's own size (the desktop's) and a phone's at device pixel ratio 3.
SCALES = (1, 3)

COMPARE_JS = r"""
(async (svgText, png, w, h, shot) => {
  const load = (src) => new Promise((ok, fail) => {
    const img = new Image();
    img.onload = () => ok(img);
    img.onerror = () => fail(new Error('does not decode'));
    img.src = src;
  });
  const pixels = (img) => {
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    const x = c.getContext('2d');
    x.drawImage(img, 0, 0, w, h);
    return [c, x.getImageData(0, 0, w, h).data];
  };
  const browser = await load(URL.createObjectURL(new Blob([svgText], {type: 'image/svg+xml'})));
  const rsvg = await load('data:image/png;base64,' + png);
  const [bc, b] = pixels(browser), [rc, r] = pixels(rsvg);
  let sum = 0, off = 0;
  for (let i = 0; i < b.length; i += 4) {
    let d = Math.abs(b[i + 3] - r[i + 3]);
    for (let k = 0; k < 3; k++) d = Math.max(d, Math.abs(b[i + k] * b[i + 3] - r[i + k] * r[i + 3]) / 255);
    sum += d;
    if (d > %OFF%) off++;
  }
  let pair = '';
  if (shot) {
    const c = document.createElement('canvas');
    c.width = 2 * w; c.height = h;
    const x = c.getContext('2d');
    x.drawImage(bc, 0, 0);
    x.drawImage(rc, w, 0);
    pair = c.toDataURL('image/png').split(',')[1];
  }
  return {mean: sum / (w * h), off: off / (w * h), pair: pair};
})
""".replace("%OFF%", str(OFF))


def skip(why):
    if os.environ.get("CI") == "true":
        print("svg test: FAIL (%s; CI needs it)" % why)
        sys.exit(1)
    print("svg test: SKIP (%s)" % why)
    sys.exit(77)


def with_needs(pictures, name, seen=()):
    """The SVG text with each picture it draws in put in as a data address."""
    with open(os.path.join(pictures, name), encoding="utf-8") as f:
        text = f.read()
    for other in sorted(set(HREF.findall(text))):
        if other in seen:
            raise ValueError("%s draws itself in through %s" % (name, other))
        inner = with_needs(pictures, other, seen + (name,))
        # encodeURIComponent's set, as the page writes it.
        address = "data:image/svg+xml;charset=utf-8," + urllib.parse.quote(inner, safe="-_.!~*'()")
        text = text.replace('href="%s"' % other, 'href="%s"' % address)
    return text


def rsvg_png(rsvg, path, w, h):
    r = subprocess.run([rsvg, "--format=png", "-w", str(w), "-h", str(h), path], capture_output=True)
    if r.returncode != 0:
        raise ValueError("rsvg-convert could not draw %s: %s" % (path, r.stderr.decode().strip()))
    return r.stdout


async def compare(page, pictures, rsvg, names, shots):
    results = []
    for name in names:
        path = os.path.join(pictures, name)
        with open(path, encoding="utf-8") as f:
            m = SIZE.search(f.read())
        text = json.dumps(with_needs(pictures, name))
        nested = bool(HREF.search(open(path, encoding="utf-8").read()))
        for scale in SCALES[:1] if nested else SCALES:
            w, h = int(round(scale * float(m.group(1)))), int(round(scale * float(m.group(2))))
            png = base64.b64encode(rsvg_png(rsvg, path, w, h)).decode()
            got = await page.eval("%s(%s, %s, %d, %d, %s)" % (COMPARE_JS, text, json.dumps(png), w, h,
                                                              "true" if shots else "false"))
            if shots:
                with open(os.path.join(shots, "svg_%s_%dx.png" % (name[:-4], scale)), "wb") as f:
                    f.write(base64.b64decode(got["pair"]))
            results.append((name, scale, got["mean"], got["off"]))
    return results


async def run(chromium, content, shots):
    import cdp
    import serve
    pictures = os.path.join(content, "pictures")
    rsvg = shutil.which("rsvg-convert")
    names = sorted(n for n in os.listdir(pictures) if n.endswith(".svg"))
    texts = {n: open(os.path.join(pictures, n), encoding="utf-8").read() for n in names}
    filtered = [n for n in names if "<filter" in texts[n]]
    # Yardsticks: the largest pictures without filters, text or other pictures in them.
    plain = sorted((n for n in names if "<filter" not in texts[n] and "<text" not in texts[n]
                    and not HREF.search(texts[n])), key=lambda n: -len(texts[n]))[:YARDSTICKS]
    blank = tempfile.mkdtemp(prefix="scrubbly-svg-test-")
    with open(os.path.join(blank, "index.html"), "w") as f:
        f.write("<!doctype html><title>svg</title>")
    server, url = serve.start(blank)
    browser = cdp.Browser(chromium)
    try:
        page = await cdp.Page.connect(browser.page_socket())
        for domain in ("Page", "Runtime"):
            await page.send(domain + ".enable")
        await page.navigate(url)
        measured = await compare(page, pictures, rsvg, filtered + plain, shots)
        await page.close()
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(blank, ignore_errors=True)
    failed = []
    for name, scale, mean, off in measured:
        kind = "filters" if name in filtered else "no filter (yardstick)"
        print("svg test: %-24s %-22s at %dx: mean difference %5.2f, %5.2f%% of pixels off by more than %d" % (
            name, kind, scale, mean, 100 * off, OFF))
        if name in filtered and (mean > MAX_MEAN or off > MAX_OFF_SHARE):
            failed.append("%s at %dx" % (name, scale))
    return filtered, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--shots")
    args = parser.parse_args()
    try:
        import cdp
    except ImportError as e:
        skip("python3-websockets is missing (%s)" % e)
    chromium = cdp.find_chromium()
    if not chromium:
        skip("no chromium")
    if not shutil.which("rsvg-convert"):
        skip("no rsvg-convert (librsvg2-bin)")
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    filtered, failed = asyncio.run(asyncio.wait_for(run(chromium, args.content, args.shots), 300))
    if not filtered:
        print("svg test: no picture uses filters")
    if failed:
        print("svg test: FAIL: the browser draws %s unlike rsvg-convert" % ", ".join(failed))
        return 1
    print("svg test: PASS (%d pictures with filters)" % len(filtered))
    return 0


if __name__ == "__main__":
    sys.exit(main())
