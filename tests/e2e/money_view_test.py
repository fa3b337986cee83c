"""The money view (F11) in tmux: on a race with sales totals, at 80x25 and
80x24; doing nothing on a race of Z and U files alone; followed through a
replay whose third reading brings a late rush on one horse, marked there and
not before, with --bell ringing then; and the demo day replayed minute by
minute over the planted big bet.
Usage: money_view_test.py <tarvex> <make-odds> <make-demo-day> <demo> [test class]."""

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
MAKE_DEMO_DAY = None
DEMO = None

LIGHT_RED = 9  # tmux's number of the PC's light red
HEAD_LINE_ROW = 4
FIRST_ROW = 6
MARK_COLUMN = 59
HORSES = race_files.HORSES
RUSHED = 4

# Three readings worked by hand. The win pool pays back 0.8 and the
# trifecta 0.725, so a horse at odds o in a pool of T holds 0.8 T / o. From
# the first to the second both pools grow by a fifth at the same odds: every
# stake grows alike, no big bet. In the third the totals grow by half, every
# other stake stays (its odds half as long again) and horse 4 takes 5.04M of
# the 6M new win money (at 2.4, from 10.0), 4-1-2 882,000 yen of the new
# trifecta money: a big bet in each.
WIN_ODDS = {n: 2.0 + 2.0 * n for n in range(1, HORSES + 1)}
TRIFECTA_ODDS = 87.0
READINGS = [
    {"minute": 20, "win_total": 10_000_000, "trifecta_total": 5_000_000, "stretch": 1.0},
    {"minute": 21, "win_total": 12_000_000, "trifecta_total": 6_000_000, "stretch": 1.0},
    {"minute": 22, "win_total": 18_000_000, "trifecta_total": 9_000_000, "stretch": 1.5,
     "rush": {"win": 2.4, "trifecta": ((RUSHED, 1, 2), 7.0)}},
]


def triples():
    numbers = range(1, HORSES + 1)
    return [(a, b, c) for a in numbers for b in numbers for c in numbers
            if len({a, b, c}) == 3]


def reading_description(reading, totals=True):
    """The race's Z and U files and, with totals, its S and M files."""
    odds = race_files.default_odds()
    odds["time"] = (15, reading["minute"])
    rush = reading.get("rush", {})
    for n in odds["win"]:
        odds["win"][n] = WIN_ODDS[n] * reading["stretch"]
    if "win" in rush:
        odds["win"][RUSHED] = rush["win"]
    text = race_files.description(odds)
    if not totals:
        return text
    header = ["date 2024 11 24", "place 東京", "meeting 5 8", "race 11",
              "time 15 %d" % reading["minute"], "name ジャパンカップ（Ｇ１）",
              "name2 3歳以上オープン 芝2400m"]
    lines = ["", "file S" + race_files.BASE] + header
    rushed, rushed_odds = rush.get("trifecta", (None, None))
    for triple in triples():
        value = rushed_odds if triple == rushed else TRIFECTA_ODDS * reading["stretch"]
        lines.append("trifecta %d %d %d %.1f" % (*triple, value))
    lines += ["", "file M" + race_files.BASE] + header + ["count %d" % HORSES]
    lines.append("total win %d" % reading["win_total"])
    lines.append("total trifecta %d" % reading["trifecta_total"])
    return text + "\n".join(lines) + "\n"


def write_reading(directory, staging, reading, totals=True):
    """Every file of the reading made aside, then renamed into place."""
    subprocess.run([MAKE_ODDS, "-", staging], input=reading_description(reading, totals).encode(),
                   check=True, timeout=20, stdout=subprocess.DEVNULL)
    for name in sorted(os.listdir(staging)):
        os.rename(os.path.join(staging, name), os.path.join(directory, name))


