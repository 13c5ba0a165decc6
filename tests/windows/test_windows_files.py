"""Board files on Windows: the DOS read-only attribute, set with Windows' own
attrib, as the programs must honour it (a read-only CALLERS.LOG is never
replaced, a read-only LASTON.DAT cannot be opened, a read-only STATUS.DAT is
passed over); the attributes of a replaced CALLERS.LOG carry over; a board
directory deeper than Windows' classic 260-character limit works.
"""
import os

from test_colorizer import ColorizerCase, SAMPLE_LINES, SAMPLE_SLOTS
from test_colorizer import expected_log as colorizer_log
from test_hider import HiderCase, OLD_HEAD
from board_layout import caller_line, laston, status_after, status_record
from build_under_test import dos_path
from windows_board import attrib, windows_only

CALLER = caller_line(1180, " ", "Caller One", "2400", 1)


def files_of(top):
    out = {}
    for folder, _, names in os.walk(top):
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                out[os.path.relpath(os.path.join(folder, name), top)] = f.read()
    return out


@windows_only
class ReadOnlyAttributeTest(HiderCase):

    def lay_out(self):
        self.write_config(self.config())
        self.write_laston("812: Caller One, Sample Net")
        self.write_log(*OLD_HEAD, CALLER)
        self.status = status_record()
        self.write_status(self.status)

    def test_read_only_log_stops_with_5(self):
        self.lay_out()
        self.assertIn("R", attrib(self.path("BBS/CALLERS.LOG"), "+r"))
        before = files_of(self.board)
        result = self.hide(expect=5)
        self.assertIn("\nRuntime error 005 at ", result.text)
        self.assertEqual(files_of(self.board).get("BBS/CALLERS.LOG"), before["BBS/CALLERS.LOG"])
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
        self.assertIn("R", attrib(self.path("BBS/CALLERS.LOG")))

    def test_read_only_laston_stops_with_5(self):
        # Opened read/write, it is taken as missing; creating it fails.
        self.lay_out()
        attrib(self.path("BBS/LASTON.DAT"), "+r")
        before = files_of(self.board)
        result = self.hide(expect=5)
        self.assertIn("\nRuntime error 005 at ", result.text)
        self.assertEqual(files_of(self.board), before)

    def test_read_only_status_is_passed_over(self):
        self.lay_out()
        attrib(self.path("BBS/STATUS.DAT"), "+r")
        result = self.hide()
        self.assertNotIn("Runtime error", result.text)
        self.assertEqual(self.read("BBS/STATUS.DAT"), self.status)
        attrib(self.path("BBS/STATUS.DAT"), "-r")
        self.hide()
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))


@windows_only
@windows_only
class SpecialFileTest(HiderCase):

    def test_pipe_or_device_for_laston_stops_with_5(self):
        # The host's pipe or /dev/zero where LASTON.DAT should be, as Wine
        # shows them to the program: no disk file, refused at once.
        for kind in ("pipe", "device"):
            with self.subTest(kind=kind):
                self.write_config(self.config())
                self.write_log(*OLD_HEAD, CALLER)
                self.write_status()
                laston_path = self.path("BBS/LASTON.DAT")
                if os.path.lexists(laston_path):
                    os.remove(laston_path)
                if kind == "pipe":
                    os.mkfifo(laston_path)
                else:
                    os.symlink("/dev/zero", laston_path)
                result = self.hide(expect=5)
                self.assertIn("\nRuntime error 005 at OpenRecordFile ", result.text)
                os.remove(laston_path)


class ReplacedLogTest(ColorizerCase):

    def test_hidden_and_archive_attributes_carry_over(self):
        # (Wine shows every file with the archive attribute.)
        for changes, shown in ((("+h",), "AH"), (("+h", "+s"), "AHS"), (("+s",), "AS")):
            with self.subTest(changes=changes):
                if self.exists("BBS/CALLERS.LOG"):
                    attrib(self.path("BBS/CALLERS.LOG"), "-h")
                    attrib(self.path("BBS/CALLERS.LOG"), "-s")
                    os.remove(self.path("BBS/CALLERS.LOG"))
                log = self.write("BBS/CALLERS.LOG", b"old\r\n")
                for change in changes:
                    attrib(log, change)
                self.assertEqual(sorted(attrib(log)), sorted(shown))
                self.write_config(self.config())
                self.write_laston(*SAMPLE_SLOTS)
                result = self.colorize()
                self.assertEqual(result.code, 0, result.text)
                self.assertEqual(self.read_log(), colorizer_log(SAMPLE_LINES))
                self.assertEqual(sorted(attrib(log)), sorted(shown))
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])

    def test_deep_board_directory(self):
        # A data directory of 243 characters, as long as the programs' texts
        # allow with "\\laston.dat" after it: the temporary file's path
        # beside CALLERS.LOG passes Windows' classic limit of 260.
        deep = self.data
        while len(dos_path(deep)) < 220:
            deep = os.path.join(deep, "D" * 20)
        deep = os.path.join(deep, "E" * (243 - len(dos_path(deep)) - 1))
        self.assertEqual(len(dos_path(deep)), 243)
        os.makedirs(deep)
        self.data = deep
        self.write_config(self.config())
        self.write_laston(*SAMPLE_SLOTS)
        self.write("BBS" + deep[len(self.path("BBS")):] + "/CALLERS.LOG", b"old\r\n")
        self.assertGreater(len(dos_path(deep) + "\\callers.log.~rewrite-1~.tmp"), 260)
        result = self.colorize()
        self.assertEqual(result.code, 0, result.text)
        self.assertEqual(self.read_log(), colorizer_log(SAMPLE_LINES), result.text)
        self.assertEqual(sorted(os.listdir(deep)), ["CALLERS.LOG", "LASTON.DAT"])
