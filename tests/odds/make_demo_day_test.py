"""make-demo-day as a user runs it: with --every-pool it writes the committed
demo data exactly, each race with the other pools' files beside its Z and U
files; without it, the same Z and U files alone; in both forms --at replaces
only what changed.
Usage: make_demo_day_test.py <make-demo-day> <demo data directory> [test...]"""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

MAKER = None
DEMO_DATA = None

OTHER_KINDS = "WETSBM"


def run(*arguments):
    return subprocess.run([MAKER, *arguments], capture_output=True, text=True, timeout=60)


def files(directory):
    return {p.name: p.read_bytes() for p in pathlib.Path(directory).iterdir()}


class MakeDemoDay(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.out = pathlib.Path(self.dir.name) / "data"

    def test_every_pool_is_the_committed_demo_data(self):
        result = run("--every-pool", str(self.out))
        self.assertEqual(result.returncode, 0, result.stderr)
        made = files(self.out)
        committed = files(DEMO_DATA)
        self.assertEqual(made, committed)
        # Every race, even the two without a U or a Z file, has a
        # file of each other pool.
        plain = {n for n in committed if n[0] in "ZU"}
        bases = {name[1:] for name in plain}
        self.assertEqual(len(bases), 24)
        self.assertEqual(set(made), plain | {k + b for k in OTHER_KINDS for b in bases})
        self.assertIn("%d files" % len(made), result.stdout)
        # The Japan Cup's trifecta: its 4,896 records of 18 bytes.
        self.assertEqual(len(made["SO0511.QXT"]), 143 + 4896 * 18)

    def test_without_the_option_the_same_z_and_u_files_alone(self):
        result = run(str(self.out))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(files(self.out),
                         {n: b for n, b in files(DEMO_DATA).items() if n[0] in "ZU"})

    def test_readings_replace_only_the_files_that_changed(self):
        self.assertEqual(run("--every-pool", "--at", "10:00", str(self.out)).returncode, 0)
        inode = {n: os.stat(self.out / n).st_ino for n in files(self.out)}
        result = run("--every-pool", "--at", "10:01", str(self.out))
        self.assertEqual(result.returncode, 0, result.stderr)
        after = files(self.out)
        self.assertEqual(set(after), set(inode))  # nothing left beside them
        # Race 1 was run long before 10:00: its files stay; the last race's
        # odds and sales moved, each file renamed over the old.
        for kind in "ZUWETSBM":
            self.assertEqual(os.stat(self.out / (kind + "O0501.QXT")).st_ino,
                             inode[kind + "O0501.QXT"], kind)
        for kind in "UWETSM":
            self.assertNotEqual(os.stat(self.out / (kind + "O0812.QXT")).st_ino,
                                inode[kind + "O0812.QXT"], kind)
        # Without the option the same minute gives the Z and U files alone.
        plain = pathlib.Path(self.dir.name) / "plain"
        self.assertEqual(run("--at", "10:01", str(plain)).returncode, 0)
        self.assertEqual(files(plain), {n: b for n, b in after.items() if n[0] in "ZU"})

    def test_refusals_print_the_usage(self):
        for arguments in (["--every-pool"], ["--every-pool", "--at", "25:00", str(self.out)],
                          ["--all-pools", str(self.out)], []):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage: make-demo-day [--every-pool] DIRECTORY", result.stderr)
        self.assertFalse(self.out.exists())
        result = run("--every-pool", "--last-reading")
        self.assertEqual((result.returncode, result.stdout), (0, "16:23\n"))


if __name__ == "__main__":
    MAKER = sys.argv.pop(1)
    DEMO_DATA = sys.argv.pop(1)
    unittest.main()
