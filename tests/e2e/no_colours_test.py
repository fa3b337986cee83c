"""Tarvex in a terminal without colours (TERM=vt100) in tmux: what stands out
by its background on a colour screen stands out in reverse video.
Usage: no_colours_test.py <tarvex program> <demo directory>."""

import os
import shlex
import shutil
import sys
import tempfile
import unittest

import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None
DEMO = None


class NoColours(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        demo = os.path.join(self.directory.name, "demo")
        shutil.copytree(DEMO, demo, ignore=shutil.ignore_patterns("debug.txt"))
        self.tmux = Tmux(terminal="vt100")
        self.addCleanup(self.tmux.close)
        self.tmux.start(["sh", "-c", "cd %s && exec %s" % (shlex.quote(demo),
                                                            shlex.quote(PROGRAM))])
        self.tmux.wait_for(lambda rows: text_at(rows[7], 27, 26) == "Odds File Viewer for DOS/V",
                           "the splash")

    def reversed_cells(self, keys, drawn, what):
        self.tmux.send_keys(*keys)
        self.tmux.wait_for(drawn, what)
        self.tmux.wait_stable()
        cells = self.tmux.capture_cells()
        for row in cells:
            for cell in row:
                self.assertEqual((cell.fg, cell.bg), (None, None), "%s: %r" % (what, cell))
        return [[cell.reverse for cell in row] for row in cells]

    def test_bars_stripes_matrix_and_highlight_in_reverse_video(self):
        shown = self.reversed_cells(["F9"], lambda rows: text_at(rows[4], 7, 1) == ">",
                                    "the pick list")
        self.assertTrue(all(shown[0]), "the title bar")
        self.assertTrue(all(shown[24][2:7]) and not shown[24][7], "the function-key bar")
        self.assertTrue(shown[4][6] and shown[4][10], "the highlight")
        self.assertFalse(shown[5][10], "the next race")
        self.assertTrue(shown[3][4], "the pick list's box")

        shown = self.reversed_cells(["Down"] * 10 + ["Enter"],
                                    lambda rows: "ジャパンカップ" in rows[2], "the win table")
        self.assertEqual([shown[row][20] for row in range(5, 9)], [True, False, True, False])
        self.assertFalse(any(shown[1]), "the headline")

        shown = self.reversed_cells(["F7"], lambda rows: text_at(rows[6], 37, 4) == "枠連",
                                    "the matrix")
        self.assertTrue(all(shown[8][12:19]), "a bracket's head")
        self.assertTrue(all(shown[9][12:19]), "a pair's cell")
        self.assertFalse(shown[6][36], "the matrix's title")


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
