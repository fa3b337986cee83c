"""How tarvex-odds walks a data directory, run as a user runs it on real
files: every race of a directory of more races than the pick list holds,
data directories of long paths, and paths that give no race, said so in the
user's words with nothing on standard output.

Usage: data_dir_cli_test.py <tarvex-odds> <make-odds> [test...]"""

import errno
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
MAKER = None

TIME_LIMIT = 120.0

# The most races the viewer's pick list holds (its positions are 16-bit).
PICK_LIST_RACES = 32768

# One race of three horses whose takeouts are the usual ones, so that check
# flags nothing: whatever it says is about the walk.
RACE = """
file ZO0101.QXT
date 2025 1 5
place 中山
meeting 1 3
race 1
time 9 50
name 3歳未勝利
horse 1 2.4 1.2 1.5
horse 2 2.4 1.1 1.3
horse 3 2.4 1.1 1.3
bracket 1 2 2.3
bracket 1 3 2.3
bracket 2 3 2.3
file UO0101.QXT
date 2025 1 5
place 中山
meeting 1 3
race 1
time 9 50
quinella 1 2 2.3
quinella 1 3 2.3
quinella 2 3 2.3
"""


def run(*args, cwd=None):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, cwd=cwd,
                          timeout=TIME_LIMIT)


def make_race(directory):
    """The Z and U file of RACE in `directory`: their paths by letter."""
    os.makedirs(directory, exist_ok=True)
    subprocess.run([MAKER, "-", directory], input=RACE.encode(), check=True,
                   capture_output=True, timeout=TIME_LIMIT)
    return {letter: os.path.join(directory, letter + "O0101.QXT") for letter in "ZU"}


def place_file(source, target):
    """A hard link where the file system takes one, else a copy."""
    try:
        os.link(source, target)
    except OSError as error:
        if error.errno not in (errno.EMLINK, errno.EXDEV, errno.EPERM, errno.ENOTSUP):
            raise
        shutil.copyfile(source, target)


def long_directory(root, length):
    """A directory whose absolute path is exactly `length` bytes, made of
    components no longer than a name may be."""
    path = root
    while len(path) < length:
        room = length - len(path) - 1  # after the separator
        # Never leaves less than a separator and one byte to go.
        take = room if room <= 200 else min(200, room - 2)
        path = os.path.join(path, "d" * take)
    os.makedirs(path)
    assert len(path.encode()) == length, (len(path), length)
    return path


def catalogue_order(names):
    """Races as the catalogue lists them: by base name, in the byte order of
    the first file found of each, flagged by every file of it."""
    races = {}
    for name in sorted(names):
        race = races.setdefault(name[1:], {"z": False, "u": False})
        race[name[0].lower()] = True
    return [(base, flags["z"], flags["u"]) for base, flags in races.items()]


def exported(directory, *args):
    result = run("export", "--format", "jsonl", *args, directory)
    races = [json.loads(line) for line in result.stdout.splitlines()]
    return result, [(r["race"], "z" in r, "u" in r) for r in races]


def recorded_races(db):
    with sqlite3.connect(db) as connection:
        races = [row[0] for row in connection.execute("SELECT base_name FROM race ORDER BY 1")]
        snapshots = connection.execute("SELECT count(*) FROM snapshot").fetchone()[0]
    connection.close()
    return races, snapshots


class ManyRaces(unittest.TestCase):
    """50,000 races, beyond the 32,768 of the pick list: every race of them
    a Z file, one in a thousand (and the last) a U file too, so that races
    with both files lie on both sides of the pick list's limit."""

    RACES = 50000

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        source = make_race(os.path.join(cls.temp.name, "source"))
        cls.data = os.path.join(cls.temp.name, "data")
        os.mkdir(cls.data)
        cls.names = []
        for n in range(cls.RACES):
            letters = "ZU" if n % 1000 == 999 or n == cls.RACES - 1 else "Z"
            for letter in letters:
                name = "%sO%05d.QXT" % (letter, n)
                place_file(source[letter], os.path.join(cls.data, name))
                cls.names.append(name)
        cls.expected = catalogue_order(cls.names)
        assert len(cls.expected) == cls.RACES > PICK_LIST_RACES

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_export_gives_every_race(self):
        result, races = exported(self.data)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual(races, self.expected)
        # The last race by name, far beyond the limit, is read whole.
        last_race = ("O%05d.QXT" % (self.RACES - 1), True, True)
        last = json.loads(result.stdout.splitlines()[races.index(last_race)])
        self.assertEqual([h["win"] for h in last["z"]["horses"]], [2.4, 2.4, 2.4])
        self.assertEqual(len(last["u"]["quinella"]), 3)

    def test_check_gives_every_race(self):
        result = run("check", "--format", "json", self.data)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        checked = json.loads(result.stdout)
        self.assertEqual([race["race"] for race in checked], [r[0] for r in self.expected])
        # Win and bracket quinella of a Z file, quinella of a U file.
        self.assertEqual({len(race["pools"]) for race in checked}, {2, 3})

    def test_record_gives_every_race_and_says_so(self):
        db = os.path.join(self.temp.name, "history.sqlite")
        result = run("record", "--db", db, "--settle-ms", "0", self.data)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "recorded %d files of %d races; 0 files unchanged; 0 files still being written, "
            "left for the next pass" % (len(self.names), self.RACES)])
        races, snapshots = recorded_races(db)
        self.assertEqual(races, sorted(r[0] for r in self.expected))
        self.assertEqual(snapshots, len(self.names))
        again = run("record", "--db", db, "--settle-ms", "0", self.data)
        self.assertIn("recorded 0 files of 0 races; %d files unchanged;" % len(self.names),
                      again.stdout)