class MoneyCase(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.data = os.path.join(self.directory.name, "data")
        self.staging = os.path.join(self.directory.name, "staging")
        os.mkdir(self.data)
        os.mkdir(self.staging)
        with open(os.path.join(self.directory.name, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")

    def start(self, *options, height=25):
        tmux = Tmux(height=height)
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s %s" % (
            shlex.quote(self.directory.name), shlex.quote(PROGRAM), " ".join(options))])
        tmux.wait_for_text("Tarvex Ver 1.00")
        tmux.send_keys("F9")
        tmux.wait_for(lambda rows: ">" in rows[4 - (25 - height)][6:7], "the pick list")
        tmux.send_keys("Enter")
        tmux.wait_for(lambda rows: any("単勝" in row for row in rows), "the win table")
        return tmux

    def open_money_view(self, tmux, at=0):
        tmux.send_keys("F11")
        return tmux.wait_for(lambda rows: "資金の流れ" in rows[HEAD_LINE_ROW - 1 - at],
                             "the money view")


class WithTotals(MoneyCase):
    def test_both_pages_at_80x25_and_80x24(self):
        write_reading(self.data, self.staging, READINGS[0])
        for height in (25, 24):
            with self.subTest(height=height):
                at = 25 - height  # rows lost at the top
                tmux = self.start(height=height)
                rows = self.open_money_view(tmux, at)
                self.assertEqual(text_at(rows[HEAD_LINE_ROW - 1 - at], 3, 42),
                                 "資金の流れ 単勝  売上 1000万円  金額は推定")
                # Horse 1 at 4.0 holds 0.8 x 10M / 4 = 2M, a fifth of the pool.
                self.assertEqual(text_at(rows[FIRST_ROW - 1 - at], 3, 32),
                                 "  1  [  4.00]        200   20.0%")
                self.assertIn("頁   1/2", rows[23 - at])
                self.assertIn("{F11}:資金", rows[23 - at])
                tmux.send_keys("NPage")
                rows = tmux.wait_for(lambda rows: "頁   2/2" in rows[23 - at], "page 2")
                self.assertIn("前回の読み込みがまだありません", rows[HEAD_LINE_ROW - 1 - at])
                self.assertIn("売上      500万円", rows[16 - at])
                tmux.send_keys("PPage")
                tmux.wait_for(lambda rows: "頁   1/2" in rows[23 - at], "page 1 again")
                tmux.close()


class PlainRace(MoneyCase):
    def test_f11_does_nothing_on_a_race_of_z_and_u_files(self):
        write_reading(self.data, self.staging, READINGS[0], totals=False)
        tmux = self.start()
        before = tmux.capture_cells()
        tmux.send_keys("F11")
        tmux.send_keys("NPage")
        tmux.wait_stable(quiet=0.3)
        self.assertEqual([[repr(cell) for cell in row] for row in tmux.capture_cells()],
                         [[repr(cell) for cell in row] for row in before])


class Replay(MoneyCase):
    def test_the_rush_is_marked_at_its_reading_and_not_before(self):
        write_reading(self.data, self.staging, READINGS[0])
        tmux = self.start("--follow", "--bell")
        self.open_money_view(tmux)
        self.assertEqual(tmux.pane("window_bell_flag"), "0")

        write_reading(self.data, self.staging, READINGS[1])
        rows = tmux.wait_for_text("15時21分現在")
        self.assertNotIn("大口", "".join(rows))
        # Every horse took its share of the new 2M: horse 1 its fifth.
        self.assertEqual(text_at(rows[FIRST_ROW - 1], 3, 54),
                         "  1  [  4.00]        240   20.0%        +40        +40")
        tmux.send_keys("NPage")
        rows = tmux.wait_for(lambda rows: "頁   2/2" in rows[23], "page 2")
        self.assertNotIn("大口", "".join(rows))
        tmux.send_keys("PPage")
        tmux.wait_for(lambda rows: "頁   1/2" in rows[23], "page 1")
        tmux.wait_stable(quiet=0.3)
        self.assertEqual(tmux.pane("window_bell_flag"), "0")

        write_reading(self.data, self.staging, READINGS[2])
        rows = tmux.wait_for_text("15時22分現在")
        marked = [row for row in range(FIRST_ROW, FIRST_ROW + HORSES)
                  if "大口" in rows[row - 1]]
        self.assertEqual(marked, [FIRST_ROW + RUSHED - 1])
        self.assertEqual(text_at(rows[FIRST_ROW + RUSHED - 2], 3, 60),
                         "  4  [  2.40]        600   33.3%       +504       +520  大口")
        cells = tmux.capture_cells()
        self.assertEqual({cells[FIRST_ROW + RUSHED - 2][MARK_COLUMN - 1 + i].fg
                          for i in range(4)}, {LIGHT_RED})
        tmux.wait_until(lambda: tmux.pane("window_bell_flag") == "1", "the bell")
        tmux.send_keys("NPage")
        rows = tmux.wait_for(lambda rows: "頁   2/2" in rows[23], "page 2")
        self.assertEqual(text_at(rows[FIRST_ROW - 1], 54, 25), "  4- 1- 2       +88  大口")


