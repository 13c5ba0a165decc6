"""The scratch board of a test: a fresh directory per test (BoardTestCase),
a snapshot of its files, and, for root, a real tiny disk, a read-only mount
and a root directory of its own for one run."""
import contextlib
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from build_under_test import BIN, EMULATED, SANITIZED, WINDOWS, is_root
from programs import FAKETIME_LIB, FIXED_DATE, Run
from terminal import find_row, row_text


def snapshot(top, modes=True):
    """Every file below top with its bytes (and permission bits), to compare
    a board before and after a run."""
    files = {}
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            files[os.path.relpath(path, top)] = (data, stat.S_IMODE(os.lstat(path).st_mode)) if modes else data
    return files


def _root_board_files():
    names = ("laston.dat", "callers.log", "status.dat")
    return sorted(n for n in os.listdir("/") if n.lower() in names or n.lower().startswith("callers.log."))


class BoardTestCase(unittest.TestCase):
    """Each test gets a fresh scratch directory, self.board."""

    def setUp(self):
        self.board = tempfile.mkdtemp(prefix="board-")
        self.addCleanup(shutil.rmtree, self.board, ignore_errors=True)
        # An empty configured directory means the root: no test may leave a
        # board file there (runs that need one use a ScratchRoot).
        before = _root_board_files()
        self.addCleanup(lambda: self.assertEqual(_root_board_files(), before,
                                                 "a test left a board file in the host's root directory"))

    def path(self, name):
        return os.path.join(self.board, name)

    def write(self, name, data):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(self.path(name))

    def listing(self, sub=""):
        return sorted(os.listdir(self.path(sub) if sub else self.board))

    def row_starting(self, screen, text):
        """The row of a terminal screen that starts with text (checked)."""
        row = screen[find_row(screen, text)]
        self.assertTrue(row_text(row).startswith(text), row_text(row))
        return row


# ---- real disks, mounts and roots (root only) ------------------------------

class SmallDisk:
    """A real, tiny tmpfs mounted for a test (root only); unusable otherwise."""

    def __init__(self, size="64k"):
        self.path = tempfile.mkdtemp(prefix="full-disk-")
        self.mounted = False
        if is_root():
            r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", self.path],
                               stderr=subprocess.PIPE)
            self.mounted = r.returncode == 0

    def fill(self, leave=0):
        """Fills the disk, leaving about leave bytes free."""
        with open(os.path.join(self.path, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 1024)
            except OSError:
                pass
        if leave:
            os.truncate(os.path.join(self.path, "filler"), os.path.getsize(os.path.join(self.path, "filler")) - leave)

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.path])
        shutil.rmtree(self.path, ignore_errors=True)


def small_disk(test, size="64k"):
    """A SmallDisk for test, removed after it; skips the test when it cannot
    be mounted (root only)."""
    disk = SmallDisk(size)
    test.addCleanup(disk.close)
    if not disk.mounted:
        test.skipTest("a small real disk (tmpfs) needs root and mount")
    return disk


@contextlib.contextmanager
def read_only_mount(path):
    """path (a file or a directory) read-only for everybody, root included:
    a read-only bind mount of it over itself (root only)."""
    subprocess.run(["mount", "--bind", path, path], check=True)
    try:
        subprocess.run(["mount", "-o", "remount,ro,bind", path], check=True)
        yield
    finally:
        subprocess.run(["umount", path], check=True)


def scratch_root(test, program):
    """A ScratchRoot for program, removed after test; skips the test where
    none can be made: the Windows build, not root, or a sanitized build (its
    runtime needs /proc, which the scratch root lacks)."""
    if WINDOWS:
        test.skipTest("POSIX only: a root of its own (chroot)")
    if not is_root():
        test.skipTest("a root of its own (chroot) needs root")
    if SANITIZED:
        test.skipTest("the sanitizer runtime needs /proc, which the scratch root lacks")
    if EMULATED:
        test.skipTest("the emulator and the programs' own C library would have to be in the scratch root")
    root = ScratchRoot(program)
    test.addCleanup(root.close)
    return root


class ScratchRoot:
    """A directory that becomes "/" for one run of a program (root only,
    through chroot): the program, the shared libraries it and libfaketime
    need, and whatever board files a test writes there. A configuration that
    leaves a directory empty means the root; this keeps such runs away from
    the real one."""

    def __init__(self, program):
        self.program = program
        self.path = tempfile.mkdtemp(prefix="board-root-")
        exe = os.path.join(BIN, program)
        shutil.copy(exe, os.path.join(self.path, program))
        shutil.copy(FAKETIME_LIB, os.path.join(self.path, "libfaketime.so.1"))
        listed = subprocess.run(["ldd", exe, FAKETIME_LIB], stdout=subprocess.PIPE, check=True)
        for word in listed.stdout.decode().split():
            if word.startswith("/") and os.path.isfile(word):
                os.makedirs(self.path + os.path.dirname(word), exist_ok=True)
                shutil.copy(word, self.path + word)

    def run(self):
        p = subprocess.run(["/" + self.program], preexec_fn=lambda: (os.chroot(self.path), os.chdir("/")),
                           env={"LD_PRELOAD": "/libfaketime.so.1", "FAKETIME": f"@{FIXED_DATE} x50"},
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if p.stderr:
            raise AssertionError(p.stderr.decode(errors="replace"))
        return Run(p.returncode, p.stdout)

    def write(self, name, data):
        path = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()

    def files(self, names=("callers.log", "laston.dat", "status.dat", "vezi_zu.cfg", "zudavaz.cfg")):
        """The board files in the scratch root, whatever the case of their names."""
        return sorted(n for n in os.listdir(self.path) if n.lower() in names)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)

