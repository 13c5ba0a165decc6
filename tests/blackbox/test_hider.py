"""hider, run as the sysop runs it: a complete run over a scratch board, and
what it leaves in LASTON.DAT, CALLERS.LOG and STATUS.DAT, byte for byte, and
on the console.

Every test lays out a scratch board: "vezi_zu.cfg" in the directory the
program starts from, and LASTON.DAT, CALLERS.LOG and STATUS.DAT in the
directory BBS below it, named in DOS form (C:\\...\\BBS) on lines 1, 14 and 15.
The date is fixed to Monday, 21 December 2026.

The other hider tests (test_hider_*.py) use the helpers of this file.
"""
import os
import unittest

from board import BoardTestCase
from board_layout import caller_line, code, crlf, laston, slot, status_after, status_record
from build_under_test import dos_path
from programs import run

# The fixed pieces of the banner; the years segment between the two squares
# is free text. The credit after the last square ends both programs' banners.
BANNER = "Corvex BBS Sysop Hider - v8.00 \u25a0"
CREDIT = "\u25a0 in C++ for DOS, Windows and Linux"

# Colours of lines 6 to 13 of "vezi_zu.cfg": title, heading, rules, the
# "<New User>" marker, baud, name, column 7, call number. Single digits, so
# that each code is two bytes and a second run reads the log back alike.
COLORS = (5, 2, 3, 8, 9, 1, 0, 4)
TITLE, HEAD, RULE_C, NEW, BAUD, NAME, COL7, NUMBER = COLORS

HIDDEN = ("Sysop", "Ghost Rider", "bob")

DATE = b"Monday December 21, 2026"

# The heading and rule of the log hider writes, lined up with the columns of
# a caller line: number 1-5, column 7, name 9-52, baud 54-58, today 60-62,
# new-user marker 64-73.
HEADING = b"Call#" + b" " * 3 + b"Name/User Number" + b" " * 29 + b"Baud" + b" " * 2 + b"Tdy" + b" " * 3 + b"New?"
D = bytes([196])
RULE = D * 5 + b" " + D + b" " + D * 44 + b" " + D * 5 + b" " + D * 3 + b" " + D * 7
END_MARKER = b"\x11"

# Console forms (code page 437 as UTF-8).
HEADING_TEXT = HEADING.decode()
RULE_TEXT = RULE.decode("cp437")

# An old log as the board leaves it: a title, an empty line, a heading, then
# one line per call.
OLD_HEAD = (code(1) + b"Old Board callers for Sunday December 20, 2026", b"", b"Call#   Name")


def text_lines(*lines):
    """Text lines ended by CR LF, like crlf(), built in one join so that logs
    of many thousand lines are made quickly."""
    return b"".join((line.encode("cp437") if isinstance(line, str) else line) + b"\r\n" for line in lines)


def pad(text, width):
    return text + b" " * (width - len(text))


def colored(number, column7, name, rest, colors=COLORS):
    """A caller line of the new log from its pieces as they must stand there:
    columns 1-6, 7-8, 9-53 and 54 on, each behind its colour code."""
    new, baud, name_c, col7, num = colors[3:]
    return code(num) + number + code(col7) + column7 + code(name_c) + name + code(baud) + rest


def expected_log(callers, board=b"My Board", colors=COLORS, date=DATE):
    """The whole new CALLERS.LOG: title, empty line, heading, rule, the kept
    caller lines, closing rule, end marker; CR LF after each."""
    title, head, rule = colors[:3]
    return crlf(code(title) + board + b" callers for " + date, b"", code(head) + HEADING, code(rule) + RULE,
                *callers, code(rule) + RULE, END_MARKER)


