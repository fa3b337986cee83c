"""The wide odds in tmux, at 80x25 and 80x24: a race with a W file shows its
ranges in F8's ワイド column and lists its wide pairs on F2; in a race
without one F2 changes nothing on the screen and writes nothing to it.
Usage: wide_test.py <tarvex> <make-odds> [test class]."""

import os
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

import race_files
import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None
MAKE_ODDS = None

# tmux's colour numbers of the cells: values marked shorter and longer.
WHITE, YELLOW, LIGHT_CYAN = 15, 11, 14

PAIRS = [(a, b) for a in range(1, race_files.HORSES + 1)
         for b in range(a + 1, race_files.HORSES + 1)]


def wide_lines(changes=None):
    """The W file's records: pair k (in order) from 2.0 + k to 3.0 + 2k, but
    1-3 without money yet, 1-4 scratched and 5-6 at the largest value."""
    lines = ["", "file W" + race_files.BASE, "date 2024 11 24", "place 東京", "race 11",
             "time 15 20", "name ジャパンカップ（Ｇ１）"]
    for k, (a, b) in enumerate(PAIRS):
        if (a, b) == (1, 3):
            lines.append("wide 1 3 0 0 no_votes")
        elif (a, b) == (1, 4):
            lines.append("wide 1 4 0 0 scratched")
        elif (a, b) == (5, 6):
            lines.append("wide 5 6 9999.9 9999.9 at_least")
        else:
            low, high = (changes or {}).get((a, b), (2.0 + k, 3.0 + 2 * k))
            lines.append("wide %d %d %.1f %.1f" % (a, b, low, high))
    return "\n".join(lines) + "\n"


