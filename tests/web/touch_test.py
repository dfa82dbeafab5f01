#!/usr/bin/python3
"""Every control of the game's screens is big enough for a finger, and no text too small to
read, on a 390 CSS px wide phone (the 540 px wide picture drawn 390 px wide).

    tests/web/touch_test.py [--content DIR]

A control is an object with a Button or a Slider; the area a finger can hit is the union of the
pointer-catching graphics (raycastTarget, on by default) of its subtree that belong to it and not
to a control inside it. Both its sides must be at least 44 CSS px; every Text's size at least
12 CSS px. The developer's sandbox scene is not a player's screen and is left out. A table of
small fixtures first shows that the check finds what it must.
Exit 0 passed, 1 failed.
"""

import argparse
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layout  # noqa: E402

PHONE_CSS_WIDTH = 390
MIN_TARGET_CSS = 44
MIN_TEXT_CSS = 12
NOT_PLAYERS = ("sandbox.json", "sandbox_icon.json")
GRAPHICS = ("Image", "Text", "RawImage")


def css(logical):
    return logical * PHONE_CSS_WIDTH / layout.WIDTH


def is_control(obj):
    return any(layout.component(obj, k) is not None for k in ("Button", "Slider"))


def problems(doc):
    """Lines naming each control too small to hit and each text too small to read."""
    rects = {}
    found = []
    order = list(layout.ui_objects(doc))
    for path, obj, rect in order:
        rects[path] = rect
        text = layout.component(obj, "Text")
        if text is not None and css(text.get("fontSize", 24)) < MIN_TEXT_CSS - 1e-6:
            found.append("%s: text of %s logical px is %.1f CSS px (at least %d)" %
                         (path, text.get("fontSize", 24), css(text.get("fontSize", 24)), MIN_TEXT_CSS))
    for path, obj, _ in order:
        if not is_control(obj):
            continue
        area = None
        for inner, o, rect in order:
            if not (inner == path or inner.startswith(path + "/")):
                continue
            # A control inside this one takes its own presses.
            between = inner[len(path):].strip("/").split("/")[:-1]
            if inner != path and (is_control(o) or any(
                    is_control(next(x for p, x, _ in order if p == path + "/" + "/".join(between[:i + 1])))
                    for i in range(len(between)))):
                continue
            if not any((layout.component(o, g) or {}).get("raycastTarget", True) and layout.component(o, g)
                       is not None for g in GRAPHICS):
                continue
            area = rect if area is None else (min(area[0], rect[0]), min(area[1], rect[1]),
                                              max(area[2], rect[2]), max(area[3], rect[3]))
        if area is None:
            found.append("%s: a control with nothing that catches the finger" % path)
            continue
        w, h = css(area[2] - area[0]), css(area[3] - area[1])
        if min(w, h) < MIN_TARGET_CSS - 1e-6:
            found.append("%s: a finger's target of %.1f x %.1f CSS px (at least %d x %d)" %
                         (path, w, h, MIN_TARGET_CSS, MIN_TARGET_CSS))
    return found


def ui(name, size, children=(), pos=(0, 0), **components):
    comps = [{"type": "RectTransform", "fields": {"anchor": [0.5, 0.5], "anchoredPosition": list(pos),
                                                  "sizeDelta": list(size)}}]
    comps += [{"type": k, "fields": v} for k, v in components.items()]
    return {"name": name, "components": comps, "children": list(children)}


def image(raycast=True):
    return {"sprite": "asset:pictures/white.png", "raycastTarget": raycast}


# (what, fixture, how many problems the check must find)
FIXTURES = [
    ("a link 48 logical px tall (35 CSS px)",
     ui("Link", (190, 48), Image=image(), Button={}), 1),
    ("a link 64 logical px tall", ui("Link", (190, 64), Image=image(), Button={}), 0),
    ("a button whose picture does not catch the finger but its larger child does",
     ui("Button", (200, 40), [ui("Hit", (200, 80), Image=image())], Image=image(False), Button={}), 0),
    ("a slider track 28 tall with a 52 px knob (38 CSS px) that catches the finger",
     ui("Slider", (380, 28), [ui("Knob", (52, 52), Image=image())], Image=image(), Slider={}), 1),
    ("the same slider with a 64 px knob", ui("Slider", (380, 28), [ui("Knob", (64, 64), Image=image())],
                                             Image=image(), Slider={}), 0),
    ("a small button inside a big panel button is still small",
     ui("Panel", (480, 600), [ui("Close", (40, 40), Image=image(), Button={})], Image=image(), Button={}), 1),
    ("a control with no graphic", ui("Ghost", (100, 100), Button={}), 1),
    ("text of 16 logical px (11.6 CSS px)", ui("Note", (200, 40), Text={"text": "x", "fontSize": 16}), 1),
    ("text of 17 logical px", ui("Note", (200, 40), Text={"text": "x", "fontSize": 17}), 0),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content", default=os.path.join(HERE, "..", "..", "content"))
    args = parser.parse_args()
    failed = False
    for what, fixture, want in FIXTURES:
        got = problems({"object": fixture})
        if len(got) != want:
            print("touch test: FAIL: the check finds %d problems in %s, not %d: %s" % (len(got), what, want, got))
            failed = True
    files = sorted(glob.glob(os.path.join(args.content, "scenes", "*.json")) +
                   glob.glob(os.path.join(args.content, "templates", "*.json")))
    if not files:
        print("touch test: FAIL: no scenes or templates in %s" % args.content)
        return 1
    for path in files:
        if os.path.basename(path) in NOT_PLAYERS:
            continue
        for line in problems(layout.load(path)):
            print("touch test: FAIL: %s %s" % (os.path.relpath(path, args.content), line))
            failed = True
    if not failed:
        print("touch test: PASS (%d screens: every control at least %d CSS px, every text at least %d CSS px "
              "on a %d px wide phone)" % (len(files) - len(NOT_PLAYERS), MIN_TARGET_CSS, MIN_TEXT_CSS, PHONE_CSS_WIDTH))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
