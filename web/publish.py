#!/usr/bin/python3
"""Makes the served site of the web build from the linker's output.

    web/publish.py --out DIR --site DIR [--web DIR] [--content DIR] [--rsvg PROG]

--out holds what the linker and the content packer wrote (scrubbly.js,
scrubbly.wasm, scrubbly.data and any other file the page fetches); --site
already holds the server's data that WebStage copied (remote parameters, the
house-ad file and its pictures). This step:

- stamps the build: the build id (a hash of every --out file) goes into the
  wasm as the custom section "scrubbly.build" and into the code as its first
  line, so the page can tell that its code and wasm come from one build;
- copies each --out file to NAME.<hash>.EXT (hash of its stamped bytes), with
  gzip and brotli copies beside it when they are smaller (brotli takes a
  quarter off gzip's wasm; without Debian's brotli only gzip), and removes the previous builds'
  copies: a browser never pairs a cached old file with a new one;
- writes index.html from web/shell.html with the build id, the name map and the
  splash art (the loading view paints before any download finishes), the web
  app manifest, the icons (rsvg-convert from our own art) and sw.js, the
  service worker that keeps exactly this build's files for offline visits.

The server's data (named by the "web" section of content/services.json and by
the house-ad file) is left out of the service worker's list: offline, the game
answers from its own kept copies, as the desktop build does.
"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

try:
    import brotli
except ImportError:
    brotli = None

HASHED = re.compile(r"\.[0-9a-f]{10}(\.[A-Za-z0-9]+)$")
SECTION = "scrubbly.build"
# Icons keep fixed names (the manifest names them); so do the entry page and the
# worker, whose address must stay the same for updates to be found.
# The browser fetches the 192 px icon on a visit (its installability check) and the others when
# the game is added to a home screen; a page at play needs none, so they stay out of the worker's list.
ICONS = [("icon-192.png", 192, False), ("icon-maskable-512.png", 512, True), ("apple-touch-icon.png", 180, True),
         ("favicon-32.png", 32, False)]


def fail(text):
    print("publish: " + text, file=sys.stderr)
    sys.exit(1)


def sha(data):
    return hashlib.sha256(data).hexdigest()


def leb128(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def wasm_section(name, payload):
    body = leb128(len(name)) + name.encode() + payload
    return b"\0" + leb128(len(body)) + body


def stamp(name, data, build):
    if name.endswith(".wasm"):
        if data[:4] != b"\0asm":
            fail("%s is not a WebAssembly module" % name)
        return data + wasm_section(SECTION, build.encode())
    if name.endswith(".js"):
        line = "(window.scrubbly || (window.scrubbly = {})).codeBuild = %s;\n" % json.dumps(build)
        return line.encode() + data
    return data


def hashed_name(rel, data):
    base, ext = os.path.splitext(rel)
    return "%s.%s%s" % (base, sha(data)[:10], ext)


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


# The compressed copies web/serve.py chooses from, by what the browser accepts.
PACKERS = [(".gz", lambda data: gzip.compress(data, 9, mtime=0))]
# Brotli from Python's module or else Debian's brotli program (scripts/setup --web installs it).
if brotli is not None:
    PACKERS.append((".br", lambda data: brotli.compress(data, quality=11)))
elif shutil.which("brotli"):
    PACKERS.append((".br", lambda data: subprocess.run([shutil.which("brotli"), "-q", "11", "-c", "-"], input=data,
                                                       stdout=subprocess.PIPE, check=True).stdout))
PACKED_ENDINGS = (".gz", ".br")


def write_packed(path, data):
    """Writes path, and path.gz / path.br when the packing makes it smaller."""
    write(path, data)
    for ending, pack in PACKERS:
        packed = pack(data)
        if len(packed) < 0.98 * len(data):
            write(path + ending, packed)
        elif os.path.isfile(path + ending):
            os.remove(path + ending)


def packed_as_now(path, size):
    """A hashed file already there whole with its packed copies (the name is the content's hash)."""
    return os.path.isfile(path) and os.path.getsize(path) == size and \
        all(os.path.isfile(path + ending) for ending, _ in PACKERS)


def preload_links(names, out):
    """<link rel=preload> for what the first frame waits for: the wasm, the code, the data
    package and the content list with its first group's pack. "crossorigin" makes them the same
    requests as the code's own fetch() and XMLHttpRequest (cors, same-origin credentials)."""
    links = [(names["scrubbly.wasm"], "fetch"), (names["scrubbly.js"], "script")]
    if "scrubbly.data" in names:
        links.append((names["scrubbly.data"], "fetch"))
    index = "content/index.json"
    if index in names:
        links.append((names[index], "fetch"))
        try:
            with open(os.path.join(out, index), encoding="utf-8") as f:
                first = (json.load(f).get("groups") or [{}])[0].get("pack")
        except (OSError, ValueError) as e:
            fail("%s: %s" % (index, e))
        if first in names:
            links.append((names[first], "fetch"))
    return "\n".join('<link rel="preload" href="%s" as="%s"%s>' % (href, kind, " crossorigin" if kind == "fetch" else "")
                     for href, kind in links)


def server_files(content, site):
    """Site paths of the server's data: what services.json's web section fetches from the page's
    folder, and the house-ad pictures that data file names on the page's origin."""
    found = set()
    try:
        with open(os.path.join(content, "services.json")) as f:
            web = json.load(f).get("web", {})
    except (OSError, ValueError) as e:
        fail("cannot read services.json: %s" % e)

    def urls(node):
        if isinstance(node, dict):
            for v in node.values():
                yield from urls(v)
        elif isinstance(node, str) and node.startswith("{page}"):
            yield node[len("{page}"):]
    for rel in urls(web):
        found.add(rel)
        path = os.path.join(site, rel)
        if rel.endswith(".json") and os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                found.update(re.findall(r'\{origin\}([^"\s]+)', f.read()))
    return found


def svg_data_uri(path):
    with open(path, "rb") as f:
        return "data:image/svg+xml;base64," + base64.b64encode(f.read()).decode()


def splash(content):
    """The splash scene's background and title pictures and the title's box (fractions of the
    540 x 960 screen: left, top, width, height)."""
    with open(os.path.join(content, "scenes", "splash.json")) as f:
        doc = json.load(f)
    found = {}

    def walk(obj):
        comps = {c.get("type"): c.get("fields", {}) for c in obj.get("components", [])}
        if "Image" in comps and "sprite" in comps["Image"]:
            found[obj.get("name")] = (comps["Image"]["sprite"], comps.get("RectTransform", {}))
        for child in obj.get("children", []):
            walk(child)
    for obj in doc.get("objects", []):
        walk(obj)
    if "Background" not in found or "Title" not in found:
        fail("the splash scene has no Background and Title pictures")

    def svg(sprite):
        name = os.path.splitext(sprite.split(":", 1)[-1])[0] + ".svg"
        path = os.path.join(content, name)
        if not os.path.isfile(path):
            fail("no SVG source %s for the splash picture %s" % (path, sprite))
        return path
    rt = found["Title"][1]
    w, h = rt.get("sizeDelta", [460, 200])
    x, y = rt.get("anchoredPosition", [0, 0])
    box = ((270 + x - w / 2) / 540, (480 - y - h / 2) / 960, w / 540, h / 960)
    return svg(found["Background"][0]), svg(found["Title"][0]), box


def png_rows(data):
    """The pixel rows of an 8-bit RGB or RGBA, non-interlaced PNG (what rsvg-convert writes), as bytes
    of 3 or 4 per pixel; returns (rows, bytes per pixel)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height, bpp = 8, b"", 0, 0, 4
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] not in (2, 6) or body[12] != 0:
                raise ValueError("not 8-bit RGB or RGBA without interlacing")
            bpp = 3 if body[9] == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw, stride, rows = zlib.decompress(idat), width * bpp, []
    prev = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        prev = row
    return rows, bpp


def edge_colours(svg_path, rsvg):
    """The mean colours of the top and bottom rows of the splash background, as the bars' colours
    before the game draws: drawn small by rsvg-convert."""
    with tempfile.TemporaryDirectory(prefix="scrubbly-edges-") as work:
        out = os.path.join(work, "edges.png")
        r = subprocess.run([rsvg, "--format=png", "-w", "27", "-h", "48", "-o", out, svg_path],
                           capture_output=True, text=True)
        try:
            with open(out, "rb") as f:
                rows, bpp = png_rows(f.read())
        except (OSError, ValueError, zlib.error) as e:
            fail("rsvg-convert could not draw the splash background's edges (%s): %s" % (e, r.stderr.strip()))

    def mean(row):
        return "#" + "".join("%02x" % round(sum(row[i::bpp]) / (len(row) // bpp)) for i in range(3))
    return mean(rows[0]), mean(rows[-1])


def icons(web, pictures, site, rsvg, background, title):
    """Square icons: the splash background with the logo, drawn by rsvg-convert. The maskable
    ones keep the logo inside the central 80% that every mask shape leaves."""
    with open(os.path.join(web, "icon.svg"), encoding="utf-8") as f:
        template = f.read()
    work = tempfile.mkdtemp(prefix="scrubbly-icons-")
    try:
        shutil.copy(background, os.path.join(work, "background.svg"))
        shutil.copy(title, os.path.join(work, "title.svg"))
        for name, size, maskable in ICONS:
            svg = os.path.join(work, name + ".svg")
            with open(svg, "w", encoding="utf-8") as f:
                f.write(template.replace("@SCALE@", "0.72" if maskable else "0.92"))
            out = os.path.join(site, name)
            r = subprocess.run([rsvg, "--format=png", "-w", str(size), "-h", str(size), "-o", out, svg],
                               capture_output=True, text=True)
            if r.returncode != 0 or not os.path.isfile(out):
                fail("rsvg-convert could not draw %s: %s" % (name, r.stderr.strip()))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--web", default=here)
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    parser.add_argument("--rsvg", default="rsvg-convert")
    args = parser.parse_args()
    out, site, web, content = (os.path.realpath(p) for p in (args.out, args.site, args.web, args.content))
    os.makedirs(site, exist_ok=True)

    built = []
    for top, _, names in os.walk(out):
        for n in names:
            if n.endswith(PACKED_ENDINGS + (".tmp",)):
                continue
            full = os.path.join(top, n)
            built.append(os.path.relpath(full, out).replace(os.sep, "/"))
    built.sort()
    if "scrubbly.js" not in built or "scrubbly.wasm" not in built:
        fail("%s lacks scrubbly.js or scrubbly.wasm" % out)
    raw = {}
    for rel in built:
        with open(os.path.join(out, rel), "rb") as f:
            raw[rel] = f.read()
    build = sha("".join("%s %s\n" % (rel, sha(raw[rel])) for rel in built).encode())[:12]

    names = {}
    for rel in built:
        data = stamp(rel, raw[rel], build)
        name = hashed_name(rel, data)
        names[rel] = name
        path = os.path.join(site, name)
        if not packed_as_now(path, len(data)):
            write_packed(path, data)
    # Earlier builds' copies go, and only those: the list of what this step wrote last time.
    current = set(names.values())
    record = os.path.join(site, ".published")
    try:
        with open(record, encoding="utf-8") as f:
            earlier = set(f.read().split())
    except OSError:
        earlier = set()
    for rel in earlier - current:
        for path in [os.path.join(site, rel)] + [os.path.join(site, rel) + e for e in PACKED_ENDINGS]:
            if HASHED.search(rel) and os.path.isfile(path):
                os.remove(path)
    write(record, "".join(n + "\n" for n in sorted(current)).encode())

    background, title, title_box = splash(content)
    top_colour, bottom_colour = edge_colours(background, args.rsvg)
    icons(web, content, site, args.rsvg, background, title)
    manifest = {
        "id": "./",
        "name": "Scrubbly",
        "short_name": "Scrubbly",
        "description": "Scrub, wash and polish your way through one little cleaning job after another.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": top_colour,
        "background_color": bottom_colour,
        "icons": [{"src": n, "sizes": "%dx%d" % (s, s), "type": "image/png",
                   "purpose": "maskable" if m else "any"} for n, s, m in ICONS if n.startswith("icon-")],
    }
    write_packed(os.path.join(site, "manifest.webmanifest"), (json.dumps(manifest, indent=1) + "\n").encode())

    with open(os.path.join(web, "shell.html"), encoding="utf-8") as f:
        page = f.read()
    bar_back = os.path.join(content, "pictures", "bar_back.svg")
    bar_fill = os.path.join(content, "pictures", "bar_fill.svg")
    values = {
        "@BUILD@": json.dumps({"id": build, "files": names}, sort_keys=True),
        "@THEME@": top_colour,
        "@TOP@": top_colour,
        "@BOTTOM@": bottom_colour,
        "@SPLASH_BG@": svg_data_uri(background),
        "@SPLASH_TITLE@": svg_data_uri(title),
        "@BAR_BACK@": svg_data_uri(bar_back),
        "@BAR_FILL@": svg_data_uri(bar_fill),
        "@PRELOAD@": preload_links(names, out),
        "@TITLE_BOX@": "left:%.3f%%;top:%.3f%%;width:%.3f%%;height:%.3f%%" % tuple(100 * v for v in title_box),
    }
    for key, value in values.items():
        if key not in page:
            fail("web/shell.html has no %s" % key)
        page = page.replace(key, value)
    write_packed(os.path.join(site, "index.html"), page.encode())

    # What the worker keeps: the page, this build's files and everything else staged, except
    # the server's data and the worker itself.
    server = server_files(content, site)
    cached = ["./"]
    for top, _, files in os.walk(site):
        for n in sorted(files):
            rel = os.path.relpath(os.path.join(top, n), site).replace(os.sep, "/")
            if rel.endswith(PACKED_ENDINGS + (".tmp",)) or rel in ("index.html", "sw.js", ".published") or rel in server or \
                    rel in (n for n, _, _ in ICONS):
                continue
            cached.append(rel)
    cached.sort()
    with open(os.path.join(web, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    for key, value in (("@BUILD_ID@", json.dumps(build)), ("@FILES@", json.dumps(cached, indent=1))):
        if key not in worker:
            fail("web/sw.js has no %s" % key)
        worker = worker.replace(key, value)
    write_packed(os.path.join(site, "sw.js"), worker.encode())
    print("publish: build %s, %d files for the service worker, %d of the server left out" %
          (build, len(cached), len(server)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
