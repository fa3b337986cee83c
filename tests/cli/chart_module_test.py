"""tarvex-odds starts without the chart's libraries and loads its chart module
only to draw a chart: from its place beside the program, wherever the program
was copied or linked, and with a message, not a crash, when the module cannot
be had.
Usage: chart_module_test.py <tarvex-odds> <chart module> <stale chart module> <demo directory>"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

ODDS = None
MODULE = None
STALE_MODULE = None
DEMO = None
TIME_LIMIT = 60

# Libraries of the charts (cairo, pango and what they stand on) that no
# other command needs.
CHART_LIBRARIES = ("libcairo", "libpango", "libglib", "libgobject", "libharfbuzz",
                   "libfontconfig", "libfreetype", "libX11", "libxcb")


def run(program, *arguments, env=None):
    return subprocess.run([program, *arguments], capture_output=True, text=True, env=env,
                          stdin=subprocess.DEVNULL, timeout=TIME_LIMIT)


def loaded_at_start(program):
    """The libraries the dynamic linker maps to start `program`, by path."""
    result = run(program, env=dict(os.environ, LD_TRACE_LOADED_OBJECTS="1"))
    paths = []
    for line in result.stdout.splitlines():
        words = line.split()
        if "=>" in words and words.index("=>") + 1 < len(words):
            paths.append(words[words.index("=>") + 1])
    return paths


class Workspace(unittest.TestCase):
    """A history of the demo day, and a copy of tarvex-odds in a folder of
    its own (bin/), with the module where the build puts it from the
    program, or not."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        data = os.path.join(self.tmp.name, "data")
        shutil.copytree(os.path.join(DEMO, "data"), data)
        self.db = os.path.join(self.tmp.name, "history.sqlite")
        result = run(ODDS, "record", "--db", self.db, "--settle-ms", "0", data)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.program = os.path.join(self.tmp.name, "root", "bin", "tarvex-odds")
        os.makedirs(os.path.dirname(self.program))
        shutil.copy2(ODDS, self.program)
        relative = os.path.relpath(MODULE, os.path.dirname(ODDS))
        self.module = os.path.normpath(os.path.join(os.path.dirname(self.program), relative))

    def place_module(self, source):
        os.makedirs(os.path.dirname(self.module), exist_ok=True)
        shutil.copy2(source, self.module)

    def chart(self, program, name="day.svg"):
        output = os.path.join(self.tmp.name, name)
        return output, run(program, "chart", "--db", self.db, "-o", output, "O0511.QXT")


class StartWithoutCharts(Workspace):
    def test_no_chart_library_is_loaded_to_start(self):
        paths = loaded_at_start(ODDS)
        self.assertTrue(paths, "the dynamic linker listed nothing")
        for path in paths:
            self.assertFalse(os.path.basename(path).startswith(CHART_LIBRARIES), path)

    def test_every_command_but_chart_runs_without_the_module(self):
        export = os.path.join(self.tmp.name, "race.json")
        for arguments in (["--version"], ["--help"], ["history", "--db", self.db, "O0511.QXT"],
                          ["export", "-o", export, os.path.join(DEMO, "data", "ZO0511.QXT")]):
            with self.subTest(arguments=arguments):
                result = run(self.program, *arguments)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertGreater(os.path.getsize(export), 0)


class FindingTheModule(Workspace):
    def test_drawn_by_the_module_beside_the_program_through_a_link(self):
        self.place_module(MODULE)
        link = os.path.join(self.tmp.name, "elsewhere", "odds")
        os.makedirs(os.path.dirname(link))
        os.symlink(self.program, link)
        output, result = self.chart(link)
        self.assertEqual(result.returncode, 0, result.stderr)
        root = ElementTree.parse(output).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")

    def test_a_module_that_cannot_be_had_is_said_and_nothing_drawn(self):
        not_ours = next(path for path in loaded_at_start(ODDS)
                        if os.path.basename(path).startswith("libcsv"))
        cases = [
            ("missing", None, "cannot open shared object file"),
            ("not a library", b"not a library\n" * 8, "invalid ELF header"),
            ("another library", not_ours, "undefined symbol: tarvex_chart_module"),
            ("another build", STALE_MODULE, "the chart module is of another build"),
        ]
        for case, contents, reason in cases:
            with self.subTest(case=case):
                if os.path.exists(self.module):
                    os.remove(self.module)
                if isinstance(contents, bytes):
                    os.makedirs(os.path.dirname(self.module), exist_ok=True)
                    with open(self.module, "wb") as module:
                        module.write(contents)
                elif contents is not None:
                    self.place_module(contents)
                output, result = self.chart(self.program)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                prefix = "tarvex-odds: cannot draw charts: %s: " % self.module
                self.assertTrue(result.stderr.startswith(prefix), result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertEqual(result.stderr.count(self.module), 1, result.stderr)
                self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    ODDS, MODULE, STALE_MODULE, DEMO = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:])
