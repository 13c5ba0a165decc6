"""hider's "vezi_zu.cfg" and the board's file names: the forms a directory
may be given in, the case of the file names on disk, the colour lines as
numbers, blank and missing lines, long lines, a missing configuration.

A configuration of one line leaves the other two directories empty, which is
the root directory: that run goes into a scratch root of its own (chroot,
root only) holding the program and its libraries, so that the real root is
never touched.
"""
import os
import shutil
import subprocess
import time
import unittest

from board import scratch_root, snapshot
from board_layout import caller_line, code, crlf, laston, slot, status_after, status_record
from build_under_test import WINDOWS, dos_path, posix_only, program_file
from programs import command, program_env, Run, run_with_open_held
from test_hider import OLD_HEAD, HiderCase, colored, expected_log, pad

SLOTS = ("812: Caller One, Sample Net", "77: The Sysop, Net", "5: Caller Three #9")
# SLOTS with "Sysop" hidden: slot 2 takes slot 3's text (of the same length),
# slot 3 is emptied and keeps its old bytes.
KEPT = laston(SLOTS[0], SLOTS[2], slot("", rest=SLOTS[2].encode()))
# "", SLOTS with no one hidden: packed one slot up, each over the old bytes.
PACKED = laston(SLOTS[0], slot(SLOTS[1], rest=SLOTS[0][18:].encode()), SLOTS[2], slot("", rest=SLOTS[2].encode()))
CALLERS = (caller_line(812, " ", "Caller One", "KB", 1), caller_line(813, " ", "Sysop", "2400", 1))
NEW_CALLERS = [colored(b"  812 ", b"  ", pad(b"Caller One", 45), b"2400    1")]
NO_CONFIG = ["", "Config file not found, please read the docs."]


def in_root(name):
    return any(n.lower() == name for n in os.listdir("/"))


class DirectoryFormsTest(HiderCase):

    def complete_run(self, lastondir, statusdir, callersdir, shown, cwd=None, where=None):
        self.write_config(self.config(laston_dir=lastondir, status_dir=statusdir, callers_dir=callersdir),
                          where=where)
        self.write_laston(*SLOTS)
        self.write_log(*OLD_HEAD, *CALLERS)
        status = status_record()
        self.write_status(status)
        result = self.hide(cwd=cwd)
        self.assertEqual(self.read_bbs("LASTON.DAT"), KEPT)
        self.assertEqual(self.read_bbs("CALLERS.LOG"), expected_log(NEW_CALLERS))
        self.assertEqual(self.read_bbs("STATUS.DAT"), status_after(status))
        lines = result.text.split("\n")
        self.assertIn(shown + "Laston.Dat now reads :", lines)
        return lines

    def test_forms_of_the_directories(self):
        d = dos_path(self.data)
        native = os.path.abspath(self.data)
        cases = [
            ("DOS form", d),
            ("DOS form with a backslash at the end", d + "\\"),
            ("lower-case drive letter", d[0].lower() + d[1:]),
            ("another drive letter", "D" + d[1:]),
            ("forward slashes", d.replace("\\", "/")),
            ("no drive", d[2:]),
            ("native path", native),
            ("native path with a slash at the end", native + "/"),
            ("relative", "BBS"),
            ("relative with a backslash at the end", "BBS\\"),
            ("relative through .", ".\\BBS"),
            ("relative through ..", "..\\" + os.path.basename(self.board) + "\\BBS"),
            ("relative with a slash", "BBS/"),
        ]
        for label, form in cases:
            with self.subTest(label):
                self.complete_run(form, form, form, form)

    def test_each_directory_on_its_own_line(self):
        # Three directories: LASTON.DAT from line 1, STATUS.DAT from line 14,
        # CALLERS.LOG from line 15.
        for sub in ("L", "S", "C"):
            os.makedirs(self.path(sub))
        self.write_config(self.config(laston_dir="L", status_dir="S", callers_dir="C"))
        self.write("L/LASTON.DAT", laston(*SLOTS))
        self.write("C/CALLERS.LOG", crlf(*OLD_HEAD, *CALLERS))
        status = status_record()
        self.write("S/STATUS.DAT", status)
        self.hide()
        self.assertEqual(self.read("L/LASTON.DAT"), KEPT)
        self.assertEqual(self.read("C/CALLERS.LOG"), expected_log(NEW_CALLERS))
        self.assertEqual(self.read("S/STATUS.DAT"), status_after(status))

    def test_start_directory_is_the_board_directory(self):
        # "." and a configuration in BBS itself, started from there.
        self.complete_run(".", ".", ".\\", ".", cwd=self.data, where=self.data)

    def test_a_long_start_directory(self):
        # vezi_zu.cfg is found in the start directory however long its path
        # is: a text holds 255 characters, and the name must fit behind them.
        # A Windows program's current directory is shorter than MAX_PATH (260
        # with the drive): D: and this path of 256 characters.
        lengths = (240, 250, 256) if WINDOWS else (240, 250, 256, 300, 1000, 4000)
        for length in lengths:
            with self.subTest(length=length):
                start = os.path.abspath(self.path("start"))
                while len(start) < length:
                    start = os.path.join(start, "d" * min(200, max(1, length - len(start) - 1)))
                os.makedirs(start, exist_ok=True)
                self.assertEqual(len(start), length)
                self.complete_run(dos_path(self.data), dos_path(self.data), dos_path(self.data),
                                  dos_path(self.data), cwd=start, where=start)
                shutil.rmtree(self.path("start"))

    def test_case_of_the_file_names_on_disk(self):
        cases = [("LASTON.DAT", "CALLERS.LOG", "STATUS.DAT"), ("laston.dat", "callers.log", "status.dat"),
                 ("Laston.Dat", "Callers.Log", "Status.Dat"), ("lASTON.dAT", "cALLERS.lOG", "sTATUS.dAT")]
        for names in cases:
            with self.subTest(names[0]):
                shutil.rmtree(self.data)
                os.makedirs(self.data)
                self.write_config(self.config())
                self.write_laston(*SLOTS, name=names[0])
                self.write_log(*OLD_HEAD, *CALLERS, name=names[1])
                status = status_record()
                self.write_status(status, name=names[2])
                self.hide()
                self.assertEqual(self.listing("BBS"), sorted(names))
                self.assertEqual(self.read_bbs(names[0]), KEPT)
                self.assertEqual(self.read_bbs(names[1]), expected_log(NEW_CALLERS))
                self.assertEqual(self.read_bbs(names[2]), status_after(status))


