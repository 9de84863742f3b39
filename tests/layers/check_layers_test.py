# SPDX-License-Identifier: GPL-3.0-or-later
"""scripts/check-layers on small trees: what it lets pass and what it refuses, by file and line."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layers")

# (file, its text, the refusals expected, each "file:line: start of the reason")
CASES = [
    ("ui/widgets/Chart.cpp", '#include "ui/widgets/Grid.h"\n#include "lab/Analysis.h"\n', []),
    ("ui/mainwindow/Main.cpp", '#include "ui/experiments/Dialog.h"\n#include "model/Net.h"\n', []),
    ("model/Net.cpp", '#include <vector>\n#include "Twins.h"\n#include "Eigen/Dense"\n', []),
    ("tests/ui/Test.cpp", '#include "ui/mainwindow/Main.h"\n#include "tests/lib/X.h"\n', []),
    ("python/Module.cpp", '#include "ui/widgets/Grid.h"\n', []),
    ("model/Net.cpp", '// upward\n#include "ui/widgets/Charts.h"\n',
     ['model/Net.cpp:2: includes "ui/widgets/Charts.h" upward']),
    ("ui/widgets/Grid.cpp", '#include "ui/session/Session.h"\n',
     ['ui/widgets/Grid.cpp:1: includes "ui/session/Session.h" upward']),
    ("ui/analysis/View.cpp", '#include "ui/widgets/Grid.h"\n  #  include "ui/replay/Replay.h"\n',
     ['ui/analysis/View.cpp:2: includes "ui/replay/Replay.h" sideways']),
    ("storage/File.cpp", '#include "import/Picture.h"\n',
     ['storage/File.cpp:1: includes "import/Picture.h" sideways']),
    ("lab/Run.cpp", '#include "tests/support/LiteralNet.h"\n',
     ['lab/Run.cpp:1: includes "tests/support/LiteralNet.h", in no layer']),
    ("ui/commands/Net.cpp", '#include "ui/Session.h"\n',
     ['ui/commands/Net.cpp:1: includes "ui/Session.h", in no layer']),
    ("ui/Loose.h", "#pragma once\n", ["ui/Loose.h:1: lies in no layer"]),
    ("app/main.cpp", '#include "ui/mainwindow/Main.h"\n#include "python/Module.h"\n',
     ['app/main.cpp:2: includes "python/Module.h", in no layer']),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for path, text, expected in CASES:
            with self.subTest(path=path, text=text), tempfile.TemporaryDirectory() as tree:
                for folder in ("python", "tests"):
                    os.makedirs(os.path.join(tree, folder), exist_ok=True)
                os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(tree, path), "w", encoding="utf-8") as source:
                    source.write(text)
                run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
                lines = run.stdout.splitlines()
                self.assertEqual(run.returncode, 1 if expected else 0, run.stdout + run.stderr)
                self.assertEqual(len(lines), len(expected), run.stdout)
                for line, start in zip(lines, expected):
                    self.assertTrue(line.startswith(start), line)


if __name__ == "__main__":
    unittest.main()
