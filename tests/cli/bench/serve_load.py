"""A load on tarvex-odds serve on loopback, bounded in time and count: the
server on one core over a copy of the demo day, 500 event streams open,
100 page requests a second for 30 s, the Japan Cup's Z file renamed in every
2 s. Reports the requests' errors and latencies, the events each stream had,
and the server's resident size second by second. Not a ctest test.

Usage: serve_load.py <tarvex-odds> <demo directory> [core]"""

import http.client
import os
import re
import selectors
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

STREAMS = 500
REQUESTS_PER_SECOND = 100
SECONDS = 30
RENAME_EVERY = 2.0
JAPAN_CUP = "ZO0511.QXT"
MINUTE_AT = 47  # the header's minute, its last digit


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    program, demo = sys.argv[1], sys.argv[2]
    core = sys.argv[3] if len(sys.argv) > 3 else "14"
    work = tempfile.mkdtemp(prefix="tarvex-load-")
    data = os.path.join(work, "data")
    shutil.copytree(os.path.join(demo, "data"), data)
    with open(os.path.join(data, JAPAN_CUP), "rb") as f:
        reading = bytearray(f.read())
    server = subprocess.Popen(["taskset", "-c", core, program, "serve", "--data", data,
                               "--listen", "127.0.0.1:0"], stderr=subprocess.PIPE)
    try:
        port = int(re.search(rb"127\.0\.0\.1:(\d+)/", server.stderr.readline()).group(1))
        threading.Thread(target=server.stderr.read, daemon=True).start()

        selector = selectors.DefaultSelector()
        events = {}
        for _ in range(STREAMS):
            sock = socket.create_connection(("127.0.0.1", port))
            sock.sendall(b"GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n")
            sock.setblocking(False)
            selector.register(sock, selectors.EVENT_READ)
            events[sock] = 0
        stop = threading.Event()
        dropped = []

        def read_streams():
            while not stop.is_set():
                for key, _ in selector.select(0.2):
                    try:
                        chunk = key.fileobj.recv(65536)
                    except BlockingIOError:
                        continue
                    if not chunk:
                        dropped.append(key.fileobj)
                        selector.unregister(key.fileobj)
                        continue
                    events[key.fileobj] += chunk.count(b"event: race")

        reader = threading.Thread(target=read_streams)
        reader.start()

        latencies, errors, sizes = [], 0, []
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        started = time.monotonic()
        next_rename = started + RENAME_EVERY
        next_size = started
        renames = 0
        for i in range(REQUESTS_PER_SECOND * SECONDS):
            due = started + i / REQUESTS_PER_SECOND
            now = time.monotonic()
            if due > now:
                time.sleep(due - now)
            if time.monotonic() >= next_rename:
                reading[MINUTE_AT] = ord("0") + renames % 10
                staged = os.path.join(work, "staged")
                with open(staged, "wb") as f:
                    f.write(reading)
                os.rename(staged, os.path.join(data, JAPAN_CUP))
                renames += 1
                next_rename += RENAME_EVERY
            if time.monotonic() >= next_size:
                sizes.append(rss_kb(server.pid))
                next_size += 1.0
            path = "/race/O0511.QXT" if i % 2 else "/api/race/O0511.QXT"
            begun = time.monotonic()
            try:
                connection.request("GET", path)
                response = connection.getresponse()
                response.read()
                if response.status != 200:
                    errors += 1
            except (OSError, http.client.HTTPException):
                errors += 1
                connection.close()
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            latencies.append(time.monotonic() - begun)
        took = time.monotonic() - started
        time.sleep(0.5)
        stop.set()
        reader.join()
        counts = sorted(events.values())
        print("requests %d in %.1f s (%.0f a second), errors %d" %
              (len(latencies), took, len(latencies) / took, errors))
        print("latency median %.2f ms, 99th percentile %.2f ms, most %.2f ms" %
              (statistics.median(latencies) * 1000,
               sorted(latencies)[int(len(latencies) * 0.99)] * 1000, max(latencies) * 1000))
        print("renames %d; race events a stream had: least %d, most %d; streams dropped %d" %
              (renames, counts[0], counts[-1], len(dropped)))
        print("server resident KB each second: " + " ".join(str(s) for s in sizes))
        return 0 if errors == 0 and not dropped and counts[0] == renames else 1
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
