"""Tarvex on the demo race day, in tmux at 80x25: choosing a race and every
odds view, read off the captured screen.
Usage: demo_test.py <tarvex program> <demo directory> [test class]
       demo_test.py <tarvex program> --data <data directory> [test class]
The second form runs the program with --data in an empty directory of its
own, on the data directory as it stands (an installed demo: never changed)."""

import os
import re
import shlex
import shutil
import sys
import tempfile
import unittest

import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None
DEMO = None
DATA = None

WIN_PLACE_MESSAGE = "単勝・複勝 オッズ が読み込まれていません"
ROW_OF_WIN_TABLE = re.compile(r"^ {19}( \d|\d\d| {2})\d  \[ *(\d+\.\d\d)\]  \[ *\d+\.\d\d ～ *\d+\.\d\d\]")


def width(text):
    return len(tmux_harness.columns_of(text))


class Demo(unittest.TestCase):
    def setUp(self):
        # A copy of the demo, so that the test may empty it and debug.txt
        # lands outside the repository.
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.demo = os.path.join(self.directory.name, "demo")
        command = [PROGRAM]
        if DATA:
            os.mkdir(self.demo)
            command += ["--data", DATA]
        else:
            shutil.copytree(DEMO, self.demo, ignore=shutil.ignore_patterns("debug.txt"))
        self.tmux = Tmux()
        self.addCleanup(self.tmux.close)
        self.tmux.start(["sh", "-c", "cd %s && exec %s" % (
            shlex.quote(self.demo), " ".join(shlex.quote(word) for word in command))])
        self.tmux.wait_for(lambda rows: text_at(rows[7], 27, 26) == "Odds File Viewer for DOS/V",
                           "the splash")

    def open_pick_list(self):
        self.tmux.send_keys("F9")
        return self.tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")

    def load(self, downs):
        self.open_pick_list()
        if downs:
            self.tmux.send_keys(*(["Down"] * downs))
        self.tmux.send_keys("Enter")
        return self.tmux.wait_for(lambda rows: "レース [" in rows[1], "a race's headline")

    def test_pick_list_then_the_win_table(self):
        rows = self.open_pick_list()
        self.assertEqual(text_at(rows[4], 8, 19), "東京 11月24日  1Ｒ ")
        self.assertEqual(text_at(rows[13], 8, 19), "東京 11月24日 10Ｒ ")
        # Three Down from the top: the highlight on race 4, no scrolling yet.
        self.tmux.send_keys("Down", "Down", "Down")
        rows = self.tmux.wait_for(lambda rows: text_at(rows[7], 7, 1) == ">", "the highlight")
        self.assertEqual(text_at(rows[4], 7, 1), " ")
        self.tmux.send_keys("Enter")
        rows = self.tmux.wait_for(lambda rows: "レース [" in rows[1], "the headline")
        self.assertRegex(rows[1], r"^2024年11月24日 東京 5回 8日  4レース \[\d\d時\d\d分現在\]")
        self.assertEqual(text_at(rows[4], 20, 4), "馬番")
        self.assertEqual(text_at(rows[4], 27, 4), "単勝")
        self.assertEqual(text_at(rows[4], 39, 4), "複勝")
        self.assertRegex(rows[5], ROW_OF_WIN_TABLE)
        self.assertEqual(rows[5][19:22], "  1")
        cells = self.tmux.capture_cells()
        self.assertEqual(cells[5][20].bg, 8)   # first row on grey
        self.assertEqual(cells[6][20].bg, 0)   # second on black
        self.assertEqual(cells[5][20].fg, 15)
        # The pick list is gone: its box's corner shows what was under it.
        self.assertNotEqual(cells[3][4].bg, 11)

    def test_f9_again_in_a_directory_emptied_meanwhile(self):
        if DATA:
            self.skipTest("it empties the data directory; one given by --data is left as it is")
        self.load(0)
        for name in os.listdir(os.path.join(self.demo, "data")):
            os.remove(os.path.join(self.demo, "data", name))
        self.tmux.send_keys("F9")
        rows = self.tmux.wait_for(lambda rows: WIN_PLACE_MESSAGE in rows[9], "the message")
        self.assertEqual(text_at(rows[9], 20, width(WIN_PLACE_MESSAGE)), WIN_PLACE_MESSAGE)
        self.assertTrue(all(r.strip() == "" for i, r in enumerate(rows[1:24], 2) if i != 10))
        with open(os.path.join(self.demo, "debug.txt"), "rb") as debug:
            self.assertEqual(debug.read(), b"")

    def test_debug_txt_replaces_a_link_and_leaves_what_it_led_to(self):
        # Anyone may leave a link by that name where the viewer runs, to a
        # file only its owner may write (root's, were the viewer run as root).
        private = os.path.join(self.directory.name, "private")
        with open(private, "wb") as f:
            f.write(b"someone's own\n")
        os.chmod(private, 0o600)
        debug = os.path.join(self.demo, "debug.txt")
        os.symlink(private, debug)
        before = set(os.listdir(self.demo))
        rows = self.load(0)
        self.assertIn("レース [", rows[1])
        self.assertFalse(os.path.islink(debug))
        with open(debug, "rb") as f:
            lines = f.read().split(b"\r\n")
        # The new pools' files never rename a race: its U file still does.
        self.assertTrue(lines[0].startswith(b"0,UO0501.QXT,"), lines[0])
        self.assertEqual(len(lines), 24 + 1)
        with open(private, "rb") as f:
            self.assertEqual(f.read(), b"someone's own\n")
        self.assertEqual(os.stat(private).st_mode & 0o777, 0o600)
        self.assertEqual(set(os.listdir(self.demo)), before)

    def test_every_view(self):
        self.load(2)
        # F7: the bracket matrix.
        self.tmux.send_keys("F7")
        rows = self.tmux.wait_for(lambda rows: text_at(rows[6], 37, 4) == "枠連", "the matrix")
        for column, head in ((13, "  -1-  "), (28, "  -2-  "), (43, "  -3-  "), (58, "  -4-  ")):
            self.assertEqual(text_at(rows[8], column, 7), head)
        self.assertEqual(text_at(rows[20], 10, 2), "8-")
        self.assertEqual(text_at(rows[16], 58, 7), "  -5-  ")
        # A digit: that bracket's pairs.
        self.tmux.send_text("3")
        rows = self.tmux.wait_for(lambda rows: text_at(rows[9], 27, 4) == "枠番", "bracket 3")
        pairs = [r[25:30] for r in rows[10:24] if r[25:30].strip()]
        self.assertTrue(pairs and all("3" in p.split("-")[0] + p.split("-")[1] for p in pairs),
                        pairs)
        # F8: the quinella pairs of horse 3, still selected; Down: horse 4's.
        self.tmux.send_keys("F8")
        rows = self.tmux.wait_for(lambda rows: text_at(rows[4], 45, 6) == "ワイド", "quinella")
        self.assertEqual(rows[5][15:20], " 1- 3")
        # The demo's races have wide files: each pair's range, low to high.
        wide = re.search(r"\[ *(\d+\.\d) ～ *(\d+\.\d)\]$", rows[5].rstrip())
        self.assertTrue(wide, rows[5])
        self.assertLess(0.0, float(wide.group(1)))
        self.assertLessEqual(float(wide.group(1)), float(wide.group(2)))
        self.tmux.send_keys("Down")
        rows = self.tmux.wait_for(lambda rows: rows[6][15:20] == " 2- 4", "horse 4")
        self.assertEqual(rows[5][15:20], " 1- 4")
        # F3: the thirty most popular pairs, odds rising.
        self.tmux.send_keys("F3")
        rows = self.tmux.wait_for(lambda rows: "人気上位組み合わせ" in rows[4], "top thirty")
        left = [float(r[22:29]) for r in rows[7:22]]
        right = [float(r[52:59]) for r in rows[7:22]]
        self.assertEqual(left + right, sorted(left + right))
        self.assertEqual(rows[7][10:12], " 1")
        self.assertEqual(rows[7][40:42], "16")
        # F5 then F4: the win table once by popularity.
        self.tmux.send_keys("F5")
        self.tmux.wait_for(lambda rows: ROW_OF_WIN_TABLE.match(rows[5]), "the win table")
        self.tmux.send_keys("F4")
        rows = self.tmux.wait_for(lambda rows: rows[5][19:22] != "  1", "the sorted table")
        odds = [float(ROW_OF_WIN_TABLE.match(r).group(2)) for r in rows[5:23]
                if ROW_OF_WIN_TABLE.match(r)]
        self.assertGreater(len(odds), 7)
        self.assertEqual(odds, sorted(odds))


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if sys.argv[1] == "--data":
        sys.argv.pop(1)
        DATA = os.path.abspath(sys.argv.pop(1))
    else:
        DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
