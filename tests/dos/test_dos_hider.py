"""HIDER.COM inside DOSBox: LASTON.DAT, CALLERS.LOG and STATUS.DAT after a
run, byte for byte, its redirected console, the foreseen failures and the
run-time errors.

The board is drive C: with "vezi_zu.cfg" in C:\\ (the directory the program
starts from) and LASTON.DAT, CALLERS.LOG and STATUS.DAT in C:\\BBS. The date
is fixed to Monday, 21 December 2026 unless a test says otherwise.
"""
import datetime
import os
import unittest

from dosbox import DosBoardCase, run_dos  # first: it puts tests/blackbox on the path
from board import read_only_mount, small_disk  # noqa: E402
from board_layout import caller_line, code, crlf, laston, slot, status_after, status_record
from build_under_test import root_only

# Colours of lines 6-13: title, heading, rule, new user, baud, name,
# column 7, call number.
COLORS = (5, 2, 3, 8, 9, 1, 0, 4)
TITLE, HEAD, RULE_C, NEW, BAUD, NAME, COL7, NUMBER = COLORS
HIDDEN = ("Sysop", "Ghost Rider", "bob")

HEADING = b"Call#   Name/User Number                             Baud  Tdy   New?"
D = bytes([196])
RULE = D * 5 + b" " + D + b" " + D * 44 + b" " + D * 5 + b" " + D * 3 + b" " + D * 7

OLD_HEAD = (code(1) + b"Old Board callers for Sunday December 20, 2026", b"", b"Call#   Name")
OLD_CALLERS = (
    caller_line(1180, " ", "Caller One", "2400", 1),
    caller_line(1181, "*", "Sysop", "9600", 2),             # hidden (exact case)
    caller_line(1182, " ", "New Guy", "KB", 1, new_user=True),
    caller_line(1183, " ", "Bob Smith", "9600", 1),         # "bob" hides only "bob"
    caller_line(1184, " ", "Ghost Rider", "2400", 3),       # hidden
    caller_line(1185, " ", "bobby", "2400", 1),             # hidden
)
OLD_LOG = crlf(*OLD_HEAD, *OLD_CALLERS)


def long_date(date):
    """The hider's date line, "Monday December 21, 2026", reckoned here."""
    return f"{date:%A} {date:%B} {date:%d}, {date.year}".encode()


def rewritten(line):
    """A caller line as the new log holds it: the colour codes in front of
    columns 1, 7, 9 and 54 (and 64 before "<New User>"), "KB   " read as
    "2400 " and "9600 " as "14400"."""
    number, column7, name, baud, rest = line[:6], line[6:8], line[8:53], line[53:58], line[58:]
    if baud == b"KB   ":
        baud = b"2400 "
    elif baud.startswith(b"9600"):
        baud = b"14400"
    if rest[5:15] == b"<New User>":
        rest = rest[:5] + code(NEW) + rest[5:]
    return code(NUMBER) + number + code(COL7) + column7 + code(NAME) + name + code(BAUD) + baud + rest


KEPT = [rewritten(OLD_CALLERS[i]) for i in (0, 2, 3)]


def expected_log(callers, date=datetime.date(2026, 12, 21)):
    return crlf(code(TITLE) + b"My Board callers for " + long_date(date), b"", code(HEAD) + HEADING,
                code(RULE_C) + RULE, *callers, code(RULE_C) + RULE, b"\x11")


# LASTON.DAT slots: two name hidden people (any case), and each slot's bytes
# past its text are old bytes that must stay.
SLOTS = (slot("12: Caller One, Net", rest=b"#OLD1"), slot("13: SYSOP, Net", rest=b"#OLD2"),
         slot("14: New Guy #3", rest=b"#OLD3"), slot("15: ghost rider, Net", rest=b"#OLD4"),
         slot("16: Third Caller, Net", rest=b"#OLD5"))


def laston_after(old_record, kept):
    """Each slot k takes the k-th kept text; its bytes past the text stay."""
    out = b""
    for k in range(8):
        old = old_record[161 * k:161 * (k + 1)]
        text = kept[k] if k < len(kept) else b""
        out += bytes([len(text)]) + text + old[1 + len(text):]
    return out


class HiderCase(DosBoardCase):

    def setUp(self):
        super().setUp()
        os.makedirs(self.path("BBS"))

    def config(self, laston_dir="C:\\BBS", colors=COLORS, status_dir="C:\\BBS", callers_dir="C:\\BBS"):
        return crlf(laston_dir, *HIDDEN, "My Board", *(str(c) for c in colors), status_dir, callers_dir)

    def lay_out(self, log=OLD_LOG, slots=SLOTS, status=None, **config):
        self.write("vezi_zu.cfg", self.config(**config))
        self.write("BBS/LASTON.DAT", laston(*slots))
        if log is not None:
            self.write("BBS/CALLERS.LOG", log)
        self.write("BBS/STATUS.DAT", status_record() if status is None else status)

    def hide(self, **kwargs):
        return run_dos(self.board, "hider", **kwargs)

    def assert_report(self, run, number, before=None):
        self.assertEqual(run.code, number, run.lines)
        self.assertTrue(run.lines[-1].startswith(f"Runtime error {number:03d} at "), run.lines[-1])
        if before is not None:
            self.assertEqual(self.snapshot(), before)


