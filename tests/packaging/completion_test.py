"""The bash completions as bash runs them: the words offered after what a user
has typed, and, where the program is built, every option and subcommand its
--help names offered too.
Usage: completion_test.py <completion file> <command> [program]."""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from cli_help import choices, help_text, subcommands  # noqa: E402

COMPLETION = None
COMMAND = None
PROGRAM = None
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-[a-z])\b")

# (words typed, the last one being completed) -> the words offered.
CASES = {
    "tarvex": [
        (["--"], ["--bell", "--data", "--follow", "--help", "--version"]),
        (["--d"], ["--data"]),
        (["--data", ""], ["dir_a/", "dir_b/"]),
        (["--data", "dir_a", "--v"], ["--version"]),
        (["--version", ""], []),
    ],
    "tarvex-odds": [
        ([""], ["chart", "check", "export", "flow", "history", "import", "record", "serve",
                "synth"]),
        (["ch"], ["chart", "check"]),
        (["--"], ["--help", "--version"]),
        (["export", "--"], ["--format", "--help", "--output", "--schema", "--to"]),
        (["export", "--format", ""], ["csv", "json", "jsonl"]),
        (["export", "--format", "csv", "-"],
         ["--format", "--help", "--output", "--schema", "--to", "-o"]),
        (["import", "-"], ["--force", "--from", "--help", "--names", "--output", "--poll",
                           "--settle-ms", "--watch", "-o"]),
        (["import", "--watch", ""], ["dir_a/", "dir_b/"]),
        (["import", "-o", ""], ["dir_a/", "dir_b/"]),
        (["import", "--output", ""], ["dir_a/", "dir_b/"]),
        (["chart", "--output", "f"], ["file.txt"]),
        (["check", "--format", ""], ["json", "table"]),
        (["record", "--"], ["--db", "--help", "--poll", "--settle-ms", "--watch"]),
        (["record", "--settle-ms", ""], []),
        (["record", ""], ["dir_a/", "dir_b/"]),
        (["history", "--bet", ""], ["bracket_exacta", "bracket_quinella", "exacta", "place", "quinella", "trifecta", "trio",
          "wide", "win"]),
        (["history", "--format", "j"], ["json"]),
        (["history", "--a"], ["--all"]),
        (["chart", "--bet", ""], ["bracket_exacta", "bracket_quinella", "exacta", "place", "quinella", "trifecta", "trio",
          "wide", "win"]),
        (["chart", "--t"], ["--top"]),
        (["chart", "--top", ""], []),
        (["history", "f"], ["file.txt"]),
        (["flow", "--b"], ["--bet", "--big-times", "--big-yen"]),
        (["flow", "--format", ""], ["csv", "json", "table"]),
        (["chart", "--m"], ["--money"]),
        (["serve", "--"], ["--data", "--db", "--help", "--listen"]),
        (["serve", "--data", ""], ["dir_a/", "dir_b/"]),
        (["serve", "--db", "f"], ["file.txt"]),
        (["synth", "--format", ""], ["json", "table"]),
        (["synth", "--data", ""], ["dir_a/", "dir_b/"]),
        (["synth", "--at", ""], []),
    ],
}


def complete(words):
    """What the completion function offers for `words`, run in a directory
    holding dir_a/, dir_b/ and file.txt."""
    with tempfile.TemporaryDirectory() as directory:
        for name in ("dir_a", "dir_b"):
            os.mkdir(os.path.join(directory, name))
        open(os.path.join(directory, "file.txt"), "w").close()
        line = [COMMAND] + words
        script = "\n".join([
            "source %s" % shlex.quote(COMPLETION),
            "COMP_WORDS=(%s)" % " ".join(shlex.quote(w) for w in line),
            "COMP_CWORD=%d" % (len(line) - 1),
            "COMP_LINE=%s" % shlex.quote(" ".join(line)),
            "function=$(complete -p %s | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')" % COMMAND,
            '"$function" %s' % COMMAND,
            'for word in "${COMPREPLY[@]}"; do',
            '  if [ -d "$word" ]; then printf "%s/\\n" "$word"; else printf "%s\\n" "$word"; fi',
            "done",
        ])
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=directory,
                                capture_output=True, text=True, timeout=30)
    if result.returncode != 0 or result.stderr:
        raise AssertionError("bash: %d\n%s" % (result.returncode, result.stderr))
    return sorted(w for w in result.stdout.split("\n") if w)


class Completion(unittest.TestCase):
    def test_words_offered(self):
        for words, offered in CASES[COMMAND]:
            with self.subTest(typed=" ".join(words)):
                self.assertEqual(complete(words), offered)

    def test_everything_the_help_names_is_offered(self):
        if PROGRAM is None:
            self.skipTest("the program is not built")
        top = help_text(PROGRAM)
        names = subcommands(top)
        self.assertEqual(set(names) - set(complete([""])), set(), "in --help, not completed")
        for name in [None] + names:
            words = [name] if name else []
            expected = set(OPTION.findall(help_text(PROGRAM, *words))) - {"-h"}
            with self.subTest(subcommand=name or "(none)"):
                offered = set(complete(words + ["-"]))
                self.assertEqual(expected - offered, set(), "in --help, not completed")

    def test_the_values_the_help_names_are_offered(self):
        # The program's sets come from its own tables (the pools, the
        # formats): the completion's word lists are held to them.
        if PROGRAM is None:
            self.skipTest("the program is not built")
        for name in [None] + subcommands(help_text(PROGRAM)):
            words = [name] if name else []
            for option, values in choices(help_text(PROGRAM, *words)).items():
                with self.subTest(subcommand=name or "(none)", option=option):
                    self.assertEqual(complete(words + [option, ""]), sorted(values))


if __name__ == "__main__":
    COMPLETION = os.path.abspath(sys.argv.pop(1))
    COMMAND = sys.argv.pop(1)
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
