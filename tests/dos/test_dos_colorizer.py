"""COLORIZ.COM inside DOSBox: the CALLERS.LOG it writes from LASTON.DAT byte
for byte, its console (redirected to a file, and on the BIOS screen with
its attribute bytes), the foreseen failures and the run-time errors.

The board is drive C: with "zudavaz.cfg" in C:\\ and the data directory
C:\\BBS. The date is fixed to Monday, 21 December 2026 unless a test says
otherwise.
"""
import datetime
import os
import unittest

from dosbox import DosBoardCase, run_dos  # first: it puts tests/blackbox on the path
from board import read_only_mount, small_disk  # noqa: E402
from board_layout import code, crlf, laston
from build_under_test import root_only

HEADING = b"Call#   Username/BBS Name                     User/Network Number"
RULE65 = bytes([196]) * 65
RULE64 = bytes([196]) * 64
COLORS = (1, 2, 3, 4, 5, 6, 7)

SLOTS = ("812: Caller One, Sample Net", "77: Caller Two #12", "Caller Four, Sample Net")
# With colours 1-7: call number 4, separator 7, name 5, network 6; the name
# piece (with its code) padded to 40.
LINES = (
    code(4) + b"  812" + code(7) + b" : " + code(5) + b"Caller One" + b" " * 28 + code(6) + b"Sample Net",
    code(4) + b"   77" + code(7) + b" : " + code(5) + b"Caller Two " + b" " * 27 + code(6) + b"#12",
    code(4) + b"     " + code(7) + b" : " + code(5) + b"aller Four" + b" " * 28 + code(6) + b"Sample Net",
)
SHOWN = (
    "  812 : Caller One" + " " * 28 + "Sample Net",
    "   77 : Caller Two " + " " * 27 + "#12",
    "      : aller Four" + " " * 28 + "Sample Net",
)
OLD_LOG = crlf(" 1180   Old Caller                                   2400    1")


def short_date(date):
    """The colorizer's date line, "Monday, 12/21/26", reckoned here."""
    return f"{date:%A}, {date:%m}/{date:%d}/{date:%y}".encode()


def expected_log(lines, date=datetime.date(2026, 12, 21), name=b"My Board"):
    return crlf(code(1) + b'"' + name + b'" callers for ' + short_date(date), b"", code(2) + HEADING,
                code(3) + RULE65, *lines, code(3) + RULE64)


class ColorizerCase(DosBoardCase):

    def setUp(self):
        super().setUp()
        os.makedirs(self.path("BBS"))

    def lay_out(self, slots=SLOTS, colors=COLORS, data_dir="C:\\BBS", old_log=OLD_LOG):
        self.write("zudavaz.cfg", crlf("My Board", *(str(c) for c in colors), data_dir))
        self.write("BBS/LASTON.DAT", laston(*slots))
        if old_log is not None:
            self.write("BBS/CALLERS.LOG", old_log)

    def colorize(self, **kwargs):
        return run_dos(self.board, "colorizer", **kwargs)

    def assert_report(self, run, number, before):
        """The run stopped with the run-time error number and changed no file."""
        self.assertEqual(run.code, number, run.lines)
        self.assertTrue(run.lines[-1].startswith(f"Runtime error {number:03d} at "), run.lines[-1])
        self.assertTrue(run.lines[-1].endswith("."), run.lines[-1])
        self.assertEqual(self.snapshot(), before)


class CallerLogTest(ColorizerCase):

    def test_slots_give_the_table(self):
        self.lay_out()
        laston_before = self.read("BBS/LASTON.DAT")
        run = self.colorize()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(LINES))
        self.assertEqual(self.read("BBS/LASTON.DAT"), laston_before)
        # the temporary CALLERS.$$$ is gone
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])
        self.assertTrue(run.lines[0].startswith('Corvex BBS "Caller.Log" Colorizer - v1.0 \u25a0'), run.lines[0])
        self.assertEqual(run.lines[1:], [
            "", "Reading C:\\BBS\\LASTON.DAT", "Colorizing CALLERS.LOG", "Rewriting the CALLERS.LOG.....", "",
            '"My Board" callers for Monday, 12/21/26', "", HEADING.decode(), RULE65.decode("cp437"), *SHOWN,
            RULE64.decode("cp437"), "", "All done with CALLERS.LOG", ""])

    def test_missing_log_is_created(self):
        self.lay_out(slots=SLOTS[:1], old_log=None)
        run = self.colorize()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(LINES[:1]))

    def test_leftover_temporary_file_is_overwritten(self):
        # A CALLERS.$$$ beside a complete CALLERS.LOG is what an interrupted
        # write leaves: the next run writes over it and puts it in place.
        self.lay_out(slots=SLOTS[:2])
        self.write("BBS/CALLERS.$$$", b"half a log" * 500)
        run = self.colorize()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(LINES[:2]))

    def test_date_lines(self):
        for day in ("2027-01-05", "2028-02-29", "2000-03-01"):
            with self.subTest(day):
                self.lay_out(slots=SLOTS[:1])
                run = self.colorize(date=day + " 23:59:00")
                self.assertEqual(run.code, 0, run.lines)
                date = datetime.date.fromisoformat(day)
                self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(LINES[:1], date=date))

    def test_relative_data_directory(self):
        self.lay_out(slots=SLOTS[:1], data_dir="BBS")
        run = self.colorize()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(run.lines[2], "Reading BBS\\LASTON.DAT")
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(LINES[:1]))


