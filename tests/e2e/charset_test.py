"""Tarvex in a Shift-JIS and in an EUC-JP terminal: luit between the tmux
pane (UTF-8) and the program, in a locale of that set. Every view of the demo
day must show as it does in UTF-8: no character lost to "?".
Usage: charset_test.py <tarvex program> <demo directory> [test class]."""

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
DEMO = None

# Locale, luit's name for its set. build.sh makes the locales.
SHIFT_JIS = ("ja_JP.SJIS", "SJIS")
EUC_JP = ("ja_JP.EUC-JP", "eucJP")

# Code page 932 reads 0x81 0x60 as the full-width tilde, JIS X 0208 (and so
# luit) as the wave dash: the one character the two may show differently.
JIS_FORMS = str.maketrans({"〜": "～"})

# Each step: the keys, and what shows that the program has drawn it.
STEPS = [
    ("the pick list", ["F9"], lambda rows: text_at(rows[4], 7, 1) == ">"),
    ("the Japan Cup's win table", ["Down"] * 10 + ["Enter"],
     lambda rows: "レース [" in rows[1] and "ジャパンカップ" in rows[2]),
    ("the bracket matrix", ["F7"], lambda rows: text_at(rows[6], 37, 4) == "枠連"),
    ("bracket 3's pairs", ["3"], lambda rows: text_at(rows[9], 27, 4) == "枠番"),
    ("the quinella list", ["F8"], lambda rows: text_at(rows[4], 45, 6) == "ワイド"),
    ("the top thirty", ["F3"], lambda rows: "人気上位組み合わせ" in rows[4]),
    ("the help panel", ["F1"], lambda rows: "何かキーを押してください" in "".join(rows)),
    ("the place table by popularity", ["F6", "F4"], lambda rows: "複勝" in rows[4]),
]


def locale_available(name):
    wanted = name.lower().replace("-", "").replace("_", "")
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    return any(l.lower().replace("-", "").replace("_", "") == wanted for l in listed)


class Charset:
    """The test, for a TestCase that sets `charset` to (locale, luit encoding)."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.demo = os.path.join(self.directory.name, "demo")
        shutil.copytree(DEMO, self.demo, ignore=shutil.ignore_patterns("debug.txt"))

    def start(self, command, env=None):
        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s" % (shlex.quote(self.demo), command)], env=env)
        tmux.wait_for(lambda rows: text_at(rows[7], 27, 26) == "Odds File Viewer for DOS/V",
                      "the splash")
        return tmux

    def test_every_view_shows_as_in_utf8(self):
        locale, encoding = self.charset
        utf8 = self.start(shlex.quote(PROGRAM))
        expected = []
        for what, keys, shown in STEPS:
            utf8.send_keys(*keys)
            utf8.wait_for(shown, what)
            expected.append(utf8.wait_stable())

        other = self.start("luit -encoding %s -- %s" % (encoding, shlex.quote(PROGRAM)),
                           env={"LANG": locale, "LC_ALL": locale})
        for (what, keys, _), rows in zip(STEPS, expected):
            other.send_keys(*keys)
            got = other.wait_for(lambda r: [row.translate(JIS_FORMS) for row in r] == rows,
                                 "%s as in UTF-8:\n%s" % (what, "\n".join(rows)))
            self.assertFalse([row for row in got if "?" in row], what)
        # The place ranges' tilde came through, in the set's own form.
        self.assertIn("〜", "".join(other.capture()))


class ShiftJis(Charset, unittest.TestCase):
    charset = SHIFT_JIS


class EucJp(Charset, unittest.TestCase):
    charset = EUC_JP


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DEMO = os.path.abspath(sys.argv.pop(1))
    wanted = [c for c in (ShiftJis, EucJp) if len(sys.argv) < 2 or sys.argv[1] == c.__name__]
    if shutil.which("luit") is None:
        print("luit is not installed: skipped")
        sys.exit(tmux_harness.SKIP)
    missing = [c.charset[0] for c in wanted if not locale_available(c.charset[0])]
    if missing:
        print("locale %s missing (build.sh makes it): skipped" % ", ".join(missing))
        sys.exit(tmux_harness.SKIP)
    unittest.main()