class HiderCase(BoardTestCase):
    """A scratch board with its directory BBS and the helpers to run hider
    from the board directory."""

    def setUp(self):
        super().setUp()
        self.data = self.path("BBS")
        os.makedirs(self.data)

    def config(self, hidden=HIDDEN, board="My Board", colors=COLORS, laston_dir=None, status_dir=None,
               callers_dir=None):
        """The fifteen lines of a full "vezi_zu.cfg"."""
        d = dos_path(self.data)
        return [d if laston_dir is None else laston_dir, *hidden, board, *(str(c) for c in colors),
                d if status_dir is None else status_dir, d if callers_dir is None else callers_dir]

    def write_config(self, lines_or_bytes, where=None):
        data = lines_or_bytes if isinstance(lines_or_bytes, bytes) else crlf(*lines_or_bytes)
        with open(os.path.join(where or self.board, "vezi_zu.cfg"), "wb") as f:
            f.write(data)

    def write_laston(self, *slots, raw=None, name="LASTON.DAT"):
        return self.write("BBS/" + name, laston(*slots) if raw is None else raw)

    def write_log(self, *lines, raw=None, name="CALLERS.LOG"):
        return self.write("BBS/" + name, text_lines(*lines) if raw is None else raw)

    def write_status(self, data=None, name="STATUS.DAT"):
        return self.write("BBS/" + name, status_record() if data is None else data)

    def board_files(self, laston_slots=("812: Caller One, Sample Net",), callers=(), status=None):
        """LASTON.DAT, an old CALLERS.LOG (OLD_HEAD and callers) and STATUS.DAT."""
        self.write_laston(*laston_slots)
        self.write_log(*OLD_HEAD, *callers)
        self.write_status(status)

    def hide(self, cwd=None, expect=0):
        result = run("hider", cwd or self.board)
        self.assertEqual(result.code, expect, result.text)
        return result

    def hide_log(self, *callers, config=None, raw=None):
        """A complete run over an old log of OLD_HEAD and callers (or raw
        bytes); returns the run."""
        self.write_config(config or self.config())
        self.write_laston("812: Caller One, Sample Net")
        if raw is None:
            self.write_log(*OLD_HEAD, *callers)
        else:
            self.write_log(raw=raw)
        self.write_status()
        return self.hide()

    def read_bbs(self, name):
        return self.read("BBS/" + name)

    def log_lines(self):
        """The caller lines of the new log (between the two rules)."""
        lines = self.read_bbs("CALLERS.LOG").split(b"\r\n")
        self.assertEqual(lines[-3:], [code(RULE_C) + RULE, END_MARKER, b""])
        return lines[4:-3]

    def assert_console(self, result, lines):
        """The plain console: the banner line, then exactly lines."""
        got = result.text.split("\n")
        self.assertTrue(got[0].startswith(BANNER), got[0])
        self.assertGreater(got[0].count("\u25a0"), 1, got[0])
        self.assertTrue(got[0].endswith(CREDIT), got[0])
        self.assertLessEqual(len(got[0]), 79, "the banner is one screen line")
        self.assertEqual(got[-1], "", "the output ends with a line end")
        self.assertEqual(got[1:-1], lines)

    @staticmethod
    def laston_console(added_and_removed, listed, shown_dir):
        """The console lines after the banner line up to the end of the
        LASTON.DAT step of a complete run."""
        return ["", *added_and_removed, "", shown_dir + "Laston.Dat now reads :",
                *("  Caller #" + t for t in listed), *["  Caller #"] * (8 - len(listed)), "",
                "All done with LASTON.DAT"]

    @staticmethod
    def log_console(shown, hidden=HIDDEN, title="My Board callers for Monday December 21, 2026"):
        """The console lines of the CALLERS.LOG step of a complete run and the
        run's last empty line."""
        return ["", "Checking callers, sorting list and colorizing CALLERS.LOG :", "",
                "Removing the following people from CALLERS.LOG:", "", "     ".join(hidden).rstrip(), "",
                "Writing the following to CALLERS.LOG.....", "", title, "", HEADING_TEXT, RULE_TEXT, *shown,
                RULE_TEXT, "All done with CALLERS.LOG", "", ""]


