"""tarvex-odds import --watch as a feed's client uses it: files written
slowly in pieces and files renamed into place are each imported once, whole,
as import alone writes them; a rewrite is imported again; a bad file is
reported and the watch goes on; the watched directory may go and come back;
a day of the racing authority's odds records dropped reading by reading ends
as its latest reading, an older one dropped after it passed over; the viewer
with --follow on the directory written into shows each reading as it comes;
SIGINT ends it with the status of what it imported.

Usage: import_watch_test.py <tarvex-odds> <tarvex> <demo directory> [test...]"""

import os
import queue
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tmux_harness import Tmux, text_at  # noqa: E402

PROGRAM = None
DEMO = None
VIEWER = None

TIME_LIMIT = 30.0
# A client that pauses between pieces longer than the file watch waits for
# quiet, but less than the settle wait given: the second look sees it still
# being written.
PIECE_PAUSE = 0.25
SETTLE_MS = "600"


def run(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, timeout=TIME_LIMIT)


def files_of(directory):
    out = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = f.read()
    return out


def exported(race, *changes):
    """A demo race as JSON lines, with (old, new) text replacements."""
    text = run("export", "--format", "jsonl",
               os.path.join(DEMO, "data", "ZO%s.QXT" % race)).stdout.decode()
    for old, new in changes:
        assert text.count(old) >= 1, old
        text = text.replace(old, new, 1)
    return text


