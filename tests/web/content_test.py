#!/usr/bin/python3
"""tools/content/web_content.py on a small content folder: the page must find
every picture and sound of a scene or level in that scene's or level's group
(or an earlier one), a picture that draws another in must come after it, and
a reference to a missing picture must be named, not break the list.

    tests/web/content_test.py     # unittest; needs only Debian's python3
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "content", "web_content.py")


def svg(width, height, body=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>' % (width, height, body))


class WebContentTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="web-content-test-")
        self.content = os.path.join(self.work, "content")
        self.generated = os.path.join(self.work, "generated")
        self.site = os.path.join(self.work, "site")
        self.stage = os.path.join(self.work, "stage")
        for d in ("scenes", "templates", "levels", "pictures"):
            os.makedirs(os.path.join(self.content, d))
        os.makedirs(os.path.join(self.generated, "sounds"))
        os.makedirs(os.path.join(self.generated, "pictures"))
        # A stand-in encoder: copies the WAV, so the test needs no lame.
        self.lame = os.path.join(self.work, "lame")
        with open(self.lame, "w") as f:
            f.write("#!/bin/sh\nfor a; do :; done\neval in=\\${$(($#-1))}\ncp \"$in\" \"$a\"\n")
        os.chmod(self.lame, 0o755)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def write(self, rel, text):
        with open(os.path.join(self.content, rel), "w") as f:
            f.write(text if isinstance(text, str) else json.dumps(text))

    def sound(self, name, seconds):
        with wave.open(os.path.join(self.generated, "sounds", name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(8000)
            w.writeframes(b"\0\0" * int(8000 * seconds))

    def run_tool(self):
        r = subprocess.run([sys.executable, TOOL, "--content", self.content, "--generated", self.generated,
                            "--site", self.site, "--stage", self.stage, "--lame", self.lame],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(self.site, "content", "index.json")) as f:
            return json.load(f)["groups"], r.stderr

    def test_groups_follow_scenes_then_levels(self):
        self.write("build.json", {"scenes": ["scenes/splash.json", "scenes/main.json"]})
        self.write("scenes/splash.json", {"objects": [{"image": "asset:pictures/logo.png"},
                                                      {"title": "asset:pictures/title.png"},
                                                      {"prefab": "templates/music.json"}]})
        # Text is laid out by the browser's fonts: that picture goes packed, as drawn.
        self.write("pictures/title.svg", svg(60, 20, "<text>Title</text>"))
        with open(os.path.join(self.generated, "pictures", "title.png"), "wb") as f:
            f.write(b"drawn title")
        self.write("templates/music.json", {"clip": "asset:sounds/music.wav"})
        # The main scene names the level list: its records' pictures come with the
        # scene (it does not load without them), the levels' own with each level.
        self.write("scenes/main.json", {"levels": "asset:levels/LevelData.json", "bg": "asset:pictures/menu.png",
                                        "logo": "asset:pictures/logo.png"})
        self.write("levels/LevelData.json", {"type": "LevelData", "fields": {"levels": [
            {"levelPrefab": "asset:levels/level_1.json", "levelCompleteSprite": "asset:pictures/done_1.png"},
            {"levelPrefab": "asset:levels/level_2.json", "pictures": ["asset:pictures/done_2.png"]},
        ]}})
        self.write("levels/level_1.json", {"dirt": "asset:pictures/dirt.png", "pop": "asset:sounds/pop.wav"})
        self.write("levels/level_2.json", {"dirt": "asset:pictures/dirt.png", "car": "asset:pictures/car.png"})
        self.write("scenes/sandbox.json", {"extra": "asset:pictures/extra.png"})
        for name in ("logo", "menu", "done_1", "done_2", "dirt", "extra", "unused"):
            self.write("pictures/%s.svg" % name, svg(40, 30))
        # The finished car draws the car itself in.
        self.write("pictures/car.svg", svg(200, 100, '<image href="wheel.svg"/><image href="body.svg"/>'))
        self.write("pictures/wheel.svg", svg(20, 20))
        self.write("pictures/body.svg", svg(50, 20))
        self.sound("music", 1.5)
        self.sound("pop", 0.25)

        groups, _ = self.run_tool()
        names = {g["name"]: [f["asset"] for f in g["files"]] for g in groups}
        self.assertEqual([g["name"] for g in groups], ["splash", "main", "level_1", "level_2", "rest"])
        self.assertEqual(names["splash"], ["pictures/logo.png", "sounds/music.wav"])
        # The logo came with the splash.
        self.assertEqual(names["main"], ["pictures/done_1.png", "pictures/done_2.png", "pictures/menu.png"])
        self.assertEqual(names["level_1"], ["pictures/dirt.png", "sounds/pop.wav"])
        self.assertEqual(names["level_2"], ["pictures/wheel.png", "pictures/body.png", "pictures/car.png"])
        self.assertEqual(names["rest"], ["pictures/extra.png"])  # referenced outside the build; unused is left out
        files = {f["asset"]: f for g in groups for f in g["files"]}
        car = files["pictures/car.png"]
        self.assertEqual((car["width"], car["height"], car["path"]), (200, 100, "content/pictures/car.svg"))
        self.assertEqual(car["needs"], ["content/pictures/wheel.svg", "content/pictures/body.svg"])
        self.assertNotIn("pictures/title.png", files)
        with open(os.path.join(self.stage, "pictures", "title.png"), "rb") as f:
            self.assertEqual(f.read(), b"drawn title")
        self.assertAlmostEqual(files["sounds/music.wav"]["seconds"], 1.5)
        self.assertEqual(files["sounds/music.wav"]["path"], "content/sounds/music.mp3")
        for f in files.values():
            if f["kind"] == "sound":
                self.assertTrue(os.path.isfile(os.path.join(self.site, f["path"])), f["path"])
        # A group's pictures come in one file, as they are drawn.
        level_2 = next(g for g in groups if g["name"] == "level_2")
        with open(os.path.join(self.site, level_2["pack"])) as f:
            pack = json.load(f)
        self.assertEqual(sorted(pack), sorted(f["path"] for f in level_2["files"]))
        with open(os.path.join(self.content, "pictures", "car.svg")) as f:
            self.assertEqual(pack["content/pictures/car.svg"], f.read())

    def test_missing_files_are_named_and_left_out(self):
        self.write("build.json", {"scenes": ["scenes/splash.json"]})
        self.write("scenes/splash.json", {"a": "asset:pictures/gone.png", "b": "asset:pictures/here.png",
                                          "c": "asset:sounds/silent.wav"})
        self.write("pictures/here.svg", svg(10, 10))
        groups, err = self.run_tool()
        self.assertEqual([f["asset"] for f in groups[0]["files"]], ["pictures/here.png"])
        self.assertIn("pictures/gone.png", err)
        self.assertIn("silent.wav", err)

    def test_a_picture_without_a_size_stops_the_build(self):
        self.write("build.json", {"scenes": ["scenes/splash.json"]})
        self.write("scenes/splash.json", {"a": "asset:pictures/bad.png"})
        self.write("pictures/bad.svg", '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"/>')
        r = subprocess.run([sys.executable, TOOL, "--content", self.content, "--generated", self.generated,
                            "--site", self.site, "--stage", self.stage, "--lame", self.lame],
                           capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("bad.svg has no width and height", r.stderr)


if __name__ == "__main__":
    unittest.main()