class CompleteRunTest(HiderCase):

    def test_complete_run(self):
        self.write_config(self.config())
        old_slots = [
            slot("812: Caller One, Sample Net", rest=b"\xaa" * 20),
            slot("77: The Sysop Himself, Far Away Net", rest=b"\xbb" * 20),   # "Sysop": removed
            slot("", rest=b"stale bytes of an old caller"),                   # empty: not kept
            slot("5: Caller Three #9", rest=b"\xcc" * 20),
            slot("90: the co-sysop Jane, Net"),                              # "sysop" inside a word
            slot("12: SYSOP's pal BOB #4"),                                  # names 1 and 3
            slot("33: ghost rider, Net"),                                    # name 2 in lower case
            slot("40: Caller Eight, Net", rest=b"\xdd" * 20),
        ]
        self.write_laston(*old_slots)
        old_log = crlf(*OLD_HEAD,
                       caller_line(812, " ", "Caller One", "KB", 1),
                       caller_line(813, "*", "Sysop", "9600", 2, new_user=True),          # dropped
                       caller_line(814, " ", "THE SYSOP", "14400", 1),                    # other case: kept
                       caller_line(815, " ", "Caller Three", "9600", 3, new_user=True),
                       caller_line(816, "!", "Ghost Rider", "2400", 1),                   # dropped
                       caller_line(817, " ", "Jim bob", "28800", 4),                      # dropped
                       caller_line(818, " ", "Caller Eight", "1200", 1))
        self.write_log(raw=old_log)
        status = status_record()
        self.write_status(status)

        result = self.hide()

        # LASTON.DAT: the kept slots packed to the front in their order; each
        # slot keeps the bytes past its new text.
        self.assertEqual(self.read_bbs("LASTON.DAT"), b"".join([
            old_slots[0],
            bytes([18]) + b"5: Caller Three #9" + old_slots[1][19:],
            bytes([21]) + b"40: Caller Eight, Net" + old_slots[2][22:],
            bytes([0]) + old_slots[3][1:],
            bytes([0]) + old_slots[4][1:],
            bytes([0]) + old_slots[5][1:],
            bytes([0]) + old_slots[6][1:],
            bytes([0]) + old_slots[7][1:],
        ]))

        # CALLERS.LOG, byte for byte.
        self.assertEqual(self.read_bbs("CALLERS.LOG"), crlf(
            code(5) + b"My Board callers for Monday December 21, 2026",
            b"",
            code(2) + b"Call#   Name/User Number                             Baud  Tdy   New?",
            code(3) + RULE,
            code(4) + b"  812 " + code(0) + b"  " + code(1) + pad(b"Caller One", 45) + code(9) + b"2400    1",
            code(4) + b"  814 " + code(0) + b"  " + code(1) + pad(b"THE SYSOP", 45) + code(9) + b"14400   1",
            code(4) + b"  815 " + code(0) + b"  " + code(1) + pad(b"Caller Three", 45) + code(9) + b"14400   3 "
            + code(8) + b"<New User>",
            code(4) + b"  818 " + code(0) + b"  " + code(1) + pad(b"Caller Eight", 45) + code(9) + b"1200    1",
            code(3) + RULE,
            b"\x11"))
        self.assertEqual(len(HEADING), 69)
        self.assertEqual(len(RULE), 70)

        # STATUS.DAT: the last caller reads "No one #0"; nothing else changed.
        after = self.read_bbs("STATUS.DAT")
        self.assertEqual(after[260:270], b"\x09No one #0")
        self.assertEqual(after[:260], status[:260])
        self.assertEqual(after[270:], status[270:])
        self.assertEqual(len(after), 6253 + 47)

        shown_dir = dos_path(self.data)
        self.assert_console(result, self.laston_console([
            "  Adding Caller #812: Caller One, Sample Net",
            "  Removing Sysop from laston.dat",
            "  Adding Caller #5: Caller Three #9",
            "  Removing Sysop from laston.dat",
            "  Removing Sysop from laston.dat",
            "  Removing bob from laston.dat",
            "  Removing Ghost Rider from laston.dat",
            "  Adding Caller #40: Caller Eight, Net",
        ], ["812: Caller One, Sample Net", "5: Caller Three #9", "40: Caller Eight, Net"], shown_dir)
            + self.log_console([
                "  812   Caller One" + " " * 35 + "2400    1",
                "  814   THE SYSOP" + " " * 36 + "14400   1",
                "  815   Caller Three" + " " * 33 + "14400   3 <New User>",
                "  818   Caller Eight" + " " * 33 + "1200    1",
            ], ["Sysop", "Ghost Rider", "bob"]))
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])

    def test_other_dates_in_the_title(self):
        cases = [("2027-03-05 09:00:00", b"Friday March 05, 2027"),
                 ("2024-02-29 23:00:00", b"Thursday February 29, 2024"),
                 ("1985-01-01 12:00:00", b"Tuesday January 01, 1985")]
        for date, text in cases:
            with self.subTest(date):
                self.write_config(self.config())
                self.board_files()
                result = run("hider", self.board, date=date)
                self.assertEqual(result.code, 0, result.text)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), expected_log([], date=text))
                self.assertIn("My Board callers for " + text.decode(), result.text.split("\n"))

    def test_second_run_over_its_own_files(self):
        self.write_config(self.config())
        self.board_files(["1: Sysop, Net", "2: Caller Two, Net", "", "3: Caller Three #3"],
                         [caller_line(1, " ", "Caller Two", "KB", 1),
                          caller_line(2, "*", "Caller Three", "9600", 2, new_user=True),
                          caller_line(3, " ", "Sysop", "2400", 1)])
        first = self.hide()
        files = [self.read_bbs(n) for n in ("LASTON.DAT", "CALLERS.LOG", "STATUS.DAT")]
        second = self.hide()
        self.assertEqual([self.read_bbs(n) for n in ("LASTON.DAT", "CALLERS.LOG", "STATUS.DAT")], files)
        self.assertEqual(len(self.log_lines()), 2)
        # the second run finds no one to remove and shows the same log
        self.assertNotIn("Removing Sysop", second.text)
        self.assertEqual(first.text.split("\n")[first.text.split("\n").index("Writing the following to CALLERS.LOG....."):],
                         second.text.split("\n")[second.text.split("\n").index("Writing the following to CALLERS.LOG....."):])


