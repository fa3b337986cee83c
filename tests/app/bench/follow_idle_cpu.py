#!/usr/bin/env python3
"""The CPU an idle `tarvex --follow` uses: the program on a pseudo-terminal,
showing a loaded race whose files do not change, its user and system time
read from /proc before and after SECONDS (default 60) of nothing.
Run by hand:

    tests/app/bench/follow_idle_cpu.py build/app/tarvex build/tools/make-odds [SECONDS]
"""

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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import race_files  # noqa: E402

QUIET = 0.5


def drain(master, quiet=QUIET):
    while select.select([master], [], [], quiet)[0]:
        try:
            if not os.read(master, 65536):
                return
        except OSError:
            return


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def main():
    program, make_odds = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
    with tempfile.TemporaryDirectory() as directory:
        os.mkdir(os.path.join(directory, "data"))
        with open(os.path.join(directory, "tarvex.env"), "w") as env:
            env.write("[TOSKA]=data\n")
        race_files.write_race(make_odds, os.path.join(directory, "data"),
                              race_files.default_odds())
        pid, master = pty.fork()
        if pid == 0:
            os.chdir(directory)
            try:
                os.execve(program, [program, "--follow"],
                          {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"})
            finally:
                os._exit(127)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        try:
            drain(master)
            os.write(master, b"\x1b[20~")  # F9, then Enter: the race loaded
            drain(master)
            os.write(master, b"\r")
            drain(master)
            # Keep the terminal's output read while idle, as a terminal would.
            before, start = cpu_seconds(pid), time.monotonic()
            end = start + seconds
            while time.monotonic() < end:
                if select.select([master], [], [], end - time.monotonic())[0]:
                    os.read(master, 65536)
            used, elapsed = cpu_seconds(pid) - before, time.monotonic() - start
            print("idle tarvex --follow: %.3f s of CPU in %.1f s: %.3f %% of one core"
                  % (used, elapsed, 100.0 * used / elapsed))
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
