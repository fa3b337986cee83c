"""Odds files of one small race for the end-to-end tests, written with the
project's make-odds tool, so that a test can lay out a reading, change some
odds and lay it out again."""

import subprocess

HORSES = 6
BASE = "O0511.QXT"


def default_odds():
    """Win, place range and the quinella and bracket odds of a first reading."""
    win = {n: 2.0 + 3.5 * n for n in range(1, HORSES + 1)}
    place = {n: (1.1 + 0.5 * n, 1.4 + 0.9 * n) for n in range(1, HORSES + 1)}
    pairs = [(a, b) for a in range(1, HORSES + 1) for b in range(a + 1, HORSES + 1)]
    quinella = {pair: 4.0 + 7.0 * pair[0] + 3.0 * pair[1] for pair in pairs}
    brackets = [(a, b) for a in range(1, HORSES + 1) for b in range(a, HORSES + 1)]
    bracket = {pair: 3.0 + 5.0 * pair[0] + 2.0 * pair[1] for pair in brackets}
    return {"win": win, "place": place, "quinella": quinella, "bracket": bracket,
            "time": (15, 20)}


def description(odds, base=BASE):
    hour, minute = odds["time"]
    header = ["date 2024 11 24", "place 東京", "meeting 5 8", "race 11",
              "time %d %d" % (hour, minute), "name ジャパンカップ（Ｇ１）",
              "name2 3歳以上オープン 芝2400m"]
    lines = ["file Z" + base] + header
    for n in sorted(odds["win"]):
        low, high = odds["place"][n]
        lines.append("horse %d %.1f %.1f %.1f" % (n, odds["win"][n], low, high))
    for (a, b), value in sorted(odds["bracket"].items()):
        lines.append("bracket %d %d %.1f" % (a, b, value))
    lines += ["", "file U" + base] + header
    for (a, b), value in sorted(odds["quinella"].items()):
        lines.append("quinella %d %d %.1f" % (a, b, value))
    return "\n".join(lines) + "\n"


def write_race(make_odds, directory, odds, base=BASE):
    subprocess.run([make_odds, "-", directory], input=description(odds, base).encode("utf-8"),
                   check=True, timeout=20, stdout=subprocess.DEVNULL)
