"""The README as a new user reads it: the two commands first, then what Tarvex
is and its keys before any building or installing, and no example that
writes into the tracked demo data.
Usage: readme_test.py <README.md>"""

import re
import sys
import unittest

README = None


def headings(text):
    return re.findall(r"(?m)^## (.+)$", text)


def commands(text):
    return [line.strip() for line in text.splitlines() if line.startswith("    ")]


class Readme(unittest.TestCase):
    def setUp(self):
        with open(README, encoding="utf-8") as f:
            self.text = f.read()

    def test_the_two_commands_come_first(self):
        self.assertEqual(commands(self.text)[:2], ["./build.sh demo", "./build.sh test"])

    def test_what_it_is_and_its_keys_come_before_building_and_installing(self):
        shown = headings(self.text)
        self.assertEqual(shown[:2], ["What it is", "Keys"])
        later = [h for h in shown if h.startswith("Install") or h == "Windows"]
        self.assertTrue(later)
        for heading in later:
            self.assertGreater(shown.index(heading), shown.index("Keys"), heading)

    def test_no_example_writes_into_the_tracked_demo_data(self):
        writing = re.compile(r"(-o|--output)\s+demo/|>\s*demo/|replay\.sh.*\sdemo/data")
        for command in commands(self.text):
            with self.subTest(command=command):
                self.assertIsNone(writing.search(command))


if __name__ == "__main__":
    README = sys.argv.pop(1)
    unittest.main()