class ConfigLinesTest(HiderCase):

    def run_with(self, config):
        self.write_config(config)
        self.write_laston(*SLOTS)
        self.write_log(*OLD_HEAD, *CALLERS)
        self.write_status()
        return self.hide()

    def test_colour_lines(self):
        cases = [
            ("14", b"14"), ("14 and a comment", b"14"), ("14\tx", b"14"), ("  14", b"14"), ("\t14", b"14"),
            ("$0E", b"14"), ("$0e", b"14"), ("+7", b"7"), ("-1", b"-1"), ("0", b"0"), ("-0", b"0"),
            ("007", b"7"), ("32767", b"32767"), ("-32768", b"-32768"), ("-$0E", b"-14"),
            # the low 16 bits of a number outside the 16-bit range
            ("32768", b"-32768"), ("65539", b"3"), ("-32769", b"32767"), ("$FFFFFFFF", b"-1"),
            ("2147483647", b"-1"), ("-2147483648", b"0"), ("$10002", b"2"),
        ]
        for text, number in cases:
            with self.subTest(text):
                config = self.config()
                config[5] = text
                self.run_with(config)
                self.assertEqual(self.read_bbs("CALLERS.LOG").split(b"\r\n")[0],
                                 b"\x03" + number + b"My Board callers for Monday December 21, 2026")

    def test_blank_line_inserted_among_the_colour_lines_is_passed_over(self):
        for at in (5, 8, 12, 13):
            with self.subTest(before_line=at + 1):
                config = self.config()
                config.insert(at, "")
                self.assertEqual(len(config), 16)
                self.run_with(config)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), expected_log(NEW_CALLERS))

    def test_config_with_unix_line_ends(self):
        self.run_with("\n".join(self.config()).encode() + b"\n")
        self.assertEqual(self.read_bbs("CALLERS.LOG"), expected_log(NEW_CALLERS))
        self.assertEqual(self.read_bbs("LASTON.DAT"), KEPT)

    def test_long_board_name(self):
        name = "N" * 250 + "0123456789" + "x" * 40          # 300 characters: 255 are kept
        config = self.config(board=name)
        self.run_with(config)
        # the title is cut at 255 characters; the colour came from line 6
        self.assertEqual(self.read_bbs("CALLERS.LOG").split(b"\r\n")[0], code(5) + b"N" * 250 + b"012")

    def test_empty_board_name(self):
        self.run_with(self.config(board=""))
        self.assertEqual(self.read_bbs("CALLERS.LOG"), expected_log(NEW_CALLERS, board=b""))

    def test_hidden_names_keep_their_blanks(self):
        result = self.run_with(self.config(hidden=("Sysop ", "", " Three")))
        # "77: The Sysop, Net" has no blank after Sysop; " Three" follows a blank
        self.assertEqual(self.read_bbs("LASTON.DAT"), laston(SLOTS[0], SLOTS[1], slot("", rest=SLOTS[2].encode())))
        self.assertIn("Sysop " + " " * 10 + " Three", result.text.split("\n"))

    def test_one_line_config_uses_the_root_directory(self):
        # Without lines 2-15: no hidden names, colours 0, CALLERS.LOG and
        # STATUS.DAT in the root directory.
        root = scratch_root(self, "hider")
        root.write("vezi_zu.cfg", crlf("C:\\BBS"))
        root.write("BBS/LASTON.DAT", laston("", *SLOTS))
        root.write("callers.log", crlf(*OLD_HEAD, *CALLERS))
        status = status_record()
        root.write("status.dat", status)
        result = root.run()
        self.assertEqual(result.code, 0, result.text)
        self.assertEqual(root.read("BBS/LASTON.DAT"), PACKED)
        zero = (0,) * 8
        self.assertEqual(root.read("callers.log"), expected_log([
            colored(b"  812 ", b"  ", pad(b"Caller One", 45), b"2400    1", colors=zero),
            colored(b"  813 ", b"  ", pad(b"Sysop", 45), b"2400    1", colors=zero)], board=b"", colors=zero))
        self.assertEqual(root.read("status.dat"), status_after(status))
        self.assertIn("C:\\BBSLaston.Dat now reads :", result.text.split("\n"))

    def test_one_line_config_without_a_log_in_the_root(self):
        # The real root holds no callers.log: the run ends there, having
        # cleaned LASTON.DAT (no hidden names: the slots are only packed).
        if in_root("callers.log"):
            self.skipTest("the root directory holds a callers.log")
        self.write_config([dos_path(self.data)])
        self.write_laston("", *SLOTS)
        self.write_status()
        before = self.read_bbs("STATUS.DAT")
        result = self.hide()
        self.assertEqual(self.read_bbs("LASTON.DAT"), PACKED)
        self.assertEqual(self.read_bbs("STATUS.DAT"), before)
        lines = result.text.split("\n")
        self.assertEqual(lines[-9:], ["", "Checking callers, sorting list and colorizing CALLERS.LOG :", "",
                                      "Removing the following people from CALLERS.LOG:", "", "",
                                      "CALLERS.LOG was not found, exiting.", "", ""])
        self.assertFalse(in_root("callers.log"))

    def test_config_ending_before_the_directories(self):
        # Thirteen lines: both directories empty, the root again. Without a
        # callers.log there the run ends after the announcement.
        if in_root("callers.log"):
            self.skipTest("the root directory holds a callers.log")
        self.write_config(self.config()[:13])
        self.write_laston(*SLOTS)
        result = self.hide()
        self.assertEqual(self.read_bbs("LASTON.DAT"), KEPT)
        self.assertEqual(result.text.split("\n")[-3:], ["CALLERS.LOG was not found, exiting.", "", ""])

    @posix_only("strace holding an open of the configuration back")
    def test_config_is_read_again_for_the_log(self):
        # "vezi_zu.cfg" holds one text at the first load and another at the
        # second: LASTON.DAT follows the first, the log and STATUS.DAT follow
        # the second. strace holds the second open of the file back until the
        # other text has been put in its place.
        os.makedirs(self.path("OTHER"))
        self.write_laston("1: Ann", "2: Bob")
        self.write_log(*OLD_HEAD, caller_line(1, " ", "Ann", "KB", 1), caller_line(2, " ", "Bob", "KB", 1))
        status = status_record()
        self.write_status(status)
        self.write("OTHER/STATUS.DAT", status)
        first = crlf(*self.config(hidden=("Ann", "", ""), board="First", status_dir="BBS"))
        second = crlf(*self.config(hidden=("Bob", "", ""), board="Second", status_dir="OTHER"))
        config = self.path("vezi_zu.cfg")
        with open(config, "wb") as f:
            f.write(first)
        self.write("second.cfg", second)
        laston_before = self.read_bbs("LASTON.DAT")

        def writer():
            deadline = time.time() + 20
            # the first load is over once LASTON.DAT has been written
            while time.time() < deadline and self.read_bbs("LASTON.DAT") == laston_before:
                time.sleep(0.005)
            os.rename(self.path("second.cfg"), config)

        # hider opens the file by its name alone, in the directory it starts in.
        result = run_with_open_held("hider", self.board, "vezi_zu.cfg", 2, writer)
        self.assertEqual(result.code, 0)
        self.assertEqual(self.read_bbs("LASTON.DAT"), laston("2: Bob", slot("", rest=b"2: Bob")))
        self.assertEqual(self.read_bbs("CALLERS.LOG"), expected_log(
            [colored(b"    1 ", b"  ", pad(b"Ann", 45), b"2400    1")], board=b"Second"))
        self.assertEqual(self.read_bbs("STATUS.DAT"), status)
        self.assertEqual(self.read("OTHER/STATUS.DAT"), status_after(status))
        lines = result.text.split("\n")
        self.assertIn("  Removing Ann from laston.dat", lines)
        self.assertIn("Bob", lines)


