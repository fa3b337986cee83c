"""The terminal console in tmux: keys as tmux sends them, texts and colours
as a real terminal shows them. Usage: console_test.py <key_echo program>."""

import sys
import unittest

import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None

KEYS = [
    ("F1", "0 59"), ("F2", "0 60"), ("F3", "0 61"), ("F4", "0 62"), ("F5", "0 63"),
    ("F6", "0 64"), ("F7", "0 65"), ("F8", "0 66"), ("F9", "0 67"), ("F10", "0 68"),
    ("F11", "0 133"), ("F12", "0 134"), ("Up", "0 72"), ("Down", "0 80"), ("Left", "0 75"),
    ("Right", "0 77"), ("Home", "0 71"), ("End", "0 79"), ("PPage", "0 73"),
    ("NPage", "0 81"), ("IC", "0 82"), ("DC", "0 83"), ("S-F1", "0 84"), ("S-F10", "0 93"),
    ("Enter", "13"), ("BSpace", "8"), ("Tab", "9"), ("C-a", "1"), ("Escape", "27"),
]


def keys_shown(rows):
    """The key values listed from row 5 on, as one line."""
    return "".join(row.ljust(80) for row in rows[4:]).rstrip()


class ConsoleInTmux(unittest.TestCase):
    def start(self, terminal=None):
        tmux = Tmux(terminal=terminal)
        self.addCleanup(tmux.close)
        tmux.start([PROGRAM])
        tmux.wait_for_text("keys:")
        return tmux

    def test_keys_in_terminal_types(self):
        for terminal in ("screen", "tmux-256color"):
            with self.subTest(terminal=terminal):
                tmux = self.start(terminal)
                expected = ""
                for key, values in KEYS:
                    tmux.send_keys(key)
                    expected += " " + values
                    # One key at a time, so a slow Esc cannot merge with the next.
                    tmux.wait_for(lambda rows, e=expected: keys_shown(rows) == e, key)
                tmux.send_text("a~")
                tmux.wait_for(lambda rows: keys_shown(rows) == expected + " 97 126", "text")
                # Text that is no PC key is ignored.
                tmux.send_text("é単b")
                tmux.wait_for(lambda rows: keys_shown(rows) == expected + " 97 126 98", "text")
                tmux.send_text("q")
                tmux.wait_until(lambda: tmux.pane("pane_dead") == "1", "the program to end")

    def test_texts_keep_their_columns(self):
        tmux = self.start()
        rows = tmux.wait_stable()
        row2 = rows[1]
        self.assertEqual(text_at(row2, 1, 5), "単勝|")
        self.assertEqual(text_at(row2, 6, 4), "ｱｲｳ|")
        # Ambiguous-width characters are one column in tmux: their second
        # cell shows as a blank, and what follows stays in place.
        self.assertEqual(text_at(row2, 10, 12), "○ |※ |① |α |")
        self.assertEqual(text_at(rows[2], 1, 9), "?3??[2J?|")
        self.assertEqual(text_at(rows[0], 3, 8), "key echo")

    def test_colours(self):
        for terminal, white, dark_grey in (("screen", 7, 7), ("tmux-256color", 15, 8)):
            with self.subTest(terminal=terminal):
                tmux = self.start(terminal)
                tmux.wait_stable()
                cells = tmux.capture_cells()
                for column in (1, 3, 80):
                    cell = cells[0][column - 1]
                    self.assertEqual((cell.fg, cell.bg), (0, white), "row 1 column %d" % column)
                bar = cells[1][4]
                self.assertEqual(bar.ch, "|")
                self.assertEqual(bar.bg, dark_grey)
                # White on dark grey: black on light grey where there are 8 colours.
                self.assertEqual(bar.fg, 0 if dark_grey == 7 else 15)
                # Grey on black is set explicitly, not left to the defaults.
                key_label = cells[3][0]
                self.assertEqual((key_label.ch, key_label.fg, key_label.bg), ("k", 7, 0))

    def test_resize_redraws(self):
        tmux = self.start()
        tmux.tmux("resize-window", "-t", "e2e", "-x", "60", "-y", "20")
        rows = tmux.wait_for(lambda rows: rows[0].startswith("  key echo"), "redraw")
        tmux.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        rows = tmux.wait_for(lambda rows: len(rows[0].rstrip("\n")) >= 80 and
                             text_at(rows[1], 10, 3) == "○ |", "redraw at full size")
        self.assertEqual(text_at(rows[3], 1, 5), "keys:")


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = sys.argv.pop(1)
    unittest.main()
