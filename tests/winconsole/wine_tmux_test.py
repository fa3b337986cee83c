"""tarvex.exe under Wine in tmux, on the demo race day: the pick list, a race,
the views, Esc, F12 and Ctrl+C, read off the captured screen.

Wine's terminal console writes each cell's character once and knows nothing
of width, so a double-width character shifts the rest of its row: the pane
is wider than the screen, and only cells before any double-byte text of
their row are checked by position (the console harness checks the rest
through the screen buffer).
Usage: wine_tmux_test.py <tarvex.exe> <demo directory> <wine prefix>."""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tmux_harness  # noqa: E402
from tmux_harness import Tmux, text_at  # noqa: E402

PROGRAM = DEMO = PREFIX = None
# Wine draws a long row in an 80-column pane wrapped; 100x30 holds them.
WIDTH, HEIGHT = 100, 30
PATIENCE = 30.0  # Wine's first start in a fresh server is slow
TITLE = "  Odds File Viewer for DOS/V"
WHITE, BLACK, DARK_GREY = 15, 0, 8
WIN_ROW = re.compile(r"^ {19}( \d|\d\d| {2})\d  \[ *\d+\.\d\d\]  \[ *\d+\.\d\d")
TOP_ROW = re.compile(r"^ {11}1 +\d+- ?\d+ +\[ *\d+\.\d\]")


class WineConsole(unittest.TestCase):
    def setUp(self):
        # A copy of the demo, so debug.txt lands outside the repository.
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        demo = os.path.join(self.directory.name, "demo")
        shutil.copytree(DEMO, demo, ignore=shutil.ignore_patterns("debug.txt"))
        self.tmux = Tmux(WIDTH, HEIGHT)
        self.addCleanup(self.tmux.close)
        # The exit status into a file: tmux, which sees the pane's end through
        # the terminal, sometimes tells no status for Wine's processes. The
        # shell outlives a Ctrl+C to tell it.
        self.status_file = os.path.join(self.directory.name, "status")
        script = 'cd "$1" && { trap "" INT; wine "$2"; echo $? > "$3"; }'
        self.tmux.start(["sh", "-c", script, "sh", demo, PROGRAM,
                         self.status_file], env={"WINEPREFIX": PREFIX, "WINEDEBUG": "-all"})
        self.wait(lambda rows: text_at(rows[0], 1, len(TITLE)) == TITLE, "the main screen")

    def wait(self, predicate, what):
        return self.tmux.wait_for(predicate, what, timeout=PATIENCE)

    def wait_for_end(self):
        """The program's exit status."""
        def ended():
            if not os.path.exists(self.status_file):
                return False
            with open(self.status_file) as status:
                return status.read().endswith("\n")
        self.tmux.wait_until(ended, "the program to end", timeout=PATIENCE)
        with open(self.status_file) as status:
            return int(status.read())

    def colours(self, row, column, length):
        cells = self.tmux.capture_cells()[row - 1][column - 1:column - 1 + length]
        return {(cell.fg, cell.bg) for cell in cells}

    def test_race_views_and_esc(self):
        self.assertEqual(self.colours(1, 1, len(TITLE)), {(BLACK, WHITE)})
        self.tmux.send_keys("F9")
        self.wait(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")
        self.tmux.send_keys("Down")
        self.wait(lambda rows: text_at(rows[5], 7, 1) == ">", "the highlight on race 2")
        self.tmux.send_keys("Enter")
        # Wine's console draws a frame row by row: wait for all of it.
        self.wait(lambda rows: rows[1].startswith("2024") and text_at(rows[5], 20, 6) == "  1  ["
                  and text_at(rows[6], 20, 6) == "  2  [" and WIN_ROW.match(rows[6]),
                  "the win table of race 2")
        self.tmux.wait_stable()
        # Rows alternate grey and black; the figures are white.
        self.assertEqual(self.colours(6, 20, 16), {(WHITE, DARK_GREY)})
        self.assertEqual(self.colours(7, 20, 16), {(WHITE, None)})

        self.tmux.send_keys("F7")
        self.wait(lambda rows: text_at(rows[8], 1, 17) == "              -1-",
                  "the bracket matrix")
        # A digit: that bracket's pairs; then F8: the pairs of horse 3.
        self.tmux.send_keys("3")
        self.wait(lambda rows: text_at(rows[10], 27, 8) == "1- 3   [", "bracket 3's pairs")
        self.tmux.send_keys("F8")
        self.wait(lambda rows: text_at(rows[5], 17, 8) == "1- 3   [", "horse 3's quinellas")
        self.tmux.send_keys("F3")
        self.wait(lambda rows: TOP_ROW.match(rows[7]), "the top thirty")
        self.tmux.send_keys("F5")
        self.wait(lambda rows: WIN_ROW.match(rows[5]), "the win table again")

        # Esc alone: with a character in the same write it arrives as Alt.
        self.tmux.send_keys("Escape")
        self.assertEqual(self.wait_for_end(), 0)

    def test_f12_ends(self):
        self.tmux.send_keys("F9")
        self.wait(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")
        self.tmux.send_keys("Enter")
        self.wait(lambda rows: WIN_ROW.match(rows[5]), "the win table of race 1")
        self.tmux.send_keys("F12")
        self.assertEqual(self.wait_for_end(), 0)

    def test_ctrl_c_ends(self):
        self.tmux.send_keys("F9")
        self.wait(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")
        self.tmux.send_keys("C-c")
        # Ended as by the interrupt, once the console is given back: the C
        # runtime's exit status for SIGINT.
        self.assertEqual(self.wait_for_end(), 3)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    tmux_harness.require_tmux()
    PROGRAM, DEMO, PREFIX = (os.path.abspath(arg) for arg in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
