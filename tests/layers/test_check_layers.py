#!/usr/bin/env python3
"""The layer check on small trees: what it must refuse and what it must let through."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")

# (file below src/, its line, refused?)
CASES = [
    ("data/Dataset.cpp", '#include "fb/Statement.h"', False),
    ("masterdata/Kur.cpp", '#include "runtime/Application.h"', False),
    ("documents/Teklif_Formu.cpp", '#include "printing/Yazdir.h"', False),
    ("report/designer/Designer.cpp", '#include "report/preview/PreviewWindow.h"', False),
    ("formats/sheet/Sheet.cpp", '#include "xlsx/XlsxReader.h"', False),
    ("app/Program.cpp", '#include "followup/Takip.h"', False),
    ("ui/DataGrid.cpp", '#include <QTableView>', False),
    ("followup/Takip.cpp", '#include "Takip.h"', False),
    # upward
    ("masterdata/cari_kart.cpp", '#include "app/Ana_Form.h"', True),
    ("printing/Yazdir.cpp", '#include "documents/DocumentEditor.h"', True),
    ("runtime/Rights.cpp", '#include "report/designer/Designer.h"', True),
    ("report/preview/PreviewWindow.cpp", '#include "report/designer/Designer.h"', True),
    ("formats/rtf/RtfReader.cpp", '#include "data/Dataset.h"', True),
    ("data/Clock.cpp", '  #  include "ui/Dialogs.h"', True),
    # one layer, two folders
    ("ui/Icons.cpp", '#include "report/Layout.h"', True),
    ("report/Engine.cpp", '#include "ui/DataGrid.h"', True),
    ("fb/Error.cpp", '#include "ini/IniFile.h"', True),
    # widgets below the windows
    ("report/Renderer.cpp", '#include <QWidget>', True),
    ("data/Dataset.cpp", '#include <QtWidgets/QLabel>', True),
    # a folder the order does not know
    ("newthing/Foo.cpp", '#include "data/Dataset.h"', True),
]


def run(tree_files):
    with tempfile.TemporaryDirectory() as root:
        widgets = os.path.join(root, "qt", "QtWidgets")
        os.makedirs(widgets)
        open(os.path.join(widgets, "QWidget"), "w").close()
        for rel, line in tree_files:
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a") as f:
                f.write("// a comment first\n" + line + "\n")
        return subprocess.run([sys.executable, CHECK, "--root", root, "--widgets-dir", widgets],
                              capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_each_case(self):
        for rel, line, refused in CASES:
            with self.subTest(file=rel, line=line):
                r = run([(rel, line)])
                self.assertEqual(r.returncode, 1 if refused else 0, r.stdout + r.stderr)
                if refused:
                    self.assertIn(f"src/{rel}", r.stdout)

    def test_every_refusal_is_listed(self):
        bad = [(rel, line) for rel, line, refused in CASES if refused]
        r = run(bad + [(rel, line) for rel, line, refused in CASES if not refused])
        self.assertEqual(r.returncode, 1)
        self.assertEqual(len(r.stdout.strip().splitlines()), len(bad), r.stdout)


if __name__ == "__main__":
    unittest.main()
