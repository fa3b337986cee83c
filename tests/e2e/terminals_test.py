"""Tarvex in tmux under terminal types other than xterm-256color: direct-colour
entries, entries that cannot hide the cursor, panes larger or smaller than the
screen, and the marks of --follow on 8 colours.
Usage: terminals_test.py <tarvex program> <make-odds> <demo directory> [test class]."""

import copy
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import race_files
import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None
MAKE_ODDS = None
DEMO = None

# The PC palette as a VGA shows it, by PC colour number, and the ANSI index
# each number goes out as (blue and red trade places).
PC_RGB = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
          (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
          (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
          (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
WHITE_RGB = PC_RGB[15]
DARK_GREY_RGB = PC_RGB[8]
ANSI_BLACK = 0
# Large text's least contrast (WCAG); the dimmest pair of these screens, white
# on dark grey, has 7.5, and the black on black of a bright colour taken for
# a near-black blue has 1.0.
READABLE = 3.0

DIRECT_TERMINALS = ["xterm-direct", "tmux-direct", "vte-direct", "kitty-direct",
                    "mlterm-direct", "konsole-direct"]


def pc_of_ansi(index):
    return (index & 0xA) | (index & 1) << 2 | (index & 4) >> 2


def rgb(colour, default):
    """A captured colour as RGB: tuples as they are, indices by the PC palette."""
    if colour is None:
        return default
    if isinstance(colour, tuple):
        return colour
    return PC_RGB[pc_of_ansi(colour)] if colour < 16 else default


def luminance(colour):
    def channel(value):
        c = value / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def known(term):
    return subprocess.run(["infocmp", term], capture_output=True).returncode == 0


def copy_demo(test):
    directory = tempfile.TemporaryDirectory()
    test.addCleanup(directory.cleanup)
    demo = os.path.join(directory.name, "demo")
    shutil.copytree(DEMO, demo, ignore=shutil.ignore_patterns("debug.txt"))
    return demo


def start(test, terminal, width=80, height=25):
    tmux = Tmux(width=width, height=height, terminal=terminal)
    test.addCleanup(tmux.close)
    tmux.start(["sh", "-c", "cd %s && exec %s" % (shlex.quote(copy_demo(test)),
                                                   shlex.quote(PROGRAM))])
    return tmux


def splash_shown(rows):
    return "Odds File Viewer for DOS/V" in rows[7]


def pick_list_shown(rows):
    return text_at(rows[4], 7, 1) == ">"


def win_table_shown(rows):
    return "ジャパンカップ" in rows[2]


def matrix_shown(rows):
    return text_at(rows[6], 37, 4) == "枠連"


# Keys from the splash and what shows when they have done their work.
SCREENS = [([], splash_shown, "the splash"),
           (["F9"], pick_list_shown, "the pick list"),
           (["Down"] * 10 + ["Enter"], win_table_shown, "the win table"),
           (["F7"], matrix_shown, "the bracket matrix")]


class DirectColour(unittest.TestCase):
    """Every screen readable, the bright colours as the PC palette's RGB."""

    def test_every_screen_is_readable_on_direct_colour_entries(self):
        present = [t for t in DIRECT_TERMINALS if known(t)]
        if not present:
            self.skipTest("no direct-colour terminfo entry (Debian: ncurses-term)")
        for terminal in present:
            with self.subTest(terminal=terminal):
                tmux = start(self, terminal)
                for keys, shown, what in SCREENS:
                    if keys:
                        tmux.send_keys(*keys)
                    tmux.wait_for(shown, what)
                    tmux.wait_stable()
                    self.check_readable(tmux.capture_cells(), "%s, %s" % (terminal, what))
                tmux.close()

    def check_readable(self, cells, what):
        for row, line in enumerate(cells, 1):
            for column, cell in enumerate(line, 1):
                if cell.ch in ("", " "):
                    continue
                fg = rgb(cell.fg, WHITE_RGB)
                bg = rgb(cell.bg, PC_RGB[0])
                if cell.reverse:
                    fg, bg = bg, fg
                self.assertGreaterEqual(contrast(fg, bg), READABLE,
                                        "%s: row %d column %d: %r" % (what, row, column, cell))

    def test_grey_stripes_and_white_text_in_the_palette_s_values(self):
        terminal = next((t for t in DIRECT_TERMINALS if known(t)), None)
        if terminal is None:
            self.skipTest("no direct-colour terminfo entry (Debian: ncurses-term)")
        tmux = start(self, terminal)
        tmux.wait_for(splash_shown, "the splash")
        for keys, shown, what in SCREENS[1:3]:
            tmux.send_keys(*keys)
            tmux.wait_for(shown, what)
        tmux.wait_stable()
        cells = tmux.capture_cells()
        # Rows 6 and 7: the first horse on a grey stripe, the second on black.
        grey, black = cells[5][20], cells[6][20]
        self.assertEqual((grey.fg, grey.bg), (WHITE_RGB, DARK_GREY_RGB), repr(grey))
        self.assertEqual((black.fg, black.bg), (WHITE_RGB, ANSI_BLACK), repr(black))


class CursorParked(unittest.TestCase):
    """Where the cursor cannot be hidden it stands on a blank with blanks beside
    it: it turns no bracket around and widens no frame."""

    def test_cursor_marks_nothing_on_any_screen(self):
        for terminal in ("vt100", "xterm-mono"):
            with self.subTest(terminal=terminal):
                tmux = start(self, terminal)
                for keys, shown, what in SCREENS:
                    if keys:
                        tmux.send_keys(*keys)
                    tmux.wait_for(shown, what)
                    tmux.wait_stable()
                    self.assertEqual(tmux.pane("cursor_flag"), "1")
                    row, column = tmux.cursor()
                    column = min(column, tmux.width)
                    line = tmux.capture_cells()[row - 1]
                    for c in range(max(column - 1, 1), min(column + 1, tmux.width) + 1):
                        cell = line[c - 1]
                        self.assertEqual(cell.ch, " ", "%s, %s: cursor at %d,%d: %r"
                                         % (terminal, what, row, column, cell))
                        self.assertFalse(cell.reverse, "%s, %s: cursor at %d,%d: %r"
                                         % (terminal, what, row, column, cell))
                tmux.close()


class UncoveredCells(unittest.TestCase):
    """The cells of a pane that the screen does not cover are black blanks, not
    the terminal's own background."""

    def check_black(self, tmux, covered, what):
        cells = tmux.capture_cells()
        for row in range(1, tmux.height + 1):
            for column in range(1, tmux.width + 1):
                if covered(row, column):
                    continue
                line = cells[row - 1]
                # A cell never written is not captured at all: the terminal's own.
                got = (line[column - 1].ch, line[column - 1].bg) if column <= len(line) else None
                self.assertEqual(got, (" ", ANSI_BLACK), "%s: row %d column %d" % (what, row, column))

    def test_larger_pane(self):
        tmux = start(self, "xterm-256color", width=100, height=30)
        screen = lambda row, column: row <= 25 and column <= 80
        for keys, shown, what in SCREENS:
            if keys:
                tmux.send_keys(*keys)
            tmux.wait_for(shown, what)
            tmux.wait_stable()
            self.check_black(tmux, screen, what)

    def test_smaller_pane_after_the_size_notice(self):
        notice = "Tarvex needs 80x25 (or 80x24); this terminal is 70x18"
        tmux = start(self, "xterm-256color", width=70, height=18)
        tmux.wait_for(lambda rows: rows[17].startswith(notice), "the size notice")
        tmux.wait_stable()
        self.check_black(tmux, lambda row, column: row < 18 or column <= len(notice),
                         "after the notice")


# xterm's default colours 0-15, by ANSI index.
XTERM_RGB = [(0x00, 0x00, 0x00), (0xCD, 0x00, 0x00), (0x00, 0xCD, 0x00), (0xCD, 0xCD, 0x00),
             (0x00, 0x00, 0xEE), (0xCD, 0x00, 0xCD), (0x00, 0xCD, 0xCD), (0xE5, 0xE5, 0xE5),
             (0x7F, 0x7F, 0x7F), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
             (0x5C, 0x5C, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
ANSI_LIGHT_GREY, FIRST_BRIGHT = 7, 8


def xterm_draws(cell):
    """The text and background xterm draws a captured cell in: a bold colour
    of 0-7 in its bright form, then reverse video swapping the two."""
    fg = ANSI_LIGHT_GREY if cell.fg is None else cell.fg
    bg = ANSI_BLACK if cell.bg is None else cell.bg
    if cell.bold and fg < FIRST_BRIGHT:
        fg += FIRST_BRIGHT
    text, background = XTERM_RGB[fg], XTERM_RGB[bg]
    return (background, text) if cell.reverse else (text, background)


class EightColourMarks(unittest.TestCase):
    """Under TERM=xterm (8 colours) the odds that moved are at least as clear
    as the unmarked text of their row, on the grey rows and the black ones."""

    FIRST_ROW = 6  # horse 1, on a grey stripe; horse 2 on black, and so on
    NUMBER_COLUMN, WIN_COLUMN, WIDTH = 22, 26, 5

    def test_marks_on_grey_and_black_rows(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        data, staging = (os.path.join(directory.name, d) for d in ("data", "staging"))
        os.mkdir(data)
        os.mkdir(staging)
        with open(os.path.join(directory.name, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")
        odds = race_files.default_odds()
        race_files.write_race(MAKE_ODDS, data, odds)
        tmux = Tmux(terminal="xterm")
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s --follow" % (shlex.quote(directory.name),
                                                                shlex.quote(PROGRAM))])
        tmux.wait_for(splash_shown, "the splash")
        tmux.send_keys("F9")
        tmux.wait_for(pick_list_shown, "the pick list")
        tmux.send_keys("Enter")
        tmux.wait_for(lambda rows: "単勝" in rows[4], "the win table")

        # Horse 1 (grey) and 2 (black) shorter, 4 (black) and 5 (grey) longer.
        odds = copy.deepcopy(odds)
        odds["win"].update({1: 4.0, 2: 6.5, 4: 20.0, 5: 30.0})
        odds["time"] = (15, 21)
        race_files.write_race(MAKE_ODDS, staging, odds)
        for kind in "ZU":
            name = kind + race_files.BASE
            os.rename(os.path.join(staging, name), os.path.join(data, name))
        tmux.wait_for_text("15時21分現在")
        tmux.wait_stable()
        cells = tmux.capture_cells()

        looks = {}
        for horse, kind in ((1, "shorter"), (2, "shorter"), (4, "longer"), (5, "longer")):
            row = self.FIRST_ROW + horse - 1
            line = cells[row - 1]
            stripe = "grey" if horse % 2 == 1 else "black"
            plain = line[self.NUMBER_COLUMN - 1]
            self.assertEqual(plain.ch, str(horse))
            unmarked = contrast(*xterm_draws(plain))
            marked = [line[self.WIN_COLUMN - 1 + i] for i in range(self.WIDTH)]
            drawn = {(xterm_draws(cell), cell.underline) for cell in marked}
            self.assertEqual(len(drawn), 1, "horse %d: every cell of the mark alike" % horse)
            for cell in marked:
                self.assertGreaterEqual(contrast(*xterm_draws(cell)), unmarked,
                                        "horse %d, %s on a %s row: %r against %r"
                                        % (horse, kind, stripe, cell, plain))
            looks.setdefault(stripe, {})[kind] = drawn.pop()
            looks[stripe]["plain"] = (xterm_draws(plain), plain.underline)
        for stripe, kinds in looks.items():
            self.assertEqual(len(set(kinds.values())), 3,
                             "%s rows: shorter, longer and plain look alike: %r" % (stripe, kinds))


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    MAKE_ODDS = os.path.abspath(sys.argv.pop(1))
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
