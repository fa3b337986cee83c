"""tarvex-odds flow and chart --money run as a user runs them, on a history
that `record` made from files the test writes: a race whose pools' totals
grow through four readings, with one late rush on horse 7 (in win, and in
the trifectas with it first) at 09:40, and a race without totals.
Usage: flow_cli_test.py <tarvex-odds> [test]."""

import csv
import io
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import unicodedata
import unittest
import xml.etree.ElementTree as ElementTree

ODDS = None
TIME_LIMIT = 60

WIN_BACK = 0.8
TRIFECTA_BACK = 0.725
TIMES = ["09:30", "09:35", "09:40", "09:45"]
RUSH = "09:40"
HORSES = 8
RUSHED = 7
# The win stakes at 09:30, in yen, horse 1 first: 10,000,000 in all.
FIRST_WIN = [3_000_000, 2_000_000, 1_500_000, 1_000_000, 800_000, 600_000, 500_000, 600_000]


def grown(stakes, new, onto=None, rush=0):
    """The stakes after `new` yen came in: `rush` of it onto the keys
    `onto` gives weights for, the rest as the money already there lies."""
    total = sum(stakes.values())
    after = {key: stake + (new - rush) * stake / total for key, stake in stakes.items()}
    if onto:
        weight = sum(onto.values())
        for key, part in onto.items():
            after[key] += rush * part / weight
    return after


def win_stakes():
    """Each reading's true win stakes, by horse."""
    stakes = {h + 1: float(s) for h, s in enumerate(FIRST_WIN)}
    readings = [stakes]
    readings.append(grown(readings[-1], 2_000_000))
    readings.append(grown(readings[-1], 2_000_000, {RUSHED: 1.0}, 1_500_000))
    readings.append(grown(readings[-1], 1_000_000))
    return readings


def trifecta_stakes(win):
    """Each reading's trifecta stakes: the win chances ordered, the rush
    onto every trifecta with horse 7 first as those chances share it."""
    def ordered(stakes, total):
        chance = {h: s / sum(stakes.values()) for h, s in stakes.items()}
        return {(a, b, c): total * chance[a] * chance[b] / (1 - chance[a]) * chance[c] /
                (1 - chance[a] - chance[b])
                for a in chance for b in chance for c in chance if len({a, b, c}) == 3}
    first = ordered(win[0], 30_000_000)
    readings = [first, grown(first, 6_000_000)]
    sevens = {k: v for k, v in readings[-1].items() if k[0] == RUSHED}
    readings.append(grown(readings[-1], 5_000_000, sevens, 2_000_000))
    readings.append(grown(readings[-1], 3_000_000))
    return readings


def odds_of(stake, total, back):
    """The odds a file gives: the payout per yen, rounded down to 0.1."""
    return math.floor(total * back / stake * 10 + 1e-9) / 10


def header(at, horses=HORSES, race_number=11):
    hour, minute = (int(part) for part in at.split(":"))
    return {"year": 2024, "month": 11, "day": 24, "place": "東京", "meeting": 5,
            "day_of_meeting": 8, "race_number": race_number, "hour": hour, "minute": minute,
            "name": ["ジャパンカップ（Ｇ１）", "3歳以上オープン 芝2400m", "晴"],
            "horse_count": horses}


def z_part(at, stakes, race_number=11):
    total = sum(stakes.values())
    horses = []
    for horse, stake in sorted(stakes.items()):
        win = odds_of(stake, total, WIN_BACK)
        low = max(1.0, math.floor(win / 3 * 10) / 10)
        horses.append({"horse": horse, "win": win, "place_min": low,
                       "place_max": math.floor(low * 15) / 10})
    return {"header": header(at, race_number=race_number), "horses": horses,
            "bracket_quinella": []}


