"""tarvex-odds serve as a browser and a script see it: started on a free
port over a copy of the demo day, its pages and API answer with what export
and history give; a reading renamed into place reaches an open event stream;
hostile paths, methods, long requests and more event streams than allowed
are refused with their statuses while the server goes on; it ends cleanly on
SIGINT and says who can read the page when it listens beyond this machine.

Usage: serve_cli_test.py <tarvex-odds> <demo directory> [test...]"""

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

PROGRAM = None
DEMO = None

TIME_LIMIT = 30.0
# How long an update may take from the rename to the event, with room for a
# loaded machine (the watch settles a rename in a millisecond).
UPDATE_LIMIT = 5.0
JAPAN_CUP = "O0511.QXT"
# The most event streams the server keeps (serve/page_server.h).
MOST_EVENT_CLIENTS = 500
# The most connections it serves at once, event streams among them.
MOST_CONNECTIONS = 564
# How soon a stream whose browser went away is found out and let go.
EVENT_KEEP_ALIVE = 5.0
# How long a connection a client closed may still hold one of the server's
# threads on a loaded machine.
BUSY_LIMIT = 3.0


def run(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, timeout=TIME_LIMIT)


class Server:
    """tarvex-odds serve on a port the system picks, until closed."""

    def __init__(self, *args):
        self.process = subprocess.Popen(
            [PROGRAM, "serve", "--listen", "127.0.0.1:0", *args],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        line = self.read_line()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.process.kill()
            raise AssertionError("no address in: " + line)
        self.port = int(found.group(1))
        self.first_line = line

    def read_line(self):
        got = []
        reader = threading.Thread(target=lambda: got.append(self.process.stderr.readline()))
        reader.start()
        reader.join(TIME_LIMIT)
        return got[0].decode() if got else ""

    def get(self, path, headers=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=TIME_LIMIT)
        connection.putrequest(method, path, skip_accept_encoding=True)
        for name, value in (headers or {}).items():
            connection.putheader(name, value)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def get_when_free(self, path):
        """A GET, asked again while the server says it is busy: a thread
        lets go of a connection its client has closed only once it is next
        scheduled, which on a loaded machine comes after the client's next
        request."""
        deadline = time.monotonic() + BUSY_LIMIT
        while True:
            response, body = self.get(path)
            if response.status != 503 or time.monotonic() > deadline:
                return response, body
            time.sleep(0.05)

    def rss_kb(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            _, err = self.process.communicate(timeout=TIME_LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise
        finally:
            self.process.stderr.close()
        return self.process.returncode, err.decode()


class EventStream:
    """A raw /api/events stream, read an event at a time."""

    def __init__(self, port, last_event_id=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIME_LIMIT)
        request = "GET /api/events HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n"
        if last_event_id is not None:
            request += "Last-Event-ID: %s\r\n" % last_event_id
        self.sock.sendall((request + "\r\n").encode())
        self.buffer = b""

    def status(self):
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                return None, ""
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        return int(head.split()[1]), head.decode()

    def next_event(self, limit=TIME_LIMIT):
        """(name, data) of the next event; comments and retry lines passed over."""
        deadline = time.monotonic() + limit
        while True:
            # Chunk sizes come between the events' bytes; an event never
            # holds a line that is a hexadecimal number alone.
            text = self.buffer.decode(errors="replace")
            blocks = re.split(r"\r?\n\r?\n", text)
            for index, block in enumerate(blocks[:-1]):
                lines = [l for l in re.split(r"\r?\n", block)
                         if l and not re.fullmatch(r"[0-9a-fA-F]+", l)]
                fields = dict(l.split(": ", 1) for l in lines if ": " in l and not l.startswith(":"))
                if "event" in fields:
                    consumed = "\n\n".join(blocks[:index + 1]) + "\n\n"
                    self.buffer = self.buffer[len(consumed.encode()):]
                    # What was consumed may differ in line ends; drop up to
                    # the event's data line alike.
                    return fields["event"], json.loads(fields["data"]), fields.get("id")
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no event within %.1f s" % limit)
            self.sock.settimeout(left)
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("the stream ended")
            self.buffer += chunk

    def close(self):
        self.sock.close()


def hold_connections(port, count):
    """count connections, each answered and then kept open, so that each
    keeps a thread of the server waiting for its next request. One the
    server refused because a thread had not yet let go of its last client is
    opened again."""
    held = []
    deadline = time.monotonic() + BUSY_LIMIT
    while len(held) < count:
        if time.monotonic() > deadline:
            raise AssertionError("only %d of %d connections were taken" % (len(held), count))
        sock = socket.create_connection(("127.0.0.1", port), timeout=TIME_LIMIT)
        sock.sendall(b"GET /api/races HTTP/1.1\r\nHost: x\r\n\r\n")
        response = http.client.HTTPResponse(sock)
        response.begin()
        response.read()
        if response.status == 200:
            held.append(sock)
        else:
            sock.close()
            time.sleep(0.05)
    return held


def exported_races(path):
    out = run("export", "--format", "jsonl", path)
    return [json.loads(line) for line in out.stdout.decode().splitlines()]


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tarvex-serve-")
        self.data = os.path.join(self.work, "data")
        shutil.copytree(os.path.join(DEMO, "data"), self.data)
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            if server.process.poll() is None:
                server.process.kill()
                server.process.wait()
            if not server.process.stderr.closed:
                server.process.stderr.close()
        shutil.rmtree(self.work)

    def serve(self, *args):
        server = Server("--data", self.data, *args)
        self.servers.append(server)
        return server

    def files(self):
        out = {}
        for name in sorted(os.listdir(self.data)):
            with open(os.path.join(self.data, name), "rb") as f:
                out[name] = f.read()
        return out

    def rename_in(self, race, change):
        """A new reading of `race` made by import beside the data directory,
        its Z file then renamed into place as a feed's client does."""
        [record] = exported_races(os.path.join(self.data, "Z" + race))
        change(record)
        staging = os.path.join(self.work, "staging")
        shutil.rmtree(staging, ignore_errors=True)
        os.mkdir(staging)
        source = os.path.join(self.work, "race.json")
        with open(source, "w") as f:
            json.dump(record, f, ensure_ascii=False)
        done = run("import", "-o", staging, source)
        self.assertEqual(done.returncode, 0, done.stderr)
        os.rename(os.path.join(staging, "Z" + race), os.path.join(self.data, "Z" + race))

    def test_pages_and_api_give_what_export_gives(self):
        server = self.serve()
        races = exported_races(self.data)
        response, body = server.get("/api/races")
        self.assertEqual(response.status, 200)
        listed = json.loads(body)
        self.assertEqual([r["race"] for r in listed["races"]], [r["race"] for r in races])
        cup = next(r for r in listed["races"] if r["race"] == JAPAN_CUP)
        self.assertIn("ジャパンカップ", cup["title"])
        self.assertEqual(cup["reading"], "15:37")
        self.assertFalse(listed["history"])
        for race in races:
            response, body = server.get("/api/race/" + race["race"])
            self.assertEqual(response.status, 200, race["race"])
            self.assertEqual(response.getheader("Content-Type"), "application/json; charset=utf-8")
            self.assertEqual(json.loads(body), race, race["race"])
        for path, kind in [("/", "text/html"), ("/race/" + JAPAN_CUP, "text/html"),
                           ("/static/tarvex.js", "text/javascript"),
                           ("/static/style.css", "text/css")]:
            response, body = server.get(path)
            self.assertEqual(response.status, 200, path)
            self.assertTrue(response.getheader("Content-Type").startswith(kind), path)
            # Nothing of the page comes from elsewhere.
            self.assertNotRegex(body.decode(), r"(src|href)=\"(https?:)?//", path)
        for path in ["/", "/api/races", "/nowhere", "/race/nowhere"]:
            response, _ = server.get(path)
            self.assertEqual(response.getheader("Content-Security-Policy"), "default-src 'self'")
            self.assertEqual(response.getheader("X-Content-Type-Options"), "nosniff")
            self.assertIsNone(response.getheader("Set-Cookie"))

    def test_hostile_requests_are_refused_and_the_server_goes_on(self):
        before = self.files()
        server = self.serve()
        cases = [
            ("/race/..%2F..%2Fetc%2Fpasswd", {}, "GET", 404),
            ("/race/../../etc/passwd", {}, "GET", 404),
            ("/static/..%2F..%2Fpages%2Findex.html", {}, "GET", 404),
            ("/static/index.html", {}, "GET", 404),
            ("/api/race/%2e%2e", {}, "GET", 404),
            ("/api/race/O0511.QXT%00", {}, "GET", 404),
            ("/api/race/O0511.QXT%2F..%2FZO0511.QXT", {}, "GET", 404),
            ("/race/ZO0511.QXT", {}, "GET", 404),
            ("/api/race/" + JAPAN_CUP + "/history?bet=win", {}, "GET", 404),
            ("/nowhere", {}, "GET", 404),
            ("/" + "a" * 4000, {}, "GET", 414),
            ("/", {"X-Long": "b" * 20000}, "GET", 400),
            ("/api/race/" + JAPAN_CUP, {}, "POST", 405),
            ("/api/race/" + JAPAN_CUP, {}, "DELETE", 405),
        ]
        for path, headers, method, status in cases:
            with self.subTest(path=path[:60], method=method):
                try:
                    response, _ = server.get(path, headers, method)
                    self.assertEqual(response.status, status)
                except (ConnectionError, http.client.RemoteDisconnected):
                    # Refused by closing, also a refusal, for a header past
                    # any limit.
                    self.assertEqual(status, 400)
        # Half-sent requests hold a connection each until they time out;
        # they hold up no one else.
        stuck = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(20)]
        for sock in stuck:
            sock.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
        started = time.monotonic()
        response, _ = server.get("/api/races")
        self.assertEqual(response.status, 200)
        self.assertLess(time.monotonic() - started, 2.0)
        for sock in stuck:
            sock.close()
        self.assertEqual(self.files(), before, "a request changed the data directory")
        status, err = server.stop()
        self.assertEqual(status, 0, err)

    def test_a_reading_renamed_into_place_reaches_open_streams(self):
        server = self.serve()
        streams = [EventStream(server.port) for _ in range(3)]
        first = None
        for stream in streams:
            self.assertEqual(stream.status()[0], 200)
            name, state, first = stream.next_event()
            self.assertEqual(name, "state")
            cup = next(r for r in state["races"] if r["race"] == JAPAN_CUP)
        # One that never reads what it is sent holds up no one.
        stuck = EventStream(server.port)

        def shorten(record):
            record["z"]["header"]["minute"] = 38
            record["z"]["horses"][5]["win"] = 4.8

        self.rename_in(JAPAN_CUP, shorten)
        for stream in streams:
            name, race, event_id = stream.next_event(UPDATE_LIMIT)
            self.assertEqual((name, race["race"], race["reading"]), ("race", JAPAN_CUP, "15:38"))
            self.assertGreater(race["version"], cup["version"])
            stream.close()
        _, body = server.get("/api/race/" + JAPAN_CUP)
        self.assertEqual(json.loads(body)["z"]["horses"][5]["win"], 4.8)
        # A page that was away catches up from the state a new stream starts with.
        again = EventStream(server.port, last_event_id=first)
        again.status()
        name, state, _ = again.next_event()
        self.assertEqual(name, "state")
        self.assertEqual(next(r for r in state["races"] if r["race"] == JAPAN_CUP)["reading"],
                         "15:38")
        # A file cut short leaves the last good reading.
        with open(os.path.join(self.data, "Z" + JAPAN_CUP), "r+b") as f:
            f.truncate(300)
        time.sleep(0.5)
        _, body = server.get("/api/race/" + JAPAN_CUP)
        self.assertEqual(json.loads(body)["z"]["horses"][5]["win"], 4.8)
        again.close()
        stuck.close()

    def test_more_connections_than_allowed_are_refused_and_memory_stays_flat(self):
        server = self.serve()
        server.get("/")
        after = []
        for _ in range(2):
            streams = [EventStream(server.port) for _ in range(1000)]
            statuses = [stream.status()[0] for stream in streams]
            self.assertEqual(statuses.count(200), MOST_EVENT_CLIENTS)
            self.assertEqual(statuses.count(503), 1000 - MOST_EVENT_CLIENTS)
            # Pages are still served beside the full streams...
            self.assertEqual(server.get_when_free("/api/races")[0].status, 200)
            # ...until every connection the server keeps is taken, here by
            # connections kept open after their answer.
            held = hold_connections(server.port, MOST_CONNECTIONS - MOST_EVENT_CLIENTS)
            response, body = server.get("/api/races")
            self.assertEqual(response.status, 503)
            self.assertIsNotNone(response.getheader("Retry-After"))
            for sock in held + [stream.sock for stream in streams]:
                sock.close()
            time.sleep(EVENT_KEEP_ALIVE + 1.0)
            after.append(server.rss_kb())
        # The second thousand cost no more than the first: the threads are
        # kept, nothing else grows. Under AddressSanitizer freed memory is
        # held back on purpose (its quarantine), so there the size says
        # nothing.
        if not os.environ.get("TARVEX_SANITIZED"):
            self.assertLess(after[1] - after[0], 64 * 1024, after)
        self.assertEqual(server.get("/api/races")[0].status, 200)

    def test_history_and_chart_as_history_gives_them(self):
        db = os.path.join(self.work, "history.sqlite")
        done = run("record", "--db", db, self.data)
        self.assertEqual(done.returncode, 0, done.stderr)
        server = self.serve("--db", db)
        self.assertTrue(json.loads(server.get("/api/races")[1])["history"])
        for bet in ["win", "wide", "trifecta"]:
            expected = run("history", "--db", db, "--bet", bet, "--format", "json", JAPAN_CUP)
            response, body = server.get("/api/race/%s/history?bet=%s" % (JAPAN_CUP, bet))
            self.assertEqual(response.status, 200, bet)
            self.assertEqual(json.loads(body), json.loads(expected.stdout), bet)
        response, body = server.get("/api/race/%s/history?bet=nothing" % JAPAN_CUP)
        self.assertEqual(response.status, 400)
        response, body = server.get("/api/race/%s/chart.svg?bet=win" % JAPAN_CUP)
        self.assertEqual(response.status, 200)
        self.assertTrue(response.getheader("Content-Type").startswith("image/svg+xml"))
        self.assertIn(b"<svg", body[:500])

    def test_listening_beyond_this_machine_is_said_and_signals_end_it(self):
        process = subprocess.Popen([PROGRAM, "serve", "--data", self.data, "--listen",
                                    "0.0.0.0:0"], stderr=subprocess.PIPE)
        time.sleep(0.5)
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=TIME_LIMIT)
        self.assertEqual(process.returncode, 0, err)
        self.assertIn("anyone who can reach it", err.decode())
        self.assertIn("stopped by SIGTERM", err.decode())
        server = self.serve()
        self.assertNotIn("anyone", server.first_line)
        # A port already taken is refused, never shared with the server on it.
        taken = run("serve", "--data", self.data, "--listen", "127.0.0.1:%d" % server.port)
        self.assertEqual(taken.returncode, 1, taken.stderr)
        self.assertIn("cannot listen on http://127.0.0.1:%d/ (Address already in use)"
                      % server.port, taken.stderr.decode())
        status, err = server.stop()
        self.assertEqual(status, 0, err)
        self.assertIn("stopped by SIGINT", err)
        for args, message in [(["--listen", "127.0.0.1:99999"], "give ADDRESS:PORT"),
                              (["--listen", ":80"], "give ADDRESS:PORT"),
                              (["--data", os.path.join(self.work, "none")], "does not exist")]:
            with self.subTest(args=args):
                done = run("serve", *args)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr.decode())


if __name__ == "__main__":
    PROGRAM, DEMO = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