class DemoDay(MoneyCase):
    """The demo day's planted big bet: a late rush on horse 12 of Tokyo's
    10th race at 14:47, in win and in the trifectas with it first."""

    RACE_DOWNS = 9  # Tokyo's races lead the pick list: the 10th is nine down
    HORSE = 12
    RUSH = 47

    def at(self, minute):
        """The day's files as they stood at 14:`minute`, as replay.sh writes
        them (each changed file renamed over the old one)."""
        subprocess.run([MAKE_DEMO_DAY, "--every-pool", "--at", "14:%02d" % minute, self.data],
                       check=True, timeout=60, stdout=subprocess.DEVNULL)

    def test_the_planted_big_bet_is_marked_at_its_reading_alone(self):
        os.rmdir(self.data)
        shutil.copytree(os.path.join(DEMO, "data"), self.data)
        self.at(self.RUSH - 3)
        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s --follow --bell" % (
            shlex.quote(self.directory.name), shlex.quote(PROGRAM))])
        tmux.wait_for_text("Tarvex Ver 1.00")
        tmux.send_keys("F9")
        tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")
        tmux.send_keys(*(["Down"] * self.RACE_DOWNS), "Enter")
        tmux.wait_for_text("10レース [14時44分現在]")
        self.open_money_view(tmux)
        horse_row = FIRST_ROW + self.HORSE - 1
        for minute in range(self.RUSH - 2, self.RUSH + 2):
            with self.subTest(minute=minute):
                self.at(minute)
                rows = tmux.wait_for_text("14時%02d分現在" % minute)
                marked = [row for row in range(1, 25) if "大口" in rows[row - 1]]
                if minute == self.RUSH:
                    self.assertEqual(marked, [horse_row])
                    self.assertEqual(text_at(rows[horse_row - 1], 3, 6), " %2d  [" % self.HORSE)
                    tmux.wait_until(lambda: tmux.pane("window_bell_flag") == "1", "the bell")
                    # The trifectas with it first took the most new money, each a big bet.
                    tmux.send_keys("NPage")
                    rows = tmux.wait_for(lambda rows: "頁   2/2" in rows[23], "page 2")
                    for row in rows[FIRST_ROW - 1:FIRST_ROW + 9]:
                        self.assertEqual(text_at(row, 54, 3), " %d" % self.HORSE)
                        self.assertEqual(text_at(row, 75, 4), "大口")
                    tmux.send_keys("PPage")
                    tmux.wait_for(lambda rows: "頁   1/2" in rows[23], "page 1")
                else:
                    self.assertEqual(marked, [])
                    if minute < self.RUSH:
                        self.assertEqual(tmux.pane("window_bell_flag"), "0")


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM, MAKE_ODDS, MAKE_DEMO_DAY, DEMO = (os.path.abspath(a) for a in sys.argv[1:5])
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
