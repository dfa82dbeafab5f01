#!/usr/bin/python3
"""Stages the web build's downloaded content and writes the list the page loads it by.

    web_content.py --content DIR --generated DIR --site DIR --stage DIR [--lame BIN]
    web_content.py --shrink-png IN OUT [--pngquant BIN]

The page downloads pictures as their SVG sources (the browser draws them at the
screen's own resolution) and sounds as MP3 (every browser's Web Audio decodes
it), one file each, in the order the game needs them: the splash scene, the
main scene (the level list's own pictures with it: the scene does not load
without them), then level by level, then what other data files reference (so an
offline visit still has everything). SITE/content/index.json lists them:

    {"groups": [{"name": "splash", "pack": "content/packs/splash.json", "files": [{"path": "content/pictures/title.svg",
      "asset": "pictures/title.png", "kind": "picture", "width": 540, "height": 960,
      "needs": ["content/pictures/other.svg"]}, {"path": "content/sounds/pop.mp3",
      "asset": "sounds/pop.wav", "kind": "sound", "seconds": 0.2}, ...]}, ...]}

A picture with text in it (<text>) is laid out by each browser's own fonts,
which need not fit its box: it goes as its drawn PNG into the packed content
(STAGE/pictures) instead, and the list leaves it out.

A group's pictures travel together as one file, its "pack": an object from
each picture's path (its name in the list) to its SVG text.

An SVG that draws another one in (<image href="other.svg">) names it in
"needs": a picture loaded as an image cannot fetch it, so the page puts it in
itself; a needed file is always listed before the one that needs it.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import wave

# An asset field, or an object made from a template.
ASSET = re.compile(r'"asset:([^"]+)"|"prefab"\s*:\s*"([^"]+\.json)"')
HREF = re.compile(r'href="([A-Za-z0-9_]+\.svg)"')
SIZE = re.compile(r'<svg\b[^>]*?\bwidth="([\d.]+)"[^>]*?\bheight="([\d.]+)"', re.S)
LEVEL_FILE = re.compile(r"^levels/level_\d+\.json$")


def fail(why):
    sys.stderr.write("web_content: %s\n" % why)
    sys.exit(1)


class Walker:
    """Collects the pictures and sounds a data file references, through the data files it names."""

    def __init__(self, content):
        self.content = content
        self.cache = {}

    def refs(self, rel):
        if rel not in self.cache:
            path = os.path.join(self.content, rel)
            try:
                with open(path, encoding="utf-8") as f:
                    self.cache[rel] = [a or b for a, b in ASSET.findall(f.read())]
            except OSError as e:
                fail("cannot read %s: %s" % (path, e))
        return self.cache[rel]

    def media(self, rel, out, seen, skip_levels):
        if rel in seen:
            return
        seen.add(rel)
        for ref in self.refs(rel):
            if ref.endswith(".json"):
                # A scene loads the level list with the pictures its records
                # name (the finished pictures), but not the levels themselves.
                if skip_levels and LEVEL_FILE.match(ref):
                    continue
                if os.path.isfile(os.path.join(self.content, ref)):
                    self.media(ref, out, seen, skip_levels)
            elif ref.startswith(("pictures/", "sounds/")) and ref not in out:
                out.append(ref)


def level_groups(walker, content):
    """Per level of the level list: its template's media and its record's pictures."""
    path = os.path.join(content, "levels", "LevelData.json")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        levels = json.load(f).get("fields", {}).get("levels", [])
    groups = []
    for i, record in enumerate(levels):
        out = []
        for ref in (a or b for a, b in ASSET.findall(json.dumps(record))):
            if ref.endswith(".json"):
                walker.media(ref, out, set(), False)
            elif ref not in out:
                out.append(ref)
        groups.append(("level_%d" % (i + 1), out))
    return groups


def svg_info(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = SIZE.search(text)
    if not m:
        fail("%s has no width and height on its <svg> element" % path)
    return int(round(float(m.group(1)))), int(round(float(m.group(2)))), HREF.findall(text), "<text" in text


def shrink_png(source, target, pngquant):
    """A copy with a palette of its own colours (pngquant), or as it is when that cannot help."""
    if pngquant:
        r = subprocess.run([pngquant, "--quality=70-95", "--speed", "1", "--strip", "--force",
                            "--output", target, source], stderr=subprocess.PIPE, text=True)
        # 99: the quality asked for needs more colours than a palette holds.
        if r.returncode == 0 and os.path.getsize(target) < os.path.getsize(source):
            return
        if r.returncode not in (0, 98, 99):
            sys.stderr.write("web_content: pngquant failed on %s: %s\n" % (source, r.stderr.strip()))
    shutil.copyfile(source, target)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content")
    parser.add_argument("--generated")
    parser.add_argument("--site")
    parser.add_argument("--stage")
    parser.add_argument("--lame", default="lame")
    parser.add_argument("--pngquant", default="")
    parser.add_argument("--shrink-png", nargs=2)
    args = parser.parse_args()
    if args.shrink_png:
        shrink_png(args.shrink_png[0], args.shrink_png[1], args.pngquant)
        return 0
    if not (args.content and args.generated and args.site and args.stage):
        parser.error("--content, --generated, --site and --stage are needed")

    walker = Walker(args.content)
    with open(os.path.join(args.content, "build.json"), encoding="utf-8") as f:
        scenes = json.load(f).get("scenes", [])
    groups = []
    for scene in scenes:
        out = []
        walker.media(scene, out, set(), True)
        groups.append((os.path.splitext(os.path.basename(scene))[0], out))
    groups += level_groups(walker, args.content)

    # Whatever other data files reference (scenes outside the build, say).
    listed = {ref for _, refs in groups for ref in refs}
    rest = []
    for folder, _, names in sorted(os.walk(args.content)):
        for name in sorted(names):
            if name.endswith(".json"):
                rel = os.path.relpath(os.path.join(folder, name), args.content)
                walker.media(rel, rest, set(), True)
    groups.append(("rest", [r for r in rest if r not in listed]))
    sounds_dir = os.path.join(args.generated, "sounds")

    out_dir = os.path.join(args.site, "content")
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(os.path.join(out_dir, "sounds"))

    placed = set()
    index = []

    def place(ref, files):
        """Appends ref (after what it needs) unless an earlier group has it; returns its site path."""
        folder, file = ref.split("/", 1)
        stem = os.path.splitext(file)[0]
        if folder == "pictures":
            site_path = "content/pictures/%s.svg" % stem
            if site_path in placed:
                return site_path
            source = os.path.join(args.content, "pictures", stem + ".svg")
            if not os.path.isfile(source):
                sys.stderr.write("web_content: %s is referenced but content/pictures/%s.svg is missing\n"
                                 % (ref, stem))
                return None
            placed.add(site_path)
            width, height, hrefs, text = svg_info(source)
            if text:
                png = os.path.join(args.generated, "pictures", stem + ".png")
                if not os.path.isfile(png):
                    fail("%s has text, and its drawn %s is missing" % (source, png))
                os.makedirs(os.path.join(args.stage, "pictures"), exist_ok=True)
                shrink_png(png, os.path.join(args.stage, "pictures", stem + ".png"), args.pngquant)
                return None
            needs = [place("pictures/" + h[:-4] + ".png", files) for h in hrefs]
            files.append({"path": site_path, "asset": ref, "kind": "picture", "width": width,
                          "height": height, "needs": [n for n in needs if n]})
            return site_path
        site_path = "content/sounds/%s.mp3" % stem
        if site_path in placed:
            return site_path
        wav = os.path.join(sounds_dir, stem + ".wav")
        if not os.path.isfile(wav):
            sys.stderr.write("web_content: %s is referenced but no %s was made\n" % (ref, wav))
            return None
        placed.add(site_path)
        # Mono at 24 kHz and about 40 kbit/s: the synthesized sounds keep what a
        # phone speaker plays, at a twentieth of the WAV's bytes.
        r = subprocess.run([args.lame, "--quiet", "--noreplaygain", "-m", "m", "--resample", "24",
                            "--abr", "40", wav, os.path.join(args.site, site_path)])
        if r.returncode != 0:
            fail("%s could not encode %s" % (args.lame, wav))
        with wave.open(wav) as w:
            seconds = w.getnframes() / float(w.getframerate())
        files.append({"path": site_path, "asset": ref, "kind": "sound", "seconds": round(seconds, 4)})
        return site_path

    os.makedirs(os.path.join(out_dir, "packs"))
    for name, refs in groups:
        files = []
        for ref in refs:
            place(ref, files)
        if not files:
            continue
        group = {"name": name, "files": files}
        # A group's pictures travel as one file: one round trip on a slow
        # link instead of one per picture, and they compress better together.
        texts = {}
        for f in files:
            if f["kind"] == "picture":
                source = os.path.join(args.content, "pictures", os.path.basename(f["path"]))
                with open(source, encoding="utf-8") as svg_file:
                    texts[f["path"]] = svg_file.read()
        if texts:
            group["pack"] = "content/packs/%s.json" % name
            with open(os.path.join(args.site, group["pack"]), "w", encoding="utf-8") as pack:
                json.dump(texts, pack, separators=(",", ":"))
        index.append(group)
    with open(os.path.join(out_dir, "index.json"), "w", encoding="utf-8") as f:
        json.dump({"groups": index}, f, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
