"""The tarvex command line as a script meets it: no terminal anywhere, the
output and the exit status of each kind of command line.
Usage: command_line_test.py <tarvex program>."""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
USAGE = "Usage: tarvex [OPTIONS]"


def run(*arguments, cwd=None):
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=30, cwd=cwd)


class CommandLine(unittest.TestCase):
    def test_help_and_version_need_no_terminal(self):
        for arguments, expected in ((["--help"], USAGE), (["-h"], USAGE),
                                    (["--version"], "tarvex "),
                                    (["--data", "/", "--version"], "tarvex ")):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn(expected, result.stdout)

    def test_mistakes_give_the_usage_on_stderr_and_status_2(self):
        with tempfile.TemporaryDirectory() as directory:
            missing = os.path.join(directory, "missing")
            for arguments in (["--bogus"], ["--data"], ["--data", missing], ["race"], ["-x"]):
                with self.subTest(arguments=arguments):
                    result = run(*arguments)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, "")
                    self.assertIn(USAGE, result.stderr)

    def test_without_options_it_still_wants_a_terminal(self):
        with tempfile.TemporaryDirectory() as directory:
            for arguments in ([], ["--data", directory]):
                with self.subTest(arguments=arguments):
                    result = run(*arguments, cwd=directory)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(result.stderr, "tarvex: standard input is not a terminal\n")
            # Nothing ran: no scan, so no debug.txt.
            self.assertEqual(os.listdir(directory), [])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
