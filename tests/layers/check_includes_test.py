#!/usr/bin/env python3
"""The layer check on small trees: it reads its edges from the CMake link
lists as CMake hands on include roots, and finds a cycle of links."""

import os
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

# Three layers: base/ (a library), middle/ (links base publicly and secret/
# privately), top/ (a library linking middle, and a program linking it too).
ROOT_LISTS = """
add_subdirectory(base)
add_subdirectory(secret)
add_subdirectory(middle)
if(NOT WIN32)
  add_subdirectory(top)
endif()
add_subdirectory(tests)
"""
FOLDERS = {
    "base/CMakeLists.txt": "tarvex_add_library(t_base SOURCES base.cpp)\n",
    "secret/CMakeLists.txt": "tarvex_add_library(t_secret SOURCES secret.cpp)\n",
    "middle/CMakeLists.txt": (
        "# The LIBRARIES below hand on base, not secret.\n"
        "tarvex_add_library(t_middle\n"
        "  SOURCES middle.cpp posix/watch.cpp\n"
        "  LIBRARIES t_base \"PkgConfig::OUTSIDE\"\n"
        "  PRIVATE_LIBRARIES t_secret)\n"),
    "top/CMakeLists.txt": (
        "tarvex_add_library(t_top SOURCES top.cpp  # LIBRARIES t_secret\n"
        "  LIBRARIES t_middle)\n"
        "tarvex_add_executable(t_program SOURCES main.cpp LIBRARIES t_top t_secret)\n"),
    "base/base.h": "#include <string>\n",
    "secret/secret.h": "",
    "middle/middle.h": "",
    "top/top.h": "",
    "tests/CMakeLists.txt": "tarvex_add_library(t_tests SOURCES a_test.cpp LIBRARIES t_top)\n",
}


def check(extra, lists=ROOT_LISTS):
    with tempfile.TemporaryDirectory() as directory:
        root = pathlib.Path(directory)
        for relative, text in {"CMakeLists.txt": lists, **FOLDERS, **extra}.items():
            (root / relative).parent.mkdir(parents=True, exist_ok=True)
            (root / relative).write_text(text)
        return check_includes.check(root)


class Edges(unittest.TestCase):
    def test_a_file_sees_its_own_links_and_what_they_hand_on(self):
        cases = [
            # (file, its text, the fault's words or None)
            ("middle/middle.cpp", '#include "base/base.h"\n#include "secret/secret.h"\n', None),
            ("top/top.cpp", '#include "base/base.h"\n', None),  # through middle publicly
            ("top/top.cpp", '#include "secret/secret.h"\n',
             "top may not include secret/secret.h"),  # middle links it privately
            ("top/main.cpp", '#include "secret/secret.h"\n', None),  # the program links it
            ("top/top.h", '#include "secret/secret.h"\n', "top may not include secret/secret.h"),
            ("top/other.h", '#include "secret/secret.h"\n', "top may not include"),
            ("base/base.cpp", '#include "middle/middle.h"\n', "base may not include middle"),
            ("middle/posix/watch.cpp", '#include "base/base.h"\n', None),
            ("middle/posix/extra.h", '#include "top/top.h"\n', "middle may not include top"),
            ("middle/middle.cpp", '#include "middle/posix/watch.h"\n', None),
            ("middle/middle.cpp", '// #include "top/top.h" is a comment\n', None),
            ("tests/a_test.cpp", '#include "secret/secret.h"\n', None),  # tests unchecked
        ]
        for path, text, fault in cases:
            with self.subTest(path=path, text=text):
                faults = check({path: text})
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])
                    self.assertTrue(faults[0].startswith(path + ":"), faults[0])

    def test_a_new_folder_is_checked_by_its_own_links(self):
        lists = ROOT_LISTS + "add_subdirectory(fresh)\n"
        fresh = {"fresh/CMakeLists.txt":
                 "tarvex_add_library(t_fresh SOURCES f.cpp LIBRARIES t_base)\n"}
        self.assertEqual(check({**fresh, "fresh/f.cpp": '#include "base/base.h"\n'}, lists), [])
        faults = check({**fresh, "fresh/f.cpp": '#include "middle/middle.h"\n'}, lists)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("fresh may not include middle/middle.h", faults[0])
        # top/ may not include it either: nothing of top's links it.
        faults = check({**fresh, "top/top.cpp": '#include "fresh/f.h"\n'}, lists)
        self.assertIn("top may not include fresh/f.h", " ".join(faults))

    def test_a_library_of_headers_alone_hands_on_its_folder(self):
        lists = ROOT_LISTS + "add_subdirectory(types)\nadd_subdirectory(user)\n"
        folders = {
            "types/CMakeLists.txt": "add_library(t_types INTERFACE)\n",
            "user/CMakeLists.txt": "tarvex_add_library(t_user SOURCES u.cpp LIBRARIES t_types)\n",
        }
        self.assertEqual(check({**folders, "user/u.cpp": '#include "types/types.h"\n'}, lists), [])
        faults = check({**folders, "user/u.cpp": '#include "base/base.h"\n'}, lists)
        self.assertIn("user may not include base/base.h", " ".join(faults))

    def test_links_that_run_in_a_cycle_are_a_fault(self):
        cases = [
            ("base/CMakeLists.txt",
             "tarvex_add_library(t_base SOURCES base.cpp PRIVATE_LIBRARIES t_top)\n",
             "base -> top -> middle -> base"),
            ("secret/CMakeLists.txt",
             "tarvex_add_library(t_secret SOURCES secret.cpp LIBRARIES t_middle)\n",
             "middle -> secret -> middle"),
        ]
        for lists, text, cycle in cases:
            with self.subTest(lists=lists):
                faults = check({lists: text})
                self.assertIn("the links run in a cycle: " + cycle, faults)
        # A folder's target linking another of the same folder is no edge between layers.
        two = {"top/CMakeLists.txt":
               "tarvex_add_library(t_top SOURCES top.cpp LIBRARIES t_middle)\n"
               "tarvex_add_library(t_top2 SOURCES two.cpp LIBRARIES t_top)\n"}
        self.assertEqual(check(two), [])


class PlatformHeaders(unittest.TestCase):
    def test_platform_headers_only_in_platform_folders(self):
        cases = [
            ("middle/posix/watch.cpp", "<unistd.h>", None),
            ("middle/linux/inotify.cpp", "<sys/inotify.h>", None),
            ("middle/macos/events.cpp", "<sys/event.h>", None),
            ("middle/middle.cpp", "<unistd.h>", "<unistd.h> is a platform header"),
            ("middle/middle.cpp", "<string>", None),
            ("middle/windows/path.cpp", "<windows.h>", None),
            ("middle/posix/watch.cpp", "<windows.h>", "may include <windows.h>"),
            ("middle/posix/watch.cpp", "<curses.h>", "only terminal/ may include <curses.h>"),
        ]
        for path, header, fault in cases:
            with self.subTest(path=path, header=header):
                faults = check({path: "#include %s\n" % header})
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])


if __name__ == "__main__":
    unittest.main()