class ScreenTest(ColorizerCase):

    def test_colours_on_the_bios_screen_and_the_key_wait(self):
        # Name colour 8 is the palette's blinking light red; the pushed key
        # ends the wait (the run would never end otherwise).
        self.lay_out(slots=SLOTS[:2], colors=(1, 2, 3, 4, 8, 6, 7))
        run = self.colorize(on_screen=True)
        self.assertEqual(run.code, 0)
        self.assertEqual(run.row_text(0)[:41], 'Corvex BBS "Caller.Log" Colorizer - v1.0 ')
        self.assertEqual(run.attrs_of(0, "Corvex"), [14] * 6)
        self.assertEqual(run.attrs_of(0, "- v1.0")[:1], [15])
        r = run.find_row("Caller One")
        self.assertEqual(run.attrs_of(r, "812"), [2] * 3)          # palette 4: green
        self.assertEqual(run.attrs_of(r, " : "), [4] * 3)          # palette 7: red
        self.assertEqual(run.attrs_of(r, "Caller One"), [0x80 | 12] * 10)  # blinking light red
        self.assertEqual(run.attrs_of(r, "Sample Net"), [0x30] * 10)       # palette 6: black on cyan
        done = run.find_row("All done with CALLERS.LOG")
        self.assertEqual(run.attrs_of(done, "All done"), [10] * 8)
        # the rules are byte 196, the banner's square byte 254
        self.assertEqual(run.row_text(run.find_row("\u2500" * 65)), "\u2500" * 65)
        self.assertIn("\u25a0", run.row_text(0))
        self.assertEqual(run.cursor, (done + 2, 0))


class FailureTest(ColorizerCase):

    def test_no_config(self):
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        before = self.snapshot()
        run = self.colorize()
        self.assertEqual(run.code, 0)
        self.assertEqual(run.lines[1:], ["", "Config file not found, please read the docs."])
        self.assertEqual(self.snapshot(), before)

    def test_missing_laston(self):
        for label, data_dir in (("no file", "C:\\BBS"), ("no directory", "C:\\GONE")):
            with self.subTest(label):
                self.lay_out(data_dir=data_dir)
                os.remove(self.path("BBS/LASTON.DAT"))
                before = self.snapshot()
                run = self.colorize()
                self.assertEqual(run.code, 0)
                self.assertEqual(run.lines[1:], ["", f"Reading {data_dir}\\LASTON.DAT",
                                                 f"Error: {data_dir}\\Laston.Dat not found."])
                self.assertEqual(self.snapshot(), before)

    def test_short_laston_stops_with_100(self):
        self.lay_out()
        self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1287])
        before = self.snapshot()
        self.assert_report(self.colorize(), 100, before)

    @root_only("a read-only file for root needs a read-only bind mount")
    def test_read_only_log_stops_with_5(self):
        self.lay_out()
        before = self.snapshot()
        with read_only_mount(self.path("BBS/CALLERS.LOG")):
            run = self.colorize()
        self.assert_report(run, 5, before)
        self.assertEqual(run.lines[-2], "Colorizing CALLERS.LOG")

    @root_only("a small real disk (tmpfs) needs root")
    def test_full_disk_stops_with_101_and_keeps_the_old_log(self):
        disk = small_disk(self)
        self.board = disk.path
        os.makedirs(self.path("BBS"))
        # Eight long slots: a log larger than DOSBox's own buffer on the host.
        self.lay_out(slots=[f"{n}: Caller {n} " + "x" * 120 + ", Net" for n in range(8)])
        disk.fill()
        before = self.snapshot()
        self.assert_report(self.colorize(), 101, before)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])


if __name__ == "__main__":
    unittest.main()
