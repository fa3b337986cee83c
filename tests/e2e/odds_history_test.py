"""tarvex-odds record, history and chart run as a user runs them, on real
odds files: the demo day and its readings through the day.
Usage: odds_history_test.py <tarvex-odds> <make-demo-day> <demo directory> [test]."""

import csv
import io
import json
import os
import resource
import shutil
import signal
import sqlite3
import stat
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

# The kinds of odds file `record` takes, and how many of the demo day's files
# are of them.
RECORDED_KINDS = "ZUWETSBM"
DEMO_FILES = None
TIME_LIMIT = 60


def run(*arguments, env=None, check=True, cwd=None):
    result = subprocess.run([ODDS, *arguments], capture_output=True, text=True, env=env,
                            cwd=cwd, timeout=TIME_LIMIT)
    if check and result.returncode != 0:
        raise AssertionError("tarvex-odds %s: %d\n%s" % (" ".join(arguments), result.returncode,
                                                        result.stderr))
    return result


def make_readings_at(directory, at):
    subprocess.run([MAKER, "--every-pool", "--at", at, directory], check=True, timeout=TIME_LIMIT)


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


# A recorder that reads a whole 2 GB file fails under this limit.
ADDRESS_SPACE_LIMIT = 1 << 30
PEAK_RESIDENT_LIMIT = 256 << 20


def built_with_address_sanitizer():
    """Its shadow memory needs far more address space than any limit."""
    with open(ODDS, "rb") as f:
        return b"__asan_init" in f.read()


