#!/usr/bin/env python3
"""The layering check on tiny made-up trees: each circle fails the run and names its members;
a clean tree passes."""
import contextlib
import io
import os
import runpy
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")

# Each case: files as {path: [included paths]}, whether the check passes, and the names the
# message must carry.
CASES = [
    ("three folders in a circle",
     {"functions/a/a.h": ["functions/b/b.h"], "functions/b/b.h": ["functions/c/c.h"],
      "functions/c/c.h": ["functions/a/a.h"]},
     False, ["folders in a circle: functions/a, functions/b, functions/c"]),
    ("files of one folder in a circle of three",
     {"song/a.h": [], "song/a.cpp": ["song/a.h", "song/b.h"], "song/b.h": ["song/c.h"],
      "song/c.h": [], "song/c.cpp": ["song/c.h", "song/a.h"]},
     False, ["files in a circle: song/a, song/b, song/c"]),
    ("a folder and its subfolder including each other",
     {"platform/midi/front.cpp": ["platform/midi/loop/loop.h"], "platform/midi/seam.h": [],
      "platform/midi/loop/loop.h": ["platform/midi/seam.h"]},
     False, ["folders in a circle: platform/midi, platform/midi/loop"]),
    ("two top-level folders tied through different subfolders",
     {"functions/a/a.cpp": ["editors/home/env.h"], "editors/home/env.h": [],
      "editors/list/list.cpp": ["functions/b/b.h"], "functions/b/b.h": []},
     False, ["folders in a circle: editors, functions"]),
    ("a folder including a higher level",
     {"song/a.h": ["editors/b.h"], "editors/b.h": []},
     False, ["song on level 2 includes editors on level"]),
    ("a clean tree: downward includes, a header with its source, a file in a subfolder",
     {"editors/b.h": ["song/a.h"], "editors/b.cpp": ["editors/b.h", "editors/c.h"],
      "editors/c.h": ["song/a.h"], "song/a.h": [], "song/a.cpp": ["song/a.h", "song/d/d.h"],
      "song/d/d.h": [], "tests/song/t.cpp": ["editors/b.h"]},
     True, []),
]


def make_tree(root, files):
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write("#pragma once\n" + "".join(f'#include "{i}"\n' for i in includes))


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, passes, names in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
                self.assertEqual(run.returncode == 0, passes, run.stdout + run.stderr)
                for text in names:
                    self.assertIn(text, run.stdout)

    def test_folder_inside_a_higher_level(self):
        # Today's table places no folder so; a table that did must fail the tree.
        checker = runpy.run_path(CHECKER, run_name="check_layers")
        checker["LEVELS"]["driver/state"] = 1
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"driver/state/a.h": [], "driver/b.cpp": ["driver/state/a.h"]})
            out = io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                self.assertEqual(checker["main"](root), 1)
            self.assertIn("driver/state/ on level 1 sits inside driver/ on level 3", out.getvalue())


if __name__ == "__main__":
    unittest.main()
