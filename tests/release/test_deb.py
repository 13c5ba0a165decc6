"""The Debian package: its fields, its tree, lintian's verdict, its manual
pages, and its programs, unpacked into a scratch root, on the sample board
with the same console, files and exit codes as the build's."""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from release import DEB, DOC, ROOT, VERSION  # first: it sets the paths
import board  # noqa: E402
from board import snapshot  # noqa: E402
from usage import answers  # noqa: E402

BUILD_BIN = os.path.join(ROOT, "build", "bin")
PROGRAMS = ("hider", "colorizer")


def deb_field(name):
    return subprocess.run(["dpkg-deb", "-f", DEB, name], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.strip()


class DebTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(DEB):
            raise AssertionError(f"{DEB} is missing: run tools/make-release")
        cls.root = tempfile.mkdtemp(prefix="deb-root-")
        subprocess.run(["dpkg-deb", "-x", DEB, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_fields(self):
        self.assertEqual(deb_field("Package"), "corvex-bbs-tools")
        self.assertEqual(deb_field("Version"), VERSION)
        self.assertEqual(deb_field("Architecture"), "amd64")
        self.assertEqual(deb_field("Section"), "utils")
        self.assertRegex(deb_field("Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        # Computed from the binaries: the C library alone, with its version.
        self.assertRegex(deb_field("Depends"), r"^libc6 \(>= [0-9.]+\)$")
        description = deb_field("Description").split("\n")
        self.assertIn("hider", description[0])
        self.assertIn("colorizer", description[0])
        self.assertGreater(len(description), 5)

    def test_tree(self):
        files = {os.path.relpath(os.path.join(d, n), self.root)
                 for d, _, names in os.walk(self.root) for n in names}
        expected = {"usr/bin/hider", "usr/bin/colorizer",
                    "usr/share/man/man1/hider.1.gz", "usr/share/man/man1/colorizer.1.gz",
                    f"{DOC}/README.md", f"{DOC}/HACKING.md", f"{DOC}/LICENSE", f"{DOC}/CHANGELOG.md",
                    f"{DOC}/copyright", f"{DOC}/changelog.gz"}
        expected |= {f"{DOC}/examples/{n}" for n in os.listdir(os.path.join(ROOT, "examples", "linux"))}
        expected |= {f"{DOC}/docs/{os.path.basename(p)}" for p in glob.glob(os.path.join(ROOT, "docs", "*.md"))}
        expected |= {f"{DOC}/docs/images/{os.path.basename(p)}"
                     for p in glob.glob(os.path.join(ROOT, "docs", "images", "*"))}
        self.assertEqual(files, expected)
        for program in PROGRAMS:
            mode = os.stat(os.path.join(self.root, "usr/bin", program)).st_mode & 0o777
            self.assertEqual(mode, 0o755)
        with open(os.path.join(self.root, DOC, "LICENSE")) as f:
            self.assertIn("MIT License", f.read())

    def test_install_tree_is_the_package_tree(self):
        # cmake --install of the build the package was made from: the same
        # files under the prefix, the same bytes but for the programs (the
        # package's are stripped).
        build = os.path.join(ROOT, "build-release")
        prefix = tempfile.mkdtemp(prefix="install-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        installed = {os.path.relpath(os.path.join(d, n), prefix): os.path.join(d, n)
                     for d, _, names in os.walk(prefix) for n in names}
        packaged = {os.path.relpath(os.path.join(d, n), os.path.join(self.root, "usr")): os.path.join(d, n)
                    for d, _, names in os.walk(os.path.join(self.root, "usr")) for n in names}
        self.assertEqual(set(installed), set(packaged))
        self.assertIn("share/man/man1/hider.1.gz", installed)
        self.assertIn("share/doc/corvex-bbs-tools/examples/vezi_zu.cfg", installed)
        for name in installed:
            if not name.startswith("bin/"):
                with open(installed[name], "rb") as a, open(packaged[name], "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)

    def test_lintian(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed")
        p = subprocess.run(["lintian", "-I", DEB], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        bad = [line for line in p.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(bad, [], p.stdout)

    def test_manual_pages(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                page = os.path.join(self.root, "usr/share/man/man1", f"{program}.1.gz")
                with gzip.open(page, "rt") as f:
                    text = f.read()
                self.assertRegex(text, rf'(?m)^\.TH {program.upper()} 1 \S+ "corvex-bbs-tools {re.escape(VERSION)}"',
                                 "the page's title line names the release")
                sections = re.findall(r"^\.SH (.*)$", text, re.M)
                self.assertEqual(sections, ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS",
                                            "ENVIRONMENT", "EXAMPLES", "SEE ALSO"])
                plain = subprocess.run(["groff", "-man", "-ww", "-z"], input=text, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True)
                self.assertEqual((plain.returncode, plain.stderr), (0, ""))
                shown = subprocess.run(["man", "--warnings", "-l", page], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True,
                                       env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
                self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                self.assertIn("EXIT STATUS", shown.stdout)
                for line in shown.stdout.splitlines():
                    self.assertLessEqual(len(line), 80, line)

    def run_both(self, program, args=(), terminal=False):
        """The package's program and the build's, each on a fresh sample board
        laid out in the same directory: (output, exit code, board files) of
        each, and the board's files before the run."""
        work = tempfile.mkdtemp(prefix="release-board-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        where = os.path.join(work, "board")
        results = []
        for bin_dir in (os.path.join(self.root, "usr/bin"), BUILD_BIN):
            shutil.rmtree(where, ignore_errors=True)
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"), where], check=True)
            before = snapshot(where)
            old, board.BIN = board.BIN, bin_dir
            try:
                r = (board.run_on_terminal(program, where, args=args, keys=b"x") if terminal
                     else board.run(program, where, args=args))
            finally:
                board.BIN = old
            results.append((r.output, r.code, snapshot(where)))
        return results[0], results[1], before

    def test_programs_match_the_build(self):
        if not os.path.exists(os.path.join(BUILD_BIN, "hider")):
            raise AssertionError(f"{BUILD_BIN} has no programs: run ./run-sample or tools/make-release")
        for program in PROGRAMS:
            for terminal in (False, True):
                with self.subTest(program=program, terminal=terminal):
                    packaged, built, before = self.run_both(program, terminal=terminal)
                    self.assertEqual(packaged[1], 0)
                    self.assertIn(b"All done with CALLERS.LOG", packaged[0])
                    self.assertNotEqual(packaged[2], before, "the run changed nothing")
                    self.assertEqual(packaged, built)
            for args, code, lines in answers(program):
                with self.subTest(program=program, args=args):
                    packaged, built, before = self.run_both(program, args=args)
                    self.assertEqual(packaged, built)
                    self.assertEqual(packaged[1], code)
                    self.assertEqual(packaged[0].decode().splitlines(), lines)
                    self.assertEqual(packaged[2], before, "a file of the board changed")

if __name__ == "__main__":
    unittest.main()
