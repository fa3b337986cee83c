"""tarvex-odds synth as a user runs it: a small race whose combined odds are
worked by hand (win at 2.0, 3.0 and 6.0 make exactly 1.0), read from a data
directory, from the one a tarvex.env names and from the history at a
reading; every format; and each bet that has no odds told, exit status 2.

Usage: synth_cli_test.py <tarvex-odds>"""

import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None

RACE = "O0101.QXT"


def header(hour, minute):
    return {"year": 2026, "month": 12, "day": 20, "place": "中山", "meeting": 5,
            "day_of_meeting": 8, "race_number": 1, "hour": hour, "minute": minute,
            "name": ["有馬記念", "", ""], "horse_count": 5}


# Horse 4 is scratched: 0.0 in the Z file, "scratched" in the trifecta's.
def race(hour=10, minute=5, win=(2.0, 3.0, 6.0, 0.0, 12.0)):
    horses = [{"horse": h + 1, "win": w, "place_min": 0.0 if w == 0 else 1.5,
               "place_max": 0.0 if w == 0 else 2.5} for h, w in enumerate(win)]
    trifecta = [{"first": 1, "second": 2, "third": 3, "odds": 10.0},
                {"first": 1, "second": 2, "third": 4, "odds": 0.0, "status": "scratched",
                 "scratched": "after_sale"},
                {"first": 1, "second": 2, "third": 5, "odds": 40.0},
                {"first": 2, "second": 1, "third": 3, "odds": 999999.9, "status": "at_least"},
                {"first": 2, "second": 1, "third": 5, "odds": 0.0, "status": "no_votes"}]
    return {"format": "tarvex-odds/2", "race": RACE,
            "z": {"header": header(hour, minute), "horses": horses, "bracket_quinella": []},
            "trifecta": {"header": header(hour, minute), "odds": trifecta}}


def run(*args, cwd=None, env=None):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=60, cwd=cwd,
                          env=None if env is None else {**os.environ, **env})


