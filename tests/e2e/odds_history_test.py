"""tarvex-odds record, history and chart run as a user runs them, on real
odds files: the demo day and its readings through the day.
Usage: odds_history_test.py <tarvex-odds> <make-demo-day> <demo directory> [test]."""

import csv
import io
import json
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest
import xml.etree.ElementTree as ElementTree

ODDS = None
MAKER = None
DEMO = None

DEMO_FILES = 46
TIME_LIMIT = 60


def run(*arguments, env=None, check=True):
    result = subprocess.run([ODDS, *arguments], capture_output=True, text=True, env=env,
                            timeout=TIME_LIMIT)
    if check and result.returncode != 0:
        raise AssertionError("tarvex-odds %s: %d\n%s" % (" ".join(arguments), result.returncode,
                                                        result.stderr))
    return result


def make_readings_at(directory, at):
    subprocess.run([MAKER, "--at", at, directory], check=True, timeout=TIME_LIMIT)


def count(db, sql="SELECT count(*) FROM snapshot"):
    with sqlite3.connect(db) as connection:
        return connection.execute(sql).fetchone()[0]


def recorded(db):
    """Snapshots in the database; 0 before the recorder has made its schema."""
    if not os.path.exists(db):
        return 0
    try:
        return count(db)
    except sqlite3.OperationalError:
        return 0


def poll(condition, what, limit=TIME_LIMIT):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.01)
    raise AssertionError("timed out waiting for " + what)


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


