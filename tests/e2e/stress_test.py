"""The terminal under stress, in tmux at 80x25: bursts of keys that come
faster than the screen is redrawn, key sequences cut across reads, a storm of
resizes and random input bytes.
Usage: stress_test.py <key_echo program> <tarvex program> <demo directory>."""

import fcntl
import os
import random
import re
import shlex
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time
import unittest

import tmux_harness
from tmux_harness import Tmux, text_at

KEY_ECHO = None
PROGRAM = None
DEMO = None

ESC = 0x1B
CTRL_C = 0x03
CTRL_BACKSLASH = 0x1C

# Bytes the program decodes as one key each, with the key values it reads.
SEQUENCES = [
    (b"\x1b[A", "0 72"), (b"\x1bOA", "0 72"), (b"\x1b[B", "0 80"), (b"\x1bOB", "0 80"),
    (b"\x1b[D", "0 75"), (b"\x1bOD", "0 75"), (b"\x1b[C", "0 77"), (b"\x1bOC", "0 77"),
    (b"\x1b[H", "0 71"), (b"\x1b[1~", "0 71"), (b"\x1b[F", "0 79"), (b"\x1b[4~", "0 79"),
    (b"\x1b[2~", "0 82"), (b"\x1b[3~", "0 83"), (b"\x1b[5~", "0 73"), (b"\x1b[6~", "0 81"),
    (b"\x1bOP", "0 59"), (b"\x1bOQ", "0 60"), (b"\x1bOR", "0 61"), (b"\x1bOS", "0 62"),
    (b"\x1b[11~", "0 59"), (b"\x1b[14~", "0 62"), (b"\x1b[[A", "0 59"), (b"\x1b[[E", "0 63"),
    (b"\x1b[15~", "0 63"), (b"\x1b[17~", "0 64"), (b"\x1b[20~", "0 67"),
    (b"\x1b[21~", "0 68"), (b"\x1b[23~", "0 133"), (b"\x1b[24~", "0 134"),
    (b"\x1b[1;2P", "0 84"), (b"\x1bO2S", "0 87"), (b"\x1b[21;2~", "0 93"),
]
# Complete sequences of no PC key, and text of no PC key: taken whole, giving nothing.
NO_KEY = [b"\x1b[1;5A", b"\x1b[?1;2c", b"\x1b[200~", b"\x1b[Z", b"\x1bOx",
          "é".encode(), "単".encode(), b"\x00"]
# Control bytes the terminal passes on as keys (Ctrl-C, Ctrl-Z, Ctrl-\ raise
# signals, Esc starts sequences).
CONTROLS = [b for b in range(1, 32) if b not in (CTRL_C, 0x1A, ESC, CTRL_BACKSLASH)]
# "q" ends the key echo.
PRINTABLE = [b for b in range(0x20, 0x7F) if b != ord("q")]


def key_token(rng):
    """One random key as (bytes, the values key_echo shows for it)."""
    kind = rng.random()
    if kind < 0.35:
        byte = rng.choice(PRINTABLE)
        return bytes([byte]), str(byte)
    if kind < 0.5:
        byte = rng.choice(CONTROLS + [0x7F])
        return bytes([byte]), "8" if byte in (0x08, 0x7F) else str(byte)
    if kind < 0.85:
        return rng.choice(SEQUENCES)
    if kind < 0.93:
        return rng.choice(NO_KEY), ""
    # Esc before a byte that starts no sequence: the Esc key, then that key.
    byte = rng.choice([b for b in PRINTABLE if b not in (ord("["), ord("O"))])
    return bytes([ESC, byte]), "27 %d" % byte


def joined(values):
    return "".join(" " + v for v in values if v)


def keys_shown(rows):
    """The key values key_echo lists from row 5 on, as one line."""
    return "".join(row.ljust(80) for row in rows[4:]).rstrip()


def paste(tmux, data):
    """Writes `data` to the program as a paste: tmux sends it in one piece."""
    with tempfile.NamedTemporaryFile(prefix="paste-", delete=False) as f:
        f.write(data)
    try:
        tmux.tmux("load-buffer", "-b", "stress", f.name)
        tmux.tmux("paste-buffer", "-d", "-r", "-b", "stress", "-t", "e2e")
    finally:
        os.remove(f.name)


def send_bytes(tmux, data):
    """Sends raw bytes in one send-keys: tmux writes each byte on its own."""
    if data:
        tmux.tmux("send-keys", "-t", "e2e", "-H", *("%02x" % b for b in data))


