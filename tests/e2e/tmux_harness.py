"""Runs a program in a private tmux server at 80x25 and reads its screen.

Everything waits by polling the pane until it matches or settles, within a
time limit: no fixed sleeps.
"""

import itertools
import os
import re
import shutil
import subprocess
import sys
import time
import unicodedata

SKIP = 77  # ctest SKIP_RETURN_CODE

_counter = itertools.count()


def require_tmux():
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(SKIP)


def char_width(ch):
    """Columns a character takes, the way tmux (libc wcwidth) counts them."""
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def columns_of(text):
    """The row as a list of 80 cells: a wide character's second cell is ''."""
    cells = []
    for ch in text:
        cells.append(ch)
        if char_width(ch) == 2:
            cells.append("")
    return cells


def text_at(row_text, column, length):
    """The text of `length` columns from a 1-based column of a captured row."""
    cells = columns_of(row_text)
    return "".join(cells[column - 1:column - 1 + length])


class Cell:
    def __init__(self, ch, fg, bg, bold, reverse=False, underline=False):
        self.ch, self.fg, self.bg, self.bold, self.reverse = ch, fg, bg, bold, reverse
        self.underline = underline

    def __repr__(self):
        return "Cell(%r, fg=%s, bg=%s, bold=%s, reverse=%s, underline=%s)" % (
            self.ch, self.fg, self.bg, self.bold, self.reverse, self.underline)


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_colored(line, state):
    """Cells of one `capture-pane -e` row; `state` carries over between rows."""
    cells = []
    pos = 0
    while pos < len(line):
        match = _SGR.match(line, pos)
        if match:
            params = [int(p) if p else 0 for p in re.split("[;:]", match.group(1))]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    state.update(fg=None, bg=None, bold=False, reverse=False, underline=False)
                elif p == 1:
                    state["bold"] = True
                elif p == 22:
                    state["bold"] = False
                elif p == 4:
                    state["underline"] = True
                elif p == 24:
                    state["underline"] = False
                elif p == 7:
                    state["reverse"] = True
                elif p == 27:
                    state["reverse"] = False
                elif 30 <= p <= 37:
                    state["fg"] = p - 30
                elif p == 39:
                    state["fg"] = None
                elif 40 <= p <= 47:
                    state["bg"] = p - 40
                elif p == 49:
                    state["bg"] = None
                elif 90 <= p <= 97:
                    state["fg"] = p - 90 + 8
                elif 100 <= p <= 107:
                    state["bg"] = p - 100 + 8
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    state["fg" if p == 38 else "bg"] = params[i + 2]
                    i += 2
                elif p in (38, 48) and i + 4 < len(params) and params[i + 1] == 2:
                    # A direct colour: an (r, g, b) tuple in place of an index.
                    state["fg" if p == 38 else "bg"] = tuple(params[i + 2:i + 5])
                    i += 4
                i += 1
            pos = match.end()
            continue
        if line[pos] == "\x1b":  # some other sequence: skip it whole
            end = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|\(.|.)").match(line, pos)
            pos = end.end() if end else pos + 1
            continue
        ch = line[pos]
        attributes = (state["fg"], state["bg"], state["bold"], state["reverse"],
                      state["underline"])
        cells.append(Cell(ch, *attributes))
        if char_width(ch) == 2:
            cells.append(Cell("", *attributes))
        pos += 1
    return cells


class Tmux:
    """A tmux server of our own with one pane of 80x25."""

    def __init__(self, width=80, height=25, terminal=None):
        self.socket = "tarvex-e2e-%d-%d" % (os.getpid(), next(_counter))
        self.width, self.height, self.terminal = width, height, terminal
        self.started = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                capture_output=True, text=True, encoding="utf-8",
                                errors="replace", timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def start(self, command, env=None):
        """Starts `command` (a list) in the pane, with a plain UTF-8 environment."""
        environment = {"LANG": "C.UTF-8", "LC_ALL": "", "HOME": os.environ.get("HOME", "/"),
                       "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        environment.update(env or {})
        # The options must hold before the program starts (a status line
        # would take a row, and tmux would hold a lone Esc for 500 ms): a
        # first session starts the server, the options are set, then the
        # program's own session is made.
        self.tmux("new-session", "-d", "-s", "boot", "cat")
        self.started = True
        self.tmux("set", "-g", "status", "off")
        self.tmux("set", "-g", "escape-time", "10")
        self.tmux("set", "-g", "remain-on-exit", "on")
        if self.terminal:
            self.tmux("set", "-g", "default-terminal", self.terminal)
        args = ["new-session", "-d", "-x", str(self.width), "-y", str(self.height), "-s", "e2e"]
        for key, value in environment.items():
            args += ["-e", "%s=%s" % (key, value)]
        self.tmux(*args, "--", *command)
        self.tmux("kill-session", "-t", "boot")

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
            self.started = False

    def send_keys(self, *keys):
        """tmux key names: F1, Escape, Up, DC, ..."""
        self.tmux("send-keys", "-t", "e2e", *keys)

    def send_text(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", text)

    def capture(self):
        """The pane's rows, blanks kept."""
        out = self.tmux("capture-pane", "-t", "e2e", "-p", "-N")
        rows = out.split("\n")[:self.height]
        return rows + [""] * (self.height - len(rows))

    def capture_cells(self):
        """The pane's rows as lists of Cell, with colours."""
        out = self.tmux("capture-pane", "-t", "e2e", "-p", "-N", "-e")
        state = {"fg": None, "bg": None, "bold": False, "reverse": False, "underline": False}
        return [parse_colored(line, state) for line in out.split("\n")[:self.height]]

    def cursor(self):
        """The cursor's row and column, 1-based."""
        return int(self.pane("cursor_y")) + 1, int(self.pane("cursor_x")) + 1

    def pane(self, name):
        """A pane format variable: pane_dead, alternate_on, cursor_flag, pane_pid..."""
        return self.tmux("display-message", "-t", "e2e", "-p", "#{%s}" % name).strip()

    def wait_for(self, predicate, what, timeout=10.0):
        """Polls the screen until `predicate(rows)` holds; the rows then."""
        deadline = time.monotonic() + timeout
        rows = self.capture()
        while not predicate(rows):
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s"
                                     % (what, "\n".join(rows)))
            time.sleep(0.02)
            rows = self.capture()
        return rows

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(lambda rows: any(text in r for r in rows), repr(text), timeout)

    def wait_stable(self, timeout=10.0, quiet=0.2):
        """Waits until the screen has not changed for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.capture()
        since = time.monotonic()
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise AssertionError("screen never settled")
            time.sleep(0.02)
            rows = self.capture()
            if rows != last:
                last, since = rows, time.monotonic()
        return last

    def wait_until(self, condition, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + what)
            time.sleep(0.02)
