"""`tarvex --follow` in tmux at 80x25: the loaded race's files replaced,
removed and cut while the views, the pick list and the help panel are shown.
Usage: follow_test.py <tarvex> <make-odds> [test class]."""

import copy
import os
import shlex
import shutil
import sys
import tempfile
import time
import unittest

import race_files
import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None
MAKE_ODDS = None

# tmux's colour numbers of the cells (ANSI order, bright ones 8 to 15).
WHITE, YELLOW, LIGHT_CYAN = 15, 11, 14
SHORTER, LONGER = YELLOW, LIGHT_CYAN

WIN_COLUMN, PLACE_MIN_COLUMN, PLACE_MAX_COLUMN = 26, 36, 44  # first cell of each value
FIRST_ROW = 6  # screen row of the first horse or pair
LONGEST_SETTLE = 1.0  # seconds: a change is told at the latest this long after it


class FollowCase(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.data = os.path.join(self.directory.name, "data")
        self.staging = os.path.join(self.directory.name, "staging")
        os.mkdir(self.data)
        os.mkdir(self.staging)
        with open(os.path.join(self.directory.name, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")
        self.odds = race_files.default_odds()
        race_files.write_race(MAKE_ODDS, self.data, self.odds)
        self.tmux = Tmux()
        self.addCleanup(self.tmux.close)
        self.tmux.start(["sh", "-c", "cd %s && exec %s --follow" % (
            shlex.quote(self.directory.name), shlex.quote(PROGRAM))])
        self.tmux.wait_for_text("Tarvex Ver 1.00")

    # Readings -----------------------------------------------------------

    def replace(self, change, minute):
        """A new reading, as the outside program gives it: both files written
        aside, then renamed over the old ones."""
        self.odds = copy.deepcopy(self.odds)
        change(self.odds)
        self.odds["time"] = (15, minute)
        race_files.write_race(MAKE_ODDS, self.staging, self.odds)
        for kind in "ZU":
            name = kind + race_files.BASE
            os.rename(os.path.join(self.staging, name), os.path.join(self.data, name))
        return self.tmux.wait_for_text("15時%2d分現在" % minute)

    def open_pick_list(self):
        self.tmux.send_keys("F9")
        return self.tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")

    def load(self):
        self.open_pick_list()
        self.tmux.send_keys("Enter")
        return self.tmux.wait_for(lambda rows: "単勝" in rows[4], "the win table")

    # Screen checks ------------------------------------------------------

    def fg(self, cells, row, column):
        """The colour of a screen cell (1-based row and column)."""
        return cells[row - 1][column - 1].fg

    def assert_only_marked(self, cells, expected, rows, columns, width):
        """Every value cell in `rows` x `columns` is white but those of
        `expected` ({(row, column): colour}), each `width` cells."""
        for row in rows:
            for column in columns:
                want = expected.get((row, column), WHITE)
                got = {self.fg(cells, row, column + i) for i in range(width)}
                self.assertEqual(got, {want}, "value at row %d column %d" % (row, column))


class Views(FollowCase):
    def test_win_table_marks_moved_odds_and_keeps_the_view(self):
        self.load()
        horse_rows = range(FIRST_ROW, FIRST_ROW + race_files.HORSES)

        def change(odds):
            odds["win"][2] = 6.5            # was 9.0: shorter
            odds["win"][5] = 30.0           # was 19.5: longer
            odds["place"][3] = (2.0, 4.1)   # from 2.6: shorter; to unchanged
        rows = self.replace(change, 21)
        self.assertEqual(text_at(rows[FIRST_ROW], 20, 10), "  2  [  6.")
        cells = self.tmux.capture_cells()
        self.assert_only_marked(cells, {(7, WIN_COLUMN): SHORTER, (10, WIN_COLUMN): LONGER,
                                        (8, PLACE_MIN_COLUMN): SHORTER},
                                horse_rows, [WIN_COLUMN, PLACE_MIN_COLUMN, PLACE_MAX_COLUMN], 5)
        # Grey and black rows as before, marks or not.
        self.assertEqual(cells[6][WIN_COLUMN].bg, 0)
        self.assertEqual(cells[9][WIN_COLUMN].bg, 8)

        # A reading where only horse 1 moves: the marks of the one before go.
        rows = self.replace(lambda odds: odds["win"].update({1: 4.0}), 22)
        cells = self.tmux.capture_cells()
        self.assert_only_marked(cells, {(6, WIN_COLUMN): SHORTER}, horse_rows,
                                [WIN_COLUMN, PLACE_MIN_COLUMN, PLACE_MAX_COLUMN], 5)

    def test_popularity_order_is_kept(self):
        self.load()
        self.tmux.send_keys("F4")  # the win table once by popularity
        self.tmux.wait_stable()
        # Horse 6 becomes the favourite: it leads the sorted table.
        rows = self.replace(lambda odds: odds["win"].update({6: 1.5}), 23)
        self.assertEqual(text_at(rows[FIRST_ROW - 1], 20, 13), "  6  [  1.50]")
        self.assertEqual(self.fg(self.tmux.capture_cells(), FIRST_ROW, WIN_COLUMN), SHORTER)

    def test_matrix_marks_moved_pairs(self):
        self.load()
        self.tmux.send_keys("F7")
        self.tmux.wait_for_text("枠連")

        def change(odds):
            odds["bracket"][(1, 2)] = 9.9     # was 12.0
            odds["bracket"][(3, 4)] = 40.0    # was 26.0
        self.replace(change, 24)
        cells = self.tmux.capture_cells()
        # Bracket 1's block: column 13, rows 10 (1-1) to 15 (1-6); bracket 3's
        # block: column 43, rows 10 (3-3) to 13 (3-6).
        self.assert_only_marked(cells, {(11, 13): SHORTER}, range(10, 16), [13], 6)
        self.assert_only_marked(cells, {(11, 43): LONGER}, range(10, 14), [43], 6)
        self.assertIn("枠連", self.tmux.capture()[6])

    def test_quinella_list_keeps_its_horse(self):
        self.load()
        self.tmux.send_keys("F8")
        self.tmux.wait_for_text("ワイド")
        self.tmux.send_keys("3")
        self.tmux.wait_for(lambda rows: text_at(rows[FIRST_ROW - 1], 15, 7) == "  1- 3 ",
                           "horse 3's pairs")

        def change(odds):
            odds["quinella"][(3, 5)] = 10.0   # was 40.0: shorter
            odds["quinella"][(1, 2)] = 99.0   # not a pair of horse 3
        rows = self.replace(change, 25)
        self.assertEqual(text_at(rows[FIRST_ROW - 1], 15, 7), "  1- 3 ")
        self.assertEqual(text_at(rows[FIRST_ROW + 2], 15, 7), "  3- 5 ")
        cells = self.tmux.capture_cells()
        self.assert_only_marked(cells, {(9, 25): SHORTER}, range(FIRST_ROW, FIRST_ROW + 5),
                                [25], 7)


class Panels(FollowCase):
    def test_change_while_the_pick_list_is_open(self):
        self.load()
        before = self.open_pick_list()

        def change(odds):
            odds["win"][4] = 9.5  # was 16.0
        self.odds = copy.deepcopy(self.odds)
        change(self.odds)
        self.odds["time"] = (15, 26)
        race_files.write_race(MAKE_ODDS, self.staging, self.odds)
        for kind in "ZU":
            name = kind + race_files.BASE
            os.rename(os.path.join(self.staging, name), os.path.join(self.data, name))
        self.assertEqual(self.tmux.wait_stable(quiet=0.5), before)  # the list stays as it is
        self.tmux.send_keys("Enter")
        rows = self.tmux.wait_for_text("15時26分現在")
        self.assertEqual(text_at(rows[FIRST_ROW + 2], 20, 13), "  4  [  9.50]")
        self.assertEqual(self.fg(self.tmux.capture_cells(), 9, WIN_COLUMN), SHORTER)

    def test_change_while_the_help_panel_is_open(self):
        self.load()
        self.tmux.send_keys("F1")
        help_shown = self.tmux.wait_for_text("何かキーを押してください")
        rows_before = self.tmux.capture()
        self.odds = copy.deepcopy(self.odds)
        self.odds["win"][1] = 50.0
        self.odds["time"] = (15, 27)
        race_files.write_race(MAKE_ODDS, self.data, self.odds)  # written in place
        self.assertEqual(self.tmux.wait_stable(quiet=0.6), rows_before)
        self.assertTrue(help_shown)
        self.tmux.send_keys("x")
        rows = self.tmux.wait_for_text("15時27分現在")
        self.assertEqual(text_at(rows[FIRST_ROW - 1], 20, 13), "  1  [ 50.00]")
        self.assertEqual(self.fg(self.tmux.capture_cells(), FIRST_ROW, WIN_COLUMN), LONGER)


class Writers(FollowCase):
    def test_a_reading_renamed_in_before_its_writer_closes_it_is_drawn_once(self):
        """A writer that makes a race's files beside them, renames them one
        after the other and closes them after the last (as import does): the
        screen keeps the reading before until it is done, then shows the new
        one whole."""
        before = self.load()
        self.odds = copy.deepcopy(self.odds)
        self.odds["win"][2] = 6.5  # was 9.0
        self.odds["time"] = (15, 40)
        race_files.write_race(MAKE_ODDS, self.staging, self.odds)
        held = {}
        for kind in "ZU":
            with open(os.path.join(self.staging, kind + race_files.BASE), "rb") as made:
                fd, path = tempfile.mkstemp(dir=self.data, prefix=".writing-")
                os.write(fd, made.read())
                held[kind] = (fd, path)
        try:
            os.rename(held["Z"][1], os.path.join(self.data, "Z" + race_files.BASE))
            renamed = time.monotonic()
            rows = self.tmux.wait_stable(quiet=0.3)
            # Past the longest wait of a change the screen may move on; a
            # check that came that late tells nothing.
            if time.monotonic() - renamed < LONGEST_SETTLE:
                self.assertEqual(rows, before, "the Z file alone, its writer not done")
            os.rename(held["U"][1], os.path.join(self.data, "U" + race_files.BASE))
        finally:
            for fd, _ in held.values():
                os.close(fd)
        rows = self.tmux.wait_for_text("15時40分現在")
        self.assertEqual(text_at(rows[FIRST_ROW], 20, 13), "  2  [  6.50]")
        self.assertEqual(self.fg(self.tmux.capture_cells(), FIRST_ROW + 1, WIN_COLUMN), SHORTER)


class FailedReadings(FollowCase):
    def test_removed_then_back(self):
        before = self.load()
        for kind in "ZU":
            os.remove(os.path.join(self.data, kind + race_files.BASE))
        self.assertEqual(self.tmux.wait_stable(quiet=0.5), before)
        rows = self.replace(lambda odds: odds["win"].update({2: 7.0}), 28)
        self.assertEqual(text_at(rows[FIRST_ROW], 20, 13), "  2  [  7.00]")

    def test_directory_gone_and_back(self):
        """The data directory removed and made again, or renamed away and
        back: the screen keeps the last reading, and the readings in the
        directory once it is back are followed as before."""
        away = os.path.join(self.directory.name, "away")
        ways = [
            ("removed and made again", lambda: shutil.rmtree(self.data),
             lambda: os.mkdir(self.data)),
            ("renamed away and back", lambda: os.rename(self.data, away),
             lambda: os.rename(away, self.data)),
        ]
        shown = self.load()
        minute = 30
        for way, go, back in ways:
            with self.subTest(way=way):
                go()
                self.assertEqual(self.tmux.wait_stable(quiet=0.5), shown, way)
                back()
                for horse in (2, 3):
                    minute += 1
                    rows = self.replace(lambda odds: odds["win"].update({horse: 7.5}), minute)
                    self.assertEqual(text_at(rows[FIRST_ROW + horse - 2], 20, 13),
                                     "  %d  [  7.50]" % horse, way)
                shown = rows

    def test_cut_file_keeps_the_last_good_reading(self):
        before = self.load()
        path = os.path.join(self.data, "Z" + race_files.BASE)
        with open(path, "rb") as whole:
            content = whole.read()
        with open(path, "wb") as cut:
            cut.write(content[:300])  # inside the horse slots
        self.assertEqual(self.tmux.wait_stable(quiet=0.6), before)
        self.tmux.send_keys("F6")  # the tables in memory are the last good ones
        rows = self.tmux.wait_stable()
        self.assertEqual(rows[FIRST_ROW - 1:FIRST_ROW + 5], before[FIRST_ROW - 1:FIRST_ROW + 5])
        rows = self.replace(lambda odds: odds["win"].update({3: 5.0}), 29)
        self.assertEqual(text_at(rows[FIRST_ROW + 1], 20, 13), "  3  [  5.00]")

    def test_a_file_cut_after_its_first_pairs_keeps_the_last_good_reading(self):
        # 500 bytes of a Z file: its horses and 3 of its 36 bracket pairs.
        self.load()
        self.tmux.send_keys("F7")
        self.tmux.wait_for_text("枠連")
        self.replace(lambda odds: odds["bracket"].update({(1, 2): 9.9}), 30)
        before = self.tmux.wait_stable()
        path = os.path.join(self.data, "Z" + race_files.BASE)
        with open(path, "rb") as whole:
            content = whole.read()
        staged = os.path.join(self.staging, "Z" + race_files.BASE)
        with open(staged, "wb") as cut:
            cut.write(content[:500])
        os.rename(staged, path)  # renamed into place
        self.assertEqual(self.tmux.wait_stable(quiet=0.6), before)
        with open(path, "wb") as cut:
            cut.write(content[:500])  # written in place
        self.assertEqual(self.tmux.wait_stable(quiet=0.6), before)
        self.assertEqual(self.fg(self.tmux.capture_cells(), 11, 13), SHORTER)  # 1-2 still marked

        # The next whole reading is measured against the last good one.
        self.replace(lambda odds: odds["bracket"].update({(3, 4): 40.0}), 31)
        cells = self.tmux.capture_cells()
        self.assert_only_marked(cells, {}, range(10, 16), [13], 6)
        self.assert_only_marked(cells, {(11, 43): LONGER}, range(10, 14), [43], 6)


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM, MAKE_ODDS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