class RunTest(HiderCase):

    def test_complete_run(self):
        self.lay_out()
        record = self.read("BBS/LASTON.DAT")
        status = self.read("BBS/STATUS.DAT")
        run = self.hide()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(KEPT))
        kept = [b"12: Caller One, Net", b"14: New Guy #3", b"16: Third Caller, Net"]
        self.assertEqual(self.read("BBS/LASTON.DAT"), laston_after(record, kept))
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(status))
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
        lines = run.lines
        self.assertTrue(lines[0].startswith("Corvex BBS Sysop Hider - v8.00 \u25a0"), lines[0])
        for text in ("  Removing Sysop from laston.dat", "  Removing Ghost Rider from laston.dat",
                     "  Adding Caller #12: Caller One, Net", "  Caller #16: Third Caller, Net",
                     "All done with LASTON.DAT", "Sysop     Ghost Rider     bob", "All done with CALLERS.LOG",
                     "My Board callers for Monday December 21, 2026"):
            self.assertIn(text, lines)
        self.assertEqual(lines[-2:], ["", ""])

    def test_second_run_keeps_the_caller_lines(self):
        self.lay_out()
        self.assertEqual(self.hide().code, 0)
        self.assertEqual(self.hide().code, 0)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(KEPT))

    def test_log_longer_than_a_block(self):
        # The DOS build works the log in smaller blocks than the Linux one:
        # every line of a long log is still there, in order.
        callers = [caller_line(n, " ", f"Caller {n}", "2400", n % 10) for n in range(1, 401)]
        self.lay_out(log=crlf(*OLD_HEAD, *callers))
        run = self.hide()
        self.assertEqual(run.code, 0, run.lines[-3:])
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log([rewritten(c) for c in callers]))

    def test_date_line(self):
        for day in ("2027-01-05", "2028-02-29"):
            with self.subTest(day):
                self.lay_out()
                run = self.hide(date=day + " 08:00:00")
                self.assertEqual(run.code, 0, run.lines)
                date = datetime.date.fromisoformat(day)
                self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(KEPT, date=date))

    def test_directories_relative_and_with_backslash(self):
        self.lay_out(laston_dir="BBS\\", status_dir="BBS", callers_dir="C:\\BBS\\")
        run = self.hide()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(KEPT))


class FailureTest(HiderCase):

    def test_no_config(self):
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        before = self.snapshot()
        run = self.hide()
        self.assertEqual(run.code, 0)
        self.assertEqual(run.lines[1:], ["", "Config file not found, please read the docs."])
        self.assertEqual(self.snapshot(), before)

    def test_missing_laston_is_created(self):
        self.lay_out()
        os.remove(self.path("BBS/LASTON.DAT"))
        run = self.hide()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.read("BBS/LASTON.DAT"), bytes(1288))
        self.assertIn("C:\\BBS\\Laston.Dat not found, new file created", run.lines)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log(KEPT))

    def test_missing_log_ends_the_run(self):
        self.lay_out(log=None)
        status = self.read("BBS/STATUS.DAT")
        run = self.hide()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(run.lines[-3:], ["Sysop     Ghost Rider     bob", "C:\\BBSCALLERS.LOG was not found, exiting.", ""])
        self.assertEqual(self.listing("BBS"), ["LASTON.DAT", "STATUS.DAT"])
        self.assertEqual(self.read("BBS/STATUS.DAT"), status)

    def test_missing_status_is_passed_over(self):
        self.lay_out()
        os.remove(self.path("BBS/STATUS.DAT"))
        run = self.hide()
        self.assertEqual(run.code, 0, run.lines)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])

    def test_laston_in_a_missing_directory_stops_with_3(self):
        self.lay_out(laston_dir="C:\\BBS\\GONE")
        before = self.snapshot()
        self.assert_report(self.hide(), 3, before)

    def test_short_laston_stops_with_100(self):
        self.lay_out()
        self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1287])
        before = self.snapshot()
        self.assert_report(self.hide(), 100, before)

    def test_short_status_stops_with_100(self):
        self.lay_out(status=status_record(size=6252))
        self.assert_report(self.hide(), 100)
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_record(size=6252))

    def test_colour_that_is_no_number_stops_with_106(self):
        self.write("vezi_zu.cfg", crlf("C:\\BBS", *HIDDEN, "My Board", "5", "2x", "3", "8", "9", "1", "0", "4",
                                       "C:\\BBS", "C:\\BBS"))
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        before = self.snapshot()
        self.assert_report(self.hide(), 106, before)

    @root_only("a read-only file for root needs a read-only bind mount")
    def test_read_only_log_stops_with_5(self):
        self.lay_out()
        log = self.read("BBS/CALLERS.LOG")
        with read_only_mount(self.path("BBS/CALLERS.LOG")):
            run = self.hide()
        self.assert_report(run, 5)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), log)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])

    @root_only("a small real disk (tmpfs) needs root")
    def test_full_disk_stops_with_101_and_keeps_the_old_log(self):
        disk = small_disk(self)
        self.board = disk.path
        os.makedirs(self.path("BBS"))
        self.lay_out()
        disk.fill()
        log = self.read("BBS/CALLERS.LOG")
        run = self.hide()
        self.assert_report(run, 101)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), log)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])


if __name__ == "__main__":
    unittest.main()
