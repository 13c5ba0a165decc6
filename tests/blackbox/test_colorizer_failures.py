"""colorizer when something is wrong: no "zudavaz.cfg", no LASTON.DAT (or one
it may not open, or a short one), a read-only CALLERS.LOG, a full disk. Each
case checks the console lines, the exit code and that the board's files are
exactly as they were.
"""
import os
import shutil
import subprocess
import unittest

from board import small_disk, snapshot
from board_layout import laston
from build_under_test import BIN, dos_path, is_root, program_file
from programs import command, program_env
from test_colorizer import OLD_LOG, SAMPLE_SLOTS, ColorizerCase

NO_CONFIG = ["", "Config file not found, please read the docs."]

# Modes without a write bit; one that forbids reading too only where the
# tests themselves can still read the file back (root).
READ_ONLY_MODES = (0o444, 0o400, 0o000) if is_root() else (0o444, 0o400)


def fill(path):
    """Fills the disk that holds path to its last byte."""
    with open(os.path.join(path, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass


class FailureCase(ColorizerCase):

    def assert_report(self, lines, number):
        """lines: the rest of the console, the run-time error report (which
        a plain console wraps at 80 columns like the screen) and the end."""
        self.assertEqual(lines[-1], "")
        report = "".join(lines[:-1])
        self.assertTrue(report.startswith(f"Runtime error {number:03d} at "), report)
        self.assertTrue(report.endswith("."), report)


class MissingConfigTest(ColorizerCase):

    def test_no_config_in_the_current_directory(self):
        self.write_laston(*SAMPLE_SLOTS)
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        before = snapshot(self.board)
        result = self.colorize(cwd=self.data)  # the board's files are here, the configuration is not
        self.assertEqual(result.code, 0)
        self.assert_console(result, NO_CONFIG)
        self.assertEqual(snapshot(self.board), before)

    def test_config_beside_the_program_is_not_used(self):
        programs = self.path("programs")
        os.makedirs(programs)
        shutil.copy(program_file("colorizer"), programs)
        self.write_config(self.config(), where=programs)
        self.write_laston(*SAMPLE_SLOTS)
        before = snapshot(self.board)
        args = command("colorizer")
        args[-1] = os.path.join(programs, os.path.basename(program_file("colorizer")))
        p = subprocess.run(args, cwd=self.data, env=program_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           timeout=60)
        self.assertEqual(p.returncode, 0)
        lines = p.stdout.decode().split("\n")
        self.assertEqual(lines[1:], NO_CONFIG + [""])
        self.assertEqual(snapshot(self.board), before)

    def test_config_that_cannot_be_opened(self):
        os.makedirs(self.path("zudavaz.cfg"))  # a directory by that name
        result = self.colorize()
        self.assertEqual(result.code, 0)
        self.assert_console(result, NO_CONFIG)


class MissingLastonTest(FailureCase):

    def assert_not_found(self, data_dir, shown_dir):
        self.write_config(self.config(data_dir=data_dir))
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        before = snapshot(self.board)
        result = self.colorize()
        self.assertEqual(result.code, 0, result.text)
        self.assert_console(result, ["", f"Reading {shown_dir}LASTON.DAT", f"Error: {shown_dir}Laston.Dat not found."])
        self.assertEqual(snapshot(self.board), before)

    def test_missing_file_or_directory(self):
        d = dos_path(self.data)
        cases = [("no LASTON.DAT", d), ("no directory", d + "\\GONE"),
                 ("directory through a file", d + "\\CALLERS.LOG")]
        for label, data_dir in cases:
            for end in ("", "\\"):
                with self.subTest(label, trailing_backslash=bool(end)):
                    self.assert_not_found(data_dir + end, data_dir + "\\")

    def test_laston_that_cannot_be_opened_for_writing(self):
        # The file is opened read/write although only read, as every program
        # that shares it does: a read-only one is taken as missing.
        for mode in READ_ONLY_MODES:
            with self.subTest(mode=oct(mode)):
                path = self.write_laston(*SAMPLE_SLOTS)
                os.chmod(path, mode)
                self.assert_not_found(dos_path(self.data), dos_path(self.data) + "\\")
                os.chmod(path, 0o644)

    def test_laston_that_is_a_directory(self):
        os.makedirs(os.path.join(self.data, "LASTON.DAT"))
        self.assert_not_found(dos_path(self.data), dos_path(self.data) + "\\")

    def test_short_laston_stops_with_100(self):
        record = laston(*SAMPLE_SLOTS)
        for size in (1287, 161, 1, 0):
            with self.subTest(size=size):
                self.write_config(self.config())
                self.write_laston(raw=record[:size])
                self.write("BBS/CALLERS.LOG", OLD_LOG)
                before = snapshot(self.board)
                result = self.colorize()
                self.assertEqual(result.code, 100, result.text)
                lines = result.text.split("\n")
                self.assertEqual(lines[1:3], ["", "Reading " + dos_path(self.data) + "\\LASTON.DAT"])
                self.assert_report(lines[3:], 100)
                self.assertEqual(snapshot(self.board), before)


class CallerLogFailureTest(FailureCase):

    def test_read_only_log_stops_with_5(self):
        for mode in READ_ONLY_MODES:
            with self.subTest(mode=oct(mode)):
                self.write_config(self.config())
                self.write_laston(*SAMPLE_SLOTS)
                log = self.write("BBS/CALLERS.LOG", OLD_LOG)
                os.chmod(log, mode)
                before = snapshot(self.board)
                result = self.colorize()
                self.assertEqual(result.code, 5, result.text)
                lines = result.text.split("\n")
                self.assertEqual(lines[1:4], ["", "Reading " + dos_path(self.data) + "\\LASTON.DAT",
                                              "Colorizing CALLERS.LOG"])
                self.assert_report(lines[4:], 5)
                self.assertEqual(snapshot(self.board), before)
                os.chmod(log, 0o644)

    def test_full_disk_keeps_the_old_log(self):
        disk = small_disk(self)
        data = os.path.join(disk.path, "BBS")
        os.makedirs(data)
        with open(os.path.join(data, "LASTON.DAT"), "wb") as f:
            f.write(laston(*SAMPLE_SLOTS))
        with open(os.path.join(data, "CALLERS.LOG"), "wb") as f:
            f.write(OLD_LOG)
        self.write_config(self.config(data_dir=dos_path(data)))
        fill(disk.path)
        before = snapshot(disk.path)
        result = self.colorize()
        self.assertEqual(result.code, 101, result.text)
        lines = result.text.split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith("Runtime error"))
        self.assert_report(lines[at:], 101)
        self.assertEqual(snapshot(disk.path), before)
        self.assertEqual(sorted(os.listdir(data)), ["CALLERS.LOG", "LASTON.DAT"])


if __name__ == "__main__":
    unittest.main()
