"""The views of the F10 menu's pools in tmux, over a demo day with every pool:
the Japan Cup's exacta, trio, trifecta and bracket exacta lists and the pools'
tops, each key at the ends of its pages, the axis changed by digits and
Up/Down, F4 and F3; at 80x25 in UTF-8 and in a Shift-JIS terminal (through
luit) alike, at 80x24 without colours (TERM=vt100); and the --follow marks
of a new reading (FollowMarks).
Usage: pool_views_test.py <tarvex> <make-demo-day> [test class]."""

import os
import re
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

# The demo's readings: the first one the session shows, and a later one.
FIRST_READING = "15:20"
LATER_READING = "15:37"

# tmux's colour numbers of the cells: values marked shorter and longer.
YELLOW, LIGHT_CYAN = 11, 14

KEY_LINE = "0-9 {UP}{DOWN}:馬番  {PgUp}{PgDn}:頁  {F3}:人気30  {F4}:人気順"
BRACKET_KEY_LINE = "0-9 {UP}{DOWN}:枠番  {PgUp}{PgDn}:頁  {F3}:人気30  {F4}:人気順"

# One entry of a list or a top: numbers, odds (or a status text) and rank.
ENTRY = re.compile(r"^ *(\d+)- ?(\d+)(?:- ?(\d+))?  \[ *(?:(\d+\.\d)[ +]|発売前|取消) *\] *(\d*)$")

# The F10 menu lists the demo race's pools in this order.
MENU = ["馬単", "ワイド", "3連複", "3連単", "枠単"]


def normal(locale):
    """A locale's name as `locale -a` may spell it: ja_JP.SJIS, ja_JP.sjis."""
    return locale.lower().replace("-", "").replace("_", "")


def entries(rows, column, width, first=6, last=23):
    """The entries of a column (1-based, `width` columns) of screen rows
    first..last, as (numbers, odds or None, rank or None), up to a blank."""
    found = []
    for row in rows[first - 1:last]:
        text = text_at(row, column, width).rstrip()
        if not text.strip():
            break
        match = ENTRY.match(text)
        if not match:
            raise AssertionError("not an entry: %r" % text)
        numbers = tuple(int(n) for n in match.group(1, 2, 3) if n)
        odds = float(match.group(4)) if match.group(4) else None
        rank = int(match.group(5)) if match.group(5) else None
        found.append((numbers, odds, rank))
    return found


