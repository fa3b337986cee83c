#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into tests/fuzz/corpus/ (run once; the
results are kept in the repository). The odds files come from the odds file
maker; the other seeds are written here by hand.

    tests/fuzz/make_seeds.py BUILD_DIR/tools/make-odds
"""
import hashlib
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"


def pairs(n, same):
    return [(a, b) for a in range(1, n + 1) for b in range(a if same else a + 1, n + 1)]


def z_file(name, horses, brackets, extra=(), header=()):
    lines = [f"file {name}", *header]
    for k in range(1, horses + 1):
        lines.append(f"horse {k} {k * 1.7:.1f} {1 + k / 10:.1f} {2 + k / 10:.1f}")
    for i, (a, b) in enumerate(pairs(min(horses, 8) or 8, True)[:brackets]):
        lines.append(f"bracket {a} {b} {10 + i * 3.1:.1f}")
    return lines + list(extra)


def u_file(name, horses, records, extra=(), header=()):
    lines = [f"file {name}", *header, f"count {horses}"]
    for i, (a, b) in enumerate(pairs(18, False)[:records]):
        lines.append(f"quinella {a} {b} {5 + i * 7.3:.1f}")
    return lines + list(extra)


def ascii_hex(text):
    return text.encode("ascii").hex()


ODDS_FILES = [
    z_file("ZO0511.QXT", 18, 36),
    z_file("ZO0512.QXT", 8, 36, ["crlf"], ["place 中山", "name 有馬記念", "race 9"]),
    z_file("ZO0513.QXT", 5, 15, [], ["name ", "name2 第２競走"]),
    z_file("ZO0514.QXT", 10, 20, ["ctrl-z 300"]),
    # Odds no format can show: huge, negative, an exponent, and a count of 99.
    z_file("ZO0515.QXT", 3, 6,
           [f"put 145 {ascii_hex('1e308 ')}", f"put 163 {ascii_hex('-5.0  ')}",
            f"put 480 {ascii_hex('9e9999')}", f"put 140 {ascii_hex('99')}"]),
    u_file("UO0511.QXT", 18, 153),
    u_file("UO0512.QXT", 6, 15, ["crlf"]),
    u_file("UO0513.QXT", 18, 40, [f"put 148 {ascii_hex('1e308  ')}", "cut 500"]),
    u_file("UO0514.QXT", 4, 10, ["cut 100"]),
]


def ordered(n, numbers):
    """Every combination of 1..n in the files' order: ordered ones by first,
    second and third, unordered ones rising."""
    import itertools
    if numbers < 0:
        return list(itertools.permutations(range(1, n + 1), -numbers))
    return list(itertools.combinations(range(1, n + 1), numbers))


STATUSES = ["", " no_votes", " scratched", " scratched_late"]


def pool_file(name, statement, horses, numbers, largest, extra=(), records=None, wide=False):
    """A file of one of the other pools: every combination of `horses`
    (or the first `records`), odds rising, every status among them, the
    last at the field's largest value, marked."""
    lines = [f"file {name}", f"count {horses}"]
    combinations = ordered(horses, numbers)[:records]
    for i, c in enumerate(combinations):
        status = STATUSES[i % len(STATUSES)]
        odds = 0 if status else 1.0 + i * 3.7
        values = f"{odds:.1f} {odds * 1.4:.1f}" if wide else f"{odds:.1f}"
        if i == len(combinations) - 1:
            values = f"{largest} {largest}" if wide else f"{largest}"
            status = " at_least"
        lines.append(f"{statement} {' '.join(map(str, c))} {values}{status}")
    return lines + list(extra)


# The other pools' files: whole, cut inside a record, with CR LF after the
# header, with a Ctrl-Z among the records, and short of what their count
# promises.
POOL_FILES = [
    pool_file("WO0521.QXT", "wide", 6, 2, 9999.9, wide=True),
    pool_file("WO0522.QXT", "wide", 18, 2, 9999.9, ["crlf", "cut 400"], records=20, wide=True),
    pool_file("EO0521.QXT", "exacta", 5, -2, 99999.9),
    pool_file("EO0522.QXT", "exacta", 9, -2, 99999.9, ["ctrl-z 500"]),
    pool_file("TO0521.QXT", "trio", 6, 3, 99999.9, ["crlf"]),
    pool_file("TO0522.QXT", "trio", 18, 3, 99999.9, [], records=30),
    pool_file("SO0521.QXT", "trifecta", 4, -3, 999999.9),
    pool_file("SO0522.QXT", "trifecta", 6, -3, 999999.9, ["cut 1000"]),
    [*pool_file("BO0521.QXT", "bracket_exacta", 8, -2, 9999.9, [], records=12),
     "bracket_exacta 8 8 12.3", "bracket_exacta 1 1 4.5"],
    ["file MO0521.QXT", "count 18", "total win 123456700", "total place 98765400",
     "total bracket_quinella 0", "total quinella 3456789000", "total wide 2345678900",
     "total exacta 1876543200", "total trio 5678901200", "total trifecta 999999999999999",
     "total bracket_exacta 12345600"],
    ["file MO0522.QXT", "count 12", "total trifecta 100", "total 12 5", "cut 170"],
]


def made_files(make_odds, descriptions):
    description = "\n".join("\n".join(lines) for lines in descriptions) + "\n"
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([make_odds, "-", tmp], input=description.encode(), check=True,
                       stdout=subprocess.DEVNULL)
        return {path.name: path.read_bytes() for path in sorted(pathlib.Path(tmp).iterdir())}


