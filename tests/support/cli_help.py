"""What a CLI11 program's --help says, for the tests that hold manual pages
and completions to it."""

import re
import subprocess


def help_text(program, *arguments):
    """The --help of `program` (of a subcommand, given as `arguments`)."""
    result = subprocess.run([program, *arguments, "--help"], capture_output=True, text=True,
                            timeout=60)
    if result.returncode != 0:
        raise AssertionError("%s %s --help: exit %d\n%s" % (program, " ".join(arguments),
                                                            result.returncode, result.stderr))
    return result.stdout


def subcommands(text):
    """The subcommands a CLI11 help lists under its "Subcommands:" heading."""
    names, inside = [], False
    for line in text.splitlines():
        if line.strip() == "Subcommands:":
            inside = True
        elif inside and re.match(r"^  \S", line):
            names.append(line.split()[0])
        elif inside and line and not line.startswith(" "):
            inside = False
    return names


# "--bet TEXT:{win,place}": an option CLI11 gives a set of values.
CHOICES = re.compile(r"(?<![\w-])(--[a-z][a-z-]*) [A-Z]+:\{([^}]*)\}")


def choices(text):
    """Each option a CLI11 help gives a set of values, and its values in the
    help's order."""
    return {option: values.split(",") for option, values in CHOICES.findall(text)}