class PoolViews(unittest.TestCase):
    HEIGHT = 25
    TERM = None

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.data = os.path.join(self.directory.name, "data")
        os.mkdir(self.data)
        with open(os.path.join(self.directory.name, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")
        self.make_reading(FIRST_READING)

    def make_reading(self, at):
        subprocess.run([MAKE_DEMO_DAY, "--every-pool", "--at", at, self.data], check=True,
                       timeout=60, stdout=subprocess.DEVNULL)

    def start(self, command=None, follow=False, env=None):
        self.tmux = Tmux(80, self.HEIGHT, terminal=self.TERM)
        self.addCleanup(self.tmux.close)
        program = command or shlex.quote(PROGRAM) + (" --follow" if follow else "")
        self.tmux.start(["sh", "-c", "cd %s && exec %s" % (
            shlex.quote(self.directory.name), program)], env=env)
        self.tmux.wait_for(lambda rows: "Odds File Viewer" in "".join(rows), "the splash")
        self.tmux.send_keys("F9")
        self.tmux.wait_for(lambda rows: text_at(self.row(rows, 5), 7, 1) == ">", "the pick list")
        self.tmux.send_keys(*(["Down"] * 10), "Enter")
        self.tmux.wait_for(lambda rows: "ジャパンカップ" in self.row(rows, 3), "the Japan Cup")

    def row(self, rows, screen_row):
        """A row of Tarvex's 25-row screen as the pane shows it: at 80x24
        the title bar is not shown."""
        return rows[screen_row - 1 - (25 - self.HEIGHT)]

    def screen(self, rows):
        """The pane's rows as rows 1-25 of Tarvex's screen (row 1 empty at
        80x24)."""
        return [""] * (25 - self.HEIGHT) + rows

    def keys(self, keys, shown, what):
        """Sends keys and waits until `shown(screen)` holds; the settled screen."""
        self.tmux.send_keys(*keys)

        def drawn(rows):
            try:
                return shown(self.screen(rows))
            except (AssertionError, IndexError):  # a row not yet drawn
                return False
        self.tmux.wait_for(drawn, what)
        return self.screen(self.tmux.wait_stable())

    def unchanged(self, keys, before, what):
        """Keys that must change nothing on the screen."""
        self.tmux.send_keys(*keys)
        self.assertEqual(self.screen(self.tmux.wait_stable()), before, what)

    def open_pool(self, label, shown, what):
        self.tmux.send_keys("F10")
        self.tmux.wait_for(lambda rows: "{Enter}:" in "".join(rows), "the pool menu")
        return self.keys(["Down"] * MENU.index(label) + ["Enter"], shown, what)

    def page_of(self, screen):
        return text_at(screen[23], 68, 13).strip()

    def walk_every_view(self):
        """Every key of every view of the new pools, each checked; the screens."""
        shown = []

        # Exacta: horse 1 first on the left, second on the right.
        screen = self.open_pool("馬単", lambda s: "1着 1番" in s[3], "the exacta list")
        self.assertEqual(text_at(screen[3], 44, 7), "2着 1番")
        self.assertEqual(screen[23].rstrip(), KEY_LINE)
        left, right = entries(screen, 5, 25), entries(screen, 43, 25)
        self.assertEqual([n for n, _, _ in left], [(1, h) for h in range(2, 19)])
        self.assertEqual([n for n, _, _ in right], [(h, 1) for h in range(2, 19)])
        self.assertTrue(all(rank for _, odds, rank in left if odds))
        # One page: PgDn and PgUp change nothing.
        self.unchanged(["NPage"], screen, "PgDn on the exacta's one page")
        self.unchanged(["PPage"], screen, "PgUp on the exacta's one page")
        shown.append(screen)
        # The axis by digits, "0" and a digit for 10 and up, Up and Down.
        screen = self.keys(["5"], lambda s: "1着 5番" in s[3], "horse 5's exacta")
        self.assertEqual(entries(screen, 5, 25)[0][0], (5, 1))
        screen = self.keys(["0", "8"], lambda s: "1着 18番" in s[3], "horse 18's exacta")
        screen = self.keys(["Down"], lambda s: "1着 1番" in s[3], "round to horse 1")
        screen = self.keys(["Up"], lambda s: "1着 18番" in s[3], "round to horse 18")
        # F4: both sides in popularity order.
        screen = self.keys(["F4"], lambda s: entries(s, 5, 25)[0][0] != (18, 1), "F4")
        for side in (entries(screen, 5, 25), entries(screen, 43, 25)):
            ranks = [rank for _, odds, rank in side if odds]
            self.assertEqual(ranks, sorted(ranks))
        shown.append(screen)
        # F3: the pool's top thirty; one page.
        screen = self.keys(["F3"], lambda s: "人気上位組み合わせ" in s[3], "the exacta's top")
        top = entries(screen, 5, 25, last=20) + entries(screen, 43, 25, last=20)
        self.assertEqual(len(top), 30)
        self.assertEqual(top[0][2], 1)
        self.assertEqual([r for _, _, r in top], sorted(r for _, _, r in top))
        self.unchanged(["NPage"], screen, "PgDn on the exacta's top")
        shown.append(screen)

        # Trifecta: eight pages of horse 3 first, both ends held.
        self.keys(["3"], lambda s: "1着 3番" in s[3], "horse 3's exacta")
        screen = self.open_pool("3連単", lambda s: "頁   1/8" in s[23], "the trifecta list")
        self.assertIn("1着 3番", screen[3])
        first = entries(screen, 5, 29) + entries(screen, 43, 29)
        self.assertEqual(len(first), 36)
        self.assertEqual([n for n, _, _ in first[:3]], [(3, 1, 2), (3, 1, 4), (3, 1, 5)])
        self.unchanged(["PPage"], screen, "PgUp on the first page")
        shown.append(screen)
        for page in range(2, 9):
            screen = self.keys(["NPage"], lambda s, p=page: "頁   %d/8" % p in s[23],
                               "page %d" % page)
        last = entries(screen, 5, 29) + entries(screen, 43, 29)
        self.assertEqual(len(last), 272 - 7 * 36)
        self.assertEqual(last[-1][0], (3, 18, 17))
        self.unchanged(["NPage"], screen, "PgDn on the last page")
        shown.append(screen)
        self.keys(["PPage"], lambda s: "頁   7/8" in s[23], "back to page 7")
        # Another horse starts again on the first page.
        screen = self.keys(["7"], lambda s: "1着 7番" in s[3] and "頁   1/8" in s[23],
                           "horse 7's trifecta")
        # F3, and PgDn for the next thirty.
        screen = self.keys(["F3"], lambda s: "頁   1/164" in s[23], "the trifecta's top")
        top = entries(screen, 5, 29, last=20) + entries(screen, 43, 29, last=20)
        self.assertEqual(len(top), 30)
        shown.append(screen)
        screen = self.keys(["NPage"], lambda s: "頁   2/164" in s[23], "the next thirty")
        after = entries(screen, 5, 29, last=20)
        self.assertGreaterEqual(after[0][2], top[-1][2])
        self.assertGreaterEqual(after[0][1], top[-1][1])
        self.keys(["PPage"], lambda s: "頁   1/164" in s[23], "the first thirty again")
        self.unchanged(["PPage"], self.screen(self.tmux.wait_stable()), "PgUp on the top's first")
        # F4 from the top: horse 7's list in popularity order.
        screen = self.keys(["F4"], lambda s: "1着 7番" in s[3], "the trifecta by popularity")
        listed = entries(screen, 5, 29) + entries(screen, 43, 29)
        ranks = [rank for _, odds, rank in listed if odds]
        self.assertEqual(ranks, sorted(ranks))
        self.assertTrue(all(n[0] == 7 for n, _, _ in listed))

        # Trio: the triples with horse 7, four pages.
        screen = self.open_pool("3連複", lambda s: "7番を含む組み合わせ" in s[3], "the trio list")
        self.assertEqual(self.page_of(screen), "頁   1/4")
        self.assertTrue(all(7 in n for n, _, _ in entries(screen, 5, 28) + entries(screen, 43, 28)))
        shown.append(screen)
        for page in range(2, 5):
            screen = self.keys(["NPage"], lambda s, p=page: "頁   %d/4" % p in s[23],
                               "trio page %d" % page)
        self.assertEqual(len(entries(screen, 5, 28) + entries(screen, 43, 28)), 136 - 3 * 36)
        self.unchanged(["NPage"], screen, "PgDn on the trio's last page")

        # Bracket exacta: bracket 7 first and second, its own pair on both.
        screen = self.open_pool("枠単", lambda s: "1着 7枠" in s[3], "the bracket exacta list")
        self.assertEqual(screen[23].rstrip(), BRACKET_KEY_LINE)
        self.assertEqual([n for n, _, _ in entries(screen, 5, 24)], [(7, b) for b in range(1, 9)])
        self.assertEqual([n for n, _, _ in entries(screen, 43, 24)], [(b, 7) for b in range(1, 9)])
        self.keys(["9"], lambda s: True, "bracket 9, beyond the race")
        screen = self.keys(["2"], lambda s: "1着 2枠" in s[3], "bracket 2")
        shown.append(screen)

        # The wide pairs' top, as F3 shows it from the F2 list.
        self.open_pool("ワイド", lambda s: "ワイド" in s[4] and "人気" in s[4], "the wide list")
        screen = self.keys(["F3"], lambda s: "人気上位組み合わせ" in s[3], "the wide top")
        self.assertRegex(screen[5], "[～〜]")  # the wave dash in JIS forms
        shown.append(screen)
        # Up brings the list back, nothing of the top left beside it.
        screen = self.keys(["Up"], lambda s: "人気上位" not in s[3], "the wide list again")
        self.assertEqual(screen[3].strip(), "")
        self.assertEqual([text_at(row, 1, 14).strip() for row in screen[5:22]], [""] * 17)
        shown.append(screen)
        return shown


class FollowMarks(PoolViews):
    def test_a_new_reading_marks_the_moved_odds(self):
        self.start(follow=True)
        self.open_pool("3連単", lambda s: "1着 1番" in s[3], "the trifecta list")
        self.make_reading(LATER_READING)
        self.tmux.wait_for(lambda rows: "15時37分" in self.row(rows, 2), "the later reading")
        self.tmux.wait_stable()
        colours = set()
        # Horse 1 drifts, and some of the favourite's (17's) trifectas
        # shorten late in the day: over their pages both marks show.
        pages = [([], "horse 1")]
        pages.append((["0", "7"], "horse 17"))
        pages += [(["NPage"], "horse 17, page %d" % page) for page in range(2, 9)]
        for keys, what in pages:
            if keys:
                before = self.screen(self.tmux.capture())
                self.keys(keys, lambda s, b=before: s != b, what)
                self.tmux.wait_stable()
            cells = self.tmux.capture_cells()
            marked = {(row, column): cell.fg for row, line in enumerate(cells, 1)
                      for column, cell in enumerate(line, 1) if cell.fg in (YELLOW, LIGHT_CYAN)}
            self.assertTrue(marked, what)
            colours.update(marked.values())
            # Only odds are marked: columns 17-25 and 55-63 of the list's rows.
            for row, column in marked:
                self.assertTrue(6 <= row <= 23, (row, column))
                self.assertTrue(17 <= column <= 25 or 55 <= column <= 63, (row, column))
        self.assertEqual(colours, {YELLOW, LIGHT_CYAN})


class At80x24WithoutColours(PoolViews):
    HEIGHT = 24
    TERM = "vt100"

    def test_every_key_of_every_view(self):
        self.start()
        self.walk_every_view()
        # The stripes in reverse video, the key line on the last row above
        # the function-key bar.
        screen = self.open_pool("3連単", lambda s: "1着 1番" in s[3], "the trifecta list")
        self.assertEqual(screen[23].rstrip()[:len(KEY_LINE) + 2].rstrip(), KEY_LINE)
        cells = self.tmux.capture_cells()
        self.assertEqual([self.row(cells, r)[10].reverse for r in range(6, 10)],
                         [True, False, True, False])


class At80x25(PoolViews):
    """In UTF-8, then in a Shift-JIS terminal through luit where there is one:
    every screen the same."""
    LOCALE = ("ja_JP.SJIS", "SJIS")

    def test_every_key_of_every_view_in_utf8_and_shift_jis(self):
        self.start(follow=True)
        utf8 = self.walk_every_view()
        self.tmux.close()
        if shutil.which("luit") is None:
            self.skipTest("luit is not installed: Shift-JIS left out")
        locale, encoding = self.LOCALE
        listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        if not any(normal(name) == normal(locale) for name in listed):
            self.skipTest("locale %s missing (build.sh makes it): left out" % locale)
        self.start("luit -encoding %s -- %s" % (encoding, shlex.quote(PROGRAM)),
                   env={"LANG": locale, "LC_ALL": locale})
        sjis = self.walk_every_view()
        jis_forms = str.maketrans({"〜": "～"})
        for expected, got in zip(utf8, sjis):
            self.assertEqual([row.translate(jis_forms) for row in got], expected)


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM, MAKE_DEMO_DAY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
