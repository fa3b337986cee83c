"""The exact bytes Tarvex sends to the terminal in a scripted session without
--follow, compared with a recording: the viewer's output must not change by a
byte while features that are off by default are added.

Usage: terminal_bytes_test.py <tarvex> <make-odds> <recording> [--record]

The session runs on a pseudo-terminal of 80x25 as xterm-256color in UTF-8. Each
key is typed only once the bytes of the previous step have all come, so every
step's frame is drawn on its own and the stream is the same on every run. With
--record the steps are written to the recording instead (each step ends when
the terminal has been quiet for a while: only for making the recording).
"""

import json
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import fcntl
import time

import race_files

# Keys as xterm sends them.
F1, F3, F4, F5, F6, F7, F8, F9 = ("\x1bOP", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~",
                                  "\x1b[18~", "\x1b[19~", "\x1b[20~")
UP, DOWN, ESC, ENTER = "\x1b[A", "\x1b[B", "\x1b", "\r"

STEPS = [F9, DOWN, ENTER, F4, "x", F6, F7, "3", DOWN, F3, F8, "0", "2", UP, F4, F3, F1, "q",
         F9, ESC, "u", ESC]

STEP_LIMIT = 20.0  # seconds a step's bytes may take
QUIET = 1.0        # recording only: a step ends after this long without output


def make_data(make_odds, directory):
    data = os.path.join(directory, "data")
    os.mkdir(data)
    with open(os.path.join(directory, "tarvex.env"), "w") as env:
        env.write("[TOSKA]=data\n")
    odds = race_files.default_odds()
    race_files.write_race(make_odds, data, odds, "O0511.QXT")
    odds["time"] = (15, 37)
    odds["win"][3] = 1.9
    race_files.write_race(make_odds, data, odds, "O0512.QXT")


def start(program, directory):
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": directory}
        try:
            os.execve(program, [program], env)
        finally:
            os._exit(127)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    return pid, master


def read_some(master, timeout):
    ready, _, _ = select.select([master], [], [], timeout)
    if not ready:
        return b""
    try:
        return os.read(master, 65536)
    except OSError:  # the program has gone: EIO on the master
        return None


def read_until_length(master, length):
    got = b""
    deadline = time.monotonic() + STEP_LIMIT
    while len(got) < length and time.monotonic() < deadline:
        chunk = read_some(master, 0.1)
        if chunk is None:
            break
        got += chunk
    return got


def read_until_quiet(master):
    got = b""
    while True:
        chunk = read_some(master, QUIET)
        if not chunk:
            return got
        got += chunk


def session(program, make_odds, recording, record):
    with tempfile.TemporaryDirectory() as directory:
        make_data(make_odds, directory)
        pid, master = start(program, directory)
        try:
            steps = [""] + STEPS
            expected = None if record else json.load(open(recording))
            if expected is not None and len(expected) != len(steps):
                print("the recording has %d steps, the session %d" % (len(expected), len(steps)))
                return 1
            recorded = []
            for index, keys in enumerate(steps):
                if keys:
                    os.write(master, keys.encode())
                if record:
                    got = read_until_quiet(master)
                else:
                    want = bytes.fromhex(expected[index]["output"])
                    got = read_until_length(master, len(want))
                    if got != want:
                        print("step %d (keys %r): the terminal got other bytes" % (index, keys))
                        print("expected: %r" % want)
                        print("got:      %r" % got)
                        return 1
                recorded.append({"keys": keys, "output": got.hex()})
            # Nothing more after the last step: the program has given the
            # terminal back and ended.
            rest = read_until_quiet(master) if record else read_some(master, 2.0)
            if rest and not record:
                print("bytes after the last step: %r" % rest)
                return 1
        finally:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(pid, 0)
            os.close(master)
    if record:
        with open(recording, "w") as out:
            json.dump(recorded, out, indent=0)
            out.write("\n")
        print("recorded %d steps" % len(recorded))
    return 0


if __name__ == "__main__":
    record = "--record" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--record"]
    sys.exit(session(os.path.abspath(args[0]), os.path.abspath(args[1]), args[2], record))
