"""tarvex-odds run as a user runs it, on real files: the demo day and the
odds file maker's files round trip byte for byte, refusals write nothing,
odd directory entries are passed over as the catalogue passes them,
imports racing a reader never show it half a file, and a race is imported
whole or not at all: a file that cannot be replaced, a signal or a name in
another case never leaves a new file of a race beside an old one.

Usage: odds_cli_test.py <tarvex-odds> <make-odds> <demo directory> [test...]"""

import csv
import io
import json
import os
import fcntl
import shutil
import signal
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

    def zu_demo(self):
        """A copy of the demo day's Z and U files alone: the day as the first
        schema can hold it."""
        data = self.directory("zu-demo")
        for name in os.listdir(os.path.join(DEMO, "data")):
            if name[0] in "ZU":
                shutil.copy(os.path.join(DEMO, "data", name), data)
        return data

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
        # Its Z and U files: the races as tarvex-odds/1 gives them.
        data = self.directory("demo-z-and-u")
        for name in os.listdir(os.path.join(DEMO, "data")):
            if name[0] in "ZU":
                shutil.copy(os.path.join(DEMO, "data", name), data)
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
        self.assertEqual(sorted(os.listdir(imported)),
                         sorted(n for n in os.listdir(os.path.join(DEMO, "data"))
                                if n[1:] == "O0511.QXT"))


# The members a race of the new pools adds to its Z and U parts.
NEW_POOL_MEMBERS = ("wide", "exacta", "trio", "trifecta", "bracket_exacta", "totals")