def run_measured(arguments, address_space):
    """tarvex-odds under a limit of its address space (none where the
    sanitizer's shadow memory rules one out): its exit status, its peak
    resident size in bytes, its output and its errors."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        process = subprocess.Popen([ODDS, *arguments], stdout=out, stderr=err,
                                   preexec_fn=None if built_with_address_sanitizer() else limit)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return process.returncode, usage.ru_maxrss * 1024, out.read(), err.read()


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
        self.assertIn("recorded %d files of 24 races; 0 files unchanged;" % DEMO_FILES,
                      first.stdout)
        tables = ["race", "snapshot", "odds"]
        counts = [count(self.db, "SELECT count(*) FROM " + t) for t in tables]
        self.assertEqual(counts[:2], [24, DEMO_FILES])
        second = self.record()
        self.assertIn("recorded 0 files of 0 races; %d files unchanged;" % DEMO_FILES,
                      second.stdout)
        self.assertEqual([count(self.db, "SELECT count(*) FROM " + t) for t in tables], counts)

    def test_a_race_in_two_directories_is_recorded_once(self):
        copy = os.path.join(self.tmp.name, "copy")
        shutil.copytree(self.data, copy)
        result = run("record", "--db", self.db, "--settle-ms", "0", self.data, copy)
        self.assertIn("recorded %d files of 24 races; 0 files unchanged;" % DEMO_FILES,
                      result.stdout)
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
            self.assertEqual(connection.execute("PRAGMA user_version").fetchone()[0], 2)

    def test_a_new_database_is_private_and_the_rules_for_its_place_hold(self):
        home = os.path.join(self.tmp.name, "home")
        os.mkdir(home)
        os.chmod(home, 0o755)
        base = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
        # A relative XDG_DATA_HOME is ignored, as the base directory rules say.
        run("record", self.data, env=dict(base, HOME=home, XDG_DATA_HOME="xdg"), cwd=self.tmp.name)
        self.assertFalse(os.path.exists(os.path.join(self.tmp.name, "xdg")))
        made = os.path.join(home, ".local", "share", "tarvex", "history.sqlite")
        self.assertEqual(count(made), DEMO_FILES)
        modes = {path: stat.S_IMODE(os.stat(path).st_mode) for path in (
            made, os.path.dirname(made), os.path.join(home, ".local", "share"),
            os.path.join(home, ".local"), home)}
        self.assertEqual(list(modes.values()), [0o600, 0o700, 0o700, 0o700, 0o755], modes)
        # With neither, nothing is guessed.
        for environment in (base, dict(base, HOME="", XDG_DATA_HOME="data")):
            for arguments in (["record", self.data], ["history", "O0511.QXT"],
                              ["chart", "-o", "x.png", "O0511.QXT"]):
                result = run(*arguments, env=environment, check=False, cwd=self.tmp.name)
                self.assertEqual(result.returncode, 2, arguments)
                self.assertIn("--db must name it", result.stderr, arguments)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["data", "home"])

    def assert_refused_untouched(self, *said):
        """record, history and chart each refuse the database, saying `said`,
        and leave it byte for byte as it was."""
        with open(self.db, "rb") as f:
            before = f.read()
        for arguments in (["record", "--db", self.db, self.data],
                          ["history", "--db", self.db, "O0511.QXT"],
                          ["chart", "--db", self.db, "-o", self.db + ".png", "O0511.QXT"]):
            result = run(*arguments, check=False)
            self.assertEqual(result.returncode, 1, arguments)
            for words in said:
                self.assertIn(words, result.stderr, arguments)
        with open(self.db, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertFalse(os.path.exists(self.db + ".png"))

    def test_a_file_that_is_no_database_is_named_and_left_as_it_was(self):
        with open(self.db, "wb") as f:
            f.write(b"not a database, but a note of mine\n" * 200)
        self.assert_refused_untouched(self.db + ": ", "file is not a database")

    def test_a_database_of_a_future_version_is_refused_untouched(self):
        with sqlite3.connect(self.db) as connection:
            connection.execute("CREATE TABLE race (id INTEGER PRIMARY KEY)")
            connection.execute("PRAGMA user_version = 3")
        connection.close()
        self.assert_refused_untouched("version 3, newer than this program's 2", self.db)

    def test_a_huge_file_is_passed_over_and_every_other_race_recorded(self):
        # 2 GB that cost nothing on disk; the recorder may hold no more of it
        # than an odds file can be.
        huge = os.path.join(self.data, "UO0501.QXT")
        with open(huge, "r+b") as f:
            f.truncate(2 << 30)
        cut = os.path.join(self.data, "ZO0502.QXT")
        with open(cut, "r+b") as f:
            f.truncate(500)
        status, peak, out, err = run_measured(
            ["record", "--db", self.db, "--settle-ms", "0", self.data], ADDRESS_SPACE_LIMIT)
        self.assertEqual(status, 0, err)
        self.assertIn("recorded %d files of 24 races; 0 files unchanged; 1 file still being "
                      "written" % (DEMO_FILES - 2), out)
        self.assertIn(self.data + "\\UO0501.QXT: not an odds file (larger than any U file can "
                      "be, 2110 bytes at most); passed over", err)
        self.assertEqual(count(self.db), DEMO_FILES - 2)
        self.assertLess(peak, PEAK_RESIDENT_LIMIT)

    def test_bad_usage(self):
        cases = [
            (["record", "--db", self.db, os.path.join(self.tmp.name, "none")], 1, "no such directory"),
            (["history", "--db", self.db, "O0511.QXT"], 1, "no history database"),
            (["history", "--bet", "trifectas", "O0511.QXT"], 2, "trifectas"),
            (["history", "--date", "24.11.2024", "O0511.QXT"], 2, "not YYYY-MM-DD"),
            (["chart", "--bet", "trifectas", "-o", "x.png", "O0511.QXT"], 2, "trifectas"),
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
        # Any case of a format's name is that format.
        self.assertEqual(
            json.loads(run("history", "--db", self.db, "--bet", "quinella", "--format", "JSON",
                           path).stdout), as_json)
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
        # Tokyo's 12th race has no U file.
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

    def strokes_and_fills(self, svg):
        """The styles of the chart's paths drawn in the lines' width or with
        some transparency: the lines, bounds and bands of each horse."""
        styles = [path.get("style", "") for path in
                  ElementTree.parse(svg).getroot().iter("{http://www.w3.org/2000/svg}path")]
        return sorted(style for style in styles if "stroke-width:2;" in style
                      or "fill-opacity:0.15;" in style)

    def test_chart_of_place_draws_both_bounds_and_the_band(self):
        svg = os.path.join(self.tmp.name, "place.svg")
        result = run("chart", "--db", self.db, "--bet", "place", "--top", "3", "-o", svg,
                     "O0511.QXT")
        self.assertNotIn("tarvex-odds:", result.stderr)
        drawn = self.strokes_and_fills(svg)
        # Each horse: a solid lower bound, a dashed upper bound, a band.
        self.assertEqual(sum("stroke-dasharray" in s for s in drawn), 3, drawn)
        self.assertEqual(sum("stroke-width:2;" in s and "dasharray" not in s for s in drawn), 3)
        self.assertEqual(sum("fill-opacity:0.15;" in s for s in drawn), 3)
        colours = {s[s.index("rgb("):s.index(")", s.index("rgb(")) + 1] for s in drawn}
        self.assertEqual(len(colours), 3)
        # A bet of one value per horse has lines alone.
        win = os.path.join(self.tmp.name, "win.svg")
        run("chart", "--db", self.db, "--top", "3", "-o", win, "O0511.QXT")
        drawn = self.strokes_and_fills(win)
        self.assertEqual(len(drawn), 3)
        self.assertFalse(any("dasharray" in s or "opacity:0.15" in s for s in drawn))

    def test_chart_warns_when_no_font_has_japanese(self):
        # A font configuration of Latin fonts alone (or none at all).
        dejavu = "/usr/share/fonts/truetype/dejavu"
        fonts = dejavu if os.path.isdir(dejavu) else self.directory_of("no-fonts")
        config = os.path.join(self.tmp.name, "fonts.conf")
        with open(config, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                    "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n"
                    % (fonts, os.path.join(self.tmp.name, "font-cache")))
        for name in ("latin.png", "latin.svg"):
            chart = os.path.join(self.tmp.name, name)
            result = run("chart", "--db", self.db, "-o", chart, "O0511.QXT",
                         env=dict(os.environ, FONTCONFIG_FILE=config))
            self.assertIn(chart + ": warning: no installed font has the characters ",
                          result.stderr)
            self.assertIn("年", result.stderr)
            self.assertIn("fonts-noto-cjk", result.stderr)
            self.assertTrue(os.path.getsize(chart) > 0)
        # With the machine's own fonts, among them one with Japanese: none.
        # (A sanitizer build adds its own lines to standard error.)
        result = run("chart", "--db", self.db, "-o", os.path.join(self.tmp.name, "jc.png"),
                     "O0511.QXT")
        self.assertNotIn("tarvex-odds:", result.stderr)

    def directory_of(self, name):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path, exist_ok=True)
        return path


class EveryPool(Workspace):
    """The demo day with a file of every pool, read at 9:30, 12:00 and last."""

    def setUp(self):
        super().setUp()
        shutil.rmtree(self.data)
        for at in ("9:30", "12:00"):
            subprocess.run([MAKER, "--every-pool", "--at", at, self.data], check=True,
                           stdout=subprocess.DEVNULL, timeout=TIME_LIMIT)
            self.record()
        subprocess.run([MAKER, "--every-pool", self.data], check=True, stdout=subprocess.DEVNULL,
                       timeout=TIME_LIMIT)
        self.record()

    def history(self, *arguments):
        return run("history", "--db", self.db, *arguments, "O0511.QXT").stdout

    def test_trifecta_and_wide_in_every_form_and_chart(self):
        # Every file of every race; the pools of many combinations packed.
        self.assertEqual(count(self.db, "SELECT count(DISTINCT file) FROM snapshot"), 8)
        self.assertEqual(count(self.db, "SELECT count(*) FROM packed_odds"),
                         count(self.db, "SELECT count(*) FROM snapshot WHERE file IN "
                                        "('W', 'E', 'T', 'S', 'B')"))
        table = self.history("--bet", "trifecta").splitlines()
        for line in table:
            self.assertLessEqual(display_width(line), 80, line)
        self.assertIn("most popular of 4896", table[1])
        labels = table[2].split()
        self.assertTrue(all(len(label.split(">")) == 3 for label in labels), labels)
        self.assertEqual([line.split()[0] for line in table[3:]], ["09:30", "12:00", "15:37"])
        last = [float(v.rstrip("+")) for v in table[-1].split()[1:]]
        self.assertEqual(last, sorted(last))

        top = json.loads(self.history("--bet", "trifecta", "--top", "10", "--format", "json"))
        self.assertEqual(len(top["columns"]), 10)
        self.assertEqual(len(top["snapshots"]), 3)
        named = ["%d>%d>%d" % (c["first"], c["second"], c["third"]) for c in top["columns"]]
        self.assertEqual(named[:len(labels)], labels)
        as_csv = list(csv.reader(io.StringIO(
            self.history("--bet", "trifecta", "--top", "10", "--format", "csv"))))
        self.assertEqual(as_csv[0][2:], named)
        for row, snapshot in zip(as_csv[1:], top["snapshots"]):
            self.assertEqual(len(snapshot["status"]), 10)
            self.assertEqual([float(v.rstrip("+")) if v else None for v in row[2:]],
                             snapshot["odds"])

        wide = list(csv.reader(io.StringIO(self.history("--bet", "wide", "--format", "csv"))))
        self.assertEqual(wide[0][2:4], ["1-2_min", "1-2_max"])
        self.assertEqual(len(wide[0]), 2 + 2 * 153)
        for row in wide[1:]:
            for low, high in zip(row[2::2], row[3::2]):
                if low and high:
                    self.assertLessEqual(float(low), float(high.rstrip("+")))
        exacta = self.history("--bet", "exacta", "--top", "2").splitlines()
        self.assertEqual([len(label.split(">")) for label in exacta[2].split()], [2, 2])

        png = os.path.join(self.tmp.name, "trifecta.png")
        result = run("chart", "--db", self.db, "--bet", "trifecta", "--top", "10", "-o", png,
                     "O0511.QXT")
        self.assertNotIn("tarvex-odds:", result.stderr)
        with open(png, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (960, 600))
        svg = os.path.join(self.tmp.name, "trifecta.svg")
        run("chart", "--db", self.db, "--bet", "trifecta", "--top", "10", "-o", svg, "O0511.QXT")
        drawn = HistoryAndChart.strokes_and_fills(self, svg)
        self.assertEqual(len(drawn), 10, drawn)
        # Wide as place: each pair its two bounds and the band between.
        svg = os.path.join(self.tmp.name, "wide.svg")
        run("chart", "--db", self.db, "--bet", "wide", "--top", "3", "-o", svg, "O0511.QXT")
        drawn = HistoryAndChart.strokes_and_fills(self, svg)
        self.assertEqual(sum("stroke-dasharray" in s for s in drawn), 3, drawn)
        self.assertEqual(sum("fill-opacity:0.15;" in s for s in drawn), 3)

    def test_statuses_are_words(self):
        # The wide file's first three pairs: no money yet, scratched, and at
        # the field's largest value (records of 20 bytes after the header:
        # numbers, low and high in 7 columns each, the status byte).
        path = os.path.join(self.data, "WO0511.QXT")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        for k, (values, status) in enumerate([(b"    0.0    0.0", b"0"),
                                               (b"    0.0    0.0", b"-"),
                                               (b" 9999.9 9999.9", b"+")]):
            at = 143 + 20 * k
            data[at + 5:at + 20] = values + status
        with open(path, "wb") as f:
            f.write(data)
        self.record()
        wide = list(csv.reader(io.StringIO(self.history("--bet", "wide", "--format", "csv"))))
        self.assertEqual(wide[0][2:8], ["1-2_min", "1-2_max", "1-3_min", "1-3_max", "1-4_min",
                                        "1-4_max"])
        self.assertEqual(wide[-1][2:8], ["no_votes", "no_votes", "scratched", "scratched",
                                         "9999.9+", "9999.9+"])
        last = json.loads(self.history("--bet", "wide", "--format", "json"))["snapshots"][-1]
        self.assertEqual(last["status"][:4], ["no_votes", "scratched", "at_least", None])
        self.assertEqual(last["odds"][:3], [None, None, 9999.9])
        table = self.history("--bet", "wide", "--all").splitlines()
        self.assertEqual(table[-1].split()[1:4], ["no_votes", "scratched", "9999.9+"])


class Outputs(Workspace):
    """history -o and chart -o replace their file whole, never the database."""

    def setUp(self):
        super().setUp()
        self.record()
        self.table = run("history", "--db", self.db, "--format", "csv", "O0511.QXT").stdout

    def test_an_output_is_replaced_whole_keeping_its_mode(self):
        victim = os.path.join(self.tmp.name, "victim")
        with open(victim, "w") as f:
            f.write("someone's own\n")
        os.chmod(victim, 0o600)
        for command, name in ((["history", "--format", "csv"], "day.csv"),
                              (["chart"], "day.png"), (["chart"], "day.svg")):
            out = os.path.join(self.tmp.name, name)
            with open(out, "w") as f:
                f.write("an older output\n")
            os.chmod(out, 0o640)
            inode = os.stat(out).st_ino
            linked = os.path.join(self.tmp.name, "linked-" + name)
            os.symlink(victim, linked)
            for output in (out, linked):
                run(*command, "--db", self.db, "-o", output, "O0511.QXT")
                self.assertFalse(os.path.islink(output), output)
                with open(output, "rb") as f:
                    written = f.read()
                if name.endswith(".csv"):
                    self.assertEqual(written.decode().replace("\r\n", "\n"), self.table)
                else:
                    self.assertTrue(written.startswith(b"\x89PNG" if name.endswith(".png")
                                                       else b"<?xml"), output)
            self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o640, name)
            self.assertNotEqual(os.stat(out).st_ino, inode, name + " written in place")
        with open(victim) as f:
            self.assertEqual(f.read(), "someone's own\n")
        self.assertFalse([n for n in os.listdir(self.tmp.name) if n.startswith(".")])

    def test_the_database_is_never_an_output(self):
        with open(self.db, "rb") as f:
            before = f.read()
        link = os.path.join(self.tmp.name, "db.png")
        os.symlink(self.db, link)
        # Nor is the odds file named as the race.
        odds_file = os.path.join(self.data, "ZO0511.QXT")
        with open(odds_file, "rb") as f:
            odds = f.read()
        for arguments in (["history", "-o", self.db, "O0511.QXT"],
                          ["history", "-o", link, "O0511.QXT"],
                          ["chart", "-o", link, "O0511.QXT"], ["chart", "-o", self.db, "O0511.QXT"],
                          ["history", "-o", odds_file, odds_file]):
            result = run(*arguments, "--db", self.db, check=False)
            self.assertEqual(result.returncode, 2, arguments)
            self.assertIn("is one of %s's input files" % arguments[0], result.stderr)
            self.assertIn("nothing was written", result.stderr)
            self.assertEqual(result.stdout, "")
            self.assertTrue(os.path.islink(link))
        with open(self.db, "rb") as f:
            self.assertEqual(f.read(), before)
        with open(odds_file, "rb") as f:
            self.assertEqual(f.read(), odds)

    def test_a_write_that_fails_leaves_the_old_output(self):
        if os.geteuid() != 0:
            self.skipTest("a small disk needs a tmpfs mount, which needs root")
        disk = os.path.join(self.tmp.name, "disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs mount here: " + mounted.stderr.decode())
        self.addCleanup(subprocess.run, ["umount", disk])
        old = {}
        for name in ("day.csv", "day.png"):
            with open(os.path.join(disk, name), "w") as f:
                f.write("the old " + name + "\n")
            old[name] = "the old " + name + "\n"
        # Fill what is left, so that no new byte fits.
        filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(filler, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(filler)
        old["filler"] = None
        for command, name in ((["history", "--format", "csv"], "day.csv"), (["chart"], "day.png")):
            result = run(*command, "--db", self.db, "-o", os.path.join(disk, name), "O0511.QXT",
                         check=False)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(name + ": cannot be written: No space left on device", result.stderr)
            self.assertEqual(sorted(os.listdir(disk)), sorted(old))
            with open(os.path.join(disk, name)) as f:
                self.assertEqual(f.read(), old[name])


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
        # A reading every tenth of a second: passes fall between them however
        # busy the machine is.
        writer = subprocess.Popen(["sh", "-c", 'for m in $(seq 31 45); do "$0" --at 9:$m "$1"; '
                                   "sleep 0.1; done", MAKER, self.data])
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

    def test_the_feed_drops_a_file_of_records_a_reading(self):
        replay = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "..", "demo", "replay.sh")
        env = dict(os.environ, TARVEX_BUILD=os.path.dirname(os.path.dirname(ODDS)))
        target = os.path.join(self.tmp.name, "replay")
        feed = os.path.join(self.tmp.name, "feed")
        result = subprocess.run([replay, "--interval", "0", "--step", "120", "--feed", feed,
                                 target], capture_output=True, text=True, env=env,
                                timeout=TIME_LIMIT)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Only the times: the bracket exacta the records leave out is no news.
        self.assertEqual(result.stderr.splitlines()[1:], ["9:30", "11:30", "13:30", "15:30", "16:23"])
        # One file a reading, renamed into place: no hidden file left behind.
        self.assertEqual(sorted(os.listdir(feed)),
                         ["0930.txt", "1130.txt", "1330.txt", "1530.txt", "1623.txt"])
        # Imported in any order, the latest reading of each race wins: the day
        # as the last file has it.
        today = os.path.join(self.tmp.name, "today")
        os.mkdir(today)
        files = [os.path.join(feed, name) for name in ("1130.txt", "1623.txt", "0930.txt")]
        run("import", "--from", "jv-data", "-o", today, *files)
        exported = os.path.join(self.tmp.name, "exported.txt")
        run("export", "--to", "jv-data", "-o", exported, today)
        with open(exported, "rb") as a, open(os.path.join(feed, "1623.txt"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_each_reading_holds_every_pool_as_it_stood(self):
        replay = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "..", "demo", "replay.sh")
        env = dict(os.environ, TARVEX_BUILD=os.path.dirname(os.path.dirname(ODDS)))
        target = os.path.join(self.tmp.name, "replay")
        # A long interval holds the replay after its first reading.
        process = subprocess.Popen([replay, "--interval", "600", "--from", "10:00", target],
                                   stderr=subprocess.PIPE, text=True, env=env,
                                   start_new_session=True)

        def stop():
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
            process.communicate()
        self.addCleanup(stop)
        self.assertEqual(process.stderr.readline(),
                         "replaying 10:00 to 16:23 into %s/data\n" % target)
        self.assertEqual(process.stderr.readline(), "10:00\n")
        expected = os.path.join(self.tmp.name, "expected")
        subprocess.run([MAKER, "--every-pool", "--at", "10:00", expected], check=True,
                       timeout=TIME_LIMIT)

        def contents(directory):
            files = {}
            for name in os.listdir(directory):
                with open(os.path.join(directory, name), "rb") as f:
                    files[name] = f.read()
            return files
        played = contents(os.path.join(target, "data"))
        self.assertEqual(played, contents(expected))
        # The last races' files of every pool, their sales too, as they
        # stood hours before their posts.
        committed = contents(os.path.join(DEMO, "data"))
        self.assertEqual(set(played), set(committed))
        for kind in "ZUWETSBM":
            name = kind + "O0811.QXT"
            self.assertNotEqual(played[name], committed[name], name)

    def test_values_that_name_no_replay_are_refused(self):
        replay = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "..", "demo", "replay.sh")
        env = dict(os.environ, TARVEX_BUILD=os.path.dirname(os.path.dirname(ODDS)))
        target = os.path.join(self.tmp.name, "replay")
        cases = [
            (["--from", "25:00"], "--from 25:00"),
            (["--from", "9:99"], "--from 9:99"),
            (["--from", "9"], "--from 9"),
            (["--step", "0"], "--step 0"),
            (["--interval", "soon"], "--interval soon"),
            (["--from"], "--from needs a value"),
        ]
        for arguments, said in cases:
            with self.subTest(arguments=arguments):
                result = subprocess.run([replay, target, *arguments], capture_output=True,
                                        text=True, env=env, timeout=TIME_LIMIT)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(said, result.stderr)
                self.assertFalse(os.path.exists(target))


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
    DEMO_FILES = sum(name[0] in RECORDED_KINDS for name in os.listdir(os.path.join(DEMO, "data")))
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
