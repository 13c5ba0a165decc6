"""Which build of the programs the tests drive, and how this host runs it:
the knobs that point the same tests at another build (BOARD_BIN,
BOARD_RUNNER, BOARD_EXE_SUFFIX, BOARD_DRIVE, BOARD_SANITIZE), the programs'
files and command words, the DOS form of a host path, and the conditions
under which a test is skipped (the Windows build, not root, a tool
missing)."""
import os
import shutil
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BIN = os.environ.get("BOARD_BIN", os.path.join(ROOT, "build", "bin"))
TEST_BIN = os.environ.get("BOARD_TEST_BIN", os.path.join(ROOT, "build", "tests"))

# The same tests drive other builds of the programs through these knobs; the
# defaults are the native POSIX build. The Windows build runs under Wine
# (tools/test-windows): BOARD_RUNNER="setarch -R /usr/lib/wine/wine64" (a
# command put in front of every program, split at blanks), BOARD_EXE_SUFFIX=
# ".exe", and BOARD_DRIVE="D" (the drive letter under which the programs see
# this host's root, for dos_path).
RUNNER = os.environ.get("BOARD_RUNNER", "").split()
EXE_SUFFIX = os.environ.get("BOARD_EXE_SUFFIX", "")
DRIVE = os.environ.get("BOARD_DRIVE", "C")
# The programs are Windows executables: permission bits, owners, symbolic
# links, a scratch root (chroot) and the terminal (pty) are not theirs.
WINDOWS = EXE_SUFFIX.lower() == ".exe"
# The programs are another architecture's Linux programs (arm64, armhf), run
# through qemu-user: BOARD_RUNNER="qemu-arm -U LD_PRELOAD" (tools/test-
# architectures; the preloaded libfaketime fakes the emulator's clock, which
# is the program's). What the emulator's own process adds (its memory, the
# libraries it loads) is not the program's.
EMULATED = bool(RUNNER) and not WINDOWS


def posix_only(reason):
    """Skips a test (or a test class) of a POSIX-only feature when the
    programs under test are the Windows build."""
    return unittest.skipIf(WINDOWS, f"POSIX only: {reason}")


def is_root():
    return hasattr(os, "geteuid") and os.geteuid() == 0


def root_only(reason):
    """Skips a test (or a test class) that needs root, as in CI, saying why."""
    return unittest.skipUnless(is_root(), reason)


def require_tool(name):
    """The path of the program name; skips the running test when it is not
    installed."""
    path = shutil.which(name)
    if path is None:
        raise unittest.SkipTest(f"{name} is not installed")
    return path


def needs_tool(name):
    """Skips a test (or a test class) when the program name is not installed."""
    return unittest.skipIf(shutil.which(name) is None, f"{name} is not installed")


# The programs under test are built with the sanitizers (./run-tests --sanitize).
SANITIZED = os.environ.get("BOARD_SANITIZE", "").upper() in ("1", "ON", "TRUE")


def program_file(program):
    """The built program's file: BIN/program, with the executables' suffix."""
    return os.path.join(BIN, program + EXE_SUFFIX)


def runnable(exe):
    """The words that run the program file exe as this host runs the
    programs under test: through RUNNER, when there is one."""
    return [*RUNNER, exe]


def dos_path(path):
    """A host directory in the DOS form a sysop would configure: C:\\tmp\\x
    (the drive is BOARD_DRIVE)."""
    return DRIVE + ":" + os.path.abspath(path).replace("/", "\\")
