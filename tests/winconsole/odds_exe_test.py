"""tarvex-odds.exe under Wine, run as a user on Windows would: the demo day
through the racing authority's records, local racing's table and JSON into
empty folders and back, check, a bad record refused, files replaced over
existing and read-only ones, import --watch taking a reading dropped into the
folder a client writes, record, history, flow and synth over a day and a
later reading, a day in folders of Japanese names, record --watch,
serve's pages and API following a reading renamed into place until Ctrl-C,
and the command this build leaves out.

Paths are given in Windows' own form (Z:\\...), as a user there types them.
Usage: odds_exe_test.py <tarvex-odds.exe> <demo directory> <wine prefix>"""

import glob
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = DEMO = PREFIX = None
# Wine's first start in a fresh server is slow; a watch looks every 2 s.
PATIENCE = 60.0
LOOK = 0.2
# Bytes of a record's announcement time, hhmm, and its minute; of an O1
# record's first win odds (from the published layout); and how many bytes a
# whole O1 record has before its line end.
HOUR_MINUTE = slice(31, 35)
MINUTE = slice(33, 35)
# A record's course code and race number (Tokyo is 05).
COURSE = slice(19, 21)
RACE = slice(25, 27)
FIRST_WIN_ODDS = slice(45, 49)
O1_LENGTH = 960
# The demo's file with CR LF line ends in its text.
CR_LF_FILE = "ZO0811.QXT"
JAPAN_CUP = "O0511.QXT"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_command(*args):
    return ["wine", PROGRAM, *args]


def wine_environment():
    return dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all")


def run(*args, stdin=None, environment=None):
    return subprocess.run(wine_command(*args), capture_output=True, input=stdin,
                          env=environment or wine_environment(), timeout=PATIENCE)


def japanese_windows_environment():
    """Wine as a Japanese Windows runs (code page 932), where the system has
    a Japanese locale for it; None where it has none."""
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    found = [name for name in locales if name.lower().replace("-", "") == "ja_jp.sjis"]
    return dict(wine_environment(), LC_ALL=found[0]) if found else None


def ended_by_ctrl_c(process):
    """(stdout, stderr) of a program ended as a user ends it: Wine passes
    SIGINT on as the console's Ctrl-C."""
    process.send_signal(signal.SIGINT)
    return process.communicate(timeout=PATIENCE)


