"""The Debian packages, one per architecture: their fields, their trees,
lintian's verdict on them and on the source package, the manual pages, and
their programs, each package unpacked into a scratch root: amd64's on the
sample board with the same console, files and exit codes as the build's, and
the arm64 and armhf ones, run here under qemu-user, with the same as amd64's,
byte for byte, on the sample board and on a caller log of 100,000 lines."""
import ctypes
import functools
import glob
import gzip
import os
import platform
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from release import ARCHITECTURES, DEB, DEBS, DOC, ROOT, SOURCE_PACKAGE, VERSION, runner  # first: it sets the paths
import build_under_test  # noqa: E402
import programs  # noqa: E402
from board import snapshot  # noqa: E402
from board_layout import caller_line, crlf  # noqa: E402
from terminal import run_on_terminal  # noqa: E402
from usage import answers  # noqa: E402

BUILD_BIN = os.path.join(ROOT, "build", "bin")
PROGRAMS = ("hider", "colorizer")


def deb_field(name, arch="amd64"):
    return subprocess.run(["dpkg-deb", "-f", DEBS[arch], name], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.strip()


def tree(root):
    """The files below root (relative name: path)."""
    return {os.path.relpath(os.path.join(d, n), root): os.path.join(d, n)
            for d, _, names in os.walk(root) for n in names}


class DebTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.roots = {}
        for arch, deb in DEBS.items():
            if not os.path.exists(deb):
                raise AssertionError(f"{deb} is missing: run tools/make-release")
            cls.roots[arch] = tempfile.mkdtemp(prefix=f"deb-root-{arch}-")
            subprocess.run(["dpkg-deb", "-x", deb, cls.roots[arch]], check=True)
        cls.root = cls.roots["amd64"]

    @classmethod
    def tearDownClass(cls):
        for root in cls.roots.values():
            shutil.rmtree(root, ignore_errors=True)

    def test_fields(self):
        for arch in ARCHITECTURES:
            with self.subTest(arch=arch):
                self.assertEqual(deb_field("Package", arch), "corvex-bbs-tools")
                self.assertEqual(deb_field("Version", arch), VERSION)
                self.assertEqual(deb_field("Architecture", arch), arch)
                self.assertEqual(deb_field("Section", arch), "utils")
                self.assertRegex(deb_field("Maintainer", arch), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
                # Computed from the binaries: the C library alone, with its version.
                self.assertRegex(deb_field("Depends", arch), r"^libc6 \(>= [0-9.]+\)$")
                description = deb_field("Description", arch).split("\n")
                self.assertIn("hider", description[0])
                self.assertIn("colorizer", description[0])
                self.assertGreater(len(description), 5)

    def test_changelog_names_the_release(self):
        # dpkg-buildpackage takes the package's version from debian/changelog,
        # the programs take theirs from common/version.h.
        with gzip.open(os.path.join(self.root, DOC, "changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"corvex-bbs-tools ({VERSION}) "))

    def test_tree(self):
        files = set(tree(self.root))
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

    def test_every_architecture_holds_the_same_files(self):
        # The same bytes but for the programs, which are each machine's own.
        amd64 = tree(self.root)
        for arch in ARCHITECTURES[1:]:
            with self.subTest(arch=arch):
                other = tree(self.roots[arch])
                self.assertEqual(set(other), set(amd64))
                for name in amd64:
                    if name.startswith("usr/bin/"):
                        machine = subprocess.run(["file", "-b", other[name]], stdout=subprocess.PIPE, text=True).stdout
                        self.assertIn({"arm64": "ARM aarch64", "armhf": "32-bit LSB pie executable, ARM"}[arch],
                                      machine)
                        continue
                    with open(amd64[name], "rb") as a, open(other[name], "rb") as b:
                        self.assertEqual(a.read(), b.read(), name)

    def test_install_tree_is_the_package_tree(self):
        # cmake --install of the build the package was made from: the same
        # files under the prefix, the same bytes but for the programs (the
        # package's are stripped).
        build = os.path.join(ROOT, "build-release")
        prefix = tempfile.mkdtemp(prefix="install-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        installed = tree(prefix)
        packaged = tree(os.path.join(self.root, "usr"))
        self.assertEqual(set(installed), set(packaged))
        self.assertIn("share/man/man1/hider.1.gz", installed)
        self.assertIn("share/doc/corvex-bbs-tools/examples/vezi_zu.cfg", installed)
        for name in installed:
            if not name.startswith("bin/"):
                with open(installed[name], "rb") as a, open(packaged[name], "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)

    def test_lintian(self):
        # No error, warning or pedantic remark on any package; information
        # (I:) is allowed.
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed")
        for package in (SOURCE_PACKAGE, *DEBS.values()):
            with self.subTest(package=os.path.basename(package)):
                self.assertTrue(os.path.exists(package), package)
                p = subprocess.run(["lintian", "-I", "--pedantic", package], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
                bad = [line for line in p.stdout.splitlines() if re.match(r"^[EWP]: ", line)]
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

    def run_each(self, program, places, args=(), terminal=False, lay_out=None, date=programs.FIXED_DATE):
        """program from each of places ((bin directory, runner) pairs), each
        on a fresh board laid out by lay_out (the sample board by default) in
        the same directory, under date: (output, exit code, board files) of
        each run, and the board's files before the runs."""
        work = tempfile.mkdtemp(prefix="release-board-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        where = os.path.join(work, "board")
        results = []
        for bin_dir, words in places:
            shutil.rmtree(where, ignore_errors=True)
            (lay_out or sample_board)(where)
            before = snapshot(where)
            old = build_under_test.BIN, build_under_test.RUNNER
            build_under_test.BIN, build_under_test.RUNNER = bin_dir, words
            try:
                # colorizer waits for a key at its end; hider reads none (a key
                # pressed while it runs would only be echoed).
                keys = b"x" if program == "colorizer" else None
                r = (run_on_terminal(program, where, date=date, args=args, keys=keys) if terminal
                     else programs.run(program, where, date=date, args=args))
            finally:
                build_under_test.BIN, build_under_test.RUNNER = old
            results.append((r.output, r.code, snapshot(where)))
        return results, before

    def run_both(self, program, args=(), terminal=False):
        """The amd64 package's program and the build's (see run_each)."""
        results, before = self.run_each(program, [(os.path.join(self.root, "usr/bin"), []), (BUILD_BIN, [])],
                                        args, terminal)
        return results[0], results[1], before

    def packaged(self, arch):
        """Where the package for arch has its programs, and how they run here."""
        return os.path.join(self.roots[arch], "usr/bin"), runner(arch)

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

    def test_every_architecture_gives_amd64s_results(self):
        # Console bytes, exit code and board files, byte for byte, of every
        # run: on the sample board on a pipe and on a terminal, with every
        # kind of command line, hider and colorizer on a caller log of
        # 100,000 lines, and on a date past the end of a 32-bit clock
        # (19 January 2038).
        cases = [(program, (), terminal, None, programs.FIXED_DATE)
                 for program in PROGRAMS for terminal in (False, True)]
        cases += [(program, args, False, None, programs.FIXED_DATE) for program in PROGRAMS
                  for args, _, _ in answers(program)]
        cases += [(program, (), False, board_with_a_long_log, programs.FIXED_DATE) for program in PROGRAMS]
        cases += [(program, (), False, None, "2040-02-29 10:00:00") for program in PROGRAMS]
        figures = {arch: [0, 0] for arch in ARCHITECTURES[1:]}
        for program, args, terminal, lay_out, date in cases:
            places = [self.packaged(arch) for arch in ARCHITECTURES]
            with self.subTest(program=program, args=args, terminal=terminal, long_log=lay_out is not None, date=date):
                results, before = self.run_each(program, places, args, terminal, lay_out, date)
                amd64 = results[0]
                if not args:
                    self.assertEqual(amd64[1], 0)
                    self.assertNotEqual(amd64[2], before, "the run changed nothing")
                for arch, result in zip(ARCHITECTURES[1:], results[1:]):
                    self.assertEqual(result[1], amd64[1], f"{arch}: exit code")
                    self.assertEqual(result[0], amd64[0], f"{arch}: console")
                    self.assertEqual(result[2], amd64[2], f"{arch}: board files")
                    figures[arch][0] += 1
                    figures[arch][1] += len(result[0]) + sum(len(data) for data, _ in result[2].values())
        for arch, (runs, size) in figures.items():
            print(f"\n{arch}: {runs} runs, the same as amd64's: {size} bytes of console and board files",
                  file=sys.stderr)

    def test_the_board_files_are_found_where_the_directory_has_64_bit_positions(self):
        # A 32-bit program built without large-file support cannot list a
        # directory whose positions need more than 32 bits, as ext4 and btrfs
        # give them to a 64-bit kernel's callers: hider would say "Laston.Dat
        # not found, new file created" and make a second, empty laston.dat.
        work = tempfile.mkdtemp(prefix="release-board-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        where = os.path.join(work, "board")
        sample_board(where)
        if not directory_positions_exceed_32_bits(where):
            self.skipTest(f"the file system of {work} lists directories with 32-bit positions")
        for arch in ARCHITECTURES:
            with self.subTest(arch=arch):
                results, _ = self.run_each("hider", [self.packaged(arch)])
                output, code, files = results[0]
                self.assertEqual(code, 0)
                self.assertNotIn(b"not found", output)
                self.assertIn(b"Removing Sysop Rook from laston.dat", output)
                self.assertEqual(sorted(files), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT", "vezi_zu.cfg",
                                                 "zudavaz.cfg"])


def sample_board(where):
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"), where], check=True,
                   stdout=subprocess.DEVNULL)


def board_with_a_long_log(where):
    """The sample board with a caller log of 100,000 callers (the hidden
    ones among them, new users, every column filled)."""
    sample_board(where)
    with open(os.path.join(where, "CALLERS.LOG"), "wb") as f:
        f.write(long_log())


@functools.cache
def long_log():
    names = ("Ezra Voss", "Sysop Rook", "Dot Pellam", "Ada Quill", "Cyd Marrow")
    bauds = ("2400", "9600", "KB", "14400", "28800")
    lines = [caller_line(1 + n % 99999, "*" if n % 7 == 0 else " ", names[n % 5], bauds[n % 4], 1 + n % 9,
                         new_user=n % 11 == 0) for n in range(100000)]
    return crlf("The board's callers", "", "Call#   Name") + b"".join(line + b"\r\n" for line in lines)


def directory_positions_exceed_32_bits(path):
    """Whether this machine's kernel lists the directory path with a position
    (d_off of getdents64) that needs more than 31 bits."""
    if platform.machine() != "x86_64":
        return False
    getdents64 = 217  # the system call's number on x86_64
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        buf = ctypes.create_string_buffer(65536)
        n = libc.syscall(getdents64, fd, buf, len(buf))
        if n < 0:
            raise OSError(ctypes.get_errno(), "getdents64")
        positions, at = [], 0
        while at < n:
            _, position, length = struct.unpack_from("<QqH", buf.raw, at)
            positions.append(position)
            at += length
    finally:
        os.close(fd)
    return any(p > 0x7FFFFFFF for p in positions)


if __name__ == "__main__":
    unittest.main()
