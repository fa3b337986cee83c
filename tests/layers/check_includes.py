#!/usr/bin/env python3
"""Holds every folder of the program to the folders it may include.

The allowed edges are the CMake link lists, read from the folders'
CMakeLists.txt (the ones the root's add_subdirectory calls reach, tests
aside): a file may include from its own folder and from the folder of every
library its target links, and of every library those link publicly, as CMake
hands on the include roots. A source listed in a target sees what that
target sees, and so does the header beside it; any other file of the folder
what the folder's libraries see together. A folder's subfolders without a
CMakeLists.txt of their own (host/posix) belong to it. The folders' links
must form no cycle.

Platform headers are allowed only in the folders that stand for a platform
(a posix, linux, macos or windows folder, and the two presenters), the
terminal's headers only in terminal/, and the Windows API's only in the
Windows folders.

    check_includes.py SOURCE_ROOT
"""

import pathlib
import re
import sys

# The calls that make a target of a folder, and their list keywords.
TARGET_CALLS = ("tarvex_add_library", "tarvex_add_executable")
KEYWORDS = ("SOURCES", "LIBRARIES", "PRIVATE_LIBRARIES")

# A folder of one platform's code, wherever it lies.
PLATFORM_NAMES = {"posix", "linux", "macos", "windows"}
# The presenters: each is a platform's folder as a whole.
TERMINAL_FOLDER = "terminal"
WINDOWS_PRESENTER = "winconsole"
# Files of an otherwise platform-neutral folder that wrap one platform service.
PLATFORM_FILES = ["text/iconv_converter.cpp", "tools/make_cp932_table.cpp"]

# Headers of the terminal: curses, terminfo, termios.
TERMINAL_HEADERS = re.compile(r"^(n?curses(w)?/.*|n?curses\.h|term\.h|termios\.h|sys/ioctl\.h)$")
# Headers of the Windows API.
WINDOWS_HEADERS = re.compile(r"^(windows|winbase|wincon|winuser|winnt|windef)\.h$", re.IGNORECASE)
# Headers of an operating system rather than of C++.
PLATFORM_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|poll|iconv|langinfo|termios|term|n?curses|windows|winbase|wincon|"
    r"io|direct|signal|pthread|dlfcn)\.h$|^(sys|ncursesw|arpa|netinet)/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CALL = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
ARGUMENT = re.compile(r'"(?:[^"\\]|\\.)*"|[^\s()"]+')


class Target:
    def __init__(self, name, folder, executable):
        self.name = name
        self.folder = folder
        self.executable = executable
        self.sources = set()
        self.public = []
        self.private = []


def without_comments(text):
    """CMake text with its line comments blanked (a # inside quotes stays)."""
    lines = []
    for line in text.splitlines():
        quoted = False
        for i, char in enumerate(line):
            if char == '"':
                quoted = not quoted
            elif char == "#" and not quoted:
                line = line[:i]
                break
        lines.append(line)
    return "\n".join(lines)


def calls(text):
    """(command, [arguments]) for every command call of a CMake file."""
    text = without_comments(text)
    found = []
    position = 0
    while True:
        match = CALL.search(text, position)
        if not match:
            return found
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        body = text[match.end():end - 1]
        found.append((match.group(1).lower(), [a.strip('"') for a in ARGUMENT.findall(body)]))
        position = end


def read_targets(root):
    """Every target the build defines, by name, and the folders that hold one."""
    targets = {}
    pending = [""]
    while pending:
        folder = pending.pop()
        lists = root / folder / "CMakeLists.txt"
        if not lists.is_file():
            continue
        for command, arguments in calls(lists.read_text(errors="replace")):
            if command == "add_subdirectory" and arguments:
                sub = arguments[0]
                if "$" in sub or sub.startswith("/"):
                    continue
                sub = (pathlib.PurePosixPath(folder) / sub).as_posix() if folder else sub
                if sub.split("/")[0] != "tests":
                    pending.append(sub)
            elif command == "add_library" and arguments[1:2] == ["INTERFACE"]:
                # A library of headers alone (its folder's, seen through its
                # include roots): linking it reaches that folder.
                targets.setdefault(arguments[0], Target(arguments[0], folder, False))
            elif command in TARGET_CALLS and arguments:
                name = arguments[0]
                target = targets.setdefault(
                    name, Target(name, folder, command == "tarvex_add_executable"))
                section = None
                for argument in arguments[1:]:
                    if argument in KEYWORDS:
                        section = argument
                    elif section == "SOURCES":
                        target.sources.add(folder + "/" + argument)
                    elif section == "LIBRARIES" and not target.executable:
                        target.public.append(argument)
                    elif section is not None:
                        # An executable's links are its own: nothing links it.
                        target.private.append(argument)
    # Only the project's own targets make edges; the rest are outside libraries.
    for target in targets.values():
        target.public = [name for name in target.public if name in targets]
        target.private = [name for name in target.private if name in targets]
    return targets


