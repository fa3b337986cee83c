"""A race of the demo day taken to CSV, one odds value changed as in a
spreadsheet, imported back: Tarvex shows the change after F9.

Usage: import_view_test.py <tarvex-odds> <tarvex> <demo directory>"""

import csv
import io
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tmux_harness  # noqa: E402
from tmux_harness import Tmux, text_at  # noqa: E402

TOOL = None
PROGRAM = None
DEMO = None


class ImportThenView(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.demo = os.path.join(self.temp.name, "demo")
        shutil.copytree(DEMO, self.demo, ignore=shutil.ignore_patterns("debug.txt"))

    def test_a_changed_win_odds_shows_after_f9(self):
        data = os.path.join(self.demo, "data")
        exported = subprocess.run([TOOL, "export", "--format", "csv",
                                   os.path.join(data, "ZO0511.QXT")],
                                  check=True, capture_output=True).stdout.decode()
        rows = list(csv.DictReader(io.StringIO(exported, newline="")))
        changed = 0
        for row in rows:
            if row["bet"] == "win" and row["first"] == "3":
                self.assertEqual(row["odds"], "53.7")
                row["odds"] = "42.4"
                changed += 1
        self.assertEqual(changed, 1)
        edited = os.path.join(self.temp.name, "edited.csv")
        with open(edited, "w", encoding="utf-8", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=list(rows[0]))
            writer.writeheader()
            writer.writerows(rows)
        subprocess.run([TOOL, "import", "--force", "-o", data, edited], check=True)

        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s" % (shlex.quote(self.demo),
                                                       shlex.quote(PROGRAM))])
        tmux.wait_for(lambda r: text_at(r[7], 27, 26) == "Odds File Viewer for DOS/V", "the splash")
        tmux.send_keys("F9")
        tmux.wait_for(lambda r: text_at(r[4], 7, 1) == ">", "the pick list")
        tmux.send_keys(*(["Down"] * 10))
        tmux.send_keys("Enter")
        screen = tmux.wait_for_text("ジャパンカップ")
        screen = tmux.wait_for(lambda r: r[7].startswith("                     3  ["),
                               "horse 3's row")
        self.assertEqual(screen[7].rstrip(), "                     3  [ 42.40]  [10.10 ～ 16.20]")
        self.assertEqual(screen[8].rstrip(), "                     4  [159.40]  [28.60 ～ 46.50]")


if __name__ == "__main__":
    tmux_harness.require_tmux()
    TOOL, PROGRAM, DEMO = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]])