class Workspace(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.data = os.path.join(self.tmp.name, "data")
        shutil.copytree(os.path.join(DEMO, "data"), self.data)
        self.db = os.path.join(self.tmp.name, "history.sqlite")

    def record(self, *extra):
        return run("record", "--db", self.db, "--settle-ms", "0", *extra, self.data)

    def start(self, *arguments):
        process = subprocess.Popen([ODDS, *arguments], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)

        def stop():
            if process.poll() is None:
                process.kill()
            process.communicate()
        self.addCleanup(stop)
        return process


class Record(Workspace):
    def test_the_same_contents_twice_add_nothing(self):
        first = self.record()
        self.assertIn("recorded %d, unchanged 0" % DEMO_FILES, first.stdout)
        tables = ["race", "snapshot", "odds"]
        counts = [count(self.db, "SELECT count(*) FROM " + t) for t in tables]
        self.assertEqual(counts[:2], [24, DEMO_FILES])
        second = self.record()
        self.assertIn("recorded 0, unchanged %d" % DEMO_FILES, second.stdout)
        self.assertEqual([count(self.db, "SELECT count(*) FROM " + t) for t in tables], counts)

    def test_a_race_in_two_directories_is_recorded_once(self):
        copy = os.path.join(self.tmp.name, "copy")
        shutil.copytree(self.data, copy)
        result = run("record", "--db", self.db, "--settle-ms", "0", self.data, copy)
        self.assertIn("recorded %d, unchanged 0" % DEMO_FILES, result.stdout)
        self.assertEqual(result.stderr.count("left out, as an earlier directory holds this race"),
                         DEMO_FILES)
        self.assertEqual(count(self.db), DEMO_FILES)

    def test_the_default_database_is_made_with_its_directory(self):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.tmp.name, "xdg"))
        run("record", self.data, env=env)
        made = os.path.join(self.tmp.name, "xdg", "tarvex", "history.sqlite")
        self.assertEqual(count(made), DEMO_FILES)
        with sqlite3.connect(made) as connection:
            self.assertEqual(connection.execute("PRAGMA journal_mode").fetchone()[0], "wal")
            self.assertEqual(connection.execute("PRAGMA user_version").fetchone()[0], 1)

    def test_a_database_of_a_future_version_is_refused_untouched(self):
        with sqlite3.connect(self.db) as connection:
            connection.execute("CREATE TABLE race (id INTEGER PRIMARY KEY)")
            connection.execute("PRAGMA user_version = 2")
        connection.close()
        with open(self.db, "rb") as f:
            before = f.read()
        for arguments in (["record", "--db", self.db, self.data],
                          ["history", "--db", self.db, "O0511.QXT"],
                          ["chart", "--db", self.db, "-o", self.db + ".png", "O0511.QXT"]):
            result = run(*arguments, check=False)
            self.assertEqual(result.returncode, 1, arguments)
            self.assertIn("version 2, newer than this program's 1", result.stderr)
            self.assertIn(self.db, result.stderr)
        with open(self.db, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertFalse(os.path.exists(self.db + ".png"))

    def test_bad_usage(self):
        cases = [
            (["record", "--db", self.db, os.path.join(self.tmp.name, "none")], 1, "no such directory"),
            (["history", "--db", self.db, "O0511.QXT"], 1, "no history database"),
            (["history", "--bet", "trifecta", "O0511.QXT"], 2, "trifecta"),
            (["history", "--date", "24.11.2024", "O0511.QXT"], 2, "not YYYY-MM-DD"),
            (["chart", "--bet", "place", "-o", "x.png", "O0511.QXT"], 2, "place"),
            (["chart", "O0511.QXT"], 2, "--output"),
        ]
        for arguments, status, message in cases:
            result = run(*arguments, check=False)
            self.assertEqual(result.returncode, status, arguments)
            self.assertIn(message, result.stderr, arguments)


class HistoryAndChart(Workspace):
    """Three readings of the day: 9:30, 12:00 and the last."""

    TIMES = ["9:30", "12:00", "16:30"]

    def setUp(self):
        super().setUp()
        for at in self.TIMES:
            make_readings_at(self.data, at)
            self.record()

    def test_table_fits_80_columns_with_the_ten_most_popular(self):
        table = run("history", "--db", self.db, "O0511.QXT").stdout.splitlines()
        self.assertTrue(table[0].startswith("O0511.QXT 2024年11月24日 東京 11R ジャパンカップ"))
        for line in table:
            self.assertLessEqual(display_width(line), 80, line)
        header = table[2].split()
        rows = [line.split() for line in table[3:]]
        self.assertEqual(len(header), 10)
        self.assertEqual([row[0] for row in rows], ["09:30", "12:00", "15:37"])
        last = [float(v) for v in rows[-1][1:]]
        self.assertEqual(last, sorted(last))  # most popular first
        self.assertEqual(header[0], "17")
        # The favourite shortens through the day.
        self.assertGreater(float(rows[0][1]), float(rows[-1][1]))
        everything = run("history", "--db", self.db, "--all", "O0511.QXT").stdout.splitlines()
        self.assertEqual(everything[1].split(), [str(n) for n in range(1, 19)])

    def test_csv_and_json_give_the_same_values(self):
        path = os.path.join(self.data, "UO0511.QXT")
        as_csv = list(csv.reader(io.StringIO(
            run("history", "--db", self.db, "--bet", "quinella", "--format", "csv", path).stdout)))
        as_json = json.loads(
            run("history", "--db", self.db, "--bet", "quinella", "--format", "json", path).stdout)
        self.assertEqual(as_csv[0][:3], ["as_of", "recorded_at", "1-2"])
        self.assertEqual(len(as_csv[0]), 2 + 153)
        self.assertEqual(len(as_csv), 1 + 3)
        self.assertEqual(as_json["race"], "O0511.QXT")
        self.assertEqual(as_json["date"], "2024-11-24")
        self.assertEqual(as_json["name"][0], "ジャパンカップ（Ｇ１）")
        self.assertEqual(as_json["bet"], "quinella")
        self.assertEqual(len(as_json["columns"]), 153)
        self.assertEqual(as_json["columns"][0], {"first": 1, "second": 2})
        for row, snapshot in zip(as_csv[1:], as_json["snapshots"]):
            self.assertEqual(row[0], snapshot["as_of"])
            self.assertEqual([float(v) for v in row[2:]], snapshot["odds"])

        place = list(csv.reader(io.StringIO(run(
            "history", "--db", self.db, "--bet", "place", "--format", "csv", "O0511.QXT").stdout)))
        self.assertEqual(place[0][2:4], ["1_min", "1_max"])
        for row in place[1:]:
            for low, high in zip(row[2::2], row[3::2]):
                self.assertLessEqual(float(low), float(high))

    def test_the_date_and_a_race_not_recorded(self):
        self.assertEqual(run("history", "--db", self.db, "--date", "2024-11-24",
                             "O0801.QXT").returncode, 0)
        for arguments in (["--date", "2024-11-25", "O0511.QXT"], ["O9999.QXT"]):
            result = run("history", "--db", self.db, *arguments, check=False)
            self.assertEqual(result.returncode, 2)
            self.assertIn("no race O", result.stderr)

    def test_a_bet_whose_file_the_race_lacks(self):
        # Tokyo's 12th race has only a Z file.
        for command in (["history"], ["chart", "-o", os.path.join(self.tmp.name, "q.png")]):
            result = run(*command, "--db", self.db, "--bet", "quinella", "O0512.QXT", check=False)
            self.assertEqual(result.returncode, 2)
            self.assertIn("no quinella odds of O0512.QXT on 2024-11-24 recorded", result.stderr)

    def test_chart_png_and_svg(self):
        png = os.path.join(self.tmp.name, "jc.png")
        run("chart", "--db", self.db, "-o", png, "O0511.QXT")
        with open(png, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (960, 600))

        svg = os.path.join(self.tmp.name, "jc.svg")
        run("chart", "--db", self.db, "--bet", "quinella", "--top", "3", "-o", svg, "O0511.QXT")
        root = ElementTree.parse(svg).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual((root.get("width"), root.get("height")), ("960pt", "600pt"))
        self.assertGreater(len(root.findall(".//{http://www.w3.org/2000/svg}path")), 3)

        result = run("chart", "--db", self.db, "-o", os.path.join(self.tmp.name, "x.gif"),
                     "O0511.QXT", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(".png or .svg", result.stderr)


class Watch(Workspace):
    def watch_one_change(self, *extra):
        recorder = self.start("record", "--db", self.db, "--watch", *extra, self.data)
        poll(lambda: recorded(self.db) == DEMO_FILES, "the first pass")
        make_readings_at(self.data, "9:31")
        poll(lambda: recorded(self.db) == 2 * DEMO_FILES, "the changed files' pass")
        recorder.send_signal(signal.SIGINT)
        self.assertEqual(recorder.wait(TIME_LIMIT), 0)

    def test_inotify(self):
        self.watch_one_change()

    def test_polling(self):
        self.watch_one_change("--poll")

    def test_the_directory_gone_and_back_is_recorded_again(self):
        away = os.path.join(self.tmp.name, "away")
        ways = [
            ("removed and made again", lambda: shutil.rmtree(self.data),
             lambda: os.mkdir(self.data)),
            ("renamed away and back", lambda: os.rename(self.data, away),
             lambda: os.rename(away, self.data)),
        ]
        for extra in ([], ["--poll"]):
            for n, (way, go, back) in enumerate(ways):
                with self.subTest(way=way, extra=extra):
                    self.db = os.path.join(self.tmp.name, "%d%s.sqlite" % (n, "".join(extra)))
                    if not os.path.isdir(self.data):
                        shutil.copytree(os.path.join(DEMO, "data"), self.data)
                    recorder = self.start("record", "--db", self.db, "--watch", *extra,
                                          self.data)
                    poll(lambda: recorded(self.db) == DEMO_FILES, "the first pass")
                    go()
                    # Long enough for the recorder to hear of it, by news or by looking.
                    time.sleep(3)
                    back()
                    make_readings_at(self.data, "9:31")
                    poll(lambda: recorded(self.db) == 2 * DEMO_FILES, "the pass after it is back")
                    make_readings_at(self.data, "9:32")
                    poll(lambda: recorded(self.db) == 3 * DEMO_FILES, "and the one after")
                    recorder.send_signal(signal.SIGINT)
                    self.assertEqual(recorder.wait(TIME_LIMIT), 0)
                    # Said when it went and when it came back, nothing else.
                    self.assertEqual(recorder.stderr.read(), (
                        "tarvex-odds: %s: the directory is gone; it is recorded again once it "
                        "is back\ntarvex-odds: %s: back; recording it again\n")
                        % (self.data, self.data))

    def test_a_reader_always_sees_whole_passes(self):
        recorder = self.start("record", "--db", self.db, "--watch", "--settle-ms", "20", self.data)
        poll(lambda: recorded(self.db) == DEMO_FILES, "the first pass")
        writer = subprocess.Popen(["sh", "-c", 'for m in $(seq 31 45); do "$0" --at 9:$m "$1"; '
                                   "done", MAKER, self.data])
        seen = {}
        reads = 0
        while True:
            with sqlite3.connect(self.db) as connection:
                passes = connection.execute(
                    "SELECT s.recorded_at, count(DISTINCT s.id), count(o.snapshot_id) FROM snapshot s "
                    "LEFT JOIN odds o ON o.snapshot_id = s.id GROUP BY s.recorded_at").fetchall()
                rows_per_file = connection.execute(
                    "SELECT s.race_id, s.file, count(DISTINCT n) FROM (SELECT s.id, s.race_id, "
                    "s.file, (SELECT count(*) FROM odds WHERE snapshot_id = s.id) AS n "
                    "FROM snapshot s) s GROUP BY s.race_id, s.file").fetchall()
            connection.close()
            for recorded_at, snapshots, rows in passes:
                self.assertEqual(seen.setdefault(recorded_at, (snapshots, rows)), (snapshots, rows))
            # Every snapshot of a file holds all its rows.
            self.assertTrue(all(n == 1 for _, _, n in rows_per_file), rows_per_file)
            shown = json.loads(run("history", "--db", self.db, "O0511.QXT",
                                   "--format", "json").stdout)
            for snapshot in shown["snapshots"]:
                self.assertEqual(len(snapshot["odds"]), 18)
            reads += 1
            if writer.poll() is not None and shown["snapshots"][-1]["as_of"] == "09:45":
                break
        self.assertEqual(writer.wait(), 0)
        self.assertGreater(len(seen), 2)
        recorder.send_signal(signal.SIGTERM)
        self.assertEqual(recorder.wait(TIME_LIMIT), 0)


class TwoRecorders(Workspace):
    """Two `record` processes on one database at once."""

    def record_twice_at_once(self):
        recorders = [self.start("record", "--db", self.db, self.data) for _ in range(2)]
        outputs = [r.communicate(timeout=TIME_LIMIT) for r in recorders]
        for recorder, (_, stderr) in zip(recorders, outputs):
            self.assertEqual(recorder.returncode, 0, stderr)
        return [out for out, _ in outputs]

    def test_each_reading_is_stored_once(self):
        # The first time on a database that does not exist yet: both make it.
        for at, total in ((None, DEMO_FILES), ("9:31", 2 * DEMO_FILES)):
            if at:
                make_readings_at(self.data, at)
            self.record_twice_at_once()
            self.assertEqual(count(self.db), total)
            with sqlite3.connect(self.db) as connection:
                twice = connection.execute(
                    "SELECT count(*) FROM (SELECT race_id, file, sha256 FROM snapshot "
                    "GROUP BY race_id, file, sha256 HAVING count(*) > 1)").fetchone()[0]
            connection.close()
            self.assertEqual(twice, 0)

    def test_a_database_locked_too_long_is_said_plainly(self):
        self.record()
        make_readings_at(self.data, "9:31")
        holder = sqlite3.connect(self.db, isolation_level=None)
        self.addCleanup(holder.close)
        holder.execute("BEGIN IMMEDIATE")
        result = run("record", "--db", self.db, self.data, check=False)
        holder.execute("ROLLBACK")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(self.db + ": another program kept the database locked for over 30 seconds",
                      result.stderr)
        self.assertEqual(count(self.db), DEMO_FILES)


class Replay(Workspace):
    def test_the_whole_day_recorded_ends_in_the_demo_data(self):
        replay = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "..", "demo", "replay.sh")
        env = dict(os.environ, TARVEX_BUILD=os.path.dirname(os.path.dirname(ODDS)))
        target = os.path.join(self.tmp.name, "replay")
        arguments = [replay, "--interval", "0", "--step", "120", "--record", self.db, target]
        result = subprocess.run(arguments, capture_output=True, text=True, env=env,
                                timeout=TIME_LIMIT)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Two hours a step, and the last reading of the day at the end.
        self.assertEqual(result.stderr.splitlines()[1:], ["9:30", "11:30", "13:30", "15:30", "16:23"])
        with open(os.path.join(target, "tarvex.env")) as f:
            self.assertEqual(f.read(), "[TOSKA]=data\n")
        names = sorted(os.listdir(os.path.join(target, "data")))
        self.assertEqual(names, sorted(os.listdir(os.path.join(DEMO, "data"))))
        for name in names:
            with open(os.path.join(target, "data", name), "rb") as a, \
                    open(os.path.join(DEMO, "data", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        times = [s["as_of"] for s in json.loads(run(
            "history", "--db", self.db, "--format", "json", "O0511.QXT").stdout)["snapshots"]]
        self.assertEqual(times, ["09:30", "11:30", "13:30", "15:30", "15:37"])
        again = subprocess.run(arguments, capture_output=True, text=True, env=env,
                               timeout=TIME_LIMIT)
        self.assertEqual(again.returncode, 1)
        self.assertIn("exists", again.stderr)


class Interrupted(Workspace):
    """A pass over 1,200 races, stopped while it writes."""

    RACES = 1200

    def setUp(self):
        super().setUp()
        shutil.rmtree(self.data)
        os.mkdir(self.data)
        with open(os.path.join(DEMO, "data", "ZO0511.QXT"), "rb") as f:
            z = f.read()
        with open(os.path.join(DEMO, "data", "UO0511.QXT"), "rb") as f:
            u = f.read()
        for n in range(self.RACES):
            for letter, data in (("Z", z), ("U", u)):
                with open(os.path.join(self.data, "%sO%05d.QXT" % (letter, n)), "wb") as f:
                    f.write(data)

    def wait_for_the_pass_to_write(self):
        wal = self.db + "-wal"
        poll(lambda: os.path.exists(wal) and os.path.getsize(wal) > 1 << 20, "the pass's writes")

    def check_whole(self, expected):
        with sqlite3.connect(self.db) as connection:
            self.assertEqual(connection.execute("PRAGMA integrity_check").fetchone()[0], "ok")
            self.assertEqual(connection.execute("SELECT count(*) FROM snapshot").fetchone()[0],
                             expected)
            self.assertEqual(connection.execute("SELECT count(*) FROM odds").fetchone()[0],
                             expected // 2 * (2 * 18 + 36 + 153))
        connection.close()

    def test_sigterm_ends_watch_after_the_pass(self):
        recorder = self.start("record", "--db", self.db, "--watch", self.data)
        self.wait_for_the_pass_to_write()
        recorder.send_signal(signal.SIGTERM)
        self.assertEqual(recorder.wait(TIME_LIMIT), 0)
        self.check_whole(2 * self.RACES)

    def test_killed_mid_pass_leaves_the_passes_before(self):
        recorder = self.start("record", "--db", self.db, self.data)
        self.wait_for_the_pass_to_write()
        recorder.kill()
        recorder.wait(TIME_LIMIT)
        self.check_whole(0)
        self.record()
        self.check_whole(2 * self.RACES)


if __name__ == "__main__":
    ODDS, MAKER, DEMO = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
