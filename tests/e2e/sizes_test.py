"""Tarvex in terminals smaller than its screen, in tmux: at 80x24 every row
but the title bar; at 80x23 and 60x18 what fits and a notice of the size it
needs; the whole screen again at 80x25. The same keys go to a second Tarvex
at 80x25, whose screen each step is held to.
Usage: sizes_test.py <tarvex program> <demo directory>."""

import os
import shlex
import shutil
import sys
import tempfile
import unittest

import tmux_harness
from tmux_harness import Tmux, columns_of, text_at

PROGRAM = None
DEMO = None


def notice(width, height):
    return ("Tarvex needs 80x25 (or 80x24); this terminal is %dx%d" % (width, height))[:width]


def first_columns(row, width):
    """A full-width row as a terminal `width` columns wide shows it: a wide
    character cut by the edge leaves a blank."""
    cells = columns_of(row)[:width]
    if len(cells) == width and cells[-1] != "" and tmux_harness.char_width(cells[-1]) == 2:
        cells[-1] = " "
    return "".join(cells)


def shown(full, width, height):
    """What a terminal of that size shows of the 80x25 screen `full`."""
    if height >= 25 and width >= 80:
        return full
    if height == 24 and width >= 80:
        return full[1:]
    return [first_columns(row, width) for row in full[:height - 1]] + [notice(width, height)]


def cells(tmux):
    return [[(c.ch, c.fg, c.bg, c.bold) for c in row] for row in tmux.capture_cells()]


class Sizes(unittest.TestCase):
    def start(self, width, height):
        tmux = Tmux(width, height)
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s" % (shlex.quote(self.demo),
                                                       shlex.quote(PROGRAM))])
        return tmux

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.demo = os.path.join(self.directory.name, "demo")
        shutil.copytree(DEMO, self.demo, ignore=shutil.ignore_patterns("debug.txt"))

    def test_smaller_terminals_then_the_whole_screen_again(self):
        full = self.start(80, 25)
        small = self.start(80, 24)
        steps = [
            (80, 24, ["F9"], lambda rows: text_at(rows[4], 7, 1) == ">"),
            (80, 24, ["Down"] * 10 + ["Enter"], lambda rows: "ジャパンカップ" in rows[2]),
            (80, 24, ["F7"], lambda rows: text_at(rows[6], 37, 4) == "枠連"),
            (80, 23, ["F8"], lambda rows: text_at(rows[4], 45, 6) == "ワイド"),
            (60, 18, ["Down"], lambda rows: rows[5][15:20] == " 1- 2"),
            (60, 18, ["F1"], lambda rows: "何かキーを押してください" in "".join(rows)),
            (80, 24, ["F3"], lambda rows: "人気上位組み合わせ" in rows[4]),
            (80, 25, ["F5"], lambda rows: "複勝" in rows[4]),
        ]
        for width, height, keys, drawn in steps:
            what = "%s at %dx%d" % (" ".join(keys), width, height)
            small.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))
            small.height = height
            full.send_keys(*keys)
            full.wait_for(drawn, what)
            expected = [row.rstrip() for row in shown(full.wait_stable(), width, height)]
            small.send_keys(*keys)
            small.wait_for(lambda rows: [row.rstrip() for row in rows] == expected,
                           "%s:\n%s" % (what, "\n".join(expected)))
        # Colours too, once it is the same size again.
        self.assertEqual(cells(small), cells(full))


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