def race_files(directory):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(directory, "*")))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class OddsExe(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.demo_data = os.path.join(DEMO, "data")

    def folder(self, name):
        path = os.path.join(self.temp.name, name)
        os.mkdir(path)
        return path

    def write(self, name, data):
        path = os.path.join(self.temp.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def started(self, *args):
        """The program running in the background, killed at the test's end
        if it is still running then."""
        process = subprocess.Popen(wine_command(*args), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=wine_environment())

        def kill():
            if process.poll() is None:
                process.kill()
                process.communicate()
        self.addCleanup(kill)
        return process

    def done(self, *args, stdin=None):
        result = run(*args, stdin=stdin)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result

    def test_the_demo_day_through_every_form_and_back(self):
        records = self.done("export", "--to", "jv-data", windows_path(self.demo_data)).stdout
        # Written as bytes: CR LF once per record, never the console's CR CR LF.
        self.assertNotIn(b"\r\r\n", records)
        lines = records.split(b"\r\n")[:-1]
        self.assertTrue(lines and all(line[:2] in (b"O1", b"O2", b"O3", b"O4", b"O5", b"O6")
                                      for line in lines))
        self.assertEqual({len(line) for line in lines if line.startswith(b"O1")}, {O1_LENGTH})
        from_records = self.folder("from-records")
        imported = self.done("import", "--from", "jv-data", "-o", windows_path(from_records),
                             windows_path(self.write("day.txt", records)))
        self.assertIn(b"imported 24 races", imported.stdout)
        # Records -> files -> records: the same records, field for field.
        again = self.done("export", "--to", "jv-data", windows_path(from_records)).stdout
        self.assertEqual(again, records)
        # Through standard input, too: its bytes as they are.
        from_stdin = self.folder("from-stdin")
        self.done("import", "--from", "jv-data", "-o", windows_path(from_stdin), "-",
                  stdin=records)
        for name in race_files(from_records):
            self.assertEqual(read(os.path.join(from_stdin, name)),
                             read(os.path.join(from_records, name)), name)

        # Local racing's table both ways.
        table = self.done("export", "--to", "nar-csv", windows_path(from_records)).stdout
        from_table = self.folder("from-table")
        self.done("import", "--from", "nar-csv", "-o", windows_path(from_table),
                  windows_path(self.write("day.csv", table)))
        self.assertEqual(self.done("export", "--to", "nar-csv", windows_path(from_table)).stdout,
                         table)

        # Our own JSON both ways, and the demo day's files back byte for
        # byte (but the one the demo keeps with CR LF line ends, which
        # import writes with LF as it writes every file).
        json = self.done("export", windows_path(self.demo_data)).stdout
        from_json = self.folder("from-json")
        self.done("import", "-o", windows_path(from_json), windows_path(self.write("day.json",
                                                                                  json)))
        self.assertEqual(self.done("export", windows_path(from_json)).stdout, json)
        self.assertEqual(race_files(from_json), race_files(self.demo_data))
        for name in race_files(self.demo_data):
            if name != CR_LF_FILE:
                self.assertEqual(read(os.path.join(from_json, name)),
                                 read(os.path.join(self.demo_data, name)), name)

        # check reads the imported day as it reads the demo's own.
        self.assertEqual(self.done("check", windows_path(from_json)).stdout,
                         self.done("check", windows_path(self.demo_data)).stdout)

    def test_a_bad_record_refuses_its_race_and_the_others_are_written(self):
        records = self.done("export", "--to", "jv-data",
                            windows_path(os.path.join(self.demo_data, "ZO0501.QXT")),
                            windows_path(os.path.join(self.demo_data, "ZO0502.QXT"))).stdout
        lines = records.split(b"\r\n")[:-1]
        first_o1 = next(i for i, line in enumerate(lines) if line.startswith(b"O1"))
        lines[first_o1] = lines[first_o1][:-1]
        bad = self.write("bad.txt", b"".join(line + b"\r\n" for line in lines))
        out = self.folder("out")
        result = run("import", "--from", "jv-data", "-o", windows_path(out), windows_path(bad))
        self.assertEqual(result.returncode, 2)
        message = result.stderr.decode(errors="replace")
        self.assertIn("bad.txt: line %d: an O1 record is %d bytes" % (first_o1 + 1, O1_LENGTH),
                      message)
        self.assertIn("race O0501.QXT of 2024-11-24 is not written", message)
        self.assertFalse(glob.glob(os.path.join(out, "*0501.QXT")))
        self.assertTrue(os.path.exists(os.path.join(out, "ZO0502.QXT")))

    def test_files_are_replaced_whole_over_existing_and_read_only_ones(self):
        race = os.path.join(self.demo_data, "ZO0501.QXT")
        records = self.done("export", "--to", "jv-data", windows_path(race)).stdout
        out = self.folder("out")
        self.done("import", "--from", "jv-data", "-o", windows_path(out),
                  windows_path(self.write("first.txt", records)))
        win = os.path.join(out, "ZO0501.QXT")
        before = read(win)
        # A later reading (a minute on) with other win odds for horse 1.
        changed = []
        for line in records.split(b"\r\n")[:-1]:
            line = bytearray(line)
            minute = int(line[MINUTE]) + 1
            self.assertLess(minute, 60)
            line[MINUTE] = b"%02d" % minute
            if line.startswith(b"O1"):
                line[FIRST_WIN_ODDS] = b"0123"
            changed.append(bytes(line) + b"\r\n")
        later = windows_path(self.write("later.txt", b"".join(changed)))

        # A file of our own form is not replaced without --force.
        json = self.done("export", windows_path(race)).stdout
        refused = run("import", "-o", windows_path(out), windows_path(self.write("race.json",
                                                                                 json)))
        self.assertEqual(refused.returncode, 2)
        self.assertIn(b"exists; --force replaces it", refused.stderr)
        self.assertEqual(read(win), before)

        # A feed's reading replaces the race's files; a read-only one stays
        # read-only, and a temporary file a killed import left goes.
        os.chmod(win, 0o444)
        self.write(os.path.join("out", ".tarvex-odds-0123456789abcdef"), b"left")
        replaced = self.done("import", "--from", "jv-data", "-o", windows_path(out), later)
        self.assertIn(b"removed 1 temporary file", replaced.stderr)
        self.assertNotEqual(read(win), before)
        self.assertEqual(os.stat(win).st_mode & 0o222, 0)
        self.assertFalse([name for name in os.listdir(out) if name.startswith(".")])
        exported = self.done("export", "--to", "jv-data", windows_path(out)).stdout
        o1 = next(line for line in exported.split(b"\r\n") if line.startswith(b"O1"))
        self.assertEqual(o1[FIRST_WIN_ODDS], b"0123")
        self.assertEqual(o1[HOUR_MINUTE], changed[0][HOUR_MINUTE])

        # A file under another case of the race's name is the race's file:
        # refused without --force, replaced with it, and the race ends with
        # one file of that kind (Windows keeps either case of the name).
        self.write(os.path.join("out", "zo0502.qxt"), b"old")
        other = os.path.join(self.demo_data, "ZO0502.QXT")
        other_json = windows_path(self.write("other.json", self.done("export",
                                                                     windows_path(other)).stdout))
        refused = run("import", "-o", windows_path(out), other_json)
        self.assertEqual(refused.returncode, 2)
        self.assertIn(b"zo0502.qxt (a name differing only in case)", refused.stderr)
        self.done("import", "--force", "-o", windows_path(out), other_json)
        names = [name for name in os.listdir(out) if name.upper() == "ZO0502.QXT"]
        self.assertEqual(len(names), 1, names)
        self.assertEqual(read(os.path.join(out, names[0])), read(other))

    def test_watch_imports_a_reading_dropped_into_the_folder(self):
        records = self.done("export", "--to", "jv-data", windows_path(self.demo_data)).stdout
        watched = self.folder("client")
        out = self.folder("out")
        watch = self.started("import", "--from", "jv-data", "--watch", windows_path(watched),
                             "-o", windows_path(out), "--settle-ms", "100")
        # The client writes slowly under a hidden name, then renames.
        with open(os.path.join(watched, ".part"), "wb") as f:
            half = len(records) // 2
            f.write(records[:half])
            f.flush()
            time.sleep(LOOK)
            f.write(records[half:])
        os.rename(os.path.join(watched, ".part"), os.path.join(watched, "reading-1.txt"))
        until = time.monotonic() + PATIENCE
        while time.monotonic() < until and len(race_files(out)) < 166:
            time.sleep(LOOK)
        stdout, stderr = ended_by_ctrl_c(watch)
        self.assertEqual(watch.returncode, 0, stderr.decode(errors="replace"))
        self.assertIn(b"reading-1.txt: imported 24 races (166 files)", stdout)
        self.assertEqual(self.done("export", "--to", "jv-data", windows_path(out)).stdout,
                         records)

    def test_record_then_history_on_the_demo_day(self):
        # A database in folders not there yet, as a user names it.
        db = windows_path(os.path.join(self.temp.name, "odds", "history", "day.sqlite"))
        day = self.folder("day")
        records = self.done("export", "--to", "jv-data", windows_path(self.demo_data)).stdout
        self.done("import", "--from", "jv-data", "-o", windows_path(day),
                  windows_path(self.write("first.txt", records)))
        files = len(race_files(day))
        recorded = self.done("record", "--db", db, "--settle-ms", "0", windows_path(day))
        self.assertEqual(recorded.stdout.decode().splitlines(), [
            "recorded %d files of 24 races; 0 files unchanged; 0 files still being written, "
            "left for the next pass" % files])
        again = self.done("record", "--db", db, "--settle-ms", "0", windows_path(day))
        self.assertIn(b"recorded 0 files of 0 races; %d files unchanged;" % files, again.stdout)

        # A later reading with the Japan Cup's first horse at other odds:
        # recorded as that race's one new snapshot, and history shows both.
        later = []
        for line in records.split(b"\r\n")[:-1]:
            if line.startswith(b"O1") and line[COURSE] == b"05" and line[RACE] == b"11":
                line = line[:MINUTE.start] + b"59" + line[MINUTE.stop:]
                line = line[:FIRST_WIN_ODDS.start] + b"0123" + line[FIRST_WIN_ODDS.stop:]
            later.append(line)
        self.done("import", "--from", "jv-data", "-o", windows_path(day),
                  windows_path(self.write("later.txt", b"\r\n".join(later) + b"\r\n")))
        recorded = self.done("record", "--db", db, "--settle-ms", "0", windows_path(day))
        self.assertRegex(recorded.stdout, rb"^recorded [1-9]\d* files of 1 race;")
        rows = self.done("history", "--db", db, "--format", "csv", "O0511.QXT").stdout
        rows = rows.decode().splitlines()
        self.assertEqual(rows[0].split(",")[:3], ["as_of", "recorded_at", "1"])
        self.assertEqual(len(rows), 3, rows)
        first, second = (row.split(",") for row in rows[1:])
        self.assertEqual(second[0][-2:], "59")
        self.assertNotEqual(first[0], second[0])
        self.assertRegex(second[1], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        self.assertEqual(second[2], "12.3")
        self.assertNotEqual(first[2], "12.3")
        self.assertEqual(first[3:], second[3:])

        # flow and synth read the same history: horse 1's odds at each reading,
        # and its latest as a bet of its own.
        flow = self.done("flow", "--db", db, "--format", "csv", "O0511.QXT").stdout.decode()
        horse_1 = [row.split(",") for row in flow.splitlines()[1:] if row.split(",")[4] == "1"]
        self.assertEqual([(row[0][-2:], row[5]) for row in horse_1],
                         [(first[0][-2:], first[2]), ("59", "12.3")])
        synth = self.done("synth", "--db", db, "--format", "json", "O0511.QXT", "win:1").stdout
        self.assertAlmostEqual(json.loads(synth)["combined_odds"], 12.3)

    def test_a_day_in_folders_of_japanese_names(self):
        # A Japanese user's folders have Japanese names: the program's paths
        # are code page 932 there, std::filesystem's and SQLite's not.
        environment = japanese_windows_environment()
        if environment is None:
            self.skipTest("no Japanese locale for Wine's code page 932")

        def done(*args):
            result = run(*args, environment=environment)
            self.assertEqual(result.returncode, 0, (args, result.stderr.decode("cp932", "replace")))
            return result

        records = done("export", "--to", "jv-data", windows_path(self.demo_data)).stdout
        day = os.path.join(self.temp.name, "競馬", "今日")
        os.makedirs(day)
        done("import", "--from", "jv-data", "-o", windows_path(day),
             windows_path(self.write("records.txt", records)))
        self.assertEqual(len(race_files(day)), 166)
        self.assertEqual(done("export", "--to", "jv-data", windows_path(day)).stdout, records)
        db = os.path.join(self.temp.name, "履歴", "day.sqlite")
        done("record", "--db", windows_path(db), "--settle-ms", "0", windows_path(day))
        self.assertEqual(os.listdir(os.path.dirname(db)), ["day.sqlite"])
        rows = done("history", "--db", windows_path(db), "--format", "csv", "O0511.QXT")
        self.assertEqual(len(rows.stdout.splitlines()), 2)
        synth = done("synth", "--data", windows_path(day), "--format", "json", "O0511.QXT",
                     "win:1")
        self.assertGreater(json.loads(synth.stdout)["combined_odds"], 1.0)

    def test_record_watch_records_a_file_dropped_in_until_ctrl_c(self):
        day = self.folder("watched-day")
        with open(os.path.join(day, "ZO0511.QXT"), "wb") as f:
            f.write(read(os.path.join(self.demo_data, "ZO0511.QXT")))
        db = windows_path(os.path.join(self.temp.name, "watched.sqlite"))
        watch = self.started("record", "--watch", "--db", db, "--settle-ms", "100",
                             windows_path(day))
        time.sleep(LOOK * 10)
        with open(os.path.join(day, "ZO0501.QXT"), "wb") as f:
            f.write(read(os.path.join(self.demo_data, "ZO0501.QXT")))
        until = time.monotonic() + PATIENCE
        while time.monotonic() < until:
            listed = run("history", "--db", db, "--format", "csv", "O0501.QXT")
            if listed.returncode == 0 and len(listed.stdout.splitlines()) == 2:
                break
            time.sleep(LOOK * 5)
        stdout, stderr = ended_by_ctrl_c(watch)
        self.assertEqual(watch.returncode, 0, stderr.decode(errors="replace"))
        self.assertEqual(stdout.decode().splitlines()[:2], [
            "recorded 1 file of 1 race; 0 files unchanged; 0 files still being written, "
            "left for the next pass",
            "recorded 1 file of 1 race; 1 file unchanged; 0 files still being written, "
            "left for the next pass"])

    def test_serve_follows_a_reading_renamed_into_place_until_ctrl_c(self):
        day = os.path.join(self.temp.name, "served-day")
        shutil.copytree(self.demo_data, day)
        server = self.started("serve", "--data", windows_path(day), "--listen", "127.0.0.1:0")
        first = []
        reader = threading.Thread(target=lambda: first.append(server.stderr.readline()))
        reader.start()
        reader.join(PATIENCE)
        found = re.search(rb"http://127\.0\.0\.1:(\d+)/", first[0] if first else b"")
        self.assertIsNotNone(found, first)
        # The folder as the user typed it: its backslashes are not doubled.
        self.assertIn(windows_path(day).encode() + b" at http", first[0])
        port = int(found.group(1))

        def get(path):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=PATIENCE)
            connection.request("GET", path)
            response = connection.getresponse()
            body = response.read()
            connection.close()
            return response.status, body

        # A port already taken is refused, never shared with the server on it.
        taken = run("serve", "--data", windows_path(day), "--listen", "127.0.0.1:%d" % port)
        self.assertEqual(taken.returncode, 1, taken.stderr)
        self.assertIn(b"cannot listen on http://127.0.0.1:%d/" % port, taken.stderr)
        status, page = get("/")
        self.assertEqual(status, 200)
        self.assertIn(b'<script src="/static/tarvex.js"', page)
        status, listed = get("/api/races")
        cup = next(r for r in json.loads(listed)["races"] if r["race"] == JAPAN_CUP)
        self.assertIn("ジャパンカップ", cup["title"])
        exported = self.done("export", "--format", "jsonl", windows_path(day)).stdout
        races = {json.loads(line)["race"]: json.loads(line) for line in exported.splitlines()}
        status, body = get("/api/race/" + JAPAN_CUP)
        self.assertEqual((status, json.loads(body)), (200, races[JAPAN_CUP]))
        # No charts in this build: the page leaves its chart out.
        self.assertEqual(get("/api/race/%s/chart.svg?bet=win" % JAPAN_CUP)[0], 404)

        stream = socket.create_connection(("127.0.0.1", port), timeout=PATIENCE)
        stream.sendall(b"GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n")
        seen = b""

        def read_until(text, until):
            nonlocal seen
            while text not in seen and time.monotonic() < until:
                chunk = stream.recv(65536)
                self.assertTrue(chunk, "the event stream ended")
                seen += chunk
            self.assertIn(text, seen)

        read_until(b"event: state", time.monotonic() + PATIENCE)
        # A new reading made by import beside the folder and renamed in.
        record = races[JAPAN_CUP]
        record["z"]["header"]["minute"] = 38
        record["z"]["horses"][5]["win"] = 4.8
        staging = self.folder("staging")
        source = self.write("cup.json", json.dumps(record, ensure_ascii=False).encode())
        self.done("import", "-o", windows_path(staging), windows_path(source))
        os.rename(os.path.join(staging, "Z" + JAPAN_CUP), os.path.join(day, "Z" + JAPAN_CUP))
        read_until(b"event: race", time.monotonic() + PATIENCE)
        self.assertIn(b'"reading":"15:38"', seen.split(b"event: race", 1)[-1])
        stream.close()
        self.assertEqual(json.loads(get("/api/race/" + JAPAN_CUP)[1])["z"]["horses"][5]["win"],
                         4.8)
        _, stderr = ended_by_ctrl_c(server)
        self.assertEqual(server.returncode, 0, stderr.decode(errors="replace"))
        self.assertIn(b"tarvex-odds serve: stopped by Ctrl-C", stderr)

    def test_the_command_left_out_says_so(self):
        help_text = self.done("--help").stdout
        self.assertNotIn(b"\n  chart", help_text)
        for command in (b"record", b"history", b"flow", b"serve", b"synth"):
            self.assertIn(b"\n  " + command, help_text)
        for args in (("chart", "O0501.QXT"), ("chart", "--help")):
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(b"tarvex-odds: %s is not in this build of tarvex-odds" %
                          args[0].encode(), result.stderr)
        unknown = run("nonsense")
        self.assertIn(b"(the commands: export, import, check, record, history, flow, serve, synth;",
                      unknown.stderr)

if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    PROGRAM, DEMO, PREFIX = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    unittest.main(argv=sys.argv[:1], verbosity=2)
