#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/check-module-boundary run over small trees of its own: which includes it reports.
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "check-module-boundary"

KBA_TESTS_CMAKE = """\
kelvo_test(kba_x_tests LABEL kba/x SOURCES ${KBA_WHITE_BOX_OBJECTS} white_test.cpp LIBS kba_headers kplatform)
kelvo_test_helper(kba_x_probe SOURCES helpers/probe.cpp
                  LIBS kba kplatform)
add_executable(kba_x_program ${CMAKE_CURRENT_SOURCE_DIR}/program.cpp)
target_link_libraries(kba_x_program PRIVATE kba)
"""
KBADLGS_CMAKE = """\
kelvo_test(kbadlgs_area_module_tests LABEL kbadlgs/area SOURCES tests/module/exports_test.cpp LIBS kbadlgs kba)
"""

# Each case: a file of the tree, the header it includes, and whether the include is reported.
CASES = [
    ("klu/a.cpp", "kba/x/private.h", True),
    ("klu/a.cpp", "kba/public.h", False),
    ("klu/a.cpp", "kba/include/kba/public.h", False),
    ("klu/tests/a_test.cpp", "kba/x/private.h", True),
    ("kba/x/code.cpp", "kba/x/private.h", False),
    ("kba/y/code.cpp", "kba/x/private.h", False),
    ("kba/x/tests/white_test.cpp", "kba/x/private.h", False),
    ("kba/x/tests/helpers/probe.cpp", "kba/x/private.h", True),
    ("kba/x/tests/program.cpp", "kba/x/private.h", True),
    ("kba/x/tests/program.cpp", "kba/public.h", False),
    ("bench/a_bench.cpp", "kba/x/private.h", False),
    ("bench/a_bench.cpp", "kbadlgs/area/private.h", False),
    ("bench/a_bench.cpp", "platform/gdi/src/private.h", True),
    ("klu/a.cpp", "kbadlgs/area/private.h", True),
    ("klu/a.cpp", "kbadlgs/public.h", False),
    ("kba/x/code.cpp", "kbadlgs/area/private.h", True),
    ("kbadlgs/area/code.cpp", "kbadlgs/area/private.h", False),
    ("kbadlgs/area/tests/module/exports_test.cpp", "kbadlgs/area/private.h", True),
    ("kbadlgs/area/code.cpp", "kba/x/private.h", True),
    ("klu/a.h", "platform/ui/controls/src/private.h", True),
    ("klu/a.cpp", "platform/ui/public.h", False),
    ("kba/x/code.cpp", "platform/gdi/src/private.h", True),
    ("platform/gdi/src/other.cpp", "platform/ui/controls/src/private.h", False),
    ("platform/gdi/tests/a_test.cpp", "platform/gdi/src/private.h", False),
    ("tools/rc/writer.cpp", "platform/win/src/layout.h", False),
]

HEADERS = ["kba/x/private.h", "kba/include/kba/public.h", "kbadlgs/area/private.h", "kbadlgs/include/kbadlgs/public.h",
           "platform/gdi/src/private.h", "platform/ui/controls/src/private.h",
           "platform/ui/controls/include/platform/ui/public.h", "platform/win/src/layout.h"]


def make_tree(root, includes):
    """A git tree with the headers, the CMake files and `includes` (file: included headers)."""
    files = {header: "#pragma once\n" for header in HEADERS}
    files["kba/x/tests/CMakeLists.txt"] = KBA_TESTS_CMAKE
    files["kbadlgs/area/CMakeLists.txt"] = KBADLGS_CMAKE
    for path, headers in includes.items():
        files[path] = "// a source\n" + "".join(f'#include "{header}"\n' for header in headers)
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)
    subprocess.run(["git", "init", "-q", str(root)], check=True)
    subprocess.run(["git", "-C", str(root), "add", "."], check=True)


def run_check(root):
    env = dict(os.environ, GIT_CONFIG_GLOBAL=os.devnull)
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True, env=env)


class CheckModuleBoundaryTest(unittest.TestCase):
    def test_reports_exactly_the_includes_across_the_boundary(self):
        includes = {}
        for path, header, _ in CASES:
            includes.setdefault(path, []).append(header)
        expected = set()
        for path, headers in includes.items():
            for number, header in enumerate(headers, 2):
                if (path, header, True) in CASES:
                    expected.add(f"{path}:{number}")
        with tempfile.TemporaryDirectory() as folder:
            make_tree(pathlib.Path(folder), includes)
            result = run_check(folder)
        reported = {":".join(line.split(":")[:2]) for line in result.stdout.splitlines()}
        self.assertEqual(reported, expected)
        self.assertEqual(result.returncode, 1)

    def test_a_tree_within_the_rule_passes(self):
        includes = {}
        for path, header, reported in CASES:
            if not reported:
                includes.setdefault(path, []).append(header)
        with tempfile.TemporaryDirectory() as folder:
            make_tree(pathlib.Path(folder), includes)
            result = run_check(folder)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main()
