#!/usr/bin/env python3
"""Holds every folder of the program to the folders it may include.

Each folder builds on the ones below it only; the table below is the one
place that says which. Folders not in the table (tests, tools' own makers)
are not checked. Platform headers are allowed only in the folders that
stand for a platform, the terminal's headers only in terminal/, and the
Windows API's only in the Windows folders.

    check_includes.py SOURCE_ROOT
"""

import pathlib
import re
import sys

# folder: the project folders its files may include, besides itself.
MAY_INCLUDE = {
    "text": [],
    "version": [],
    "host": ["text"],
    "console": ["text"],
    "terminal": ["console", "text"],
    "winconsole": ["console", "text"],
    "oddsfile": ["host", "text"],
    "catalog": ["oddsfile", "host", "text"],
    "odds": ["oddsfile", "catalog", "host", "text"],
    "views": ["odds", "oddsfile", "catalog", "console", "text"],
    "app": ["views", "odds", "oddsfile", "catalog", "console", "host", "text", "version"],
    "race": ["oddsfile", "host", "text"],
    "history": ["race", "oddsfile", "catalog", "host", "text"],
    "chart": [],
    "cli": ["app", "history", "chart", "race", "version", "oddsfile", "catalog", "host", "text"],
    "tools": ["text"],
}

# Folders that stand for a platform and may include its headers.
PLATFORM_FOLDERS = ["host/posix", "host/windows", "terminal", "winconsole", "cli/posix",
                    "history/posix"]
# The folders that may include the Windows API.
WINDOWS_FOLDERS = ["host/windows", "winconsole"]
# Files of an otherwise platform-neutral folder that wrap one platform service.
PLATFORM_FILES = ["text/iconv_converter.cpp", "tools/make_cp932_table.cpp"]

# Headers of the terminal: curses, terminfo, termios.
TERMINAL_HEADERS = re.compile(r"^(n?curses(w)?/.*|n?curses\.h|term\.h|termios\.h|sys/ioctl\.h)$")
# Headers of the Windows API.
WINDOWS_HEADERS = re.compile(r"^(windows|winbase|wincon|winuser|winnt|windef)\.h$", re.IGNORECASE)
# Headers of an operating system rather than of C++.
PLATFORM_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|poll|iconv|langinfo|termios|term|n?curses|windows|winbase|wincon|"
    r"io|direct|signal|pthread)\.h$|^(sys|ncursesw|arpa|netinet)/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative, table):
    """The longest table key the file lies under, or None."""
    best = None
    for key in table:
        if relative == key or relative.startswith(key + "/"):
            if best is None or len(key) > len(best):
                best = key
    return best


def under(relative, folders):
    return any(relative.startswith(f + "/") for f in folders)


def check(root):
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith(("build", "tests/", ".")):
            continue
        folder = folder_of(relative, MAY_INCLUDE)
        if folder is None:
            continue
        allowed = set(MAY_INCLUDE[folder]) | {folder}
        platform_ok = under(relative, PLATFORM_FOLDERS) or relative in PLATFORM_FILES
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = "%s:%d" % (relative, number)
            if kind == '"':
                target = name.split("/")[0]
                if target not in allowed:
                    faults.append("%s: %s may not include %s" % (where, folder, name))
            elif TERMINAL_HEADERS.match(name) and not relative.startswith("terminal/"):
                faults.append("%s: only terminal/ may include <%s>" % (where, name))
            elif WINDOWS_HEADERS.match(name) and not under(relative, WINDOWS_FOLDERS):
                faults.append("%s: only %s may include <%s>"
                              % (where, " and ".join(WINDOWS_FOLDERS), name))
            elif PLATFORM_HEADERS.match(name) and not platform_ok:
                faults.append("%s: <%s> is a platform header; %s is platform-neutral"
                              % (where, name, folder))
    return faults


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("%d include(s) break the layering" % len(faults))
        return 1
    print("every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
