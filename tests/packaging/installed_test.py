"""The Debian package as it lands on a machine: unpacked with dpkg -x into a
temporary root (nothing on this machine changes), its programs run from there
as a user would run them, and the demo test run against the installed program
and its installed demo day.
Usage: installed_test.py <package.deb>"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PACKAGE = None
ROOT = None
HERE = os.path.dirname(os.path.abspath(__file__))
DEMO_TEST = os.path.join(HERE, "..", "e2e", "demo_test.py")


def installed(*parts):
    return os.path.join(ROOT, "usr", *parts)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          timeout=120, **options)


def package_field(name):
    return run(["dpkg-deb", "-f", PACKAGE, name]).stdout.strip()


class Installed(unittest.TestCase):
    def test_version_names_the_package_version(self):
        result = run([installed("bin", "tarvex"), "--version"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"^tarvex %s( \(commit [0-9a-f]+\))?\n$" %
                         package_field("Version").replace(".", r"\."))

    def test_help_without_a_terminal(self):
        result = run([installed("bin", "tarvex"), "--help"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("Usage: tarvex [OPTIONS]", result.stdout)
        self.assertIn("--data DIR", result.stdout)

    def test_bad_option_gives_the_usage_and_status_2(self):
        result = run([installed("bin", "tarvex"), "--no-such-option"])
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, "")
        self.assertIn("Usage: tarvex", result.stderr)

    def test_tarvex_odds_help(self):
        program = installed("bin", "tarvex-odds")
        if not os.path.exists(program):
            self.skipTest("the package has no tarvex-odds")
        result = run([program, "--help"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("tarvex-odds", result.stdout)

    def test_charts_get_a_font_with_japanese(self):
        if not os.path.exists(installed("bin", "tarvex-odds")):
            self.skipTest("the package has no tarvex-odds")
        recommended = [name.strip().split()[0] for name in
                       package_field("Recommends").split(",") if name.strip()]
        self.assertIn("fonts-noto-cjk", recommended)

    def test_chart_drawn_by_the_installed_program(self):
        """The chart module is in the package, where tarvex-odds looks for it."""
        program = installed("bin", "tarvex-odds")
        if not os.path.exists(program):
            self.skipTest("the package has no tarvex-odds")
        with tempfile.TemporaryDirectory() as work:
            db = os.path.join(work, "day.sqlite")
            result = run([program, "record", "--db", db, "--settle-ms", "0",
                          installed("share", "tarvex", "demo", "data")])
            self.assertEqual(result.returncode, 0, result.stderr)
            chart = os.path.join(work, "day.svg")
            result = run([program, "chart", "--db", db, "-o", chart, "O0511.QXT"])
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(chart, encoding="utf-8") as svg:
                self.assertIn("<svg", svg.read())

    def test_only_the_programs_are_in_bin(self):
        programs = sorted(os.listdir(installed("bin")))
        self.assertIn("tarvex", programs)
        self.assertEqual(set(programs) - {"tarvex", "tarvex-odds"}, set())
        self.assertEqual(sorted(os.listdir(ROOT)), ["usr"])

    def test_each_program_has_its_manual_page_and_completion(self):
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat")
        for program in os.listdir(installed("bin")):
            with self.subTest(program=program):
                page = installed("share", "man", "man1", program + ".1.gz")
                result = run(["man", "-l", page], env=env)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn(program, result.stdout.splitlines()[0].lower())
                completion = installed("share", "bash-completion", "completions", program)
                result = run(["bash", "--norc", "-c", 'source "$1" && complete -p "$2"', "bash",
                              completion, program])
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_documents(self):
        doc = installed("share", "doc", "tarvex")
        for name in ("copyright", "changelog.gz", "README.md"):
            self.assertTrue(os.path.isfile(os.path.join(doc, name)), name)
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as copyright_file:
            self.assertTrue(copyright_file.readline().startswith("Format: https://www.debian.org/"))

    def test_demo_day_through_data(self):
        data = installed("share", "tarvex", "demo", "data")
        self.assertTrue(os.path.isfile(os.path.join(installed("share", "tarvex", "demo"),
                                                    "tarvex.env")))
        result = run([sys.executable, DEMO_TEST, installed("bin", "tarvex"), "--data", data])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    PACKAGE = os.path.abspath(sys.argv.pop(1))
    with tempfile.TemporaryDirectory() as root:
        ROOT = root
        subprocess.run(["dpkg-deb", "-x", PACKAGE, ROOT], check=True)
        unittest.main()