class BeyondDosPaths(unittest.TestCase):
    """Paths beyond what the viewer's DOS paths take: data directories longer
    than their 255 bytes, given on the command line and named by settings, a
    backslash in a path, names longer than the catalogue holds."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.root = os.path.realpath(self.temp.name)

    def assert_walked(self, directory, given=None, record=True):
        """export and check take the race of `directory`, given as `given`
        (default: the directory itself), and so does record of the directory."""
        given = given or directory
        expected = [("O0101.QXT", True, True)]
        result, races = exported(given)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(races, expected)
        checked = run("check", "--format", "json", given)
        self.assertEqual((checked.returncode, checked.stderr), (0, ""))
        self.assertEqual([race["race"] for race in json.loads(checked.stdout)], ["O0101.QXT"])
        if record:
            db = os.path.join(self.root, "history-%d.sqlite" % len(directory))
            recorded = run("record", "--db", db, "--settle-ms", "0", directory)
            self.assertEqual(recorded.returncode, 0, recorded.stderr)
            self.assertIn("recorded 2 files of 1 race;", recorded.stdout)
            self.assertEqual(recorded_races(db), (["O0101.QXT"], 2))

    def test_directories_longer_than_a_dos_path(self):
        for length in (248, 255, 256, 310, 1200):
            with self.subTest(length=length):
                directory = long_directory(os.path.join(self.root, "l%d" % length), length)
                files = make_race(directory)
                self.assert_walked(directory)
                # And one file of it, by its path.
                result, races = exported(files["U"])
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(races, [("O0101.QXT", True, True)])

    def test_a_directory_whose_path_holds_a_backslash(self):
        # A name on the host, a separator in the DOS paths the readers take.
        directory = os.path.join(self.root, "odds\\2025", "data")
        files = make_race(directory)
        self.assert_walked(directory, record=False)
        result, races = exported(files["Z"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(races, [("O0101.QXT", True, True)])
        # record names its directories as the viewer does, and says so.
        result = run("record", "--db", os.path.join(self.root, "h.sqlite"), directory)
        self.assertEqual(result.returncode, 2)
        self.assertIn("a data directory to record is a DOS path, in which a backslash separates "
                      "names", result.stderr)

    def test_names_the_catalogue_cannot_hold_are_told(self):
        directory = os.path.join(self.root, "data")
        files = make_race(directory)
        too_long = "ZO%s.QXT" % ("1" * 40)
        for name in (too_long, "UO\\2.QXT"):
            shutil.copyfile(files["Z"], os.path.join(directory, name))
        # In byte order; a backslash in a name is shown doubled, as `ls -b` shows it.
        told = ["%s/UO\\\\2.QXT: left out: its name holds a backslash, which the viewer's paths "
                "take as a separator" % directory,
                "%s/%s: left out: its name is 46 bytes long, more than the 31 of an odds file "
                "name the viewer lists" % (directory, too_long)]
        result, races = exported(directory)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(races, [("O0101.QXT", True, True)])
        self.assertEqual(result.stderr.splitlines(), ["tarvex-odds: " + line for line in told])
        checked = run("check", directory)
        self.assertEqual(checked.returncode, 1)
        self.assertEqual(checked.stderr.splitlines(), ["tarvex-odds: " + line for line in told])
        # Each by its own path too.
        for name, line in zip(("UO\\2.QXT", too_long), told):
            result = run("export", os.path.join(directory, name))
            self.assertEqual((result.returncode, result.stdout), (1, ""))
            self.assertEqual(result.stderr, "tarvex-odds: " + line + "\n")
        recorded = run("record", "--db", os.path.join(self.root, "h.sqlite"), "--settle-ms", "0",
                       directory)
        self.assertIn("recorded 2 files of 1 race;", recorded.stdout)
        self.assertIn(too_long + ": left out: its name is 46 bytes long", recorded.stderr)
        self.assertIn("UO\\2.QXT: left out: its name holds a backslash", recorded.stderr)

    def test_settings_that_name_a_long_directory(self):
        # The data directory's line holds at most 255 bytes, "[TOSKA]=" and
        # 247 of directory; a relative one may stand for a far longer path.
        for length, taken in ((247, True), (248, False), (300, False)):
            with self.subTest(length=length):
                base = os.path.join(self.root, "s%d" % length)
                directory = long_directory(base, length)
                make_race(directory)
                settings = os.path.join(base, "tarvex.env")
                with open(settings, "w") as f:
                    f.write("# a comment\n[TOSKA]=%s\r\n" % directory)
                if taken:
                    self.assert_walked(directory, given=settings, record=False)
                    continue
                for command in ("export", "check"):
                    result = run(command, settings)
                    self.assertEqual(result.returncode, 2, command)
                    self.assertEqual(result.stdout, "", command)
                    self.assertEqual(result.stderr, (
                        "tarvex-odds: %s: line 2: the data directory is %d bytes long; the "
                        "viewer's settings hold at most 247 bytes after [TOSKA]=, so the viewer "
                        "would cut it\n" % (settings, length)), command)
        beside = long_directory(os.path.join(self.root, "beside"), 400)
        directory = os.path.join(beside, "data")
        make_race(directory)
        settings = os.path.join(beside, "tarvex.env")
        with open(settings, "w") as f:
            f.write("[TOSKA]=data\n")
        self.assert_walked(directory, given=settings, record=False)


class PathsThatGiveNoRace(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.root = self.temp.name

    def path(self, name, data=None):
        path = os.path.join(self.root, name)
        if data is not None:
            with open(path, "w") as f:
                f.write(data)
        return path

    def test_export_and_check_say_why_and_write_nothing(self):
        good = os.path.dirname(make_race(self.path("data"))["Z"])
        self.path("tarvex.env", "# where the odds are\n[TOSKA]=missing\n")
        os.mkdir(self.path("default"))
        self.path("default/tarvex.env", "# none\n")
        cases = [
            ("/nonexistent", 1, "/nonexistent: does not exist"),
            (self.path("gone/ZO0101.QXT"), 1, "gone/ZO0101.QXT: does not exist"),
            (self.path("ZO0202.QXT"), 1, "ZO0202.QXT: does not exist"),
            (self.path("notes.txt", "hello"), 2,
             "notes.txt: not a data directory, a tarvex.env or an odds file (an odds file's "
             "name begins with Z, U, W, E, T, S, B or M)"),
            (self.path("tarvex.env"), 1,
             "tarvex.env: line 2: the data directory it names, missing, does not exist"),
            (self.path("default/tarvex.env"), 1,
             "tarvex.env: it names no data directory ([TOSKA]=), and the viewer's default, "
             "C:\\PROGRA~1\\TOSKA, does not exist"),
        ]
        for path, status, message in cases:
            for command in ("export", "check"):
                # Beside a good directory too: nothing is written for either.
                for paths in ([path], [good, path]):
                    output = self.path("out.json")
                    args = [command, *paths] if command == "check" else [command, "-o", output,
                                                                        *paths]
                    with self.subTest(command=command, paths=paths):
                        result = run(*args)
                        self.assertEqual(result.returncode, status, result.stderr)
                        self.assertIn(message, result.stderr)
                        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                        self.assertEqual(result.stdout, "")
                        self.assertFalse(os.path.exists(output))

    @unittest.skipIf(os.geteuid() == 0, "root reads every directory")
    def test_a_directory_that_cannot_be_read(self):
        locked = self.path("locked")
        make_race(locked)
        os.chmod(locked, 0o300)
        self.addCleanup(os.chmod, locked, 0o700)
        for args in (["export", locked], ["check", locked],
                     ["record", "--db", self.path("h.sqlite"), locked]):
            with self.subTest(command=args[0]):
                result = run(*args)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("locked: the directory cannot be read (Permission denied)",
                              result.stderr)
                self.assertEqual(result.stdout, "")

    def test_record_of_a_missing_directory(self):
        result = run("record", "--db", self.path("h.sqlite"), "/nonexistent")
        self.assertEqual(result.returncode, 1)
        self.assertIn("/nonexistent: no such directory", result.stderr)
        self.assertFalse(os.path.exists(self.path("h.sqlite")))


if __name__ == "__main__":
    PROGRAM, MAKER = (os.path.abspath(a) for a in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
