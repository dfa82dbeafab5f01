"""Where things are on the 540 x 960 logical screen, read from the shipped content.

Logical positions are x from the left, y from the top (as the player sees
them); world positions of level objects have their origin at the screen centre
with y up. User-interface positions come from the RectTransforms of a scene or
template file, resolved through their parents the way the engine lays them out.
"""

import json
import os
import re

WIDTH, HEIGHT = 540, 960


def load(path):
    with open(path) as f:
        return json.load(f)


def _roots(doc):
    if "objects" in doc:
        return doc["objects"]
    return [doc["object"]]


def _find(objects, names):
    for o in objects:
        if o.get("name") == names[0]:
            return [o] if len(names) == 1 else [o] + _find(o.get("children", []), names[1:])
    raise KeyError("no object " + "/".join(names))


def _component(obj, kind):
    for c in obj.get("components", []):
        if c.get("type") == kind:
            return c.get("fields", {})
    return None


SCREEN = (0.0, 0.0, float(WIDTH), float(HEIGHT))


def _place(obj, parent):
    """The rectangle (left, bottom, right, top; y-up canvas units) of obj inside its parent's."""
    rt = _component(obj, "RectTransform")
    if rt is None:
        return parent
    left, bottom, right, top = parent
    amin = rt.get("anchorMin", rt.get("anchor", [0.5, 0.5]))
    amax = rt.get("anchorMax", rt.get("anchor", [0.5, 0.5]))
    pivot = rt.get("pivot", [0.5, 0.5])
    pos = rt.get("anchoredPosition", [0, 0])
    delta = rt.get("sizeDelta", [0, 0])
    pw, ph = right - left, top - bottom
    w = (amax[0] - amin[0]) * pw + delta[0]
    h = (amax[1] - amin[1]) * ph + delta[1]
    px = left + (amin[0] + (amax[0] - amin[0]) * pivot[0]) * pw + pos[0]
    py = bottom + (amin[1] + (amax[1] - amin[1]) * pivot[1]) * ph + pos[1]
    return (px - pivot[0] * w, py - pivot[1] * h, px - pivot[0] * w + w, py - pivot[1] * h + h)


def ui_center(doc, path):
    """Logical centre of the user-interface object at path ("/Canvas/MainMenu/PlayButton")."""
    rect = SCREEN
    for obj in _find(_roots(doc), path.strip("/").split("/")):
        rect = _place(obj, rect)
    left, bottom, right, top = rect
    return ((left + right) / 2, HEIGHT - (top + bottom) / 2), (right - left, top - bottom)


def ui_objects(doc):
    """(path, object, rectangle) of every object of a scene or template, parents first; objects that
    stand for another template ({"prefab": ...}) are left to that template."""
    def walk(obj, path, rect):
        if "prefab" in obj:
            return
        path = path + "/" + obj.get("name", "?")
        rect = _place(obj, rect)
        yield path, obj, rect
        for child in obj.get("children", []):
            yield from walk(child, path, rect)
    for root in _roots(doc):
        yield from walk(root, "", SCREEN)


def component(obj, kind):
    """The fields of obj's component of that kind, or None."""
    return _component(obj, kind)


def world(x, y):
    """Logical position of a world position."""
    return (WIDTH / 2 + x, HEIGHT / 2 - y)


def picture_size(content, sprite):
    """Pixel size of an "asset:pictures/NAME.png" picture, from its SVG source or the PNG."""
    name = sprite.split(":", 1)[-1]
    base = os.path.join(content, os.path.splitext(name)[0])
    if os.path.isfile(base + ".svg"):
        with open(base + ".svg") as f:
            head = f.read(2000)
        w = re.search(r'\bwidth="([\d.]+)', head)
        h = re.search(r'\bheight="([\d.]+)', head)
        if w and h:
            return float(w.group(1)), float(h.group(1))
    with open(base + ".png", "rb") as f:
        b = f.read(24)
    return float(int.from_bytes(b[16:20], "big")), float(int.from_bytes(b[20:24], "big"))


def scrub_activity(content, level):
    """(tool world position, [(picture centre, size)], brush radius) of a level's first erase or
    restore activity."""
    doc = load(os.path.join(content, "levels", "level_%d.json" % level))
    root = doc["object"]
    by_path = {}

    def walk(obj, path, origin):
        p = path + "/" + obj["name"]
        pos = obj.get("position", [0, 0, 0])
        at = (origin[0] + pos[0], origin[1] + pos[1])
        by_path[p] = (obj, at)
        for c in obj.get("children", []):
            walk(c, p, at)

    walk(root, "", (0.0, 0.0))
    for path, (obj, at) in by_path.items():
        masking = _component(obj, "MaskingController")
        if masking is None:
            continue
        pictures = []
        radius = None
        for ref in masking.get("maskingScratchCard", []):
            target, centre = by_path[ref.split(":", 1)[1]]
            erasable = _component(target, "ErasableSprite")
            pictures.append((centre, picture_size(content, erasable["sprite"])))
            radius = min(radius or 1e9, erasable.get("brushRadius", 36))
        return at, pictures, radius
    raise KeyError("level %d has no erase or restore activity" % level)


def zigzag(tool, pictures, radius, pass_no=0):
    """Logical points of one scrub: grab the tool, then rows over the pictures' bounds (10 px beyond),
    1.25 brush radii apart so that the strokes overlap."""
    row = 1.25 * radius
    xs0 = min(c[0] - s[0] / 2 for c, s in pictures) - 10
    xs1 = max(c[0] + s[0] / 2 for c, s in pictures) + 10
    ys0 = max(c[1] + s[1] / 2 for c, s in pictures) + 10
    ys1 = min(c[1] - s[1] / 2 for c, s in pictures) - 10
    left, top = world(xs0, ys0)
    right, bottom = world(xs1, ys1)
    left, right = max(left, 4), min(right, WIDTH - 4)
    points = [world(*tool)]
    y = top + (pass_no % 2) * row / 2
    ltr = True
    while y <= bottom + row / 2:
        points += [(left, y), (right, y)] if ltr else [(right, y), (left, y)]
        ltr = not ltr
        y += row
    return points