def race_at(index, win, trifecta):
    at = TIMES[index]
    total = sum(trifecta[index].values())
    odds = [{"first": a, "second": b, "third": c,
             "odds": odds_of(trifecta[index][(a, b, c)], total, TRIFECTA_BACK)}
            for (a, b, c) in sorted(trifecta[index])]
    return {"format": "tarvex-odds/2", "race": "O0511.QXT",
            "z": z_part(at, win[index]),
            "trifecta": {"header": header(at), "odds": odds},
            "totals": {"win": round(sum(win[index].values())), "trifecta": round(total)}}


def untotalled_race_at(index, win):
    return {"format": "tarvex-odds/2", "race": "O0512.QXT",
            "z": z_part(TIMES[index], win[index], race_number=12)}


# A race whose M file was not written at 09:35: that reading has no total
# (the M file of 09:30 still lies there, of another as-of time).
MISSED = 1


def race_missing_a_total_at(index, win):
    race = {"format": "tarvex-odds/2", "race": "O0513.QXT",
            "z": z_part(TIMES[index], win[index], race_number=13)}
    if index != MISSED:
        race["totals"] = {"win": round(sum(win[index].values()))}
    return race


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def run(*arguments, check=True):
    result = subprocess.run([ODDS, *arguments], capture_output=True, text=True,
                            timeout=TIME_LIMIT)
    if check and result.returncode != 0:
        raise AssertionError("tarvex-odds %s: %d\n%s" % (" ".join(arguments), result.returncode,
                                                        result.stderr))
    return result