def demo_race(name="O0511.QXT", every_pool=False):
    """A demo race as export gives it; by default its Z and U parts alone,
    as the tests of those files' rules have always had it."""
    race = json.loads(run("export", os.path.join(DEMO, "data", "Z" + name)).stdout)[0]
    if not every_pool:
        for member in NEW_POOL_MEMBERS:
            race.pop(member, None)
    return race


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
        self.assertIn("notes.txt: not a data directory, a tarvex.env or an odds file",
                      result.stderr.decode())
        result = run("export", os.path.join(self.root, "ZO0001.QXT"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("ZO0001.QXT: does not exist", result.stderr.decode())

    def test_usage_messages_say_what_was_given(self):
        cases = [
            (["frobnicate"], "unknown command 'frobnicate' (the commands: export, import"),
            ([], "no command given"),
            (["export", "--format", "2", DEMO], "--format: 2 not in {json,jsonl,csv}"),
            (["check", "--format", "0", DEMO], "--format: 0 not in {table,json}"),
            (["history", "--format", "1", "O0511.QXT"], "--format: 1 not in {table,csv,json}"),
        ]
        for arguments, said in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn(said, result.stderr.decode())
                self.assertEqual(result.stdout, b"")
        for command, choices in (("export", "{json,jsonl,csv}"), ("check", "{table,json}"),
                                 ("history", "{table,csv,json}")):
            shown = run(command, "--help").stdout.decode()
            self.assertIn(choices, shown)
            self.assertNotIn("->", shown)
        # Any case of a format's name is that format.
        data = os.path.join(DEMO, "data")
        self.assertEqual(run("export", "--format", "CSV", data).stdout,
                         run("export", "--format", "csv", data).stdout)

    def test_import_says_what_it_wrote(self):
        source = self.write("race.json", run("export", os.path.join(DEMO, "data",
                                                                 "ZO0511.QXT")).stdout)
        out = os.path.join(self.root, "out")
        os.mkdir(out)
        # The Japan Cup has every pool's file: Z, U, W, E, T, S, B and M.
        for arguments, said in ((["-o", out], "imported 1 race (8 files) into %s\n" % out),
                                (["--force", "-o", out],
                                 "imported 1 race (8 files) into %s, replacing any file of the "
                                 "same name\n" % out),
                                (["-o", out], "imported 0 races (0 files) into %s\n" % out)):
            result = run("import", *arguments, source)
            self.assertEqual(result.stdout.decode(), said)

    def import_edited(self, name, edit):
        """The demo's Japan Cup, edited, imported into a directory of its own."""
        race = json.loads(run("export", "--format", "jsonl",
                              os.path.join(DEMO, "data", "ZO0511.QXT")).stdout)
        edit(race)
        source = self.write(name + ".json", json.dumps(race))
        out = os.path.join(self.root, name)
        os.mkdir(out)
        return run("import", "-o", out, source), out

    def test_a_race_short_of_quinella_pairs_is_written_with_a_warning(self):
        result, out = self.import_edited("short", lambda race: race["u"]["quinella"].pop())
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn("fewer quinella records than the pairs of its horses", result.stderr.decode())
        self.assertIn("cut short", run("check", out).stdout.decode())
        # A race without every bracket pair (or with none) is a whole Z file.
        result, out = self.import_edited(
            "no-brackets", lambda race: race["z"].__setitem__("bracket_quinella", []))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertNotIn("warning", result.stderr.decode())
        self.assertNotIn("cut short", run("check", out).stdout.decode())

    def test_names_with_control_bytes_are_shown_escaped(self):
        name = self.write("notes\n\x1b[31m.txt", "hello")
        result = run("export", name)
        said = result.stderr.decode()
        self.assertIn("notes\\n\\033[31m.txt: not a data directory", said)
        self.assertNotIn("\x1b", said)


def tree_of(root):
    """Every entry under a directory, relative path -> (bytes or None, mode, inode)."""
    out = {}
    for directory, directories, names in os.walk(root):
        for name in directories + names:
            path = os.path.join(directory, name)
            info = os.lstat(path)
            data = read_bytes(path) if stat.S_ISREG(info.st_mode) else os.readlink(path) \
                if stat.S_ISLNK(info.st_mode) else None
            out[os.path.relpath(path, root)] = (data, stat.S_IMODE(info.st_mode), info.st_ino)
    return out


class Outputs(Scratch):
    """export -o replaces its file whole, never one it reads, never through a link."""

    def setUp(self):
        super().setUp()
        self.data = os.path.join(self.root, "data")
        shutil.copytree(os.path.join(DEMO, "data"), self.data)
        self.write("tarvex.env", "[TOSKA]=data\n")
        os.symlink(os.path.join(self.data, "ZO0501.QXT"), os.path.join(self.root, "link.json"))
        os.link(os.path.join(self.data, "UO0502.QXT"), os.path.join(self.root, "hard.json"))

    def test_an_output_that_is_an_input_is_refused_and_nothing_changes(self):
        data, settings = self.data, os.path.join(self.root, "tarvex.env")
        cases = [
            # (output, inputs): named as read, named otherwise, by a link, by a hard link
            (os.path.join(data, "ZO0511.QXT"), [data]),
            (os.path.join(data, "ZO0511.QXT"), [os.path.join(data, "ZO0511.QXT")]),
            (os.path.join(self.root, "data", "..", "data", "UO0511.QXT"), [data]),
            (os.path.join(self.root, "link.json"), [data]),
            (os.path.join(self.root, "hard.json"), [os.path.join(DEMO, "data"), data]),
            (settings, [settings]),
            (os.path.join(data, "ZO0505.QXT"), [settings]),
        ]
        before = tree_of(self.root)
        for output, inputs in cases:
            for fmt in ("json", "csv"):
                result = run("export", "--format", fmt, "-o", output, *inputs)
                label = "%s %s %s" % (fmt, output, inputs)
                self.assertEqual(result.returncode, 2, label)
                self.assertIn("is one of export's input files", result.stderr.decode(), label)
                self.assertEqual(result.stdout, b"", label)
                self.assertEqual(tree_of(self.root), before, label)

    def test_an_output_is_replaced_whole_keeping_its_mode(self):
        expected = self.export("--format", "csv", self.data)
        out = self.write("day.csv", "an older export\n")
        os.chmod(out, 0o640)
        # Run by root over another user's file, the file stays theirs.
        owner = (65534, 65534) if os.geteuid() == 0 else (os.getuid(), os.getgid())
        os.chown(out, *owner)
        inode = os.stat(out).st_ino
        # A link someone left by the name is replaced; the file it led to stays.
        victim = self.write("victim", "someone's own\n")
        os.chmod(victim, 0o600)
        linked = os.path.join(self.root, "linked.csv")
        os.symlink(victim, linked)
        for output in (out, linked, os.path.join(self.root, "new.csv")):
            result = run("export", "--format", "csv", "-o", output, self.data)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            self.assertEqual(read_bytes(output), expected, output)
            self.assertFalse(os.path.islink(output), output)
        self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o640)
        self.assertEqual((os.stat(out).st_uid, os.stat(out).st_gid), owner)
        self.assertNotEqual(os.stat(out).st_ino, inode, "written in place")
        self.assertEqual(read_bytes(victim), b"someone's own\n")
        self.assertEqual(stat.S_IMODE(os.stat(victim).st_mode), 0o600)
        self.assertFalse([n for n in os.listdir(self.root) if n.startswith(".")])
        # Streams are written straight, never replaced.
        for stream in ("/dev/null", "/dev/stdout"):
            result = run("export", "-o", stream, self.data)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        self.assertEqual(run("export", "-o", "/dev/stdout", self.data).stdout, self.export(self.data))

    def test_a_write_that_fails_leaves_the_old_output(self):
        with open("/dev/full", "wb") as device:
            result = subprocess.run([PROGRAM, "export", self.data], stdout=device,
                                    stderr=subprocess.PIPE, timeout=TIME_LIMIT)
        self.assertEqual(result.returncode, 1)
        self.assertIn("(standard output): cannot be written: No space left on device",
                      result.stderr.decode())
        if os.geteuid() != 0:
            self.skipTest("a small disk needs a tmpfs mount, which needs root")
        disk = self.directory("disk")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs mount here: " + mounted.stderr.decode())
        self.addCleanup(subprocess.run, ["umount", disk])
        out = os.path.join(disk, "day.json")
        with open(out, "w") as f:
            f.write("the old output\n")
        os.chmod(out, 0o600)
        for fmt in ("json", "csv"):
            result = run("export", "--format", fmt, "-o", out, self.data)
            self.assertEqual(result.returncode, 1, fmt)
            message = result.stderr.decode()
            self.assertIn("day.json: cannot be written: No space left on device", message)
            self.assertIn("the file is as it was before", message)
            self.assertEqual(read_bytes(out), b"the old output\n")
            self.assertEqual(os.listdir(disk), ["day.json"])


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

    def test_the_help_gives_each_summed_pools_usual_takeout(self):
        shown = " ".join(run("check", "--help").stdout.decode().split())
        self.assertIn("(usual: 20% win, 22.5% bracket quinella and quinella, 25% exacta and trio, "
            "27.5% trifecta, 25% bracket exacta)", shown)

    def test_what_looks_wrong_is_flagged(self):
        race = demo_race()
        race["z"]["horses"] = [h for h in race["z"]["horses"] if h["horse"] != 3]
        for h in race["z"]["horses"]:
            h["win"] = round(h["win"] * 2, 1)
        race["z"]["horses"][0]["win"] = 0.0
        race["u"]["header"]["day"] = 25
        # A U file of 17 horses beside a Z file of 18: the pairs of horse 18
        # are missing.
        race["u"]["header"]["horse_count"] = 17
        race["u"]["quinella"] = [p for p in race["u"]["quinella"] if p["second"] <= 17]
        data = self.directory("data")
        source = self.write("odd.json", json.dumps(race))
        self.assertEqual(run("import", "-o", data, source).returncode, 0)
        # Negative odds, which import never writes: horse 2's win field.
        z_file = os.path.join(data, "ZO0511.QXT")
        z = bytearray(read_bytes(z_file))
        z[143 + 18 + 2:143 + 18 + 8] = b"  -3.0"
        self.write(z_file, bytes(z))
        table = run("check", data)
        self.assertEqual(table.returncode, 1)
        text = table.stdout.decode()
        for flag in ("O0511.QXT: horses missing: 3",
                     "O0511.QXT: win odds of horse 2 are below zero",
                     "O0511.QXT: win odds imply a takeout of",
                     "O0511.QXT: 16 quinella pairs missing: 1-18, 2-18, 4-18",
                     "O0511.QXT: the Z and U headers disagree on the date"):
            self.assertIn(flag, text)
        # Horse 1's odds of 0 are listed, not flagged.
        self.assertIn("without odds (a scratched horse, or a combination not sold):\n"
                      "  O0511.QXT win: horse 1\n", text)
        self.assertNotIn("horse 1 are", text)
        as_json = run("check", "--format", "json", data)
        self.assertEqual(as_json.returncode, 1)
        checked = json.loads(as_json.stdout)
        self.assertEqual([p["pool"] for p in checked[0]["pools"]],
                         ["win", "bracket_quinella", "quinella"])
        self.assertEqual(checked[0]["pools"][0]["without_odds"], ["horse 1"])
        self.assertEqual(len(checked[0]["flags"]), 5)

    def test_scratched_horses_and_unsold_pairs_pass(self):
        # As the files give a horse scratched after the odds were made:
        # odds 0 in its win and place fields; and a pair nobody could buy.
        race = demo_race()
        for h in race["z"]["horses"]:
            if h["horse"] == 5:
                h["win"] = h["place_min"] = h["place_max"] = 0.0
        for p in race["u"]["quinella"]:
            if 5 in (p["first"], p["second"]):
                p["odds"] = 0.0
        race["z"]["bracket_quinella"][0]["odds"] = 0.0
        data = self.directory("data")
        self.assertEqual(run("import", "-o", data, self.write("r.json", json.dumps(race)))
                         .returncode, 0)
        result = run("check", data)
        text = result.stdout.decode()
        self.assertEqual(result.returncode, 0, text)
        self.assertNotIn("flagged:", text)
        self.assertIn("  O0511.QXT win: horse 5\n", text)
        self.assertIn("  O0511.QXT bracket_quinella: 1-1\n", text)
        self.assertIn("  O0511.QXT quinella: 1-5, 2-5, 3-5, 4-5, 5-6,", text)
        self.assertIn("O0511.QXT        win                 17 ", text)

    def test_a_file_cut_short_is_flagged_without_a_takeout(self):
        data = self.directory("data")
        for name in ("ZO0511.QXT", "UO0511.QXT", "ZO0501.QXT", "UO0501.QXT"):
            shutil.copy(os.path.join(DEMO, "data", name), data)
        for name, size in (("ZO0511.QXT", 500), ("UO0501.QXT", 1000)):
            with open(os.path.join(data, name), "r+b") as f:
                f.truncate(size)
        result = run("check", data)
        text = result.stdout.decode()
        self.assertEqual(result.returncode, 1, text)
        for flag in ("O0511.QXT: the Z file is cut short: it ends before every record its header "
                     "promises",
                     "O0501.QXT: the U file is cut short"):
            self.assertIn(flag, text)
        rows = [line.split()[:2] for line in text.splitlines() if line.startswith("O05")]
        self.assertEqual(rows, [["O0501.QXT", "win"], ["O0501.QXT", "bracket_quinella"],
                                ["O0511.QXT", "quinella"]])
        self.assertNotIn("takeout of", text)


def every_pool_day(directory):
    """The demo day with a file of every pool for each race, as
    make-demo-day --every-pool makes it."""
    maker = os.path.join(os.path.dirname(MAKER), "make-demo-day" + os.path.splitext(MAKER)[1])
    subprocess.run([maker, "--every-pool", directory], check=True, capture_output=True,
                   timeout=TIME_LIMIT)
    return directory


# Where the records of the new kinds begin, and each one's width.
HEADER_BYTES = 143
RECORD_BYTES = {"W": 20, "E": 14, "T": 17, "S": 18, "B": 13, "M": 17}


def records_of(path, letter):
    data = read_bytes(path)
    width = RECORD_BYTES[letter]
    body = data[HEADER_BYTES:]
    return data[:HEADER_BYTES], [bytearray(body[i:i + width])
                                 for i in range(0, len(body) - width + 1, width)]


class EveryPoolCheck(Scratch):
    SUMMED = ["win", "bracket_quinella", "quinella", "wide", "exacta", "trio", "trifecta",
              "bracket_exacta"]

    def race_files(self, race="O0511.QXT"):
        """A data directory of one demo race of every pool, and its files."""
        day = every_pool_day(self.directory("day"))
        data = self.directory("data")
        for name in os.listdir(day):
            if name[1:] == race:
                shutil.copy(os.path.join(day, name), data)
        return data

    def rewrite(self, data, letter, change):
        path = os.path.join(data, letter + "O0511.QXT")
        header, records = records_of(path, letter)
        change(records)
        self.write(path, header + b"".join(bytes(r) for r in records))

    def test_a_demo_day_of_every_pool_passes(self):
        day = every_pool_day(self.directory("day"))
        result = run("check", day)
        text = result.stdout.decode()
        self.assertEqual(result.returncode, 0, text)
        self.assertNotIn("flagged:", text)
        rows = [line.split() for line in text.splitlines() if line.startswith("O0511.QXT ")]
        self.assertEqual([row[1] for row in rows], self.SUMMED)
        # Each pool's takeout is near its usual one; the usual is the table's.
        usual = {"wide": "22.5%", "exacta": "25.0%", "trio": "25.0%", "trifecta": "27.5%",
                 "bracket_exacta": "25.0%"}
        for row in rows:
            if row[1] in usual:
                self.assertEqual(row[-1], usual[row[1]], row)
                self.assertLess(abs(float(row[-2][:-1]) - float(row[-1][:-1])), 3, row)
        as_json = json.loads(run("check", "--format", "json", day).stdout)
        self.assertEqual([p["pool"] for p in as_json[0]["pools"]], self.SUMMED)
        self.assertTrue(all(not race["flags"] for race in as_json))

    def test_a_fault_in_each_pool_is_flagged(self):
        data = self.race_files()

        def upside_down(records):
            low, high = bytes(records[0][5:12]), bytes(records[0][12:19])
            records[0][5:12], records[0][12:19] = high, low
        self.rewrite(data, "W", upside_down)

        def repeated(records):
            records[2] = bytearray(records[1])
        self.rewrite(data, "E", repeated)

        def marked_alone(records):
            records[0][8:17] = b"     0.0*"
        self.rewrite(data, "T", marked_alone)

        # Trifecta odds cut by 8 %: 1 - 0.92 x 72.5 % is 33.3 %, in the
        # bounds but far from the usual 27.5 %.
        def shortened(records):
            for r in records:
                if r[17:18] == b" ":
                    r[8:17] = b"%9.1f" % (max(1.0, float(r[8:17]) * 0.92))
        self.rewrite(data, "S", shortened)

        def horse_18_scratched(records):
            for r in records:
                if int(r[0:2]) == 18 or int(r[3:5]) == 18:
                    r[5:14] = b"     0.0-"
        self.rewrite(data, "E", horse_18_scratched)

        def below_zero(records):
            records[0][2:17] = b"%15d" % -500
        self.rewrite(data, "M", below_zero)

        result = run("check", data)
        text = result.stdout.decode()
        self.assertEqual(result.returncode, 1, text)
        for flag in ("O0511.QXT: wide pair 1-2 has odds_min above odds_max",
                     "O0511.QXT: 1 exacta combinations are given more than once: 1-3",
                     "O0511.QXT: 1 exacta combinations missing: 1-4",
                     "O0511.QXT: 1 trio combinations are marked scratched, though none of "
                     "their horses is: 1-2-3",
                     "O0511.QXT: trifecta odds imply a takeout of 33.",
                     "O0511.QXT: horse 18 is scratched (every exacta combination of it says "
                     "so), yet 17 wide combinations of it have odds: 1-18, 2-18,",
                     "O0511.QXT: the win sales are below zero: -500 yen"):
            self.assertIn(flag, text)
        self.assertIn("more than 5.0 points from its usual 27.5 %", text)
        # Horse 18's exacta combinations are listed, up to twenty in the table.
        self.assertIn("  O0511.QXT exacta: 1-18, 2-18,", text)
        self.assertIn(" and 14 more\n", text)
        self.assertEqual(len(json.loads(run("check", "--format", "json", data).stdout)[0]
                             ["pools"][4]["without_odds"]), 34)

    def test_an_organisers_rate_is_held_only_when_given(self):
        data = self.race_files()
        for args, flagged in (([], []), (["--takeout", "bracket_exacta=40"], ["bracket_exacta"]),
                              (["--takeout", "bracket_exacta=25%", "--takeout", "trio=25"], []),
                              (["--takeout", "trio=40", "--takeout", "bracket_exacta=40"],
                               ["trio", "bracket_exacta"])):
            with self.subTest(args=args):
                result = run("check", *args, data)
                text = result.stdout.decode()
                self.assertEqual(result.returncode, 1 if flagged else 0, text)
                self.assertEqual([line.split()[1] for line in text.splitlines()
                                  if " odds imply a takeout of " in line], flagged)
        for given in ("show=25", "trio", "trio=abc", "trio=100", "place=20"):
            with self.subTest(given=given):
                result = run("check", "--takeout", given, data)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--takeout", result.stderr.decode())
                self.assertEqual(result.stdout, b"")


class EveryPoolCsv(Scratch):
    SECOND = ("race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,minute,"
              "name1,name2,name3,horse_count,bet,first,second,third,odds,odds_max,status")

    def test_a_day_of_every_pool_comes_back_byte_for_byte(self):
        day = every_pool_day(self.directory("day"))
        exported = self.export("--format", "csv", day)
        self.assertTrue(exported.decode().startswith(self.SECOND + "\r\n"))
        rows = list(csv.DictReader(io.StringIO(exported.decode())))
        self.assertEqual({r["bet"] for r in rows if r["race"] == "O0511.QXT"},
                         {"win", "place", "bracket_quinella", "quinella", "wide", "exacta",
                          "trio", "trifecta", "bracket_exacta"} |
                         {"total_" + name for name in
                          ("win", "place", "bracket_quinella", "quinella", "wide", "exacta",
                           "trio", "trifecta", "bracket_exacta")})
        self.assertIn("at_least", {r["status"] for r in rows})
        imported = self.directory("imported")
        result = run("import", "-o", imported, self.write("day.csv", exported))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        before, after = files_of(day), files_of(imported)
        self.assertEqual(sorted(before), sorted(after))
        # CR LF files come back with LF: the same race, other bytes.
        for name, data in before.items():
            if b"\r" not in data:
                self.assertEqual(after[name], data, name)
        self.assertEqual(self.export("--format", "csv", imported), exported)

    def test_the_first_schema_is_written_as_it_was_and_refuses_the_new_pools(self):
        first = ("race,file,year,month,day,place,meeting,day_of_meeting,race_number,hour,"
                 "minute,name1,name2,name3,horse_count,bet,first,second,odds,odds_max\r\n")
        data = self.zu_demo()
        old = self.export("--format", "csv", "--schema", "1", data)
        self.assertTrue(old.startswith(first.encode()))
        # The same rows as the second schema's, less its two columns.
        rows = list(csv.DictReader(io.StringIO(self.export("--format", "csv", data).decode())))
        self.assertEqual(list(csv.DictReader(io.StringIO(old.decode()))),
                         [{k: v for k, v in r.items() if k not in ("third", "status")}
                          for r in rows])
        self.assertEqual({(r["third"], r["status"]) for r in rows}, {("", "")})
        # Read back as it always was.
        imported = self.directory("imported")
        result = run("import", "-o", imported, self.write("old.csv", old))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(self.export("--format", "csv", imported),
                         self.export("--format", "csv", data))
        day = every_pool_day(self.directory("day"))
        refused = run("export", "--format", "csv", "--schema", "1", day)
        self.assertEqual(refused.returncode, 2)
        self.assertEqual(refused.stdout, first.encode())
        self.assertIn("race O0511.QXT: has wide odds, which schema tarvex-odds/1 cannot hold; "
                      "left out (export it with --schema 2)", refused.stderr.decode())

    def test_a_row_that_breaks_a_rule_is_named_by_its_line_and_column(self):
        day = every_pool_day(self.directory("day"))
        lines = self.export("--format", "csv", os.path.join(day, "SO0511.QXT")).decode() \
            .split("\r\n")
        columns = lines[0].split(",")
        cases = [
            # A trifecta naming its first horse again, an exacta horse beyond
            # the count, a trio given twice in another order.
            ("trifecta", lambda f: f.__setitem__(columns.index("third"), f[columns.index("first")]),
             "column third (race O0511.QXT): the combination %s names %s twice"),
            ("exacta", lambda f: f.__setitem__(columns.index("second"), "19"),
             "column second (race O0511.QXT): a number 19 is outside 1 to 18, the horse count"),
        ]
        for bet, change, said in cases:
            with self.subTest(bet=bet):
                at = next(i for i, line in enumerate(lines) if ",%s," % bet in line)
                fields = lines[at].split(",")
                change(fields)
                changed = lines[:at] + [",".join(fields)] + lines[at + 1:]
                out = self.directory("out-" + bet)
                result = run("import", "-o", out, self.write(bet + ".csv", "\r\n".join(changed)))
                self.assertEqual(result.returncode, 2)
                first = fields[columns.index("first")]
                message = said % (first + "-" + fields[columns.index("second")] + "-" + first,
                                  first) if "%s" in said else said
                self.assertIn("line %d, %s" % (at + 1, message), result.stderr.decode())
                self.assertIn("nothing written for this race", result.stderr.decode())
                self.assertEqual(os.listdir(out), [])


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
        self.assertIn("not a data directory, a tarvex.env or an odds file", result.stderr.decode())
        for name in ("ZO0003.QXT", "ZO0007.QXT", "ZO0005.QXT"):
            result = run("export", os.path.join(data, name))
            self.assertEqual(result.returncode, 1, name)
            self.assertIn("not an ordinary file the viewer would list", result.stderr.decode())
        self.assertFalse(watch.opened.is_set(), "the FIFO was opened")


class ExportAgreesWithImport(Scratch):
    """What export cannot write as import takes it is left out or written one
    way in JSON and CSV alike, each time with a warning."""

    def make(self, description):
        out = self.directory("data")
        subprocess.run([MAKER, self.write("races.txt", description), out], check=True,
                       capture_output=True)
        return out

    def export_both(self, data):
        """The races as JSON lines, the CSV rows (decoded as strict UTF-8) and
        the warnings, which both formats must give alike."""
        as_json = run("export", "--format", "jsonl", data)
        as_csv = run("export", "--format", "csv", data)
        for result in (as_json, as_csv):
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertEqual(as_json.stderr, as_csv.stderr)
        races = [json.loads(line) for line in as_json.stdout.decode().splitlines()]
        rows = list(csv.DictReader(io.StringIO(as_csv.stdout.decode(), newline="")))
        return races, rows, as_json.stderr.decode(errors="replace")

    def test_a_race_with_only_files_of_another_type_letter_is_left_out(self):
        data = self.directory("data")
        source = os.path.join(DEMO, "data")
        for name, copy in (("ZO0501.QXT", "ZO0501.QXT"), ("UO0501.QXT", "UO0501.QXT"),
                           ("ZO0502.QXT", "XO0502.QXT"), ("UO0503.QXT", "xO0503.QXT"),
                           ("ZO0504.QXT", "ZO0504.QXT"), ("UO0504.QXT", "XO0504.QXT")):
            shutil.copy(os.path.join(source, name), os.path.join(data, copy))
        races, rows, warnings = self.export_both(data)
        # A race with a Z file beside its X file keeps its Z file alone.
        self.assertEqual([(r["race"], "z" in r, "u" in r) for r in races],
                         [("O0501.QXT", True, True), ("O0504.QXT", True, False)])
        self.assertEqual({r["race"] for r in rows}, {"O0501.QXT", "O0504.QXT"})
        for name in ("XO0502.QXT", "xO0503.QXT"):
            self.assertIn(name + ": warning: left out", warnings)
        self.assertNotIn("XO0504.QXT", warnings)
        # And all of what was written imports.
        for fmt in ("json", "csv"):
            exported = self.write("day." + fmt, self.export("--format", fmt, data))
            imported = self.directory("imported-" + fmt)
            result = run("import", "-o", imported, exported)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            self.assertEqual(sorted(os.listdir(imported)),
                             ["UO0501.QXT", "ZO0501.QXT", "ZO0504.QXT"])

    def test_odds_that_read_as_no_finite_number_are_null_and_an_empty_cell(self):
        # Horse 1's win, horse 2's upper place bound, horse 3's win (negative),
        # the bracket pair and the quinella pair hold texts beyond any double.
        data = self.make("""
file ZO0101.QXT
horse 1 3.4 1.2 1.5
horse 2 5.0 1.3 1.9
horse 3 7.0 2.0 2.5
bracket 1 2 12.3
put 145 203965393939
put 174 3965393939
put 181 2d3965393939
put 471 203965393939
file UO0101.QXT
quinella 1 2 8.5
quinella 1 3 9.5
put 148 20203965393939
""")
        races, rows, warnings = self.export_both(data)
        z, u = races[0]["z"], races[0]["u"]
        self.assertEqual(z["horses"], [
            {"horse": 1, "win": None, "place_min": 1.2, "place_max": 1.5},
            {"horse": 2, "win": 5.0, "place_min": 1.3, "place_max": None},
            {"horse": 3, "win": None, "place_min": 2.0, "place_max": 2.5}])
        self.assertEqual([p["odds"] for p in z["bracket_quinella"]], [None])
        self.assertEqual([p["odds"] for p in u["quinella"]], [None, 9.5])
        empty = sorted((r["file"], r["bet"], r["first"], r["second"], column)
                       for r in rows for column in ("odds", "odds_max")
                       if r[column] == "" and (column == "odds" or r["bet"] == "place"))
        self.assertEqual(empty, [("U", "quinella", "1", "2", "odds"),
                                 ("Z", "bracket_quinella", "1", "2", "odds"),
                                 ("Z", "place", "2", "", "odds_max"),
                                 ("Z", "win", "1", "", "odds"),
                                 ("Z", "win", "3", "", "odds")])
        self.assertNotIn("inf", "".join(r["odds"] + r["odds_max"] for r in rows))
        for file, field in (("ZO0101.QXT", "horses[0].win"), ("ZO0101.QXT", "horses[1].place_max"),
                            ("ZO0101.QXT", "horses[2].win"),
                            ("ZO0101.QXT", "bracket_quinella[0].odds"),
                            ("UO0101.QXT", "quinella[0].odds")):
            self.assertIn("%s: %s: warning: the odds read as no finite number" % (file, field),
                          warnings)
        self.assertEqual(warnings.count("warning:"), 5, warnings)

    def test_a_file_name_that_is_not_utf8_text_is_u_fffd_in_both(self):
        source = os.path.join(DEMO, "data", "ZO0501.QXT")
        cases = [
            (b"O\xff\x01.QXT", "O\ufffd\ufffd.QXT"),
            (b"O\x82\xa0.QXT", "O\ufffd\ufffd.QXT"),  # code page 932 bytes
            (b"O1\x7f.QXT", "O1\ufffd.QXT"),
            ("Oあ.QXT".encode(), "Oあ.QXT"),  # UTF-8 text stays as it is
        ]
        for i, (name, shown) in enumerate(cases):
            data = self.directory("data%d" % i)
            shutil.copy(source, os.path.join(data.encode(), b"Z" + name))
            with self.subTest(name=name):
                races, rows, warnings = self.export_both(data)
                self.assertEqual([r["race"] for r in races], [shown])
                self.assertEqual({r["race"] for r in rows}, {shown})
                if "\ufffd" in shown:
                    self.assertIn("race %s: warning: its file name is not UTF-8 text" % shown,
                                  warnings)
                else:
                    self.assertEqual(warnings, "")

    def test_control_characters_in_texts_go_neither_out_nor_in(self):
        data = self.make("""
file ZO0101.QXT
name a_c
name2 x_z
horse 1 3.4 1.2 1.5
put 49 1b
put 77 7f
""")
        races, rows, warnings = self.export_both(data)
        self.assertEqual(races[0]["z"]["header"]["name"][:2], ["a\ufffdc", "x\ufffdz"])
        self.assertEqual((rows[0]["name1"], rows[0]["name2"]), ("a\ufffdc", "x\ufffdz"))
        for field in ("header.name[0]", "header.name[1]"):
            self.assertIn("ZO0101.QXT: %s: warning:" % field, warnings)
        for text, code in (("a\x1bc", "U+001B"), ("x\x7fz", "U+007F"), ("a\ufffdc", "U+FFFD")):
            race = races[0]
            race["z"]["header"]["name"][0] = text
            source = self.write("control.json", json.dumps(race))
            result = run("import", "-o", self.directory("imported"), source)
            with self.subTest(text=text):
                self.assertEqual(result.returncode, 2)
                self.assertIn("z.header.name[0]", result.stderr.decode(errors="replace"))
                self.assertIn(code, result.stderr.decode(errors="replace"))
                if text[1] != "\ufffd":
                    self.assertNotIn(text[1], result.stderr.decode(errors="replace"))
                self.assertEqual(os.listdir(self.directory("imported")), [])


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


TEMP_PREFIX = ".tarvex-odds-"


def temporary_files(directory):
    return [name for name in os.listdir(directory) if name.startswith(TEMP_PREFIX)]


_SMALL_RACE = []


def small_race(name, value):
    """A race of three horses whose first win and quinella odds are `value`:
    its files are the same bytes for every name, one pair for each value."""
    if not _SMALL_RACE:
        _SMALL_RACE.append(json.dumps(demo_race()))
    race = json.loads(_SMALL_RACE[0])
    race["race"] = name
    for part in ("z", "u"):
        race[part]["header"]["horse_count"] = 3
    race["z"]["horses"] = race["z"]["horses"][:3]
    race["z"]["horses"][0]["win"] = value
    race["z"]["bracket_quinella"] = race["z"]["bracket_quinella"][:2]
    race["u"]["quinella"] = [q for q in race["u"]["quinella"] if q["second"] <= 3]
    race["u"]["quinella"][0]["odds"] = value
    return race


class WholeRaces(Scratch):
    """A race's Z and U files are both the old ones or both the new ones."""

    def changed_race(self, name="O0511.QXT"):
        race = demo_race(name)
        race["z"]["horses"][0]["win"] = 77.7
        race["u"]["quinella"][0]["odds"] = 77.7
        return self.write("changed-%s.json" % name, json.dumps(race))

    def test_a_file_that_cannot_be_replaced_leaves_the_whole_race_as_it_was(self):
        out = self.directory("out")
        shutil.copy(os.path.join(DEMO, "data", "ZO0511.QXT"), out)
        os.mkdir(os.path.join(out, "UO0511.QXT"))
        before = files_of(out)
        result = run("import", "--force", "-o", out, self.changed_race())
        message = result.stderr.decode()
        self.assertEqual(result.returncode, 1, message)
        self.assertIn("UO0511.QXT is a directory, not a file; nothing written for this race",
                      message)
        self.assertEqual(files_of(out), before)
        self.assertEqual(temporary_files(out), [])

    def test_a_name_in_another_case_is_the_races_file(self):
        source = self.changed_race()
        for force, status in ((False, 2), (True, 0)):
            with self.subTest(force=force):
                out = self.directory("out-%s" % force)
                old = read_bytes(os.path.join(DEMO, "data", "ZO0501.QXT"))
                with open(os.path.join(out, "zo0511.qxt"), "wb") as f:
                    f.write(old)
                result = run("import", *(["--force"] if force else []), "-o", out, source)
                message = result.stderr.decode()
                self.assertEqual(result.returncode, status, message)
                # One file of each kind, under the race's name when replaced.
                self.assertEqual(sorted(os.listdir(out)),
                                 ["UO0511.QXT", "ZO0511.QXT"] if force else ["zo0511.qxt"])
                races = json.loads(self.export(out))
                self.assertEqual([r["race"] for r in races],
                                 ["O0511.QXT" if force else "o0511.qxt"])
                if force:
                    self.assertEqual(races[0]["z"]["horses"][0]["win"], 77.7)
                else:
                    self.assertIn("zo0511.qxt (a name differing only in case); --force replaces it",
                                  message)
                    self.assertEqual(read_bytes(os.path.join(out, "zo0511.qxt")), old)

    def test_a_replaced_file_keeps_its_mode_and_owner(self):
        out = self.directory("out")
        for name in ("ZO0511.QXT", "UO0511.QXT"):
            shutil.copy(os.path.join(DEMO, "data", name), out)
        z, u = os.path.join(out, "ZO0511.QXT"), os.path.join(out, "UO0511.QXT")
        os.chmod(z, 0o600)
        os.chmod(u, 0o640)
        other = 1234
        as_root = os.geteuid() == 0
        if as_root:
            os.chown(z, other, other)
        before = {path: os.stat(path) for path in (z, u)}
        result = run("import", "--force", "-o", out, self.changed_race())
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        for path, old in before.items():
            now = os.stat(path)
            self.assertNotEqual(now.st_ino, old.st_ino, "not replaced: " + path)
            self.assertEqual(stat.S_IMODE(now.st_mode), stat.S_IMODE(old.st_mode), path)
            self.assertEqual((now.st_uid, now.st_gid), (old.st_uid, old.st_gid), path)
        if as_root:
            self.assertEqual(os.stat(z).st_uid, other)

    RACES = 1000
    OLD, NEW = 11.1, 22.2

    def versions(self):
        """The bytes of a race's Z and U files, old and new."""
        if hasattr(self, "_versions"):
            return self._versions
        out = self._versions = {}
        for value in (self.OLD, self.NEW):
            directory = self.directory("version-%s" % value)
            source = self.write("version-%s.json" % value, json.dumps(small_race("O1.QXT", value)))
            subprocess.run([PROGRAM, "import", "-o", directory, source], check=True)
            out[value] = (read_bytes(os.path.join(directory, "ZO1.QXT")),
                          read_bytes(os.path.join(directory, "UO1.QXT")))
        return out

    def many_races(self, value):
        return self.write("many-%s.jsonl" % value, "".join(
            json.dumps(small_race("O%05d.QXT" % i, value)) + "\n" for i in range(self.RACES)))

    def start_and_stop(self, out, source, number, ignoring=None):
        """Starts a --force import of `source` into `out` (with signal
        `ignoring` ignored, as nohup starts it) and sends it signal `number`
        once its first race is in place."""
        versions = self.versions()
        first = os.path.join(out, "ZO00000.QXT")
        process = subprocess.Popen(
            [PROGRAM, "import", "--force", "-o", out, source], stderr=subprocess.PIPE,
            preexec_fn=(lambda: signal.signal(ignoring, signal.SIG_IGN)) if ignoring else None)
        deadline = time.monotonic() + TIME_LIMIT
        while (not os.path.exists(first) or read_bytes(first) != versions[self.NEW][0]) and (
                time.monotonic() < deadline):
            time.sleep(0.001)
        process.send_signal(number)
        _, err = process.communicate(timeout=TIME_LIMIT)
        return process.returncode, err.decode(), versions

    def test_a_signal_ends_import_between_whole_races(self):
        old = self.directory("old")
        subprocess.run([PROGRAM, "import", "-o", old, self.many_races(self.OLD)], check=True)
        new = self.many_races(self.NEW)
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                out = os.path.join(self.root, "out-" + number.name)
                shutil.copytree(old, out)
                status, message, versions = self.start_and_stop(out, new, number)
                # Ended by the signal, as a shell sees it: 128 + its number.
                self.assertEqual(status, -number, message)
                self.assertEqual(temporary_files(out), [])
                counts = {self.OLD: 0, self.NEW: 0}
                for i in range(self.RACES):
                    pair = tuple(read_bytes(os.path.join(out, "%sO%05d.QXT" % (kind, i)))
                                 for kind in "ZU")
                    value = next((v for v, files in versions.items() if files == pair), None)
                    self.assertIsNotNone(value, "race %d is half old, half new" % i)
                    counts[value] += 1
                self.assertGreater(counts[self.NEW], 0)
                self.assertGreater(counts[self.OLD], 0, "the import ended before the signal")
                self.assertEqual(len(os.listdir(out)), 2 * self.RACES)
                if "stopped" in message:
                    self.assertIn("import stopped by %s after this race" % number.name, message)

    def test_a_signal_ends_an_import_waiting_for_its_input_at_once(self):
        # Between races nothing is half done, so a signal then ends the
        # import there and then, even while it waits on a pipe for more.
        races = "".join(json.dumps(small_race("O%05d.QXT" % i, self.NEW)) + "\n"
                        for i in range(self.RACES))
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                out = self.directory("waiting-" + number.name)
                process = subprocess.Popen([PROGRAM, "import", "-o", out, "-"],
                                           stdin=subprocess.PIPE, stderr=subprocess.DEVNULL)
                process.stdin.write(races.encode())
                process.stdin.flush()
                first = os.path.join(out, "UO00000.QXT")
                deadline = time.monotonic() + TIME_LIMIT
                while not os.path.exists(first) and time.monotonic() < deadline:
                    time.sleep(0.001)
                time.sleep(0.1)  # on to the wait for more input
                process.send_signal(number)
                try:
                    status = process.wait(timeout=TIME_LIMIT)
                finally:
                    process.stdin.close()
                self.assertEqual(status, -number)
                self.assertEqual(temporary_files(out), [])
                names = os.listdir(out)
                self.assertGreater(len(names), 0)
                self.assertEqual(sorted(n[1:] for n in names if n[0] == "Z"),
                                 sorted(n[1:] for n in names if n[0] == "U"))

    def test_a_hangup_under_nohup_is_ignored_still(self):
        out = self.directory("out")
        status, message, versions = self.start_and_stop(
            out, self.many_races(self.NEW), signal.SIGHUP, ignoring=signal.SIGHUP)
        self.assertEqual(status, 0, message)
        self.assertEqual(len(os.listdir(out)), 2 * self.RACES)
        self.assertEqual(read_bytes(os.path.join(out, "UO%05d.QXT" % (self.RACES - 1))),
                         versions[self.NEW][1])

    def test_a_killed_imports_temporary_files_go_with_the_next_import(self):
        out = self.directory("out")
        source = self.many_races(self.NEW)
        _, _, versions = self.start_and_stop(out, source, signal.SIGKILL)
        # As kill -9 leaves one between making and renaming it.
        self.write(os.path.join("out", TEMP_PREFIX + "Left01"), versions[self.NEW][0])
        left = temporary_files(out)
        # And one a running import holds locked.
        held = os.path.join(out, TEMP_PREFIX + "Held01")
        holder = subprocess.Popen(
            [sys.executable, "-c",
             "import fcntl, sys\n"
             "f = open(sys.argv[1], 'w'); fcntl.flock(f, fcntl.LOCK_EX)\n"
             "print('locked', flush=True); sys.stdin.read()", held],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline(), b"locked\n")

        result = run("import", "--force", "-o", out, source)
        message = result.stderr.decode()
        self.assertEqual(result.returncode, 0, message)
        self.assertIn("warning: removed %d temporary file" % len(left), message)
        self.assertEqual(temporary_files(out), [os.path.basename(held)])
        for i in range(self.RACES):
            self.assertEqual(read_bytes(os.path.join(out, "ZO%05d.QXT" % i)), versions[self.NEW][0])


# A race of every pool, as the odds maker writes one: a whole file of each
# kind for three horses, each status among them, the largest values, and
# the sales totals; every file under one header, as the sales file takes
# the Z file's from JSON.
EVERY_POOL_HEADER = """date 2024 11 24
place 東京
meeting 5 8
race 11
time 15 37
name ジャパンカップ
"""
EVERY_POOL = """
file ZO0601.QXT
HEADER
horse 1 3.4 1.2 1.5
horse 2 0 0 0
horse 3 12.8 2.2 4.1
bracket 1 2 12.3
file UO0601.QXT
HEADER
quinella 1 2 8.5
quinella 1 3 20.1
quinella 2 3 0
file WO0601.QXT
HEADER
wide 1 2 1.5 2.5
wide 1 3 9999.9 9999.9 at_least
wide 2 3 0 0 scratched
file EO0601.QXT
HEADER
exacta 1 2 6.5
exacta 1 3 99999.9 at_least
exacta 2 1 0 scratched_late
exacta 2 3 0 scratched
exacta 3 1 0 no_votes
exacta 3 2 41.0
file TO0601.QXT
HEADER
trio 1 2 3 0 no_votes
file SO0601.QXT
HEADER
trifecta 1 2 3 12.5
trifecta 1 3 2 999999.9 at_least
trifecta 2 1 3 0 scratched
trifecta 2 3 1 0 scratched_late
trifecta 3 1 2 0 no_votes
trifecta 3 2 1 654321.0
file BO0601.QXT
HEADER
count 3
bracket_exacta 1 1 9999.9 at_least
bracket_exacta 1 2 7.5
bracket_exacta 2 1 0 scratched_late
file MO0601.QXT
HEADER
count 3
total win 123456700
total quinella 0
total trifecta 999999999999999
""".replace("HEADER\n", EVERY_POOL_HEADER)


class EveryPool(Scratch):
    """The pools beyond the Z and U files, and the sales totals, through
    export and import as a user runs them."""

    def setUp(self):
        super().setUp()
        self.made = self.directory("made")
        subprocess.run([MAKER, self.write("every-pool.txt", EVERY_POOL), self.made], check=True,
                       capture_output=True)

    def test_every_file_comes_back_byte_for_byte(self):
        before = files_of(self.made)
        self.assertEqual(sorted(name[0] for name in before), sorted("BEMSTUWZ"))
        for fmt in ("json", "jsonl"):
            exported = self.write("races." + fmt, self.export("--format", fmt, self.made))
            imported = self.directory("imported-" + fmt)
            result = run("import", "-o", imported, exported)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            self.assertIn("imported 1 race (8 files)", result.stdout.decode())
            self.assertEqual(files_of(imported), before, fmt)

    def test_the_json_says_each_status(self):
        race = json.loads(self.export(self.made))[0]
        self.assertEqual(race["format"], "tarvex-odds/2")
        self.assertEqual(race["wide"]["odds"][1],
                         {"first": 1, "second": 3, "odds_min": 9999.9, "odds_max": 9999.9,
                          "status": "at_least"})
        statuses = [(r.get("status"), r.get("scratched")) for r in race["exacta"]["odds"]]
        self.assertEqual(statuses, [(None, None), ("at_least", None),
                                    ("scratched", "after_sale"), ("scratched", "before_sale"),
                                    ("no_votes", None), (None, None)])
        self.assertEqual(race["trifecta"]["odds"][1]["third"], 2)
        self.assertEqual(race["totals"], {"win": 123456700, "quinella": 0,
                                          "trifecta": 999999999999999})

    def test_records_in_any_order_are_written_in_the_files_order(self):
        race = json.loads(self.export(self.made))[0]
        race["exacta"]["odds"].reverse()
        race["trifecta"]["odds"].reverse()
        first = race["wide"]["odds"][0]
        first["first"], first["second"] = first["second"], first["first"]
        race["trio"]["odds"][0].update(first=3, third=1)
        race["totals"] = dict(reversed(list(race["totals"].items())))
        imported = self.directory("imported")
        result = run("import", "-o", imported, self.write("shuffled.json", json.dumps(race)))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(files_of(imported), files_of(self.made))

    def test_export_schema_1_refuses_what_it_cannot_hold_and_still_reads_back(self):
        result = run("export", "--schema", "1", self.made)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(json.loads(result.stdout), [])
        self.assertIn("race O0601.QXT: has wide odds, which schema tarvex-odds/1 cannot hold; "
                      "left out (export it with --schema 2)", result.stderr.decode())
        # The older schema, as it was written, is still read.
        data = self.zu_demo()
        old = self.export("--schema", "1", data)
        self.assertEqual({r["format"] for r in json.loads(old)}, {"tarvex-odds/1"})
        imported = self.directory("old")
        result = run("import", "-o", imported, self.write("old.json", old))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(self.export("--format", "jsonl", imported),
                         self.export("--format", "jsonl", data))

    def test_values_the_files_cannot_hold_are_refused_by_record(self):
        out = self.directory("out")
        cases = [
            (lambda r: r["wide"]["odds"][2].update(first=4),
             "[0]: wide.odds[2].first", "a number 4 is outside 1 to 3, the horse count"),
            (lambda r: r["wide"]["odds"][2].update(first=2, second=1),
             "[0]: wide.odds[2].first", "the pair 1-2 is given twice"),
            (lambda r: r["exacta"]["odds"][5].update(first=3, second=3),
             "[0]: exacta.odds[5].second", "the pair 3-3 names 3 twice"),
            (lambda r: r["trifecta"]["odds"].append(dict(r["trifecta"]["odds"][0], first=3)),
             "[0]: trifecta.odds", "7 trifecta records are more than the 6 combinations"),
            (lambda r: r["trifecta"]["odds"][0].update(odds=1000000.0),
             "[0]: trifecta.odds[0].odds", "1000000.0 is above 999999.9, the field's largest"),
            (lambda r: r["bracket_exacta"]["odds"][1].update(second=9),
             "[0]: bracket_exacta.odds[1].second", "a number 9 is outside 1 to 8"),
            (lambda r: r["totals"].update(place=-100),
             "[0]: totals.place", "sales of -100 yen are below 0"),
            (lambda r: r["trio"]["odds"][0].update(status="maybe"),
             "[0]: trio.odds[0].status", 'must be "no_votes", "scratched" or "at_least"'),
        ]
        for i, (change, where, what) in enumerate(cases):
            race = json.loads(self.export(self.made))[0]
            change(race)
            source = self.write("case%d.json" % i, json.dumps([race]))
            with self.subTest(case=where):
                result = run("import", "-o", out, source)
                self.assertEqual(result.returncode, 2)
                self.assertIn("%s: %s (race O0601.QXT): %s" % (source, where, what),
                              result.stderr.decode())
                self.assertIn("; nothing written for this race", result.stderr.decode())
                self.assertEqual(os.listdir(out), [])

    def test_a_race_of_sales_alone_is_left_out_with_a_warning(self):
        alone = self.directory("alone")
        shutil.copy(os.path.join(self.made, "MO0601.QXT"), alone)
        result = run("export", alone)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(json.loads(result.stdout), [])
        self.assertIn("race O0601.QXT: warning: has an M file (sales totals) and no odds file; "
                      "left out", result.stderr.decode())

    def test_a_pool_short_of_combinations_is_written_with_a_warning(self):
        race = json.loads(self.export(self.made))[0]
        del race["trifecta"]["odds"][4]
        del race["bracket_exacta"]["odds"][0]  # a bracket exacta file promises none
        out = self.directory("out")
        result = run("import", "-o", out, self.write("short.json", json.dumps(race)))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr.decode().splitlines(), [
            "tarvex-odds: %s: race O0601.QXT: warning: the S file gets fewer trifecta records "
            "than the combinations of its horses: the viewer shows it, but tarvex --follow and "
            "record take it as a file cut short and wait for the rest (give odds 0 with status "
            "no_votes for a combination not sold)" % os.path.join(self.root, "short.json")])
        self.assertEqual(len(os.listdir(out)), 8)

    def test_the_json_follows_the_schema(self):
        try:
            import jsonschema
        except ImportError:
            self.skipTest("python3-jsonschema is not installed")
        with open(os.path.join(os.path.dirname(DEMO), "docs", "odds-schema.json"),
                  encoding="utf-8") as f:
            validator = jsonschema.Draft202012Validator(json.load(f))
        races = json.loads(self.export(self.made))
        self.assertEqual([e.message for e in validator.iter_errors(races)], [])
        old = json.loads(self.export("--schema", "1", self.zu_demo()))
        self.assertEqual([e.message for e in validator.iter_errors(old)], [])
        cases = [
            lambda r: r.update(format="tarvex-odds/1"),
            lambda r: r["wide"]["odds"][0].update(odds=1.5),
            lambda r: r["exacta"]["odds"][0].update(third=3),
            lambda r: r["exacta"]["odds"][0].update(scratched="after_sale"),
            lambda r: r["trio"]["odds"][0].update(status="none"),
            lambda r: r["trifecta"]["odds"][0].update(odds=1000000.0),
            lambda r: r["bracket_exacta"]["odds"][0].update(first=9),
            lambda r: r["totals"].update(show=5),
            lambda r: r["totals"].update(win=1.5),
        ]
        for i, change in enumerate(cases):
            race = json.loads(self.export(self.made))[0]
            change(race)
            with self.subTest(case=i):
                self.assertFalse(validator.is_valid(race))
                result = run("import", "-o", self.directory("out%d" % i),
                             self.write("case%d.json" % i, json.dumps(race)))
                self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    PROGRAM, MAKER, DEMO = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
