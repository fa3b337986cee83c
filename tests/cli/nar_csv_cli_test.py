"""Local racing's odds table through tarvex-odds as a user runs it: the demo
day exported as the table and imported into an empty directory, a table in
Shift-JIS with CR LF from standard input, and a table with bad rows, whose
races are refused by line and column while the others are written.

Usage: nar_csv_cli_test.py <tarvex-odds> <demo directory>"""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None
DEMO = None

HEADER = "競馬場,競走年月日,レース番号,賭式,番号1,番号2,番号3,オッズ,オッズ（最大）,人気"


def run(*args, stdin=None):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=60)


class NarCsv(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)

    def directory(self, name):
        path = os.path.join(self.temp.name, name)
        os.mkdir(path)
        return path

    def test_the_demo_day_through_the_table_and_back(self):
        data = os.path.join(DEMO, "data")
        table = os.path.join(self.temp.name, "day.csv")
        done = run("export", "--to", "nar-csv", "-o", table, data)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        with open(table, encoding="utf-8", newline="") as f:
            lines = f.read().split("\r\n")
        self.assertEqual(lines[0], HEADER)
        self.assertIn("東京,2024/11/24,11,3連単,", "\n".join(lines))

        into = self.directory("day")
        done = run("import", "--from", "nar-csv", "-o", into, table)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertIn("imported 24 races", done.stdout.decode())
        # Every odds file of the demo day by the same name; the table holds no sales.
        expected = sorted(n for n in os.listdir(data)
                          if n.endswith(".QXT") and not n.startswith("M"))
        self.assertEqual(sorted(os.listdir(into)), expected)
        self.assertEqual(run("check", into).returncode, 0)

        again = run("export", "--to", "nar-csv", into)
        self.assertEqual(again.returncode, 0, again.stderr.decode())
        with open(table, "rb") as f:
            self.assertEqual(again.stdout, f.read())

    def test_shift_jis_from_standard_input(self):
        # Another header's spelling, full-width numbers, a scratched horse.
        rows = ["競馬場,競走年月日,レース番号,賭式,番号１,番号２,番号３,オッズ,オッズ(最大),人気",
                "名古屋,2026年12月20日,７Ｒ,単勝,1,,,2.5,,1",
                "名古屋,2026年12月20日,７Ｒ,単勝,2,,,取消,,",
                "名古屋,2026年12月20日,７Ｒ,馬単,1,2,,１２．５,,1",
                "名古屋,2026年12月20日,７Ｒ,馬単,2,1,,取消,,"]
        table = ("\r\n".join(rows) + "\r\n").encode("cp932")
        into = self.directory("nagoya")
        done = run("import", "--from", "nar-csv", "-o", into, "-", stdin=table)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(sorted(os.listdir(into)), ["EO4807.QXT", "ZO4807.QXT"])
        with open(os.path.join(into, "ZO4807.QXT"), "rb") as f:
            header = f.read(143)
        self.assertEqual(header[28:32], "名古".encode("cp932"))
        out = run("export", "--to", "nar-csv", into).stdout.decode("utf-8")
        self.assertEqual(out.split("\r\n")[1:-1], [
            "名古屋,2026/12/20,7,単勝,1,,,2.5,,1",
            "名古屋,2026/12/20,7,単勝,2,,,0.0,,",
            "名古屋,2026/12/20,7,複勝,1,,,0.0,0.0,",
            "名古屋,2026/12/20,7,複勝,2,,,0.0,0.0,",
            "名古屋,2026/12/20,7,馬単,1,2,,12.5,,1",
            "名古屋,2026/12/20,7,馬単,2,1,,取消,,"])

    def test_bad_rows_refuse_their_races_and_the_others_are_written(self):
        rows = [HEADER,
                "大井,2026/12/20,1,単勝,1,,,2.0,,",
                "大井,2026/12/20,2,単勝,1,,,2.0,,",
                "大井,2026/12/20,2,馬券,1,,,2.0,,",
                "大井,2026/12/20,3,単勝,1,,,2.0,,",
                "どこか,2026/12/20,3,単勝,1,,,2.0,,"]
        table = os.path.join(self.temp.name, "bad.csv")
        with open(table, "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(rows) + "\n")
        into = self.directory("oi")
        done = run("import", "--from", "nar-csv", "-o", into, table)
        self.assertEqual(done.returncode, 2)
        errors = done.stderr.decode()
        self.assertIn(table + ": line 4, column 賭式 (race O4402.QXT): \"馬券\" is no pool", errors)
        self.assertIn(table + ": line 6, column 競馬場: \"どこか\" is no racecourse", errors)
        self.assertEqual(sorted(os.listdir(into)), ["ZO4401.QXT", "ZO4403.QXT"])


if __name__ == "__main__":
    TOOL, DEMO = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