class WideCase(unittest.TestCase):
    HEIGHT = 25

    def start(self, with_wides, follow=False):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        data = os.path.join(self.directory.name, "data")
        os.mkdir(data)
        with open(os.path.join(self.directory.name, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")
        text = race_files.description(race_files.default_odds())
        if with_wides:
            text += wide_lines()
        subprocess.run([MAKE_ODDS, "-", data], input=text.encode("utf-8"), check=True,
                       timeout=20, stdout=subprocess.DEVNULL)
        self.tmux = Tmux(80, self.HEIGHT)
        self.addCleanup(self.tmux.close)
        self.bytes_file = os.path.join(self.directory.name, "bytes")
        self.data = data
        self.tmux.start(["sh", "-c", "cd %s && exec %s%s" % (
            shlex.quote(self.directory.name), shlex.quote(PROGRAM),
            " --follow" if follow else "")])
        self.tmux.wait_for_text("Tarvex Ver 1.00")
        self.tmux.send_keys("F9")
        self.tmux.wait_for(lambda rows: text_at(self.row(rows, 5), 7, 1) == ">", "the pick list")
        self.tmux.send_keys("Enter")
        self.tmux.wait_for(lambda rows: "単勝" in self.row(rows, 5), "the win table")

    def row(self, rows, screen_row):
        """A row of Tarvex's 25-row screen as this pane shows it: at 80x24
        the title bar is not shown."""
        return rows[screen_row - 1 - (25 - self.HEIGHT)]

    def cells(self):
        return [[(c.ch, c.fg, c.bg, c.bold, c.reverse) for c in row]
                for row in self.tmux.capture_cells()]

    def test_f8_shows_the_wide_ranges(self):
        self.start(with_wides=True)
        self.tmux.send_keys("F8")
        rows = self.tmux.wait_for(lambda rows: "ワイド" in self.row(rows, 5), "the quinella list")
        self.assertEqual(self.row(rows, 6).rstrip(),
                         " " * 14 + "  1- 2   [   17.0]     [    2.0 ～     3.0]")
        self.assertEqual(self.row(rows, 7).rstrip(),
                         " " * 14 + "  1- 3   [   20.0]     [    0.0 ～     0.0]")
        self.tmux.send_keys("5")
        rows = self.tmux.wait_for(lambda rows: "  1- 5" in self.row(rows, 6), "horse 5's pairs")
        self.assertEqual(self.row(rows, 10).rstrip(),
                         " " * 14 + "  5- 6   [   57.0]     [ 9999.9 ～  9999.9]")

    def test_f2_lists_the_selected_horses_wide_pairs(self):
        self.start(with_wides=True)
        self.tmux.send_keys("F2")
        rows = self.tmux.wait_for(lambda rows: "人気" in self.row(rows, 5), "the wide list")
        self.assertEqual(self.row(rows, 5).rstrip(),
                         " " * 16 + "馬番      ワイド              人気")
        listed = [self.row(rows, r).rstrip()[14:] for r in range(6, 11)]
        self.assertEqual(listed, ["  1- 2   [    2.0 ～     3.0 ]     1",
                                  "  1- 3   [      発売前       ]",
                                  "  1- 4   [       取消        ]",
                                  "  1- 5   [    5.0 ～     9.0 ]     2",
                                  "  1- 6   [    6.0 ～    11.0 ]     3"])
        self.assertEqual(self.row(rows, 11).strip(), "")

        self.tmux.send_keys("6")
        rows = self.tmux.wait_for(lambda rows: "  1- 6" in self.row(rows, 6), "horse 6's pairs")
        self.assertEqual(self.row(rows, 10).rstrip()[14:],
                         "  5- 6   [ 9999.9 ～  9999.9+]    13")
        self.tmux.send_keys("Down")  # from the last horse round to the first
        rows = self.tmux.wait_for(lambda rows: "  1- 2" in self.row(rows, 6), "horse 1's pairs")
        self.tmux.send_keys("F4")
        rows = self.tmux.wait_for(lambda rows: "取消" in self.row(rows, 10), "popularity order")
        self.assertEqual([self.row(rows, r).rstrip()[14:20] for r in range(6, 11)],
                         ["  1- 2", "  1- 5", "  1- 6", "  1- 3", "  1- 4"])

    def digit_after(self, keys):
        """In a fresh run of a race without a W file, F8 and then `keys` and
        the digit 2: the screen before `keys`, the bytes written from them on,
        and the screen and cells they leave."""
        self.start(with_wides=False)
        self.tmux.send_keys("F8")
        self.tmux.wait_for(lambda rows: "ワイド" in self.row(rows, 5), "the quinella list")
        before = self.tmux.wait_stable()
        self.tmux.tmux("pipe-pane", "-t", "e2e", "-O", "cat > " + shlex.quote(self.bytes_file))
        self.tmux.send_keys(*keys, "2")
        rows = self.tmux.wait_for(lambda rows: "  2- 3" in self.row(rows, 7), "horse 2's pairs")
        after = self.tmux.wait_stable()
        self.tmux.tmux("pipe-pane", "-t", "e2e")
        self.tmux.wait_until(lambda: os.path.exists(self.bytes_file), "the bytes")
        with open(self.bytes_file, "rb") as f:
            written = f.read()
        return before, written, after, self.cells()

    def test_f2_without_a_w_file_changes_nothing(self):
        # F2 then a digit writes the digit's bytes alone, and its screen.
        before, with_f2, after, cells = self.digit_after(["F2"])
        self.assertNotEqual(after, before)
        self.assertTrue(with_f2)
        self.tmux.close()
        _, without, after_without, cells_without = self.digit_after([])
        self.assertEqual(with_f2, without)
        self.assertEqual(after, after_without)
        self.assertEqual(cells, cells_without)

        # F2 alone leaves the screen as it stands.
        self.tmux.send_keys("F2")
        self.assertEqual(self.tmux.wait_stable(), after_without)


    def test_follow_marks_the_wide_moves(self):
        self.start(with_wides=True, follow=True)
        self.tmux.send_keys("F2")
        self.tmux.wait_for(lambda rows: "人気" in self.row(rows, 5), "the wide list")
        # A new W file alone, written aside and renamed over the old one:
        # 1-2's low end shortens, 1-5's high end lengthens.
        staging = os.path.join(self.directory.name, "staging")
        os.mkdir(staging)
        text = wide_lines({(1, 2): (1.5, 3.0), (1, 5): (5.0, 12.5)}).replace("15 20", "15 21")
        subprocess.run([MAKE_ODDS, "-", staging], input=text.encode("utf-8"), check=True,
                       timeout=20, stdout=subprocess.DEVNULL)
        name = "W" + race_files.BASE
        os.rename(os.path.join(staging, name), os.path.join(self.data, name))
        rows = self.tmux.wait_for(lambda rows: "1.5 ～" in self.row(rows, 6), "the new reading")
        self.assertIn("15時21分現在", self.row(rows, 2))
        cells = self.tmux.capture_cells()

        def colours(row, column):
            """The colours of the 7 cells of a value from screen column
            `column` (1-based) of screen row `row`."""
            line = cells[row - 1 - (25 - self.HEIGHT)]
            return {line[column - 1 + i].fg for i in range(7)}
        low, high = 25, 36
        self.assertEqual(colours(6, low), {YELLOW})
        self.assertEqual(colours(6, high), {WHITE})
        self.assertEqual(colours(9, high), {LIGHT_CYAN})
        self.assertEqual(colours(9, low), {WHITE})
        # F8 marks the same moves in its ワイド column, not its quinella odds.
        self.tmux.send_keys("F8")
        self.tmux.wait_for(lambda rows: "ワイド" in self.row(rows, 5), "the quinella list")
        cells = self.tmux.capture_cells()
        self.assertEqual(colours(6, 39), {YELLOW})
        self.assertEqual(colours(9, 50), {LIGHT_CYAN})
        self.assertEqual(colours(6, 25), {WHITE})


class WideAt80x24(WideCase):
    HEIGHT = 24


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM, MAKE_ODDS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