class LastonTest(HiderCase):

    def clean(self, *slots, hidden=HIDDEN, raw=None):
        """A complete run over the slots; returns the run and the record after."""
        self.write_config(self.config(hidden=hidden))
        self.write_laston(*slots, raw=raw)
        self.write_log(*OLD_HEAD)
        self.write_status()
        result = self.hide()
        return result, self.read_bbs("LASTON.DAT")

    def test_which_slots_are_removed(self):
        cases = [
            # (hidden names, slots, texts kept in order, removing lines)
            ("no names", ("", "", ""), ["A #1", "", "B #2", "C #3"], ["A #1", "B #2", "C #3"], []),
            ("name in another case", ("SYSOP", "", ""), ["1: the sysop", "2: Other"], ["2: Other"], ["SYSOP"]),
            ("inside a longer word", ("bob", "", ""), ["1: Bobby", "2: Jimbob", "3: Bo b"], ["3: Bo b"],
             ["bob", "bob"]),
            ("empty slots between", ("Gone", "", ""), ["A", "", "B", "C Gone", "D", "", "", ""], ["A", "B", "D"],
             ["Gone"]),
            ("names 1 and 3", ("Ann", "Zed", "Lee"), ["Ann Lee", "Zed"], [], ["Ann", "Lee", "Zed"]),
            ("two equal names", ("Ann", "ann", ""), ["1: ANN", "2: Bo"], ["2: Bo"], ["Ann", "ann"]),
            ("blanks kept in a name", (" Jo", "", ""), ["1:Jo", "2: Jo", "3: jo x"], ["1:Jo"], [" Jo", " Jo"]),
            ("split by a colour code", ("Sysop", "", ""), [b"1: Sy\x035sop", b"2: sysop"], [b"1: Sy\x035sop"],
             ["Sysop"]),
            ("accented letters in one case only", ("\u00e9mile", "", ""), ["1: \u00c9mile", "2: \u00e9MILE"],
             ["1: \u00c9mile"], ["\u00e9mile"]),
            ("everyone removed", ("a", "", ""), ["1: A", "2: a", "3: bA"], [], ["a", "a", "a"]),
        ]
        for label, hidden, slots, kept, removed in cases:
            with self.subTest(label):
                result, record = self.clean(*slots, hidden=hidden)
                texts = [record[161 * k + 1:161 * k + 1 + record[161 * k]] for k in range(8)]
                self.assertEqual(texts, [t if isinstance(t, bytes) else t.encode("cp437") for t in kept]
                                 + [b""] * (8 - len(kept)))
                lines = result.text.split("\n")
                self.assertEqual([line[len("  Removing "):-len(" from laston.dat")] for line in lines
                                  if line.startswith("  Removing ") and line.endswith(" from laston.dat")],
                                 removed)
                self.assertEqual(len([line for line in lines if line.startswith("  Adding Caller #")]), len(kept))

    def test_order_of_the_console_lines(self):
        result, _ = self.clean("A: One", "B: Sysop and bob", "", "C: Three", hidden=HIDDEN)
        lines = result.text.split("\n")
        at = lines.index("  Adding Caller #A: One")
        self.assertEqual(lines[at:at + 5], ["  Adding Caller #A: One", "  Removing Sysop from laston.dat",
                                            "  Removing bob from laston.dat", "  Adding Caller #C: Three", ""])

    def test_longer_file_keeps_its_last_bytes(self):
        tail = b"TWELVE BYTES"
        result, record = self.clean(raw=laston("1: One", "2: The Sysop", "3: Three") + tail)
        self.assertEqual(record, laston("1: One", slot("3: Three", rest=b"ysop"), slot("", rest=b"3: Three")) + tail)

    def test_slot_bytes_of_every_value(self):
        # Every byte value goes through a slot unchanged, control bytes and
        # byte 26 included; the console shows none of them as a control.
        first = bytes(range(0, 160))
        second = bytes(range(160, 256)) + bytes(range(0, 64))
        result, record = self.clean(slot(b""), first, slot(b""), second, hidden=("", "", ""))
        self.assertEqual(record, laston(slot(first, rest=b""), slot(second, rest=b""), slot(b"", rest=b""),
                                        slot(b"", rest=second[:160])))
        self.assertEqual({b for b in result.output if b < 32 or b == 127}, {10})
        self.assertNotIn(b"\x1b", result.output)

    def test_length_bytes_above_160_stay_inside_the_slot(self):
        # A length byte the board never writes: the text is the slot's 160
        # bytes; a hidden name in the next slot is not seen as part of it.
        first = b"A" * 160
        for length in (161, 200, 255):
            with self.subTest(length=length):
                record = laston(slot(first, length=length), slot("Sysop"), slot(b"B" * 160, length=length))
                result, after = self.clean(raw=record + b"AFTER")
                self.assertEqual(after, laston(slot(first), slot(b"B" * 160), slot(b"", rest=b"B" * 160)) + b"AFTER")
                self.assertEqual(result.text.count("  Removing Sysop from laston.dat"), 1)


if __name__ == "__main__":
    unittest.main()