def unread_input(tmux):
    """Bytes the pane's program has yet to read from its terminal."""
    fd = os.open(tmux.pane("pane_tty"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
    finally:
        os.close(fd)


class KeyEcho(unittest.TestCase):
    """The console alone: every key it reads is listed, so any key lost,
    doubled or mis-decoded shows."""

    def start(self):
        tmux = Tmux()
        self.addCleanup(tmux.close)
        tmux.start([KEY_ECHO])
        tmux.wait_for_text("keys:")
        return tmux

    def assert_shows(self, tmux, expected, what):
        try:
            tmux.wait_for(lambda rows: keys_shown(rows) == expected, what)
        except AssertionError:
            self.assertEqual(keys_shown(tmux.capture()), expected, what)

    def test_a_paste_of_every_kind_of_key(self):
        rng = random.Random(61)
        for burst in range(3):
            tmux = self.start()
            tokens = [key_token(rng) for _ in range(240)]
            data = b"".join(t[0] for t in tokens)
            self.assertGreater(len(data), 256)  # more than one read
            paste(tmux, data)
            self.assert_shows(tmux, joined(t[1] for t in tokens), "paste %d" % burst)

    def test_key_names_in_one_send_keys(self):
        keys = [("F1", "0 59"), ("F5", "0 63"), ("F10", "0 68"), ("F11", "0 133"),
                ("F12", "0 134"), ("Up", "0 72"), ("Down", "0 80"), ("Left", "0 75"),
                ("Right", "0 77"), ("Home", "0 71"), ("End", "0 79"), ("PPage", "0 73"),
                ("NPage", "0 81"), ("IC", "0 82"), ("DC", "0 83"), ("S-F1", "0 84"),
                ("S-F10", "0 93"), ("Enter", "13"), ("BSpace", "8"), ("Tab", "9"),
                ("C-a", "1"), ("a", "97"), ("7", "55"), ("Escape", "27")]
        rng = random.Random(62)
        tmux = self.start()
        sent = []
        while len(sent) < 250:
            key = rng.choice(keys)
            # Two Escs in a row end key_echo.
            if key[0] == "Escape" and sent and sent[-1][0] == "Escape":
                continue
            sent.append(key)
        tmux.send_keys(*(k[0] for k in sent))
        self.assert_shows(tmux, joined(k[1] for k in sent), "250 keys")

    def test_sequences_split_across_reads(self):
        """One byte per tmux call, a few milliseconds apart: the program reads
        them one by one, and each sequence is still one key."""
        tmux = self.start()
        shown = ""
        cases = [(b"\x1bOP", "0 59"), (b"\x1b[24~", "0 134"), (b"\x1b[21;2~", "0 93"),
                 (b"\x1b[[C", "0 61"), (b"\x1b[B", "0 80"), (b"\x1b[1;5A", "")]
        for data, values in cases:
            for _ in range(4):
                longest = self.send_slowly(tmux, data + b"z")
                rows = tmux.wait_for(lambda rows, before=shown: keys_shown(rows) != before and
                                     keys_shown(rows).startswith(before) and
                                     keys_shown(rows).endswith(" 122"), "the marker")
                got, shown = keys_shown(rows)[len(shown):], keys_shown(rows)
                # The machine stalled between two bytes for longer than the
                # Esc timeout: no verdict, try again.
                if longest < 0.015 or got == joined([values, "122"]):
                    break
            self.assertEqual(got, joined([values, "122"]), repr(data))
        # Against that, an Esc that waits longer than the timeout is the Esc
        # key, and what follows it keys of their own.
        send_bytes(tmux, b"\x1b")
        tmux.wait_for(lambda rows: keys_shown(rows) == shown + " 27", "the Esc key alone")
        send_bytes(tmux, b"[A")
        self.assert_shows(tmux, shown + " 27 91 65", "a slow Esc")

    @staticmethod
    def send_slowly(tmux, data):
        """The longest gap between two bytes, as seen from here."""
        longest, last = 0.0, None
        for byte in data:
            send_bytes(tmux, bytes([byte]))
            now = time.monotonic()
            if last is not None:
                longest = max(longest, now - last)
            last = now
            time.sleep(0.002)
        return longest


def quinella_horse(rows):
    """The horse whose quinella pairs the screen lists, and the count of pairs."""
    pairs = []
    for row in rows[5:23]:
        match = re.match(r"^ *(\d+)- *(\d+)$", row[15:20])
        if match:
            pairs.append({int(match.group(1)), int(match.group(2))})
    if len(pairs) < 2:
        return None, len(pairs)
    common = set.intersection(*pairs)
    return (common.pop() if len(common) == 1 else None), len(pairs)


class SelectionModel:
    """What the keys do to the selected horse of the quinella list, and
    which horse the screen then shows."""

    def __init__(self, limit):
        self.limit, self.selected, self.tens, self.shown = limit, 1, False, 1

    def press(self, key):
        if key == "Up":
            self.selected = self.selected - 1 if self.selected > 1 else self.limit
            self.shown = self.selected
        elif key == "Down":
            self.selected = self.selected + 1 if self.selected < self.limit else 1
            self.shown = self.selected
        else:
            digit = int(key)
            if digit == 0:
                self.selected = 10 if self.tens else 0
                self.tens = True
            else:
                self.selected = digit + 10 if self.tens else digit
                self.tens = False
            if self.selected > self.limit:
                self.selected = 0
            if self.selected > 0:
                self.shown = self.selected


# Ways of pressing Up and Down: both cursor modes, and the letters that act alike.
UP = [b"\x1b[A", b"\x1bOA", b"H"]
DOWN = [b"\x1b[B", b"\x1bOB", b"P"]
KYOTO_5R = 15  # downs from the top of the demo's pick list
KYOTO_5R_RUNNERS = 16


def main_screen_shown(rows):
    return text_at(rows[0], 3, 26) == "Odds File Viewer for DOS/V"


ENDED = re.compile(r"^tarvex ended: status=(\d+) modes=(\S*)")


def how_it_ended(rows):
    """(status, modes) once the program has ended, else None."""
    for row in rows:
        match = ENDED.match(row)
        if match:
            return int(match.group(1)), match.group(2)
    return None


class OnTheDemo(unittest.TestCase):
    """Tarvex run in the pane on a copy of the demo race day, by a shell that
    then reports its exit status and the terminal's modes and stays, so the
    pane can still be read. The trap keeps that shell alive on Ctrl-C and
    Ctrl-\\; the program still gets the signals' default dispositions."""

    def setUp(self):
        # A copy, so that debug.txt lands outside the repository and the data
        # can be compared with the originals afterwards.
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.demo = os.path.join(self.directory.name, "demo")
        shutil.copytree(DEMO, self.demo, ignore=shutil.ignore_patterns("debug.txt"))
        script = ('trap : INT QUIT; cd %s || exit; %s; echo "tarvex ended: status=$? modes=$('
                  'stty -a | tr " ;" "\\n\\n" | grep -x -e echo -e -echo -e icanon -e -icanon | '
                  'sort | tr "\\n" ,)"; exec sleep 600'
                  % (shlex.quote(self.demo), shlex.quote(PROGRAM)))
        self.command = ["sh", "-c", script]
        self.tmux = Tmux()
        self.addCleanup(self.tmux.close)
        self.tmux.start(self.command)
        self.tmux.wait_for(main_screen_shown, "the main screen")

    def restart(self):
        self.tmux.tmux("respawn-pane", "-k", "-t", "e2e", "--", *self.command)
        self.tmux.wait_for(main_screen_shown, "the main screen again")

    def wait_for_horse(self, horse, what):
        self.tmux.wait_for(lambda rows: quinella_horse(rows) == (horse, KYOTO_5R_RUNNERS - 1)
                           and "5レース" in rows[1], what)

    def load_kyoto_5r_quinellas(self):
        self.tmux.send_keys("F9", *["Down"] * KYOTO_5R, "Enter", "F8")
        self.wait_for_horse(1, "Kyoto 5R's quinellas of horse 1")

    def assert_data_unchanged(self):
        data = os.path.join(DEMO, "data")
        names = sorted(os.listdir(data))
        self.assertEqual(sorted(os.listdir(os.path.join(self.demo, "data"))), names)
        for name in names:
            with open(os.path.join(data, name), "rb") as a, \
                    open(os.path.join(self.demo, "data", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)


class Bursts(OnTheDemo):
    def test_pick_list_and_tens_key_in_one_burst(self):
        # The scan, the pick list and the load all happen while the rest of
        # the burst waits: none of it is lost.
        self.tmux.send_keys("F9", *["Down"] * KYOTO_5R, "Enter", "F8", "0", "3")
        self.wait_for_horse(13, "horse 13 of Kyoto 5R")
        rows = self.tmux.capture()
        self.assertRegex(rows[1], r"^2024年11月24日 京都 \d+回 \d+日  5レース")
        # The same as one paste: r, Down and Right in both cursor modes, with
        # typed P and H in between (which the pick list takes as no move),
        # Enter, u, 0, 0, 5.
        moves = [b"\x1b[B", b"\x1bOB", b"\x1b[C", b"\x1bOC"] * 2 + [b"\x1b[B"]
        paste(self.tmux, b"r" + b"PH".join(moves) + b"\ru005")
        rows = self.tmux.wait_for(lambda rows: "10レース" in rows[1] and
                                  quinella_horse(rows) == (15, 15), "horse 15 of Tokyo 10R")
        self.assertRegex(rows[1], r"^2024年11月24日 東京 \d+回 \d+日 10レース")

    def test_random_selection_keys_in_pastes(self):
        self.load_kyoto_5r_quinellas()
        rng = random.Random(63)
        model = SelectionModel(KYOTO_5R_RUNNERS)
        for burst in range(4):
            data = b""
            for _ in range(300):
                key = rng.choice(["Up", "Down", "Down", str(rng.randrange(10))])
                model.press(key)
                data += rng.choice(UP if key == "Up" else DOWN if key == "Down"
                                   else [key.encode()])
            # End on a key that draws, so the screen tells the selection.
            model.press("Down")
            data += b"\x1b[B"
            paste(self.tmux, data)
            self.wait_for_horse(model.shown, "horse %d after burst %d" % (model.shown, burst))

    def test_a_paste_far_larger_than_the_terminal_buffer(self):
        self.load_kyoto_5r_quinellas()
        # 20,003 Downs (about 60 kB, in both cursor modes) from horse 1.
        paste(self.tmux, b"".join(DOWN[i % 2] for i in range(20003)))
        self.wait_for_horse(20003 % KYOTO_5R_RUNNERS + 1, "the last of 20,003 Downs")


class ResizeStorm(OnTheDemo):
    def test_storm_then_the_same_screen(self):
        self.load_kyoto_5r_quinellas()
        before = self.tmux.wait_stable()
        before_cells = self.cells()
        rng = random.Random(64)
        downs = 0
        for step in range(40):
            # One resize a call, or four in one call: tmux carries those out
            # at once, one after the other.
            commands = []
            for _ in range(rng.choice((1, 4))):
                width, height = rng.randrange(1, 161), rng.randrange(1, 61)
                commands += [";", "resize-window", "-t", "e2e", "-x", str(width), "-y",
                             str(height)]
            self.tmux.tmux(*commands[1:])
            # Keys in between: the horse count of them brings the same horse back.
            if step % 2 and downs < KYOTO_5R_RUNNERS:
                self.tmux.send_keys("Down")
                downs += 1
        self.assertEqual(downs, KYOTO_5R_RUNNERS)
        self.tmux.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        try:
            self.tmux.wait_for(lambda rows: rows == before, "the screen as before")
        except AssertionError:
            self.assertEqual(self.tmux.capture(), before)
        self.assertEqual(self.tmux.wait_stable(), before)
        self.assertEqual(self.cells(), before_cells)
        # And it still answers.
        self.tmux.send_keys("Up")
        self.wait_for_horse(KYOTO_5R_RUNNERS, "the last horse")

    def cells(self):
        return [[(c.ch, c.fg, c.bg, c.bold) for c in row] for row in self.tmux.capture_cells()]


HELP_SHOWN = "{F9}/{R} : オッズファイルの読み込み"


def help_shown(rows):
    return HELP_SHOWN in rows[13]


F12 = b"\x1b[24~"


def random_sequence(rng):
    """A complete escape sequence of random parameters, short enough to be
    taken as one (whatever key it may be, F12 aside)."""
    while True:
        introducer = rng.choice(["[", "O", "[["])
        middle = bytes(rng.choice(b"0123456789;:<=>?") for _ in range(rng.randrange(0, 12)))
        if introducer == "[":
            middle += bytes(rng.choice(b" !\"#$%&'()*+,-./") for _ in range(rng.randrange(0, 3)))
        if introducer == "[[":
            middle = b""
        sequence = b"\x1b" + introducer.encode() + middle + bytes([rng.randrange(0x40, 0x7F)])
        if sequence != F12:
            return sequence


def quiet_noise(rng, length):
    """Bytes that cannot end the program: any byte but Esc, Ctrl-C and
    Ctrl-\\, and escape sequences whole, known and unknown."""
    data = b""
    while len(data) < length:
        kind = rng.random()
        if kind < 0.6:
            data += bytes(b for b in rng.randbytes(rng.randrange(1, 8))
                          if b not in (ESC, CTRL_C, CTRL_BACKSLASH))
        elif kind < 0.8:
            sequence = rng.choice(SEQUENCES)[0]
            data += sequence if sequence != F12 else b""
        else:
            data += random_sequence(rng)
    return data


def ending(kind, rng):
    """Bytes that end the program, by `kind` (0 to 5, then round again), and
    the exit status that follows. A CR first closes a pick list or help
    panel that the noise may have left open."""
    kind %= 6
    if kind == 0:
        return b"\r\x1bx", 0
    if kind == 1:
        return b"\r" + F12, 0
    if kind == 2:  # a sequence cut short: the Esc key, then its bytes
        sequence = rng.choice(SEQUENCES)[0]
        return b"\r" + sequence[:rng.randrange(1, len(sequence))] + b"\r", 0
    if kind == 3:  # too long for any key: the Esc key, then its bytes
        return b"\r\x1b[" + b"1;" * 20 + b"A", 0
    if kind == 4:
        return bytes([CTRL_C]), 128 + signal.SIGINT
    return bytes([CTRL_BACKSLASH]), 128 + signal.SIGQUIT


class RandomInput(OnTheDemo):
    def assert_still_answers(self, what):
        """Enter (closes a help panel or a pick list left open), then F1
        shows the help panel. The program reads no more until it has done
        with the keys it has: once it has read these two, the noise before
        them has been taken."""
        self.tmux.send_keys("Enter", "F1")
        self.tmux.wait_until(lambda: unread_input(self.tmux) == 0, "all input read after " + what,
                             timeout=20)
        self.tmux.wait_for(help_shown, "the help panel after " + what)
        rows = self.tmux.wait_stable()
        self.assertTrue(help_shown(rows), what)
        self.assertIsNone(how_it_ended(rows), what)

    def test_random_bytes(self):
        # No Esc, Ctrl-C or Ctrl-\: one run takes it all. Ctrl-Z stays in:
        # with no job control around, the stop comes to nothing and the
        # program takes the terminal back.
        rng = random.Random(65)
        noise = bytes(b for b in rng.randbytes(6000) if b not in (ESC, CTRL_C, CTRL_BACKSLASH))
        for at in range(0, len(noise), 250):
            chunk = noise[at:at + 250]
            if at // 250 % 2:
                paste(self.tmux, chunk)
            else:
                send_bytes(self.tmux, chunk)
            self.assertIsNone(how_it_ended(self.tmux.capture()), "after %d bytes" % at)
        self.assert_still_answers("the noise")
        self.assertEqual(self.tmux.pane("alternate_on"), "1")
        # R, r and C in the noise scanned the data directory, and left it as it was.
        self.assertTrue(os.path.exists(os.path.join(self.demo, "debug.txt")))
        self.assert_data_unchanged()

    def test_noise_of_sequences_then_an_end(self):
        """Escape sequences whole and random in the noise; every other piece
        ends with a way out (Esc, F12, a broken sequence, Ctrl-C, Ctrl-\\),
        which must end the program cleanly; it is started again after."""
        rng = random.Random(66)
        for piece in range(22):
            noise = quiet_noise(rng, 200)
            if piece % 2 == 0:
                send_bytes(self.tmux, noise)
                self.assert_still_answers("piece %d" % piece)
                continue
            end, status = ending(piece // 2, rng)
            send_bytes(self.tmux, noise + end)
            what = "piece %d ending %r" % (piece, end)
            rows = self.tmux.wait_for(how_it_ended, "the end of " + what, timeout=20)
            self.assertEqual(how_it_ended(rows), (status, "echo,icanon,"), what)
            self.assertFalse(any("Odds File Viewer" in row for row in rows), what)
            self.assertEqual(self.tmux.pane("alternate_on"), "0", what)
            self.assertEqual(self.tmux.pane("cursor_flag"), "1", what)
            self.restart()
        self.assert_data_unchanged()


if __name__ == "__main__":
    tmux_harness.require_tmux()
    KEY_ECHO = os.path.abspath(sys.argv.pop(1))
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