def write(harness, name, data):
    folder = CORPUS / harness
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def odds_seeds(make_odds):
    odds = made_files(make_odds, ODDS_FILES)
    for name, data in odds.items():
        write("odds_views", name, data)
    # The title and the parts of every kind: whole files.
    for name, data in {**odds, **made_files(make_odds, POOL_FILES)}.items():
        write("odds_title", name, data)
    return odds


def settings_seeds():
    seeds = {
        "crlf": b"[TOSKA]=data\r\n",
        "several": b"# comment\n[TOSKA]=C:\\TOSKA\\DATA\n;[TOSKA]=no\n[TOSKA]=D:\\\n",
        "ignored": b"[toska]=x\n [TOSKA]=y\n[TOSKA]=\n\n",
        "long-line": b"A" * 255 + b"[TOSKA]=split\n" + b"[TOSKA]=" + b"B" * 260 + b"\n",
        "nul": b"\0[TOSKA]=nul\n[TOSKA]=a\0b\n",
        "no-line-end": b"[TOSKA]=  blanks  \r[TOSKA]=last",
    }
    for name, data in seeds.items():
        write("settings", name, data)


def key_seeds():
    seeds = {
        "function-keys": b"\x1bOP\x1bOQ\x1b[15~\x1b[24~\x1b[[A\x1b[[E" + bytes([3, 1, 4, 2, 0, 7]),
        "arrows": b"\x1b[A\x1bOB\x1b[3~\x1b[1;2P\x1b[1;5Pq" + bytes([1, 1, 1, 1, 1]),
        "typed": b"RT0 9;H\x7f\x08\r\x1b" + bytes([12, 0, 5]),
        "split": b"\x1b[2\x1b\x1b[200~x\x1bO" + bytes([1, 2, 1, 3, 0, 1, 1]),
    }
    for name, data in seeds.items():
        write("key_decoder", name, data)


def screen_seed(options, rows, columns, lines, edits=()):
    cells = bytearray()
    for row in range(25):
        text, colours = lines.get(row, (b"", 0x07))
        text = text[:80].ljust(80, b" ")
        for byte in text:
            cells += bytes([byte, colours])
    tail = bytearray()
    for column, row, byte, colours in edits:
        tail += bytes([column, row, byte, colours])
    return bytes([options, rows, columns]) + bytes(cells) + bytes(tail)


def presenter_seeds():
    sjis = lambda text: text.encode("cp932")
    main = {
        0: (b"  Odds File Viewer for DOS/V" + b" " * 33 + b"[Tarvex] Ver1.00", 0x1F),
        1: (sjis("2024年 5月26日 東京 2回 12日 11レース [15時20分現在]"), 0x0F),
        4: (sjis("馬番   単勝      複勝   ～ ①○※ｵｯｽﾞ"), 0x8F),
        6: (b"\x92\x33\xfd\x1b[2J\x07\r\n\b\x7f\x85\xa0OK\x9b1m\x8e", 0x07),
        24: (sjis(" Help        上 位 ソ-ト  単 勝 複 勝 枠 連 馬 連  読 込") + b"\x81", 0x70),
    }
    write("presenter", "main-screen", screen_seed(0x03, 25, 80, main, [(79, 24, 0x82, 0x0F)]))
    write("presenter", "latin1-small", screen_seed(0x45, 24, 79, main, [(10, 6, 0x9B, 0x1E)]))
    write("presenter", "eucjp-8-colours", screen_seed(0x89, 25, 80, main))
    write("presenter", "ascii-only", screen_seed(0xF2, 0, 0, main))


class Provider:
    """Lays out bytes as FuzzedDataProvider takes them: strings and bytes from
    the front, integers and flags from the back."""

    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()

    def integer(self, value):
        self.back += bytes([value])

    def string(self, data):
        self.front += data.replace(b"\\", b"\\\\") + b"\\n"

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def catalog_seeds(odds):
    # (shape, middle of the name, kind); shape: type letter (bits 0-2: Z z U u
    # X O . \), second letter (bits 3-4: O o - Q), extension (bits 5-6: .QXT
    # .qxt .QxT -), 0x80 another file of an earlier name; kind 13 directory,
    # 14 link to a file, 15 dangling link, anything else a file.
    dirs = {
        "race-day": [(0, b"0511", 0), (2, b"0511", 0), (0, b"0512", 0), (3 | 0x20, b"0513", 0),
                     (4, b"0511", 0), (1 | 8, b"0512", 0)],
        "strays": [(0, b"1", 13), (2, b"1", 14), (0, b"\xff\x80\\", 0), (6, b"X", 0),
                   (0, b"x" * 40, 0), (0 | 0x60, b"0514", 0), (2, b"2", 15), (0x82, b"", 0)],
    }
    contents = list(odds.values())
    for name, entries in dirs.items():
        p = Provider()
        p.integer(len(entries))
        for i, (shape, middle, kind) in enumerate(entries):
            p.integer(shape)
            if shape & 0x80:
                p.integer(0)
            else:
                p.string(middle)
            p.integer(kind)
            p.string(contents[i % len(contents)][:140])
        write("catalog", name, p.bytes())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # odds_import's seeds are made apart (tarvex-odds export): kept.
    for harness in ("odds_views", "odds_title", "settings", "key_decoder", "presenter",
                    "catalog"):
        if (CORPUS / harness).exists():
            shutil.rmtree(CORPUS / harness)
    odds = odds_seeds(sys.argv[1])
    settings_seeds()
    key_seeds()
    presenter_seeds()
    catalog_seeds(odds)
    for folder in sorted(CORPUS.iterdir()):
        size = sum(f.stat().st_size for f in folder.iterdir())
        print(f"{folder.name}: {len(list(folder.iterdir()))} files, {size} bytes")


if __name__ == "__main__":
    main()
