"""tools/compare-builds, kept working: the build under test against itself on
the sample board (every check the same), and against a copy of it whose
programs write one byte more at their end (the console differs, and the tool
says so with exit code 1). The whole corpus, and the DOS programs, are
compared by hand when a change is meant to keep behaviour (BENCHMARKS.md)."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from build_under_test import BIN, ROOT, RUNNER
from programs import program_env

COMPARE_BUILDS = os.path.join(ROOT, "tools", "compare-builds")
PROGRAMS = ("hider", "colorizer")

# The program, then one byte more on its console; its exit code kept.
ONE_BYTE_MORE = """#!/bin/sh
"{program}" "$@"
code=$?
printf '!'
exit $code
"""


def compare(old, new):
    """Runs compare-builds on the sample board: its exit code and report."""
    p = subprocess.run(["/usr/bin/python3", COMPARE_BUILDS, old, new, "--only", "sample", "-j", "2"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       env=program_env(), timeout=300)
    return p.returncode, p.stdout.decode(errors="replace")


@unittest.skipIf(RUNNER, "compare-builds runs the native Linux programs")
class CompareBuildsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for tool in ("strace", "tmux"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(f"compare-builds needs {tool}")

    def test_a_build_against_itself_is_the_same_in_every_check(self):
        code, report = compare(BIN, BIN)
        self.assertEqual(code, 0, report)
        for program in PROGRAMS:
            checks = re.search(rf"^same +sample {program} \((\d+) checks\)$", report, re.M)
            self.assertIsNotNone(checks, report)
            self.assertGreaterEqual(int(checks.group(1)), 10, report)
        self.assertRegex(report, r"1 boards, 2 runs of both builds, \d+ checks: all the same")

    def test_one_byte_more_on_the_console_is_found(self):
        changed = tempfile.mkdtemp(prefix="changed-build-")
        self.addCleanup(shutil.rmtree, changed, ignore_errors=True)
        for program in PROGRAMS:
            wrapper = os.path.join(changed, program)
            with open(wrapper, "w") as f:
                f.write(ONE_BYTE_MORE.format(program=os.path.join(BIN, program)))
            os.chmod(wrapper, 0o755)
        code, report = compare(BIN, changed)
        self.assertEqual(code, 1, report)
        for program in PROGRAMS:
            self.assertRegex(report, rf"DIFFERENT sample {program} pipe: console: ")
            self.assertRegex(report, rf"DIFFERENT sample {program} pty: bytes but the SGR sequences: ")
        self.assertNotIn("DIFFERENT sample hider pipe: board files", report)


if __name__ == "__main__":
    unittest.main()
