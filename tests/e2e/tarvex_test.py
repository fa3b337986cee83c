"""Tarvex itself in tmux at 80x25: its main screen, a few commands, and the
terminal as it was after every way out.
Usage: tarvex_test.py <tarvex program> [test class]."""

import os
import re
import shlex
import signal
import sys
import tempfile
import unittest

import tmux_harness
from tmux_harness import Tmux, text_at

PROGRAM = None

LABELS = [(3, " Help"), (15, "上 位"), (21, "ソ-ト"), (29, "単 勝"), (35, "複 勝"),
          (41, "枠 連"), (47, "馬 連"), (55, "読 込"), (73, "終 了")]

HELP = [
    (10, "  {F5}/{T} : 単勝      馬番/枠番順次表示    "),
    (11, "  {F6}/{F} : 複勝      {UP} {DOWN}          "),
    (12, "  {F7}/{W} : 枠連                           "),
    (13, "  {F8}/{U} : 馬連                           "),
    (14, "  {F9}/{R} : オッズファイルの読み込み       "),
    (15, "  {F3}/{J} : 人気上位組み合わせ表示         "),
    (16, "  {F4}/{S} : 人気順ソート                   "),
    (18, "          何かキーを押してください...       "),
]

PROMPT = "PROMPT$ "


def width(text):
    return len(tmux_harness.columns_of(text))


def main_screen_shown(rows):
    return text_at(rows[0], 3, 26) == "Odds File Viewer for DOS/V"


class Case(unittest.TestCase):
    def setUp(self):
        # An empty directory: no settings file, no odds files.
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def tmux(self, command):
        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start(command)
        return tmux

    def start_tarvex(self):
        tmux = self.tmux(["sh", "-c", "cd %s && exec %s" % (shlex.quote(self.directory.name),
                                                            shlex.quote(PROGRAM))])
        tmux.wait_for(main_screen_shown, "the main screen")
        return tmux

    def start_shell(self):
        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start(["bash", "--norc", "--noprofile", "-i"],
                   env={"PS1": PROMPT, "TARVEX": PROGRAM})
        tmux.wait_for_text(PROMPT)
        tmux.send_text("cd %s && clear" % shlex.quote(self.directory.name))
        tmux.send_keys("Enter")
        # The prompt alone on the first row: the clear has run (before it, the
        # typed command line also starts with the prompt), and bash reads again.
        tmux.wait_for(lambda rows: rows[0].rstrip() == PROMPT.rstrip() and
                      all(r.strip() == "" for r in rows[1:]), "a clear shell")
        return tmux

    def run_line(self, tmux, line):
        tmux.send_text(line)
        tmux.send_keys("Enter")


class MainScreen(Case):
    def test_title_and_function_key_bars(self):
        tmux = self.start_tarvex()
        rows = tmux.wait_stable()
        self.assertEqual(text_at(rows[0], 3, 26), "Odds File Viewer for DOS/V")
        self.assertEqual(text_at(rows[0], 62, 16), "[Tarvex] Ver1.00")
        for column, label in LABELS:
            self.assertEqual(text_at(rows[24], column, 5), label, "label at %d" % column)
        self.assertEqual(width(rows[24].rstrip("\n")), 80)
        cells = tmux.capture_cells()
        # Black on white (bright white where the terminal has 16 colours).
        for column in (1, 3, 62, 80):
            cell = cells[0][column - 1]
            self.assertEqual((cell.fg, cell.bg), (0, 15), "row 1 column %d" % column)
        for column, _ in LABELS:
            for offset in range(5):
                cell = cells[24][column - 1 + offset]
                self.assertEqual((cell.fg, cell.bg), (0, 15), "row 25 column %d" % column)
        self.assertEqual(tmux.pane("alternate_on"), "1")
        self.assertEqual(tmux.pane("cursor_flag"), "0")


class HelpAndMessages(Case):
    def test_help_panel_then_a_key(self):
        tmux = self.start_tarvex()
        before = tmux.wait_stable()
        tmux.send_keys("F1")
        rows = tmux.wait_for(lambda rows: text_at(rows[9], 20, 44) == HELP[0][1], "the help panel")
        rows = tmux.wait_stable()
        for row, text in HELP:
            self.assertEqual(text_at(rows[row - 1], 20, width(text)), text, "row %d" % row)
        tmux.send_text("x")
        rows = tmux.wait_for(lambda rows: "{F5}" not in rows[9], "the help panel to go")
        self.assertEqual(tmux.wait_stable(), before)

    def test_f5_without_a_race(self):
        tmux = self.start_tarvex()
        tmux.wait_stable()
        tmux.send_keys("F5")
        message = "単勝・複勝 オッズ が読み込まれていません"
        rows = tmux.wait_for_text(message)
        self.assertEqual(text_at(rows[9], 20, width(message)), message)
        # Everything else of row 10 is blank.
        self.assertEqual(text_at(rows[9], 1, 19).strip(), "")
        self.assertEqual(text_at(rows[9], 20 + width(message), 80).strip(), "")


