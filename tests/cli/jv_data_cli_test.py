"""tarvex-odds with the racing authority's odds records, as a user runs it:
the demo day exported with --to jv-data stands in for a file of records from
the feed; it is imported into an empty directory, readings come in any order,
and files of another day are kept unless --force.

Usage: jv_data_cli_test.py <tarvex-odds> <demo directory>"""

import os
import random
import subprocess
import sys
import tempfile
import unittest

TOOL = None
DEMO = None

# Bytes of a record's announcement time, hhmm (from 0), and of a record's
# first win odds, in an O1 record (both from the published layout).
HOUR_MINUTE = slice(31, 35)
FIRST_WIN_ODDS = slice(45, 49)
# The dates every record carries: made yyyymmdd, the race's mmdd, and the
# announcement's MMDD.
MADE = slice(3, 11)
RACE_MONTH_DAY = slice(15, 19)
ANNOUNCED_MONTH_DAY = slice(27, 31)


def run(*args, stdin=None):
    return subprocess.run([TOOL, *args], capture_output=True, input=stdin)


def records_of(data):
    done = run("export", "--to", "jv-data", data)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout


def changed(records, hour_minute=None, win=None, month_day=None):
    """The records, one a list item, with another announcement time, an O1's
    first win odds or another race day (of the same year)."""
    lines = []
    for line in records.split(b"\r\n"):
        if not line:
            continue
        line = bytearray(line)
        if hour_minute is not None:
            line[HOUR_MINUTE] = hour_minute.encode()
        if win is not None and line.startswith(b"O1"):
            line[FIRST_WIN_ODDS] = win.encode()
        if month_day is not None:
            line[MADE.start + 4:MADE.stop] = month_day.encode()
            line[RACE_MONTH_DAY] = month_day.encode()
            line[ANNOUNCED_MONTH_DAY] = month_day.encode()
        lines.append(bytes(line) + b"\r\n")
    return lines


class JvData(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.demo_data = os.path.join(DEMO, "data")
        self.records = records_of(self.demo_data)

    def directory(self, name):
        path = os.path.join(self.temp.name, name)
        os.mkdir(path)
        return path

    def write(self, name, data):
        path = os.path.join(self.temp.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_the_demo_day_through_the_records_and_back(self):
        lines = self.records.split(b"\r\n")[:-1]
        self.assertTrue(all(line[:2] in (b"O1", b"O2", b"O3", b"O4", b"O5", b"O6")
                            for line in lines))
        out = self.directory("day")
        done = run("import", "--from", "jv-data", "-o", out, self.write("day.txt", self.records))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertIn(b"imported 24 races", done.stdout)
        # The same files by name as the demo day, but the bracket exacta (the
        # racing authority sells none).
        demo_names = sorted(n for n in os.listdir(self.demo_data)
                            if n.endswith(".QXT") and not n.startswith("B"))
        self.assertEqual(sorted(os.listdir(out)), demo_names)
        self.assertEqual(run("check", out).returncode, 0)
        self.assertEqual(records_of(out), self.records)
        # The header's place, and the race-name area left blank.
        with open(os.path.join(out, "ZO0511.QXT"), "rb") as f:
            header = f.read(143)
        self.assertEqual(header[28:32], "東京".encode("cp932"))
        self.assertEqual(header[48:140], b" " * 92)

    def test_standard_input_and_lf_line_ends(self):
        out = self.directory("day")
        done = run("import", "--from", "jv-data", "-o", out, "-",
                   stdin=self.records.replace(b"\r\n", b"\n"))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(records_of(out), self.records)

    def test_readings_in_any_order_the_latest_wins(self):
        # Three races, as each import waits on the disk for every file.
        few = b"".join(line + b"\r\n" for line in self.records.split(b"\r\n")
                       if line[19:21] == b"05" and line[25:27] in (b"01", b"02", b"03"))
        readings = [changed(few, "10%02d" % (5 * i), "%04d" % (100 + i)) for i in range(4)]
        alone = self.directory("alone")
        run("import", "--from", "jv-data", "-o", alone,
            self.write("latest.txt", b"".join(readings[-1])))
        latest = records_of(alone)
        shuffled = [line for reading in readings for line in reading]
        random.Random(19).shuffle(shuffled)
        at_once = self.directory("at_once")
        done = run("import", "--from", "jv-data", "-o", at_once,
                   self.write("all.txt", b"".join(shuffled)))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(records_of(at_once), latest)

        one_by_one = self.directory("one_by_one")
        order = [0, 3, 1, 2]
        notes = b""
        for i in order:
            done = run("import", "--from", "jv-data", "-o", one_by_one,
                       self.write("reading%d.txt" % i, b"".join(readings[i])))
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            notes += done.stderr
        self.assertEqual(records_of(one_by_one), latest)
        self.assertIn(b"(race O0502.QXT): warning: the directory holds a later reading of this "
                      b"race (10:15) than this one (10:05); passed over", notes)

    def test_another_day_is_refused_unless_forced(self):
        out = self.directory("day")
        run("import", "--from", "jv-data", "-o", out, self.write("day.txt", self.records))
        before = records_of(out)
        next_day = b"".join(changed(self.records, month_day="1201"))
        path = self.write("next.txt", next_day)
        done = run("import", "--from", "jv-data", "-o", out, path)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"the directory holds this race's odds of 2024-11-24, another day than "
                      b"this reading's 2024-12-01; nothing written for this race (--force "
                      b"replaces them)", done.stderr)
        self.assertEqual(records_of(out), before)
        done = run("import", "--from", "jv-data", "--force", "-o", out, path)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(records_of(out), next_day)

    def test_a_bad_record_refuses_its_race_and_the_others_are_written(self):
        lines = self.records.split(b"\r\n")[:-1]
        # The first race's O2 record cut short, the last record's kind unknown
        # (the last race in the viewer's order, which export keeps).
        spoilt = list(lines)
        o2 = next(i for i, line in enumerate(spoilt) if line.startswith(b"O2"))
        spoilt[o2] = spoilt[o2][:1000]
        spoilt[-1] = b"X9" + spoilt[-1][2:]
        out = self.directory("day")
        done = run("import", "--from", "jv-data", "-o", out,
                   self.write("bad.txt", b"\r\n".join(spoilt) + b"\r\n"))
        self.assertEqual(done.returncode, 2)
        err = done.stderr.decode()
        self.assertIn("bad.txt: line %d: an O2 record is 2040 bytes before its line end; this "
                      "one is 1000; race O0501.QXT of 2024-11-24 is not written" % (o2 + 1), err)
        self.assertIn("bad.txt: line %d: the record kind (bytes 1 to 2) is \"X9\", not O1 to "
                      "O6; race O0512.QXT of 2024-11-24 is not written" % len(spoilt), err)
        self.assertIn(b"imported 22 races", done.stdout)
        names = os.listdir(out)
        self.assertNotIn("ZO0501.QXT", names)
        self.assertNotIn("ZO0512.QXT", names)
        self.assertIn("ZO0502.QXT", names)


if __name__ == "__main__":
    TOOL, DEMO = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
