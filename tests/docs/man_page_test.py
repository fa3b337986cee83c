"""A manual page as a user and the packaging tools meet it: groff formats it
without a warning, man -l shows it, lexgrog finds its NAME line, and every
option the program's --help names is in it.
Usage: man_page_test.py <page> [program]. Skipped (77) without groff or man."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from cli_help import choices, help_text, subcommands  # noqa: E402

PAGE = None
PROGRAM = None
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*")
# The words after an option in the page: "--bet win | place" in its synopsis
# (the values on the next line) and in its description.
# A long set may go on in a .BR line of its own after a bar.
VALUES = r'%s(?:\s*"\s*"\s*|\s*\n\.BR\s+)([\w-]+(?:\s*\|\s*(?:\.BR\s+)?[\w-]+)+)'


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=60)


class ManPage(unittest.TestCase):
    def test_groff_formats_it_without_warnings(self):
        result = run("groff", "-man", "-ww", "-z", PAGE)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_man_shows_it(self):
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
        result = run("man", "-l", PAGE, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
            self.assertRegex(result.stdout, r"(?m)^%s$" % heading)

    def test_whatis_finds_its_name_line(self):
        if shutil.which("lexgrog") is None:
            self.skipTest("lexgrog (man-db) not found")
        name = os.path.basename(PAGE).rsplit(".", 1)[0]
        result = run("lexgrog", PAGE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn('"%s - ' % name, result.stdout)

    def test_every_option_of_the_help_is_documented(self):
        if PROGRAM is None:
            self.skipTest("no program given")
        with open(PAGE, encoding="utf-8") as page:
            documented = set(OPTION.findall(page.read().replace("\\-", "-")))
        top = help_text(PROGRAM)
        texts = {"": top}
        for name in subcommands(top):
            texts[name] = help_text(PROGRAM, name)
        for name, text in texts.items():
            with self.subTest(subcommand=name or "(none)"):
                missing = set(OPTION.findall(text)) - documented
                self.assertEqual(missing, set(), "in --help but not in the page")

    def test_every_set_of_values_of_the_help_is_the_pages(self):
        # The program's sets come from its own tables (the pools, the
        # formats): the page lists each in the same words and order, in the
        # subcommand's synopsis and in its description.
        if PROGRAM is None:
            self.skipTest("no program given")
        with open(PAGE, encoding="utf-8") as page:
            text = page.read().replace("\\-", "-")
        program = os.path.basename(PAGE).rsplit(".", 1)[0]
        for name in subcommands(help_text(PROGRAM)):
            synopsis = re.search(r'(?ms)^\.SY "%s %s"$(.*?)^\.YS$' % (program, name), text)
            section = re.search(r"(?ms)^\.SS %s$(.*?)(?=^\.S[SH] )" % name, text)
            for option, values in choices(help_text(PROGRAM, name)).items():
                for where, block in (("synopsis", synopsis), ("description", section)):
                    with self.subTest(subcommand=name, option=option, where=where):
                        self.assertIsNotNone(block, "no %s of %s" % (where, name))
                        listed = re.findall(VALUES % re.escape(option), block.group(1))
                        self.assertEqual(len(listed), 1, "%s's values, once" % option)
                        self.assertEqual(re.split(r"\s*\|\s*(?:\.BR\s+)?", listed[0]), values)


if __name__ == "__main__":
    if shutil.which("groff") is None or shutil.which("man") is None:
        print("groff or man not found", file=sys.stderr)
        sys.exit(77)
    PAGE = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
