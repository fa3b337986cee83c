"""Where the documents list the pools, they list the pool table's: the pools
of each file ("a Z file (win, place, bracket quinella)"), the `bet` rows of
the schema tables and the manual page's CSV `bet`, in the table's order.
Usage: pool_lists_test.py <pool table listing> <source root>"""

import pathlib
import re
import subprocess
import sys
import unittest

LISTING = None
DOCUMENTS = []

# "Z file (win, place, bracket quinella)", "`U` (quinella)".
# (Not a JSON part's members: "a U file (its header and quinella)".)
FILE_POOLS = r"(?<![\w\\])`?(%s)`?(?: files?)?\s+\((?!its )([a-z ,]+)\)"
# A schema table's row of the bet column.
BET_ROW = re.compile(r"(?m)^\| `?bet`? \|(.*)\|\s*$")
# The manual page's CSV: "bet one of win, place, ... and quinella;".
BET_ONE_OF = re.compile(r"\bbet one of ([\w ,]+?)[;.]")


def pools():
    """(name, type letter) of every pool, in the table's order."""
    result = subprocess.run([LISTING], capture_output=True, text=True, timeout=60, check=True)
    return [tuple(line.split()) for line in result.stdout.splitlines()]


def plain(path):
    """The document as prose: a manual page without its font macros."""
    with open(path, encoding="utf-8") as document:
        text = document.read()
    if not path.endswith(".1"):
        return text
    text = text.replace("\\(dq", "").replace("\\-", "-")
    text = re.sub(r"(?m)^\.(?:B|BR|RB|I|IR|BI)\s+", "", text)
    return re.sub(r"\s+([,;.)])", r"\1", re.sub(r"\s+", " ", text))


def words(listed):
    """"win, place and bracket quinella odds" -> ["win", "place", "bracket quinella"]."""
    listed = re.sub(r"\s+", " ", listed.strip())
    listed = re.sub(r" odds$", "", listed)
    return [w for w in re.split(r", | and | or ", listed) if w]


class PoolLists(unittest.TestCase):
    def setUp(self):
        self.pools = pools()
        self.letters = sorted({letter for _, letter in self.pools})

    def test_the_pools_of_each_file(self):
        pattern = re.compile(FILE_POOLS % "|".join(self.letters))
        for path in DOCUMENTS:
            for found in pattern.finditer(plain(path)):
                letter = found.group(1)
                with self.subTest(document=path, said=found.group(0)):
                    expected = [n.replace("_", " ") for n, l in self.pools if l == letter]
                    self.assertEqual(words(found.group(2)), expected)

    def test_the_bet_column_names_every_pool(self):
        names = [name for name, _ in self.pools]
        for path in DOCUMENTS:
            text = plain(path)
            for row in BET_ROW.findall(text):
                with self.subTest(document=path, row=row):
                    self.assertEqual(re.findall(r"`(\w+)`", row), names)
                    # Where a row gives each pool's file, it is the table's.
                    for name, letter in re.findall(r"`(\w+)` \(([A-Z])\)", row):
                        self.assertIn((name, letter), self.pools)
            for listed in BET_ONE_OF.findall(text):
                with self.subTest(document=path, said=listed):
                    self.assertEqual(words(listed), names)


if __name__ == "__main__":
    LISTING = sys.argv.pop(1)
    root = pathlib.Path(sys.argv.pop(1))
    # The READMEs, the schemas and the manual pages.
    DOCUMENTS = sorted(str(p) for p in [*root.glob("*.md"), *root.glob("*/README.md"),
                                        *root.glob("docs/**/*.md"), *root.glob("docs/man/*.1")])
    unittest.main()