class Synth(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.data = os.path.join(self.temp.name, "races")
        os.mkdir(self.data)
        self.write(race())

    def write(self, the_race):
        source = os.path.join(self.temp.name, "race.json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump([the_race], f, ensure_ascii=False)
        done = run("import", "--force", "-o", self.data, source)
        self.assertEqual(done.returncode, 0, done.stderr.decode())

    def synth_json(self, *args):
        done = run("synth", "--format", "json", *args)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return json.loads(done.stdout)

    def test_the_combined_odds_and_stakes_worked_by_hand(self):
        out = self.synth_json("--data", self.data, RACE, "win:1", "win:2", "win:3")
        self.assertAlmostEqual(out["combined_odds"], 1.0)
        self.assertAlmostEqual(out["returns_per_100"], 100.0)
        self.assertEqual([b["bet"] for b in out["bets"]], ["win:1", "win:2", "win:3"])
        self.assertEqual([b["odds"] for b in out["bets"]], [2.0, 3.0, 6.0])
        for bet, stake in zip(out["bets"], (50.0, 100 / 3, 100 / 6)):
            self.assertAlmostEqual(bet["stake"], stake)
        # Of the win pool by its odds alone: 1/2 + 1/3 + 1/6 of that and 1/12.
        [win] = out["pools"]
        self.assertEqual((win["pool"], win["as_of"], win["bets"]), ("win", "10:05", 3))
        self.assertAlmostEqual(win["share"], 1 / (1 + 1 / 12))
        self.assertEqual(out["left_out"], [])

    def test_a_star_takes_every_horse_with_odds_and_says_which_it_left_out(self):
        out = self.synth_json("--data", self.data, RACE, "trifecta:1>2>*", "place:5")
        # 1>2>3 at 10.0, 1>2>5 at 40.0 and place 5 at its low end 1.5.
        self.assertEqual([(b["bet"], b["odds"]) for b in out["bets"]],
                         [("trifecta:1>2>3", 10.0), ("trifecta:1>2>5", 40.0), ("place:5", 1.5)])
        self.assertEqual(out["bets"][2]["odds_high"], 2.5)
        self.assertAlmostEqual(out["combined_odds"], 1 / (0.1 + 0.025 + 1 / 1.5))
        self.assertEqual(out["left_out"],
                         [{"bet": "trifecta:1>2>4", "why": "a horse of it was scratched"}])
        self.assertEqual([p["pool"] for p in out["pools"]], ["place", "trifecta"])
        # A capped value stands for that or more, and says so.
        out = self.synth_json("--data", self.data, RACE, "trifecta:2>1>3", "win:1")
        self.assertEqual(out["bets"][0]["at_least"], True)

    def test_the_table(self):
        done = run("synth", "--data", self.data, RACE, "win:1", "win:2", "win:3")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        lines = done.stdout.decode("utf-8").splitlines()
        self.assertEqual(lines[0], "O0101.QXT  2026年12月20日 中山 1R 有馬記念")
        self.assertEqual(lines[1].split(), ["bet", "odds", "stake"])
        self.assertEqual([line.split() for line in lines[2:5]],
                         [["win:1", "2.0", "50.00"], ["win:2", "3.0", "33.33"],
                          ["win:3", "6.0", "16.67"]])
        self.assertEqual(lines[5], "combined odds 1.00: 100 yen staked as above returns 100.0 "
                                   "yen whichever bet wins")
        self.assertEqual(lines[6], "share of the win pool at 10:05: 92.3 %")
        # The same written to a file.
        out = os.path.join(self.temp.name, "set.txt")
        self.assertEqual(run("synth", "--data", self.data, "-o", out, RACE, "win:1", "win:2",
                             "win:3").returncode, 0)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), done.stdout)

    def test_the_data_directory_a_tarvex_env_names_by_default(self):
        with open(os.path.join(self.temp.name, "TARVEX.ENV"), "w") as f:
            f.write("[TOSKA]=races\r\n")
        done = run("synth", "--format", "json", RACE, "win:2", cwd=self.temp.name)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(json.loads(done.stdout)["combined_odds"], 3.0)
        # The path of one of the race's files will do as well.
        out = self.synth_json(os.path.join(self.data, "Z" + RACE), "win:2")
        self.assertEqual(out["combined_odds"], 3.0)
        # And with nothing to go by, it says so.
        empty = os.path.join(self.temp.name, "empty")
        os.mkdir(empty)
        done = run("synth", RACE, "win:2", cwd=empty)
        self.assertEqual(done.returncode, 2)
        self.assertIn("no --data given, no tarvex.env in the current directory",
                      done.stderr.decode())

    def test_from_the_history_at_a_reading(self):
        db = os.path.join(self.temp.name, "history.sqlite")
        self.assertEqual(run("record", "--db", db, self.data).returncode, 0)
        # At 10:10 money came in on horse 3: 6.0 to 3.0.
        self.write(race(10, 10, (2.0, 4.0, 3.0, 0.0, 12.0)))
        self.assertEqual(run("record", "--db", db, self.data).returncode, 0)
        for at, odds in (("10:05", 6.0), ("10:09", 6.0), ("10:10", 3.0), (None, 3.0)):
            args = ["--db", db] + (["--at", at] if at else []) + [RACE, "win:3", "win:1"]
            out = self.synth_json(*args)
            self.assertEqual(out["bets"][0]["odds"], odds, at)
            self.assertEqual(out["pools"][0]["as_of"], "10:05" if odds == 6.0 else "10:10")
        out = self.synth_json("--db", db, "--at", "10:10", RACE, "win:3", "win:1")
        self.assertAlmostEqual(out["combined_odds"], 1 / (1 / 3 + 1 / 2))
        done = run("synth", "--db", db, "--at", "10:10", RACE, "win:3", "win:1")
        self.assertEqual(done.returncode, 0)
        self.assertIn("combined odds 1.20", done.stdout.decode())
        for args, said in (
                (["--at", "09:59"], "no win odds of O0101.QXT at or before 09:59 (the first "
                                    "reading is at 10:05)"),
                (["--at", "25:00"], "--at 25:00: not a time of day, HH:MM"),
                (["--at", "10:5"], "--at 10:5: not a time of day, HH:MM"),
                (["--date", "2026-12-21"], "no race O0101.QXT recorded on 2026-12-21")):
            done = run("synth", "--db", db, *args, RACE, "win:3")
            self.assertEqual(done.returncode, 2, args)
            self.assertIn(said, done.stderr.decode())

    def test_a_bet_without_odds_is_told_and_nothing_is_written(self):
        cases = [
            (["win:4"], "win:4: no odds (a horse of it scratched, or no money on it yet) at "
                        "10:05"),
            (["trifecta:1>2>4"], "trifecta:1>2>4: a horse of it was scratched at 10:05"),
            (["trifecta:2>1>5"], "trifecta:2>1>5: no money on it yet at 10:05"),
            (["win:9"], "win:9: race O0101.QXT has no such horse in its win odds"),
            (["trifecta:3>2>1"], "has no such combination in its trifecta odds"),
            (["trifecta:2>*>5"], "trifecta:2>*>5: none of the combinations it names has odds"),
            (["exacta:1>2"], "race O0101.QXT has no exacta odds (no E file)"),
            (["win:1", "exacta:1-2"], "exacta's horses go in their order, with '>' between "
                                      "them, as exacta:3>7"),
            (["tierce:1>2>3"], "'tierce' is no pool (the pools: win, place,"),
        ]
        out = os.path.join(self.temp.name, "never.json")
        for bets, said in cases:
            done = run("synth", "--data", self.data, "--format", "json", "-o", out, RACE, *bets)
            self.assertEqual(done.returncode, 2, bets)
            self.assertIn(said, done.stderr.decode(), bets)
            self.assertFalse(os.path.exists(out))
        done = run("synth", "--data", self.data, "O9999.QXT", "win:1")
        self.assertEqual(done.returncode, 2)
        self.assertIn("no race O9999.QXT", done.stderr.decode())
        # The history's options take the odds from it, never the files.
        done = run("synth", "--db", os.path.join(self.temp.name, "none.sqlite"), RACE, "win:1")
        self.assertEqual(done.returncode, 1)
        self.assertIn("none.sqlite", done.stderr.decode())
        home = os.path.join(self.temp.name, "home")
        done = run("synth", "--date", "2026-12-20", RACE, "win:1", cwd=self.data,
                   env={"XDG_DATA_HOME": home})
        self.assertEqual(done.returncode, 1)
        self.assertIn("no history database at " + home, done.stderr.decode())
        # --data and the history's options go one or the other.
        done = run("synth", "--data", self.data, "--at", "10:05", RACE, "win:1")
        self.assertEqual(done.returncode, 2)

    def test_a_combination_named_twice_counts_once(self):
        done = run("synth", "--data", self.data, "--format", "json", RACE, "trifecta:1>2>*",
                   "trifecta:1>2>3")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertIn("trifecta:1>2>3 is named more than once; counted once",
                      done.stderr.decode())
        self.assertEqual(len(json.loads(done.stdout)["bets"]), 2)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
