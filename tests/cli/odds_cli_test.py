"""tarvex-odds run as a user runs it, on real files: the demo day and the
odds file maker's files round trip byte for byte, refusals write nothing,
odd directory entries are passed over as the catalogue passes them, and
imports racing a reader never show it half a file.

Usage: odds_cli_test.py <tarvex-odds> <make-odds> <demo directory> [test...]"""

import csv
import io
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = None
MAKER = None
DEMO = None

TIME_LIMIT = 60.0


def run(*args, stdin=None, cwd=None):
    return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, cwd=cwd,
                          timeout=TIME_LIMIT)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def files_of(directory):
    """Every entry of a directory, name -> bytes (None for what is no file)."""
    out = {}
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        out[name] = read_bytes(path) if os.path.isfile(path) else None
    return out


def stat_of(directory):
    return {name: (s.st_size, s.st_mtime_ns, s.st_ino) for name in os.listdir(directory)
            for s in [os.lstat(os.path.join(directory, name))]}


class Scratch(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.root = self.temp.name

    def directory(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, name, data):
        path = os.path.join(self.root, name)
        with open(path, "wb" if isinstance(data, bytes) else "w", **(
                {} if isinstance(data, bytes) else {"encoding": "utf-8"})) as f:
            f.write(data)
        return path

    def export(self, *args):
        result = run("export", *args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stdout


class RoundTrip(Scratch):
    def assert_round_trip(self, originals, fmt):
        exported = self.write("races." + fmt, self.export("--format", fmt, originals))
        imported = self.directory("imported-" + fmt)
        result = run("import", "-o", imported, exported)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        before, after = files_of(originals), files_of(imported)
        self.assertEqual(sorted(before), sorted(after))
        for name, data in before.items():
            # CR LF files come back with LF: the same race, other bytes.
            if b"\r" not in data:
                self.assertEqual(after[name], data, "%s (%s)" % (name, fmt))
        # Field for field, every file: the export of the copies is the same.
        self.assertEqual(self.export("--format", "jsonl", imported),
                         self.export("--format", "jsonl", originals))
        return before

    def test_the_demo_day_in_every_format(self):
        data = os.path.join(DEMO, "data")
        for fmt in ("json", "jsonl", "csv"):
            before = self.assert_round_trip(data, fmt)
        self.assertGreater(sum(b"\r" not in d for d in before.values()), 40)

    def test_the_makers_files(self):
        description = self.write("races.txt", """
file ZO0101.QXT
date 2025 1 5
place 中山
meeting 1 3
race 1
time 9 50
name 3歳未勝利
name2 ダ1200m
rest 天候：曇
horse 1 3.4 1.2 1.5
horse 2 0 0 0
horse 3 12.8 2.2 4.1
bracket 1 2 12.3
bracket 2 3 45.1
file UO0101.QXT
quinella 1 2 8.5
quinella 1 3 20.1
quinella 2 3 0
file ZO0102.QXT
count 0
file UO0103.QXT
count 5
quinella 1 2 8.5
quinella 4 5 99999.9
""")
        made = self.directory("made")
        subprocess.run([MAKER, description, made], check=True, capture_output=True)
        for fmt in ("json", "csv"):
            self.assert_round_trip(made, fmt)

    def test_one_file_a_settings_file_and_standard_input(self):
        races = [json.loads(line) for line in
                 self.export("--format", "jsonl", os.path.join(DEMO, "data", "ZO0511.QXT"))
                 .decode().splitlines()]
        self.assertEqual([r["race"] for r in races], ["O0511.QXT"])
        self.assertEqual(races[0]["z"]["header"]["name"][0], "ジャパンカップ（Ｇ１）")
        self.assertEqual(len(races[0]["u"]["quinella"]), 153)
        # The settings name "data" beside them, wherever export runs.
        by_settings = run("export", os.path.join(DEMO, "tarvex.env"), cwd=self.root)
        self.assertEqual(by_settings.returncode, 0, by_settings.stderr.decode())
        self.assertEqual(by_settings.stdout, self.export(os.path.join(DEMO, "data")))
        imported = self.directory("from-stdin")
        result = run("import", "-o", imported, "-", stdin=json.dumps(races[0]).encode())
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(sorted(os.listdir(imported)), ["UO0511.QXT", "ZO0511.QXT"])


def demo_race(name="O0511.QXT"):
    out = run("export", os.path.join(DEMO, "data", "Z" + name)).stdout
    return json.loads(out)[0]


class Refusals(Scratch):
    def setUp(self):
        super().setUp()
        self.out = self.directory("out")
        self.kept = os.path.join(self.out, "ZO0999.QXT")
        with open(self.kept, "wb") as f:
            f.write(b"an older file")

    def assert_refused(self, data, *expected, name="input.json"):
        source = self.write(name, data)
        before = stat_of(self.out)
        result = run("import", "-o", self.out, source)
        message = result.stderr.decode()
        self.assertEqual(result.returncode, 2, message)
        self.assertIn(source, message)
        for text in expected:
            self.assertIn(text, message)
        # Nothing written, no temporary file, the existing file untouched.
        self.assertEqual(stat_of(self.out), before)
        self.assertEqual(read_bytes(self.kept), b"an older file")
        return message

    def test_values_the_files_cannot_hold(self):
        cases = [
            (lambda r: r["z"]["horses"][0].update(win=10000.0),
             "z.horses[0].win", "10000.0 is above 9999.9, the most its 6 columns hold"),
            (lambda r: r["z"]["horses"][2].update(horse=19),
             "z.horses[2].horse", "horse number 19 is outside 1 to 18"),
            (lambda r: r["u"]["quinella"].append(dict(r["u"]["quinella"][0])),
             "u.quinella", "154 quinella records are more than the 153"),
            (lambda r: r["u"]["quinella"][5].update(first=1, second=2),
             "u.quinella[5].second", "the pair 1-2 is given twice"),
            (lambda r: r["z"]["horses"][4].update(place_min=50.0),
             "z.horses[4].place_min", "place_min is above place_max"),
            (lambda r: r["z"]["header"]["name"].__setitem__(2, "Café"),
             "z.header.name[2]", "holds U+00E9 'é', which code page 932 does not have"),
            (lambda r: r["u"]["header"].update(horse_count=19),
             "u.header.horse_count", "a horse count of 19 is outside 0 to 18"),
            (lambda r: r["z"]["bracket_quinella"][0].update(first=9),
             "z.bracket_quinella[0].first", "a number 9 is outside 1 to 8"),
            (lambda r: r["u"]["quinella"][0].update(odds=-1.0),
             "u.quinella[0].odds", "odds must not be negative"),
            (lambda r: r["z"]["horses"][0].update(win=5.55),
             "z.horses[0].win", "odds have one decimal in the file"),
        ]
        for change, path, expected in cases:
            race = demo_race()
            race["race"] = "O0999.QXT"
            change(race)
            with self.subTest(expected=expected):
                self.assert_refused(json.dumps(race, ensure_ascii=False),
                                    "%s (race O0999.QXT): %s" % (path, expected))

    def test_malformed_json_and_csv_name_the_line_and_column(self):
        self.assert_refused('[\n{"format": "tarvex-odds/1",\n "race": }\n]',
                            "line 3, column 10: malformed JSON")
        header = ("race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,"
                  "minute,name1,name2,name3,horse_count,bet,first,second,odds,odds_max\r\n")
        row = "O0999.QXT,Z,2024,11,24,東京,5,8,11,15,37,a,b,c,8,"
        self.assert_refused(header + row + "win,1,,3.5,\r\n" + row + "win,2,,\"4.5,\r\n",
                            "line 3: malformed CSV: a quoted field is not closed",
                            name="input.csv")
        self.assert_refused(header + row + "win,1,,3.5,\r\n" + row + "win,2,,44444.5,\r\n"
                            + row + "place,1,,1.2,1.5\r\n" + row + "place,2,,1.2,1.5\r\n",
                            "line 3, column odds (race O0999.QXT): 44444.5 is above 9999.9",
                            name="input.csv")

    def test_what_the_schema_does_not_allow_is_refused_by_name(self):
        race = demo_race()
        race["race"] = "O0999.QXT"
        twice = json.dumps(race).replace('"race_number": 11,',
                                         '"race_number": 3, "race_number": 4,', 1)
        self.assertIn('"race_number": 4', twice)
        self.assert_refused(twice, "z.header.race_number (race O0999.QXT): is given twice; "
                            "nothing written for this race")
        # A horse is its win row and its place row: none is made up.
        rows = self.export("--format", "csv", os.path.join(DEMO, "data", "ZO0511.QXT"))
        rows = rows.decode().replace("O0511.QXT", "O0999.QXT").splitlines(keepends=True)
        place_of_3 = [i for i, r in enumerate(rows) if ",Z," in r and ",place,3,," in r]
        self.assertEqual(len(place_of_3), 1)
        del rows[place_of_3[0]]
        win_of_3 = next(i for i, r in enumerate(rows) if ",win,3,," in r)
        self.assert_refused("".join(rows), "line %d, column bet (race O0999.QXT): horse 3 has a "
                            "win row and no place row; a horse needs both" % (win_of_3 + 1),
                            name="input.csv")

    def test_nesting_too_deep_stops_at_its_place(self):
        deep = "[" * 200000 + "]" * 200000 + "\n"
        result = run("import", "-o", self.out, "-", stdin=deep.encode())
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         "tarvex-odds: (standard input): line 1, column 65: JSON nested more than "
                         "64 deep; nothing written from this file\n")
        self.assertEqual(sorted(os.listdir(self.out)), ["ZO0999.QXT"])
        # Five levels, then 60 objects: the last is the 65th level, at column 10 + 59 * 5 + 1.
        self.assert_refused('{"a": [[[[' + '{"b":' * 70, "line 1, column 306: JSON nested more")

    def test_races_before_a_fault_are_written_and_said_so(self):
        first, second = demo_race("O0501.QXT"), demo_race("O0502.QXT")
        source = self.write("cut.jsonl", json.dumps(first) + "\n" + json.dumps(second) + "\n"
                            + json.dumps(demo_race("O0503.QXT"))[:100] + "\n")
        result = run("import", "-o", self.out, source)
        self.assertEqual(result.returncode, 2)
        message = result.stderr.decode()
        self.assertIn(source + ": line 3, column 101: malformed JSON", message)
        self.assertIn("; nothing after it is read; the 2 races before it are written", message)
        self.assertEqual(sorted(os.listdir(self.out)),
                         ["UO0501.QXT", "UO0502.QXT", "ZO0501.QXT", "ZO0502.QXT", "ZO0999.QXT"])
        self.assertEqual(json.loads(self.export(self.out))[:2], [first, second])

    def test_an_existing_file_is_replaced_only_with_force(self):
        race = demo_race()
        race["race"] = "O0999.QXT"
        race["z"]["horses"][0]["win"] = 77.7
        message = self.assert_refused(json.dumps(race), "ZO0999.QXT exists; --force replaces it")
        self.assertIn("nothing written for this race", message)
        source = self.write("forced.json", json.dumps(race))
        result = run("import", "--force", "-o", self.out, source)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(sorted(os.listdir(self.out)), ["UO0999.QXT", "ZO0999.QXT"])
        self.assertEqual(json.loads(self.export(self.kept))[0]["z"]["horses"][0]["win"], 77.7)

    def test_one_bad_race_refuses_that_race_alone(self):
        good, bad = demo_race("O0501.QXT"), demo_race("O0502.QXT")
        bad["z"]["horses"][1]["win"] = "many"
        source = self.write("two.json", json.dumps([good, bad]))
        result = run("import", "-o", self.out, source)
        self.assertEqual(result.returncode, 2)
        self.assertIn("[1]: z.horses[1].win (race O0502.QXT): must be a number",
                      result.stderr.decode())
        self.assertEqual(sorted(os.listdir(self.out)), ["UO0501.QXT", "ZO0501.QXT", "ZO0999.QXT"])

    def test_files_that_cannot_be_read_or_written(self):
        result = run("import", "-o", os.path.join(self.root, "missing"), self.kept)
        self.assertEqual(result.returncode, 1)
        self.assertIn("is not a directory", result.stderr.decode())
        result = run("import", "-o", self.out, os.path.join(self.root, "missing.json"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("missing.json: cannot be read", result.stderr.decode())


class Usage(Scratch):
    def test_help_explains_every_option(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        for command in (b"export", b"import", b"check"):
            self.assertIn(command, result.stdout)
        for command, options in (("export", ["--format", "--output", "PATH"]),
                                 ("import", ["--output", "--force", "FILE"]),
                                 ("check", ["--format", "PATH"])):
            result = run(command, "--help")
            self.assertEqual(result.returncode, 0)
            for option in options:
                self.assertIn(option, result.stdout.decode(), command)

    def test_bad_usage_is_status_2_and_unreadable_paths_1(self):
        self.assertEqual(run("export").returncode, 2)
        self.assertEqual(run("export", "--format", "xml", DEMO).returncode, 2)
        self.assertEqual(run("frobnicate").returncode, 2)
        not_odds = self.write("notes.txt", "hello")
        result = run("export", not_odds)
        self.assertEqual(result.returncode, 2)
        self.assertIn("notes.txt: not an odds file", result.stderr.decode())
        result = run("export", os.path.join(self.root, "ZO0001.QXT"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("ZO0001.QXT: not an ordinary file the viewer would list", result.stderr.decode())


class JsonSchema(Scratch):
    """docs/odds-schema.json says what export writes and import takes."""

    def setUp(self):
        super().setUp()
        try:
            import jsonschema
        except ImportError:
            self.skipTest("python3-jsonschema is not installed")
        schema_path = os.path.join(os.path.dirname(DEMO), "docs", "odds-schema.json")
        with open(schema_path, encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        self.validator = jsonschema.Draft202012Validator(schema)

    def test_the_demo_day_follows_the_schema(self):
        races = json.loads(self.export(os.path.join(DEMO, "data")))
        self.assertEqual(len(races), 24)
        errors = [e.message for e in self.validator.iter_errors(races)]
        self.assertEqual(errors, [])

    def test_the_schema_refuses_what_import_refuses(self):
        cases = [
            lambda r: r.pop("format"),
            lambda r: r.update(extra=1),
            lambda r: r["z"]["horses"][0].update(win=10000.0),
            lambda r: r["z"]["horses"][0].update(horse=19),
            lambda r: r["z"]["bracket_quinella"][0].update(second=9),
            lambda r: r["u"]["quinella"][0].update(odds=-1),
            lambda r: r["u"]["header"].update(horse_count=19),
            lambda r: r["z"]["header"]["name"].append("four"),
            lambda r: (r.pop("z"), r.pop("u")),
        ]
        for i, change in enumerate(cases):
            race = demo_race()
            change(race)
            source = self.write("case%d.json" % i, json.dumps(race))
            with self.subTest(case=i):
                self.assertFalse(self.validator.is_valid(race))
                self.assertEqual(run("import", "-o", self.directory("out%d" % i), source)
                                 .returncode, 2)


class Check(Scratch):
    def test_the_demo_day_passes(self):
        result = run("check", os.path.join(DEMO, "data"))
        self.assertEqual(result.returncode, 0, result.stdout.decode())
        lines = result.stdout.decode().splitlines()
        self.assertTrue(lines[0].startswith("race "))
        self.assertIn("O0511.QXT        win                 18     1.2595    20.6%   20.0%", lines)
        self.assertNotIn("flagged:", lines)

    def test_what_looks_wrong_is_flagged(self):
        race = demo_race()
        race["z"]["horses"] = [h for h in race["z"]["horses"] if h["horse"] != 3]
        for h in race["z"]["horses"]:
            h["win"] = round(h["win"] * 2, 1)
        race["z"]["horses"][0]["win"] = 0.0
        race["u"]["header"]["day"] = 25
        race["u"]["quinella"] = race["u"]["quinella"][1:]
        data = self.directory("data")
        source = self.write("odd.json", json.dumps(race))
        self.assertEqual(run("import", "-o", data, source).returncode, 0)
        table = run("check", data)
        self.assertEqual(table.returncode, 1)
        text = table.stdout.decode()
        for flag in ("O0511.QXT: horses missing: 3",
                     "O0511.QXT: win odds of horse 1 are zero or below",
                     "O0511.QXT: win odds imply a takeout of",
                     "O0511.QXT: 1 quinella pairs missing: 1-2",
                     "O0511.QXT: the Z and U headers disagree on the date"):
            self.assertIn(flag, text)
        as_json = run("check", "--format", "json", data)
        self.assertEqual(as_json.returncode, 1)
        checked = json.loads(as_json.stdout)
        self.assertEqual([p["pool"] for p in checked[0]["pools"]],
                         ["win", "bracket_quinella", "quinella"])
        self.assertEqual(len(checked[0]["flags"]), 5)


class FifoWatch:
    """Tells whether anybody opened a FIFO for reading: a writer waits in
    open() until a reader comes."""

    def __init__(self, path):
        self.path = path
        self.opened = threading.Event()
        self.thread = threading.Thread(target=self._wait, daemon=True)
        self.thread.start()

    def _wait(self):
        fd = os.open(self.path, os.O_WRONLY)
        self.opened.set()
        os.close(fd)

    def release(self):
        if not self.opened.is_set():
            fd = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
            self.thread.join(TIME_LIMIT)
            os.close(fd)


class OddEntries(Scratch):
    def test_export_takes_what_the_catalogue_takes(self):
        data = self.directory("data")
        outside = self.directory("outside")
        source = os.path.join(DEMO, "data")
        shutil.copy(os.path.join(source, "ZO0501.QXT"), os.path.join(data, "ZO0001.QXT"))
        shutil.copy(os.path.join(source, "ZO0502.QXT"), os.path.join(data, ".ZO0002.QXT"))
        os.mkfifo(os.path.join(data, "ZO0003.QXT"))
        shutil.copy(os.path.join(source, "UO0503.QXT"), os.path.join(outside, "u"))
        os.symlink(os.path.join(outside, "u"), os.path.join(data, "UO0004.QXT"))
        os.symlink(os.path.join(outside, "gone"), os.path.join(data, "ZO0005.QXT"))
        os.mkdir(os.path.join(data, "ZO0006.QXT"))
        os.symlink(os.path.join(data, "ZO0003.QXT"), os.path.join(data, "ZO0007.QXT"))
        watch = FifoWatch(os.path.join(data, "ZO0003.QXT"))
        self.addCleanup(watch.release)

        races = [json.loads(line) for line in
                 self.export("--format", "jsonl", data).decode().splitlines()]
        # In the catalogue's order: the names in byte order, U before Z.
        self.assertEqual([(r["race"], "z" in r, "u" in r) for r in races],
                         [("O0004.QXT", False, True), ("O0001.QXT", True, False)])
        self.assertEqual(races[0]["u"], demo_race("O0503.QXT")["u"])
        result = run("export", os.path.join(data, ".ZO0002.QXT"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("not an odds file", result.stderr.decode())
        for name in ("ZO0003.QXT", "ZO0007.QXT", "ZO0005.QXT"):
            result = run("export", os.path.join(data, name))
            self.assertEqual(result.returncode, 1, name)
            self.assertIn("not an ordinary file the viewer would list", result.stderr.decode())
        self.assertFalse(watch.opened.is_set(), "the FIFO was opened")


class RacingImports(Scratch):
    ROUNDS = 60

    def test_a_reader_never_sees_half_a_file(self):
        # Two versions of one race whose files differ in length too.
        a = demo_race()
        b = demo_race()
        b["z"]["horses"] = b["z"]["horses"][:5]
        b["z"]["bracket_quinella"] = b["z"]["bracket_quinella"][:10]
        b["u"]["quinella"] = b["u"]["quinella"][:10]
        for race in (a, b):
            race["race"] = "O0777.QXT"
        sources = [self.write(n, json.dumps(r)) for n, r in (("a.json", a), ("b.json", b))]
        versions = {}
        for source in sources:
            out = self.directory(os.path.basename(source) + ".files")
            subprocess.run([PROGRAM, "import", "-o", out, source], check=True)
            versions[source] = read_bytes(os.path.join(out, "ZO0777.QXT"))
        self.assertNotEqual(len(versions[sources[0]]), len(versions[sources[1]]))

        data = self.directory("data")
        subprocess.run([PROGRAM, "import", "-o", data, sources[0]], check=True)
        failures = []

        def importer(source):
            for _ in range(self.ROUNDS):
                result = run("import", "--force", "-o", data, source)
                if result.returncode != 0:
                    failures.append(result.stderr.decode())

        threads = [threading.Thread(target=importer, args=(s,)) for s in sources]
        for t in threads:
            t.start()
        target = os.path.join(data, "ZO0777.QXT")
        reads = 0
        deadline = time.monotonic() + TIME_LIMIT
        while any(t.is_alive() for t in threads) and time.monotonic() < deadline:
            seen = read_bytes(target)
            self.assertIn(seen, versions.values(), "a reader saw %d bytes" % len(seen))
            # And the viewer's readers load one version or the other, whole.
            loaded = json.loads(run("export", target).stdout)[0]
            self.assertIn(len(loaded["z"]["horses"]), (5, 18))
            reads += 1
        for t in threads:
            t.join(TIME_LIMIT)
        self.assertEqual(failures, [])
        self.assertGreater(reads, 0)
        self.assertEqual(sorted(os.listdir(data)), ["UO0777.QXT", "ZO0777.QXT"])


if __name__ == "__main__":
    PROGRAM, MAKER, DEMO = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