class TerminalRestored(Case):
    def assert_terminal_as_before(self, tmux, status):
        rows = tmux.wait_for(lambda rows: any(r.startswith(PROMPT) for r in rows[1:]),
                             "the shell's prompt again")
        self.assertTrue(rows[0].startswith(PROMPT), "the shell's screen, as it was")
        self.assertFalse(any("Odds File Viewer" in r for r in rows))
        self.assertEqual(tmux.pane("alternate_on"), "0")
        self.assertEqual(tmux.pane("cursor_flag"), "1")
        self.run_line(tmux, 'echo "status=$? modes=$(stty -a | tr " ;" "\\n\\n" | '
                      'grep -x -e echo -e -echo -e icanon -e -icanon | sort | tr "\\n" ,)"')
        rows = tmux.wait_for(lambda rows: any(re.match(r"status=\d+ modes=", r) for r in rows),
                             "the exit status and the modes")
        line = next(r for r in rows if re.match(r"status=\d+ modes=", r)).strip()
        self.assertEqual(line, "status=%d modes=echo,icanon," % status)

    def test_esc_gives_the_shell_screen_back(self):
        tmux = self.start_shell()
        self.run_line(tmux, '"$TARVEX"')
        tmux.wait_for(main_screen_shown, "the main screen")
        tmux.wait_stable()
        tmux.send_keys("Escape")
        self.assert_terminal_as_before(tmux, 0)

    def test_f12_ends_too(self):
        tmux = self.start_shell()
        self.run_line(tmux, '"$TARVEX"')
        tmux.wait_for(main_screen_shown, "the main screen")
        tmux.send_keys("F12")
        self.assert_terminal_as_before(tmux, 0)

    def run_and_signal(self, number):
        tmux = self.start_shell()
        pid_file = os.path.join(self.directory.name, "pid")
        self.run_line(tmux, "sh -c 'echo $$ > pid; exec \"$TARVEX\"'")
        tmux.wait_for(main_screen_shown, "the main screen")
        tmux.wait_stable()
        with open(pid_file) as f:
            pid = int(f.read())
        os.kill(pid, number)
        return tmux

    def test_sigterm(self):
        tmux = self.run_and_signal(signal.SIGTERM)
        self.assert_terminal_as_before(tmux, 128 + signal.SIGTERM)

    def test_sighup(self):
        tmux = self.run_and_signal(signal.SIGHUP)
        self.assert_terminal_as_before(tmux, 128 + signal.SIGHUP)

    def test_without_a_terminal(self):
        tmux = self.start_shell()
        self.run_line(tmux, '"$TARVEX" < /dev/null; echo status=$?')
        rows = tmux.wait_for_text("status=1")
        self.assertIn("tarvex: standard input is not a terminal", rows)
        self.assertEqual(tmux.pane("alternate_on"), "0")


class NoRaceNotice(Case):
    """A run whose scans found no race says why on standard error once the
    shell's screen is back; the full screen itself is as ever."""

    def run_scan_and_quit(self):
        tmux = self.start_shell()
        self.run_line(tmux, '"$TARVEX"; echo status=$?')
        tmux.wait_for(main_screen_shown, "the main screen")
        tmux.send_keys("F9")
        message = "単勝・複勝 オッズ が読み込まれていません"
        rows = tmux.wait_for_text(message)
        tmux.wait_stable()
        # Nothing else on the full screen but its bars and the message.
        self.assertEqual([r.strip() for r in rows[1:24] if r.strip()], [message])
        tmux.send_keys("Escape")
        rows = tmux.wait_for(lambda rows: any(r.startswith("status=") for r in rows),
                             "the shell again")
        self.assertIn("status=0", [r.strip() for r in rows])
        self.assertEqual(tmux.pane("alternate_on"), "0")
        # The line may wrap: the pane's rows are read as one text.
        return "".join(rows)

    def test_no_settings_file(self):
        text = self.run_scan_and_quit()
        self.assertIn('tarvex: no race found in "C:\\PROGRA~1\\TOSKA", the default data '
                      "directory (no tarvex.env in the current directory), which does not "
                      "exist; see tarvex --help", text)

    def test_settings_naming_an_empty_directory(self):
        with open(os.path.join(self.directory.name, "tarvex.env"), "w") as settings:
            settings.write("[TOSKA]=data\r\n")
        os.mkdir(os.path.join(self.directory.name, "data"))
        text = self.run_scan_and_quit()
        self.assertIn('tarvex: no race found in "data", the data directory named by tarvex.env; '
                      "see tarvex --help", text)
        self.assertNotIn("does not exist", text)


if __name__ == "__main__":
    tmux_harness.require_tmux()
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