class Watch:
    """A running `import --watch`, its standard output and error read as
    they come."""

    def __init__(self, watched, output, *extra):
        self.process = subprocess.Popen(
            [PROGRAM, "import", "--watch", watched, "-o", output, *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.seen = []
        for stream, name in ((self.process.stdout, "out"), (self.process.stderr, "err")):
            threading.Thread(target=self._read, args=(stream, name), daemon=True).start()

    def _read(self, stream, name):
        for line in stream:
            self.lines.put((name, line.rstrip("\n")))

    def wait_for(self, stream, text):
        """The first line not seen yet on `stream` that holds `text`."""
        deadline = time.monotonic() + TIME_LIMIT
        while True:
            for at, (name, line) in enumerate(self.seen):
                if name == stream and text in line:
                    del self.seen[at]
                    return line
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r on std%s; seen: %r" % (text, stream, self.seen))
            try:
                self.seen.append(self.lines.get(timeout=left))
            except queue.Empty:
                pass

    def stop(self, sig=signal.SIGINT):
        self.process.send_signal(sig)
        status = self.process.wait(timeout=TIME_LIMIT)
        time.sleep(0.05)  # the readers take the last lines
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


class ImportWatch(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.watched = os.path.join(self.temp.name, "feed")
        self.output = os.path.join(self.temp.name, "data")
        os.mkdir(self.watched)
        os.mkdir(self.output)

    def start(self, *extra):
        watch = Watch(self.watched, self.output, *extra)
        self.addCleanup(watch.kill)
        return watch

    def expected_files(self, *texts):
        """What import alone writes from these inputs, one after the other."""
        reference = os.path.join(self.temp.name, "reference-%d" % len(os.listdir(self.temp.name)))
        os.mkdir(reference)
        for at, text in enumerate(texts):
            path = os.path.join(self.temp.name, "input-%d.jsonl" % at)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            self.assertEqual(run("import", "--force", "-o", reference, path).returncode, 0)
        return files_of(reference)

    def test_slow_writes_and_renames_are_each_imported_once_and_whole(self):
        first = exported("0501")
        # A file already there when the watch starts is imported first.
        with open(os.path.join(self.watched, "early.jsonl"), "w", encoding="utf-8") as f:
            f.write(first)
        watch = self.start("--force", "--settle-ms", SETTLE_MS)
        watch.wait_for("out", "early.jsonl: imported 1 race (8 files)")

        # A client that writes in pieces with pauses shorter than the settle
        # wait: the file is imported once, when it is whole.
        slow = exported("0511")
        pieces = 4
        size = len(slow) // pieces + 1
        with open(os.path.join(self.watched, "slow.jsonl"), "w", encoding="utf-8") as f:
            for at in range(0, len(slow), size):
                f.write(slow[at:at + size])
                f.flush()
                time.sleep(PIECE_PAUSE)
        watch.wait_for("out", "slow.jsonl: imported 1 race (8 files)")

        # One that writes a hidden file and renames it into place: the hidden
        # one is never taken.
        renamed = exported("0502")
        hidden = os.path.join(self.watched, ".renamed.part")
        with open(hidden, "w", encoding="utf-8") as f:
            f.write(renamed)
        os.rename(hidden, os.path.join(self.watched, "renamed.jsonl"))
        watch.wait_for("out", "renamed.jsonl: imported 1 race (8 files)")

        # A rewrite of a file imported before is a new reading of its race.
        moved = exported("0511", ('"win":53.7', '"win":42.4'))
        replacement = os.path.join(self.watched, ".slow.part")
        with open(replacement, "w", encoding="utf-8") as f:
            f.write(moved)
        os.rename(replacement, os.path.join(self.watched, "slow.jsonl"))
        watch.wait_for("out", "slow.jsonl: imported 1 race (8 files)")

        self.assertEqual(watch.stop(), 0)
        imports = [line for name, line in watch.seen if name == "out"]
        self.assertEqual(imports, [], "a file imported more than once per change")
        self.assertEqual([line for name, line in watch.seen if name == "err"], [])
        self.assertEqual(files_of(self.output), self.expected_files(first, slow, renamed, moved))

    def test_a_bad_file_is_reported_and_the_watch_goes_on(self):
        watch = self.start("--force", "--settle-ms", "0")
        bad = os.path.join(self.watched, "bad.jsonl")
        with open(bad, "w", encoding="utf-8") as f:
            f.write('{"race": \n')
        message = watch.wait_for("err", "bad.jsonl")
        self.assertIn("line 2, column 1", message)
        self.assertIn("nothing written from this file", message)
        watch.wait_for("out", "bad.jsonl: imported 0 races (0 files)")
        good = exported("0501")
        with open(os.path.join(self.watched, "good.jsonl"), "w", encoding="utf-8") as f:
            f.write(good)
        watch.wait_for("out", "good.jsonl: imported 1 race (8 files)")

        # The directory goes and comes back: its files are new then.
        away = self.watched + ".away"
        os.rename(self.watched, away)
        watch.wait_for("err", "the directory is gone")
        os.mkdir(self.watched)
        watch.wait_for("err", "back; importing its files again")
        with open(os.path.join(self.watched, "again.jsonl"), "w", encoding="utf-8") as f:
            f.write(good)
        watch.wait_for("out", "again.jsonl: imported 1 race (8 files)")

        # A refused file makes the watch's status that of bad input.
        self.assertEqual(watch.stop(signal.SIGTERM), 2)
        self.assertEqual(files_of(self.output), self.expected_files(good))

    def test_a_day_of_feed_records_dropped_one_by_one(self):
        # The demo day as the racing authority's odds records: an early
        # reading of every race, then the day's own, then the early one
        # again, as a feed replayed out of order would drop it.
        day = run("export", "--to", "jv-data", os.path.join(DEMO, "data")).stdout
        self.assertTrue(day.startswith(b"O1"))
        early = b"".join(bytes(line[:31]) + b"0800" + bytes(line[35:]) + b"\r\n"
                         for line in day.split(b"\r\n") if line)
        watch = self.start("--from", "jv-data")
        for at, reading in enumerate((early, day, early)):
            part = os.path.join(self.watched, ".reading.part")
            with open(part, "wb") as f:
                f.write(reading)
            os.rename(part, os.path.join(self.watched, "reading-%d.txt" % at))
            said = watch.wait_for("out", "reading-%d.txt: imported" % at)
            self.assertIn("imported 0 races" if at == 2 else "imported 24 races", said)
        watch.wait_for("err", "than this one (8:00); passed over")
        self.assertEqual(watch.stop(), 0)

        reference = os.path.join(self.temp.name, "reference")
        os.mkdir(reference)
        with open(os.path.join(self.temp.name, "day.txt"), "wb") as f:
            f.write(day)
        self.assertEqual(run("import", "--from", "jv-data", "-o", reference,
                             os.path.join(self.temp.name, "day.txt")).returncode, 0)
        self.assertEqual(files_of(self.output), files_of(reference))

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
    def test_the_viewer_following_the_output_shows_each_reading(self):
        # The viewer with --follow on the directory the watch writes into:
        # a new reading dropped into the watched folder moves the race shown.
        day = run("export", "--to", "jv-data", os.path.join(DEMO, "data")).stdout
        early = b"".join(bytes(line[:31]) + b"0800" + bytes(line[35:]) + b"\r\n"
                         for line in day.split(b"\r\n") if line)
        with open(os.path.join(self.watched, "early.txt"), "wb") as f:
            f.write(early)
        watch = self.start("--from", "jv-data")
        watch.wait_for("out", "early.txt: imported 24 races")
        with open(os.path.join(self.temp.name, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")
        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start(["sh", "-c", "cd %s && exec %s --follow" % (shlex.quote(self.temp.name),
                                                                shlex.quote(VIEWER))])
        tmux.wait_for_text("Tarvex Ver 1.00")
        tmux.send_keys("F9")
        tmux.wait_for(lambda rows: text_at(rows[4], 7, 1) == ">", "the pick list")
        tmux.send_keys("Enter")
        tmux.wait_for_text(" 8時 0分現在")
        part = os.path.join(self.watched, ".day.part")
        with open(part, "wb") as f:
            f.write(day)
        os.rename(part, os.path.join(self.watched, "day.txt"))
        watch.wait_for("out", "day.txt: imported 24 races")
        tmux.wait_for_text(" 9時47分現在")
        self.assertEqual(watch.stop(), 0)

    def test_refusals_before_the_watch_starts(self):
        missing = os.path.join(self.temp.name, "missing")
        cases = [
            (["--watch", self.watched, "-o", self.watched], 2, "is both the directory watched"),
            (["--watch", self.watched, "-o", self.output, "file.jsonl"], 2, "excludes"),
            (["--watch", missing, "-o", self.output], 1, "no such directory"),
            ([], 2, "FILE (or --watch DIR_IN) is required"),
            (["--settle-ms", "0", "file.jsonl"], 2, "--settle-ms requires --watch"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                result = run("import", *args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(os.listdir(self.output), [])


if __name__ == "__main__":
    PROGRAM, VIEWER, DEMO = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