def handed_on(targets, name, seen=None):
    """The folders a target's include roots reach: its own and its public links'."""
    seen = set() if seen is None else seen
    if name in seen:
        return set()
    seen.add(name)
    folders = {targets[name].folder}
    for link in targets[name].public:
        folders |= handed_on(targets, link, seen)
    return folders


def visible(targets, name):
    """The folders a target's own files may include."""
    folders = {targets[name].folder}
    for link in targets[name].public + targets[name].private:
        folders |= handed_on(targets, link)
    return folders


def folder_cycle(targets):
    """One cycle of folders linking each other, as a list, or None."""
    edges = {}
    for target in targets.values():
        for link in target.public + target.private:
            if targets[link].folder != target.folder:
                edges.setdefault(target.folder, set()).add(targets[link].folder)
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for next_folder in sorted(edges.get(folder, ())):
            if state.get(next_folder) == "open":
                return path[path.index(next_folder):] + [next_folder]
            if next_folder not in state:
                cycle = visit(next_folder, path + [next_folder])
                if cycle:
                    return cycle
        state[folder] = "done"
        return None

    for folder in sorted(edges):
        if folder not in state:
            cycle = visit(folder, [folder])
            if cycle:
                return cycle
    return None


def folder_of(relative, folders):
    """The longest folder the file lies under, or None."""
    best = None
    for folder in folders:
        if relative.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def under(relative, folder):
    return relative.startswith(folder + "/")


def check(root):
    targets = read_targets(root)
    faults = []
    cycle = folder_cycle(targets)
    if cycle:
        faults.append("the links run in a cycle: %s" % " -> ".join(cycle))

    # What each listed source sees, a header what its source beside it sees,
    # and any other file what the folder's libraries see together (its
    # programs' too where it has no library).
    by_source = {}
    by_folder = {}
    programs = {}
    for name, target in targets.items():
        seen = visible(targets, name)
        (programs if target.executable else by_folder).setdefault(target.folder, set()).update(seen)
        for source in target.sources:
            for file in (source, source.rsplit(".", 1)[0] + ".h"):
                by_source.setdefault(file, set()).update(seen)
    for folder, seen in programs.items():
        by_folder.setdefault(folder, seen)

    files = set()
    for folder in by_folder:
        files.update(path for path in (root / folder).rglob("*")
                     if path.suffix in (".h", ".cpp", ".inc") and path.is_file())
    for path in sorted(files):
        relative = path.relative_to(root).as_posix()
        folder = folder_of(relative, by_folder)
        allowed = by_source.get(relative, by_folder[folder])
        parts = set(relative.split("/")[:-1])
        in_windows = "windows" in parts or under(relative, WINDOWS_PRESENTER)
        platform_ok = (bool(parts & PLATFORM_NAMES) or under(relative, TERMINAL_FOLDER)
                       or in_windows or relative in PLATFORM_FILES)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = "%s:%d" % (relative, number)
            if kind == '"':
                target = folder_of(name, by_folder) or name.split("/")[0]
                if target not in allowed:
                    faults.append("%s: %s may not include %s (no library it links is in %s/)"
                                  % (where, folder, name, target))
            elif TERMINAL_HEADERS.match(name) and not under(relative, TERMINAL_FOLDER):
                faults.append("%s: only %s/ may include <%s>" % (where, TERMINAL_FOLDER, name))
            elif WINDOWS_HEADERS.match(name) and not in_windows:
                faults.append("%s: only windows folders and %s/ may include <%s>"
                              % (where, WINDOWS_PRESENTER, name))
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
        print("%d fault(s) break the layering" % len(faults))
        return 1
    print("every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
