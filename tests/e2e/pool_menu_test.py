"""The F10 pool menu in tmux: over a demo day with every pool, F10 lists the
race's pools in their order, in a box like the pick list's with the new
views' keys on its frame, moved through by the arrows; Esc puts back the
screen under it, cell for cell, and Enter on ワイド shows the F2 list. In a
race without those files F10, PgDn and PgUp change nothing and write
nothing to the terminal.
Usage: pool_menu_test.py <tarvex> <make-demo-day> <demo directory>."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None
MAKE_DEMO_DAY = None
DEMO = None

# tmux's colour numbers: the pick list's border and its highlight.
LIGHT_CYAN, BLUE, BLACK = 14, 4, 0
POOLS = ["馬単", "ワイド", "3連複", "3連単", "枠単"]


class PoolMenu(unittest.TestCase):
    def start(self, every_pool):
        """Tarvex in a copy of the demo, its data made anew with every pool
        or its Z and U files alone; the first race loaded and its quinella
        list shown."""
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        demo = os.path.join(self.directory.name, "demo")
        shutil.copytree(DEMO, demo, ignore=shutil.ignore_patterns("debug.txt"))
        if every_pool:
            shutil.rmtree(os.path.join(demo, "data"))
            subprocess.run([MAKE_DEMO_DAY, "--every-pool", os.path.join(demo, "data")],
                           check=True, timeout=60, stdout=subprocess.DEVNULL)
        else:
            data = os.path.join(demo, "data")
            for name in os.listdir(data):
                if name[0] not in "ZU":
                    os.remove(os.path.join(data, name))
        self.bytes_file = os.path.join(self.directory.name, "bytes")
        self.tmux = Tmux()
        self.addCleanup(self.tmux.close)
        self.tmux.start(["sh", "-c", "cd %s && exec %s" % (shlex.quote(demo),
                                                          shlex.quote(PROGRAM))])
        self.tmux.wait_for_text("Tarvex Ver 1.00")
        self.tmux.send_keys("F9")
        self.tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")
        self.tmux.send_keys("Enter")
        self.tmux.wait_for(lambda rows: "レース [" in rows[1], "the race's headline")
        self.tmux.send_keys("F8")
        self.tmux.wait_for(lambda rows: "ワイド" in rows[4], "the quinella list")
        return self.tmux.wait_stable()

    def cells(self):
        return [[(c.ch, c.fg, c.bg, c.bold, c.reverse) for c in row]
                for row in self.tmux.capture_cells()]

    def menu_rows(self, rows, count):
        return [text_at(rows[4 + i], 7, 7).rstrip() for i in range(count)]

    def test_the_menu_of_a_race_with_every_pool(self):
        before = self.start(every_pool=True)
        cells_before = self.cells()
        self.tmux.send_keys("F10")
        rows = self.tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the menu")
        self.assertEqual(self.menu_rows(rows, 5), [">" + POOLS[0]] + [" " + p for p in POOLS[1:]])
        self.assertEqual(text_at(rows[3], 7, 23), "{Enter}:表示 {Esc}:戻る")
        self.assertEqual(text_at(rows[9], 7, 59),
                         "0-9 {UP}{DOWN}:馬番 {PgUp}{PgDn}:頁 {F3}:人気30 {F4}:人気順")
        cells = self.tmux.capture_cells()
        self.assertEqual(cells[3][4].bg, LIGHT_CYAN)   # the frame
        self.assertEqual(cells[9][6].fg, BLACK)        # its keys, on the frame
        self.assertEqual(cells[9][6].bg, LIGHT_CYAN)
        self.assertEqual(cells[4][7].bg, BLUE)         # the highlight
        self.assertEqual(cells[5][7].bg, BLACK)

        # The arrows move the highlight and stop at the ends.
        self.tmux.send_keys("Up", "Down", "Down", "Down", "Down", "Down", "Down")
        rows = self.tmux.wait_for(lambda rows: text_at(rows[8], 7, 1) == ">", "the last pool")
        self.assertEqual(self.menu_rows(rows, 5), [" " + p for p in POOLS[:4]] + [">" + POOLS[4]])

        # Esc: the quinella list as it was, and the keys go on acting on it.
        self.tmux.send_keys("Escape")
        self.tmux.wait_for(lambda rows: rows == before, "the screen under the menu")
        self.assertEqual(self.cells(), cells_before)
        self.tmux.send_keys("3")
        rows = self.tmux.wait_for(lambda rows: "  1- 3" in rows[5], "horse 3's pairs")
        self.assertIn("ワイド", rows[4])

        # Enter on ワイド: the F2 list of the selected horse.
        self.tmux.send_keys("F10")
        self.tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the menu")
        self.tmux.send_keys("Down", "Enter")
        rows = self.tmux.wait_for(lambda rows: "人気" in rows[4], "the wide list")
        chosen = self.tmux.wait_stable()
        self.tmux.send_keys("F8")
        self.tmux.wait_for(lambda rows: "馬連" in rows[4], "the quinella list")
        self.tmux.send_keys("F2")
        self.tmux.wait_for(lambda rows: "人気" in rows[4], "the wide list")
        self.assertEqual(self.tmux.wait_stable(), chosen)
        self.assertIn("  1- 3", chosen[5])

    def bytes_of(self, keys):
        """In a fresh run of the demo's Z and U files: the bytes written from
        `keys` and the digit 2 after them on, and the screen they leave."""
        self.start(every_pool=False)
        self.tmux.tmux("pipe-pane", "-t", "e2e", "-O", "cat > " + shlex.quote(self.bytes_file))
        self.tmux.send_keys(*keys, "2")
        self.tmux.wait_for(lambda rows: "  2- 3" in rows[6], "horse 2's pairs")
        after = self.tmux.wait_stable()
        self.tmux.tmux("pipe-pane", "-t", "e2e")
        self.tmux.wait_until(lambda: os.path.exists(self.bytes_file), "the bytes")
        with open(self.bytes_file, "rb") as f:
            written = f.read()
        self.tmux.close()
        return written, after

    def test_a_race_without_new_pools_takes_none_of_their_keys(self):
        with_keys = self.bytes_of(["F10", "PageDown", "PageUp", "D", "Q", "I"])
        self.assertTrue(with_keys[0])
        self.assertEqual(with_keys, self.bytes_of([]))


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM, MAKE_DEMO_DAY, DEMO = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