class RecordedDay(unittest.TestCase):
    """The two races recorded at each of the four readings."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.db = os.path.join(cls.tmp.name, "history.sqlite")
        data = os.path.join(cls.tmp.name, "data")
        os.mkdir(data)
        cls.win = win_stakes()
        cls.trifecta = trifecta_stakes(cls.win)
        for index in range(len(TIMES)):
            source = os.path.join(cls.tmp.name, "reading%d.json" % index)
            with open(source, "w", encoding="utf-8") as f:
                json.dump([race_at(index, cls.win, cls.trifecta),
                           untotalled_race_at(index, cls.win),
                           race_missing_a_total_at(index, cls.win)], f)
            run("import", "--force", "-o", data, source)
            run("record", "--db", cls.db, "--settle-ms", "0", data)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def flow(self, *arguments, race="O0511.QXT"):
        return run("flow", "--db", self.db, *arguments, race).stdout

    def flow_json(self, *arguments, race="O0511.QXT"):
        return json.loads(self.flow("--format", "json", *arguments, race=race))

    def flow_csv(self, *arguments, race="O0511.QXT"):
        return list(csv.DictReader(io.StringIO(self.flow("--format", "csv", *arguments,
                                                         race=race))))

    def path(self, name):
        return os.path.join(self.tmp.name, name)


class Flow(RecordedDay):
    def test_the_table_marks_the_rush_at_its_reading_alone(self):
        table = self.flow().splitlines()
        self.assertTrue(table[0].startswith("O0511.QXT 2024年11月24日 東京 11R ジャパンカップ"))
        self.assertIn("stakes are estimates (the odds are rounded down)", table[1])
        self.assertEqual(table[2:4], [
            "BIG: a big bet, at least 3 times its share of the pool before in the new money",
            "     and at least 1,000,000 yen of it"])
        for line in table:
            self.assertLessEqual(display_width(line), 80, line)
        blocks = {}
        for line in table:
            if line[:5] in TIMES:
                at = line[:5]
                blocks[at] = [line]
            elif line.strip() and blocks:
                blocks[at].append(line)
        self.assertEqual(list(blocks), TIMES)
        self.assertEqual(blocks["09:30"][0], "09:30  pool 10,000,000 yen")
        self.assertEqual(blocks["09:40"][0],
                         "09:40  pool 14,000,000 yen, new money +2,000,000 yen")
        for at, block in blocks.items():
            horses = [line.split()[0] for line in block[2:]]
            self.assertEqual(horses, [str(h) for h in range(1, HORSES + 1)], at)
            marked = [line.split()[0] for line in block[2:] if line.endswith("BIG")]
            self.assertEqual(marked, [str(RUSHED)] if at == RUSH else [], at)
        # --top: the horses with the most new money, the rush first.
        top = self.flow_json("--top", "2")["readings"]
        self.assertEqual([e["first"] for e in top[2]["combinations"]], [RUSHED, 1])
        self.assertEqual([e["first"] for e in top[0]["combinations"]], [1, 2])  # the largest

    def test_every_stake_and_new_money_lies_within_its_bound(self):
        document = self.flow_json()
        self.assertEqual(document["bet"], "win")
        self.assertTrue(document["totals"])
        self.assertEqual(document["big_bet"], {"share_times": 3.0, "least_yen": 1000000.0})
        self.assertEqual([r["as_of"] for r in document["readings"]], TIMES)
        for index, reading in enumerate(document["readings"]):
            self.assertEqual(reading["pool_yen"], round(sum(self.win[index].values())))
            for entry in reading["combinations"]:
                true = self.win[index][entry["first"]]
                self.assertLessEqual(abs(entry["stake_yen"] - true), entry["stake_bound_yen"] + 1,
                                     (reading["as_of"], entry))
                self.assertAlmostEqual(entry["share"], WIN_BACK / entry["odds"])
                if index == 0:
                    self.assertNotIn("new_yen", entry)
                    continue
                came = true - self.win[index - 1][entry["first"]]
                self.assertLessEqual(abs(entry["new_yen"] - came), entry["new_bound_yen"] + 1)
                self.assertEqual(entry["big_bet"],
                                 reading["as_of"] == RUSH and entry["first"] == RUSHED)
        rush = document["readings"][2]
        self.assertEqual(rush["new_money_yen"], 2_000_000)
        seven = rush["combinations"][RUSHED - 1]
        self.assertGreater(seven["share_of_new_money"], 0.7)

    def test_csv_gives_the_json_values(self):
        document = self.flow_json()
        rows = self.flow_csv()
        self.assertEqual(len(rows), len(TIMES) * HORSES)
        entries = [(r["as_of"], r["pool_yen"], r["new_money_yen"], e)
                   for r in document["readings"] for e in r["combinations"]]
        for row, (at, pool, new, entry) in zip(rows, entries):
            self.assertEqual(row["as_of"], at)
            self.assertEqual(row["pool_yen"], str(pool))
            self.assertEqual(row["new_money_yen"], "" if new is None else str(new))
            self.assertEqual(row["combination"], entry["combination"])
            self.assertEqual(float(row["odds"]), entry["odds"])
            self.assertAlmostEqual(float(row["share"]), entry["share"])
            self.assertEqual(int(row["stake_yen"]), entry["stake_yen"])
            self.assertEqual(row["big_bet"], {None: "", True: "1", False: "0"}[
                entry.get("big_bet")])
            if "new_yen" in entry:
                self.assertEqual(int(row["new_yen"]), entry["new_yen"])

    def test_the_trifectas_with_the_most_new_money(self):
        document = self.flow_json("--bet", "trifecta")
        self.assertEqual(document["big_bet"]["least_yen"], 100000.0)
        kept = [len(r["combinations"]) for r in document["readings"]]
        self.assertEqual(kept, [10] * len(TIMES))
        self.assertEqual({r["priced"] for r in document["readings"]}, {336})
        rush = document["readings"][2]
        news = [e["new_yen"] for e in rush["combinations"]]
        self.assertEqual(news, sorted(news, reverse=True))
        self.assertEqual(rush["combinations"][0]["combination"], "7>1>2")
        self.assertTrue(all(e["first"] == RUSHED for e in rush["combinations"][:5]), rush)
        marked = [e["combination"] for e in rush["combinations"] if e["big_bet"]]
        self.assertIn("7>1>2", marked)
        self.assertTrue(all(m.startswith("7>") for m in marked), marked)
        for other in (1, 3):
            self.assertFalse(any(e["big_bet"] for e in
                                 document["readings"][other]["combinations"]))
        # The first reading has no new money: its largest stakes.
        first = document["readings"][0]["combinations"]
        self.assertEqual(first[0]["combination"], "1>2>3")
        table = self.flow("--bet", "trifecta", "--top", "3").splitlines()
        self.assertIn("09:40  pool 41,000,000 yen, new money +5,000,000 yen  (3 of 336)", table)
        at = table.index("09:40  pool 41,000,000 yen, new money +5,000,000 yen  (3 of 336)")
        self.assertTrue(table[at + 2].split()[0].startswith("7>"))
        self.assertEqual(len(self.flow_csv("--bet", "trifecta", "--all")), 336 * len(TIMES))

    def test_without_totals_shares_and_their_changes_alone(self):
        table = self.flow(race="O0512.QXT").splitlines()
        self.assertIn("no pool totals recorded", table[1])
        for line in table:
            self.assertLessEqual(display_width(line), 80, line)
        self.assertNotIn("BIG", "\n".join(table))
        self.assertIn("09:30", table[3])
        self.assertEqual(table[4].split(), ["horse", "odds", "share", "change"])
        self.assertEqual(len(table[5].split()), 3)  # the first reading: no change
        self.assertEqual(len(table[5 + HORSES + 2].split()), 4)
        document = self.flow_json(race="O0512.QXT")
        self.assertFalse(document["totals"])
        for index, reading in enumerate(document["readings"]):
            self.assertIsNone(reading["pool_yen"])
            shares = [e["share"] for e in reading["combinations"]]
            self.assertAlmostEqual(sum(shares), 1.0)
            for entry in reading["combinations"]:
                self.assertIsNone(entry["stake_yen"])
                if index:
                    self.assertIsNone(entry["new_yen"])
                    self.assertFalse(entry["big_bet"])
        rows = self.flow_csv(race="O0512.QXT")
        self.assertEqual({row["stake_yen"] for row in rows}, {""})

    def test_a_reading_without_its_total_has_no_yen_nor_the_one_after_new_money(self):
        table = self.flow(race="O0513.QXT").splitlines()
        self.assertIn("09:35  pool total not recorded", table)
        self.assertIn("09:40  pool 14,000,000 yen", table)
        self.assertIn("09:45  pool 15,000,000 yen, new money +1,000,000 yen", table)
        readings = self.flow_json(race="O0513.QXT")["readings"]
        self.assertEqual([r["pool_yen"] for r in readings],
                         [10_000_000, None, 14_000_000, 15_000_000])
        self.assertEqual([r["new_money_yen"] for r in readings], [None, None, None, 1_000_000])
        for reading in readings[1:3]:
            self.assertEqual({e["new_yen"] for e in reading["combinations"]}, {None})
            self.assertFalse(any(e["big_bet"] for e in reading["combinations"]))

    def test_the_big_bet_rule_from_the_command_line(self):
        cases = [
            ([], [RUSHED]),
            (["--big-yen", "2000000"], []),   # the rush is 1.5 million
            (["--big-yen", "0", "--big-times", "1e9"], []),
            (["--big-times", "1.0", "--big-yen", "0"], None),  # any share at its own or more
        ]
        for extra, expected in cases:
            with self.subTest(extra=extra):
                document = self.flow_json(*extra)
                rush = document["readings"][2]["combinations"]
                marked = [e["first"] for e in rush if e["big_bet"]]
                if expected is None:
                    self.assertIn(RUSHED, marked)
                    self.assertGreater(len(marked), 0)
                else:
                    self.assertEqual(marked, expected)
        for bad in (["--big-times", "nan"], ["--big-times", "0"], ["--big-yen", "-1"],
                    ["--big-yen", "inf"], ["--top", "0"], ["--format", "xml"],
                    ["--bet", "show"], ["--top", "2", "--all"]):
            with self.subTest(bad=bad):
                result = run("flow", "--db", self.db, *bad, "O0511.QXT", check=False)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")

    def test_place_from_the_lower_bound(self):
        table = self.flow("--bet", "place").splitlines()
        self.assertIn("place: from the lower bound of each range", table)

    def test_what_was_not_recorded_is_said(self):
        for arguments, status, said in (
                (["O9999.QXT"], 2, "no race O9999.QXT recorded"),
                (["--bet", "quinella", "O0511.QXT"], 2,
                 "no quinella odds of O0511.QXT on 2024-11-24 recorded"),
                (["--date", "2024-11-25", "O0511.QXT"], 2, "no race O0511.QXT recorded on"),
        ):
            result = run("flow", "--db", self.db, *arguments, check=False)
            self.assertEqual(result.returncode, status)
            self.assertIn(said, result.stderr)
        result = run("flow", "--db", self.path("none.sqlite"), "O0511.QXT", check=False)
        self.assertEqual(result.returncode, 1)
        result = run("flow", "--db", self.db, "-o", self.db, "O0511.QXT", check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("nothing was written", result.stderr)

    def test_the_output_file(self):
        out = self.path("flow.csv")
        run("flow", "--db", self.db, "--format", "csv", "-o", out, "O0511.QXT")
        shown = subprocess.run([ODDS, "flow", "--db", self.db, "--format", "csv", "O0511.QXT"],
                               capture_output=True, check=True, timeout=TIME_LIMIT).stdout
        with open(out, "rb") as f:
            self.assertEqual(f.read(), shown)
        self.assertIn(b"\r\n", shown)


SVG = "{http://www.w3.org/2000/svg}"


class MoneyChart(RecordedDay):
    def styles(self, svg):
        return [path.get("style", "") for path in
                ElementTree.parse(svg).getroot().iter(SVG + "path")]

    def test_a_line_per_horse_and_the_rush_marked(self):
        svg = self.path("money.svg")
        result = run("chart", "--money", "--db", self.db, "--top", "4", "-o", svg, "O0511.QXT")
        self.assertNotIn("tarvex-odds:", result.stderr)
        styles = self.styles(svg)
        lines = [s for s in styles if "stroke-width:2;" in s]
        self.assertEqual(len(lines), 4, styles)
        marks = [s for s in styles if "stroke-width:2.5;" in s]
        self.assertEqual(len(marks), 1, styles)
        # The mark in the rushed horse's colour (the line of the most money
        # at the last reading first: horse 1, 2, 7, ...).
        colour = lambda s: s[s.index("rgb("):s.index(")", s.index("rgb(")) + 1]
        self.assertIn(colour(marks[0]), {colour(s) for s in lines})
        png = self.path("money.png")
        run("chart", "--money", "--db", self.db, "-o", png, "O0511.QXT")
        with open(png, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (960, 600))
        # A rule that makes no big bet marks none.
        run("chart", "--money", "--big-yen", "2000000", "--db", self.db, "--top", "4", "-o", svg,
            "O0511.QXT")
        self.assertFalse(any("stroke-width:2.5;" in s for s in self.styles(svg)))
        result = run("chart", "--big-yen", "5", "--db", self.db, "-o", svg, "O0511.QXT",
                     check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("--big-yen requires --money", result.stderr)

    def test_the_odds_chart_is_unchanged_by_the_money_one(self):
        plain, again = self.path("odds.svg"), self.path("odds-again.svg")
        run("chart", "--db", self.db, "--top", "4", "-o", plain, "O0511.QXT")
        run("chart", "--money", "--db", self.db, "--top", "4", "-o", self.path("m.svg"),
            "O0511.QXT")
        run("chart", "--db", self.db, "--top", "4", "-o", again, "O0511.QXT")
        styles = self.styles(plain)
        self.assertFalse(any("stroke-width:2.5;" in s for s in styles))
        with open(plain, "rb") as a, open(again, "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_without_totals_the_shares(self):
        svg = self.path("shares.svg")
        run("chart", "--money", "--db", self.db, "--top", "3", "-o", svg, "O0512.QXT")
        styles = self.styles(svg)
        self.assertEqual(len([s for s in styles if "stroke-width:2;" in s]), 3)
        self.assertFalse(any("stroke-width:2.5;" in s for s in styles))


if __name__ == "__main__":
    ODDS = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
