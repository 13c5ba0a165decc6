"""Helpers of the Windows tests: another program holding a board file open
(hold_file.exe), and the DOS attributes of a file as Windows' own attrib
command sets and shows them. The programs and helpers run as the black-box
tests run them (BOARD_RUNNER, under Wine from tools/test-windows)."""
import os
import subprocess
import unittest

from build_under_test import RUNNER, TEST_BIN, WINDOWS, dos_path
from programs import program_env

windows_only = unittest.skipUnless(WINDOWS, "the Windows build only (tools/test-windows)")


class Holder:
    """hold_file.exe holding path open with access (r, w, rw) while letting
    others share (none, r, w, rw), until close()."""

    def __init__(self, path, access, share):
        exe = os.path.join(TEST_BIN, "hold_file.exe")
        self.proc = subprocess.Popen([*RUNNER, exe, access, share, dos_path(path)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=program_env())
        self.line = self.proc.stdout.readline().decode().strip()
        if self.line != "held":
            self.close()
            raise AssertionError(f"hold_file could not open {path}: {self.line}")

    def close(self):
        if self.proc.stdin and not self.proc.stdin.closed:
            self.proc.stdin.close()
        self.proc.wait(timeout=30)
        self.proc.stdout.close()


def attrib(path, *changes):
    """Runs Windows' attrib over path: with changes ("+r", "-h", ...) sets
    them; returns the attribute letters attrib shows (such as "AH")."""
    args = [*RUNNER, "attrib", *changes, dos_path(path)]
    done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=program_env(), timeout=60, check=True)
    if changes:
        return attrib(path)
    shown = done.stdout.decode(errors="replace")
    at = shown.find(dos_path(path)[:2])
    return "".join(shown[:at].split())
