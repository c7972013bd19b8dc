#!/usr/bin/env python3
"""The include check on small trees: each case is a tree and the lines the check must print."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")

CASES = [
    # (what it shows, files {path: text}, expected lines; none means the tree passes)
    ("a clean tree passes",
     {"engine/Node.h": "", "util/Text.h": '#include "engine/Node.h"\n',
      "ui/Button.cpp": '#include "util/Text.h"\n#include "ui/Button.h"\n', "ui/Button.h": "",
      "app/main.cpp": '#include "ui/Button.h"\n'},
     []),
    ("ui including a scene fails, naming the file, the line and the rule",
     {"ui/Foo.cpp": '#include "engine/Node.h"\n\n#include "scenes/pets/Bar.h"\n', "scenes/pets/Bar.h": "",
      "engine/Node.h": ""},
     ["ui/Foo.cpp:3: includes scenes/pets/Bar.h: ui may include only engine, util, data, net, ui"]),
    ("the engine includes nothing of the game",
     {"engine/Host.cpp": '#include "app/Wiring.h"\n', "app/Wiring.h": ""},
     ["engine/Host.cpp:1: includes app/Wiring.h: engine may include only engine"]),
    ("scene folders may include each other, and lower layers",
     {"scenes/entry/A.cpp": '#include "scenes/town/B.h"\n#include "ui/W.h"\n', "scenes/town/B.h": "",
      "ui/W.h": ""},
     []),
    ("a header counts as much as a source, a relative include too",
     {"data/Records.h": '#include "../net/Frame.h"\n', "net/Frame.h": ""},
     ["data/Records.h:1: includes net/Frame.h: data may include only engine, util, data"]),
    ("the tests of a layer keep its rule; scene and app tests may reach the whole game",
     {"tests/util/T.cpp": '#include "net/Q.h"\n', "net/Q.h": "",
      "tests/scenes/S.cpp": '#include "app/Wiring.h"\n', "app/Wiring.h": ""},
     ["tests/util/T.cpp:1: includes net/Q.h: util may include only engine, util"]),
    ("system headers and folders outside the layers are not checked",
     {"util/A.cpp": "#include <net/if.h>\n#include \"tools/gen/G.h\"\n", "tools/gen/G.h": ""},
     []),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout.splitlines()


class IncludeCheck(unittest.TestCase):
    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what):
                code, lines = run_check(files)
                self.assertEqual(lines, expected)
                self.assertEqual(code, 1 if expected else 0)

    def test_this_repository_passes(self):
        done = subprocess.run([sys.executable, CHECK], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main()