class ConfigFailureTest(HiderCase):

    def assert_report(self, lines, number):
        """lines: the report line and the end of the output."""
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(lines[0].startswith(f"Runtime error {number:03d} at "), lines[0])
        self.assertTrue(lines[0].endswith("."), lines[0])
        self.assertEqual(lines[1], "")

    def lay_out(self):
        self.write_laston(*SLOTS)
        self.write_log(*OLD_HEAD, *CALLERS)
        self.write_status()
        return snapshot(self.data, modes=False)

    def test_missing_config(self):
        before = self.lay_out()
        result = self.hide(cwd=self.data)     # the board's files are here, the configuration is not
        self.assert_console(result, NO_CONFIG)
        self.assertEqual(snapshot(self.data, modes=False), before)

    def test_config_that_cannot_be_opened(self):
        os.makedirs(self.path("vezi_zu.cfg"))
        before = self.lay_out()
        self.assert_console(self.hide(), NO_CONFIG)
        self.assertEqual(snapshot(self.data, modes=False), before)

    def test_config_beside_the_program_is_not_used(self):
        programs = self.path("programs")
        os.makedirs(programs)
        shutil.copy(program_file("hider"), programs)
        self.write_config(self.config(), where=programs)
        before = self.lay_out()
        args = command("hider")
        args[-1] = os.path.join(programs, os.path.basename(program_file("hider")))
        p = subprocess.run(args, cwd=self.data, env=program_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           timeout=60)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(p.stdout.decode().split("\n")[1:], NO_CONFIG + [""])
        self.assertEqual(snapshot(self.data, modes=False), before)

    def test_colour_line_that_is_no_number(self):
        for text in ("14x", "x", "1.5", "$", "+", "-", "$G", "0x0E", "1,5", "$100000000", "2147483648",
                     "-2147483649", "+-1"):
            with self.subTest(text):
                config = self.config()
                config[9] = text
                self.write_config(config)
                before = self.lay_out()
                result = self.hide(expect=106)
                lines = result.text.split("\n")
                self.assertTrue(lines[0].startswith("Corvex BBS Sysop Hider "), lines[0])
                self.assertEqual(lines[1], "")
                self.assert_report(lines[2:], 106)
                self.assertEqual(snapshot(self.data, modes=False), before)

    def test_blank_colour_line_shifts_a_directory_into_the_colours(self):
        # Line 9 blank: the eighth colour is read from line 14, a directory.
        config = self.config()
        config[8] = ""
        self.write_config(config)
        before = self.lay_out()
        result = self.hide(expect=106)
        lines = result.text.split("\n")
        self.assertEqual(lines[1], "")
        self.assert_report(lines[2:], 106)
        self.assertEqual(snapshot(self.data, modes=False), before)


if __name__ == "__main__":
    unittest.main()
