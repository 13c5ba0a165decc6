"""hider's rewrite of CALLERS.LOG, line by line: the baud texts, the
"<New User>" marker, which lines are left out, colour codes in the old log,
lines of 100 characters and more, logs of any length and lines holding any
bytes. Each case checks the caller lines of the new log byte for byte.
"""
import shutil
import subprocess
import unittest

from board_layout import caller_line, code, crlf
from build_under_test import EMULATED, SANITIZED
from programs import command, program_env
from test_hider import (HIDDEN, OLD_HEAD, RULE, HiderCase, colored, expected_log, pad)

NAME_ONE = pad(b"Caller One", 45)   # columns 9-53 of the line of "Caller One"
TAIL = b"   1"                        # columns 59-62 of a line of caller_line(..., 1)


class BaudAndNewUserTest(HiderCase):

    def test_baud_texts(self):
        cases = [
            # (baud column of the old line, columns 54-58 of the new line)
            ("KB", b"2400 "),
            ("9600", b"14400"),
            ("2400", b"2400 "),
            ("1200", b"1200 "),
            ("300", b"300  "),
            ("14400", b"14400"),
            ("28800", b"28800"),
            ("19200", b"19200"),
            ("kb", b"kb   "),
            ("KB  x", b"KB  x"),
            ("K B", b"K B  "),
            (" 9600", b" 9600"),
            (" KB", b" KB  "),
            ("960", b"960  "),
        ]
        for baud, rest in cases:
            with self.subTest(baud=baud):
                self.hide_log(caller_line(812, " ", "Caller One", baud, 1))
                self.assertEqual(self.log_lines(), [colored(b"  812 ", b"  ", NAME_ONE, rest + TAIL)])

    def test_baud_text_at_the_end_of_a_short_line(self):
        head = b"  812   " + b"Caller One".ljust(44) + b" "
        cases = [
            (head + b"9600", b"14400"),      # "9600" and nothing after: one character longer
            (head + b"KB   ", b"2400 "),
            (head + b"KB", b"KB"),           # not "KB" and three blanks
            (head + b"96", b"96"),
        ]
        for old, rest in cases:
            with self.subTest(old[53:]):
                self.hide_log(old)
                self.assertEqual(self.log_lines(), [colored(b"  812 ", b"  ", NAME_ONE, rest)])

    def test_kb_line_never_becomes_14400(self):
        # "KB   " turns into "2400 ", which is not "9600": one rewrite only.
        self.hide_log(caller_line(812, " ", "Caller One", "KB", 1), caller_line(813, " ", "Caller One", "9600", 1))
        self.assertEqual(self.log_lines(), [colored(b"  812 ", b"  ", NAME_ONE, b"2400 " + TAIL),
                                            colored(b"  813 ", b"  ", NAME_ONE, b"14400" + TAIL)])

    def test_new_user_marker(self):
        base = b"  812 * " + b"Caller One".ljust(44) + b" 2400    1"   # 62 characters
        cases = [
            ("at column 64", base + b" <New User>", b"2400    1 " + code(8) + b"<New User>"),
            ("at column 64, more after it", base + b" <New User> x", b"2400    1 " + code(8) + b"<New User> x"),
            ("at column 65", base + b"  <New User>", b"2400    1  <New User>"),
            ("at column 63", base + b"<New User>", b"2400    1<New User>"),
            ("lower case", base + b" <new user>", b"2400    1 <new user>"),
            ("cut short", base + b" <New User", b"2400    1 <New User"),
        ]
        for label, old, rest in cases:
            with self.subTest(label):
                self.hide_log(old)
                self.assertEqual(self.log_lines(), [colored(b"  812 ", b"* ", NAME_ONE, rest)])

    def test_new_user_marker_in_the_name_column(self):
        self.hide_log(caller_line(812, " ", "<New User>", "2400", 1))
        self.assertEqual(self.log_lines(), [colored(b"  812 ", b"  ", pad(b"<New User>", 45), b"2400 " + TAIL)])

    def test_new_user_and_both_baud_rewrites_on_a_line(self):
        self.hide_log(caller_line(7, "*", "Caller One", "9600", 12, new_user=True),
                      caller_line(8, "*", "Caller One", "KB", 13, new_user=True))
        self.assertEqual(self.log_lines(), [
            colored(b"    7 ", b"* ", NAME_ONE, b"14400  12 " + code(8) + b"<New User>"),
            colored(b"    8 ", b"* ", NAME_ONE, b"2400   13 " + code(8) + b"<New User>")])


class FilterTest(HiderCase):

    def test_lines_left_out_and_kept(self):
        kept = caller_line(900, " ", "Caller Kept", "2400", 1)
        kept_new = colored(b"  900 ", b"  ", pad(b"Caller Kept", 45), b"2400 " + TAIL)
        cases = [
            # (label, old caller line, its new form or None when left out)
            ("byte 17 at the end", caller_line(1, " ", "Caller One", "2400", 1) + b"\x11", None),
            ("byte 17 in the name", caller_line(1, " ", "Caller\x11One", "2400", 1), None),
            ("byte 196 in the name", caller_line(1, " ", "Caller\u2500One", "2400", 1), None),
            ("byte 196 in column 7", caller_line(1, "\u2500", "Caller One", "2400", 1), None),
            ("hidden name 1 in the name", caller_line(1, " ", "Sysop", "2400", 1), None),
            ("hidden name 2 inside a word", caller_line(1, " ", "TheGhost Riders", "2400", 1), None),
            ("hidden name 3 in the baud column", caller_line(1, " ", "Caller One", "bob", 1), None),
            ("hidden name 3 in the call number", caller_line("bob", " ", "Caller One", "2400", 1), None),
            ("hidden name 3 after the columns", caller_line(1, " ", "Caller One", "2400", 1) + b"    bob", None),
            ("hidden name in another case", caller_line(1, " ", "SYSOP sysop", "2400", 1),
             colored(b"    1 ", b"  ", pad(b"SYSOP sysop", 45), b"2400 " + TAIL)),
            ("byte 16 and byte 197", caller_line(1, "\x10", "A\u253cB", "2400", 1),
             colored(b"    1 ", b"\x10 ", pad(b"A\xc5B", 45), b"2400 " + TAIL)),
            # the old log's codes are stripped before the filter ...
            ("hidden name split by a colour code", caller_line(1, " ", "Sy\x039sop", "2400", 1), None),
            # ... and the filter runs after the codes are put in: a name
            # across column 54 is split by the baud colour's code
            ("hidden name across column 54", b"    1   " + b"x" * 41 + b"Ghost Rider",
             colored(b"    1 ", b"  ", b"x" * 41 + b"Ghos", b"t Rider")),
        ]
        for label, old, new in cases:
            with self.subTest(label):
                self.hide_log(kept, old, kept)
                self.assertEqual(self.log_lines(), [kept_new] + ([] if new is None else [new]) + [kept_new])

    def test_digits_only_hidden_name_meets_a_colour_code(self):
        # The baud colour 9 before "2400" reads "92400": a hidden name made of
        # those digits drops every 2400 line, whoever called.
        self.hide_log(caller_line(1, " ", "Caller One", "2400", 1), caller_line(2, " ", "Caller One", "1200", 1),
                      config=self.config(hidden=("92400", "", "")))
        self.assertEqual(self.log_lines(), [colored(b"    2 ", b"  ", NAME_ONE, b"1200 " + TAIL)])

    def test_old_log_of_three_lines_or_fewer(self):
        cases = {
            "empty file": b"",
            "one line": crlf(OLD_HEAD[0]),
            "two lines": crlf(*OLD_HEAD[:2]),
            "three lines": crlf(*OLD_HEAD),
            "three caller lines": crlf(*[caller_line(n, " ", "Caller One", "2400", 1) for n in (1, 2, 3)]),
            "three lines without the last line end": crlf(*OLD_HEAD[:2]) + b"x",
            "end of file byte after three lines": crlf(*OLD_HEAD) + b"\x1a" + crlf(caller_line(1, " ", "X", "KB", 1)),
        }
        for label, raw in cases.items():
            with self.subTest(label):
                self.hide_log(raw=raw)
                log = self.read_bbs("CALLERS.LOG")
                self.assertEqual(log, expected_log([]))
                self.assertEqual(log.count(b"\r\n"), 6)

    def test_empty_caller_lines_get_the_four_codes(self):
        # From line 4 on an empty old line (or one of codes alone) gets the
        # codes appended in the order of insertion.
        four = code(4) + code(9) + code(1) + code(0)
        self.hide_log(b"", b"\x035\x031", b"\x03")
        self.assertEqual(self.log_lines(), [four, four, four])

    def test_colour_codes_of_the_old_log_are_stripped(self):
        old = (code(4) + b"  812 " + code(0) + b"  " + code(1) + b"Caller One".ljust(44) + b" " + code(9) + b"KB   "
               + code(5) + TAIL + b"\x03")
        # the code bytes go, and exactly one character after each byte 3
        self.hide_log(old, b"\x03\x03X" + caller_line(813, " ", "Caller One", "9600", 1)[1:],
                      b"^A" + caller_line(814, " ", "Caller One", "KB", 1)[2:])
        self.assertEqual(self.log_lines(), [
            colored(b"  812 ", b"  ", NAME_ONE, b"2400 " + TAIL),
            colored(b"X 813 ", b"  ", NAME_ONE, b"14400" + TAIL),
            colored(b"^A814 ", b"  ", NAME_ONE, b"2400 " + TAIL)])

    def test_two_digit_colours_leave_a_digit_on_a_second_run(self):
        config = self.config(colors=(5, 2, 3, 8, 12, 1, 0, 4))
        self.hide_log(caller_line(812, " ", "Caller One", "KB", 1), config=config)
        first = colored(b"  812 ", b"  ", NAME_ONE, b"2400 " + TAIL, colors=(5, 2, 3, 8, 12, 1, 0, 4))
        self.assertEqual(self.log_lines(), [first])
        self.assertIn(b"\x0312" + b"2400", first)
        self.hide()
        # the strip takes byte 3 and the "1"; the "2" stays before the baud
        self.assertEqual(self.log_lines(), [
            code(4) + b"  812 " + code(0) + b"  " + code(1) + NAME_ONE + code(12) + b"2" + b"2400 " + TAIL])

    def test_second_run_gives_the_same_caller_lines(self):
        callers = [caller_line(1, " ", "Caller One", "KB", 1), caller_line(2, "*", "Caller Two", "9600", 2, True),
                   caller_line(3, " ", "Sysop", "2400", 1), caller_line(4, " ", "Caller Four", "28800", 9, True)]
        self.hide_log(*callers)
        first = self.read_bbs("CALLERS.LOG")
        self.assertEqual(len(self.log_lines()), 3)
        self.hide()
        self.assertEqual(self.read_bbs("CALLERS.LOG"), first)

    def test_line_of_100_characters_stays_within_100(self):
        old = b"  812 * " + b"Caller One".ljust(44) + b" 28800   1 <New User>" + b"x" * 27
        self.assertEqual(len(old), 100)
        self.hide_log(old)
        new = (code(4) + b"  812 " + code(0) + b"* " + code(1) + NAME_ONE + code(9) + b"28800   1 " + code(8)
               + b"<New User>" + b"x" * 17)
        self.assertEqual(len(new), 100)
        self.assertEqual(self.log_lines(), [new])

    def test_line_longer_than_100_is_cut_on_reading(self):
        long_line = b"  812   " + b"Caller One".ljust(44) + b" KB   " + TAIL + b"y" * 38 + b"Sysop" + b"z" * 50
        self.assertEqual(long_line.index(b"Sysop"), 100)        # beyond the first 100: not seen
        self.hide_log(long_line, caller_line(813, " ", "Caller One", "9600", 1))
        self.assertEqual(self.log_lines(), [
            colored(b"  812 ", b"  ", NAME_ONE, b"2400 " + TAIL + b"y" * 30),
            colored(b"  813 ", b"  ", NAME_ONE, b"14400" + TAIL)])
        self.assertEqual(len(self.log_lines()[0]), 100)

    def test_caller_lines_with_bytes_of_every_value(self):
        # Every byte but CR (a line end), 3 (a colour code), 17 and 196 (left
        # out) and 26 (the end of the file) goes through; a lone LF is an
        # ordinary byte in a log whose lines end with CR LF.
        payload = bytes(b for b in range(256) if b not in (3, 13, 17, 26, 196))
        chunks = [payload[i:i + 44] for i in range(0, len(payload), 44)]
        olds = [b"  %3d * " % n + c.ljust(44) + b" 2400    1" for n, c in enumerate(chunks)]
        escapes = [b"    9 \x1b \x1b[31m\x1b[2J\x1b]0;title\x07\x1bc" + b" " * 23 + b" KB   " + TAIL]
        result = self.hide_log(*olds, *escapes)
        self.assertEqual(self.log_lines(), [
            *(colored(b"  %3d " % n, b"* ", c.ljust(44) + b" ", b"2400 " + TAIL) for n, c in enumerate(chunks)),
            colored(b"    9 ", b"\x1b ", b"\x1b[31m\x1b[2J\x1b]0;title\x07\x1bc" + b" " * 24, b"2400 " + TAIL)])
        self.assertNotIn(b"\x1b", result.output)
        self.assertEqual({b for b in result.output if b < 32 or b == 127}, {10})

    def test_log_with_unix_line_ends(self):
        callers = [caller_line(1, " ", "Caller One", "KB", 1), caller_line(2, " ", "Sysop", "KB", 1),
                   caller_line(3, " ", "Caller One", "9600", 1)]
        self.hide_log(raw=b"\n".join([*OLD_HEAD, *callers]) + b"\n")
        self.assertEqual(self.log_lines(), [colored(b"    1 ", b"  ", NAME_ONE, b"2400 " + TAIL),
                                            colored(b"    3 ", b"  ", NAME_ONE, b"14400" + TAIL)])


class LongLogTest(HiderCase):
    """The log is worked in blocks of 300 lines: every line of a longer log is
    processed like the first ones, none is dropped, the order stays."""

    def test_logs_longer_than_300_lines(self):
        for count in (297, 298, 301, 303, 600, 601, 1000):
            with self.subTest(lines=count):
                # count lines in all: the three of the old head, then callers
                # 1 .. count-3; every seventh names the sysop and is left out
                callers = [caller_line(n, " ", "Sysop" if n % 7 == 0 else f"Caller {n}", "KB" if n % 2 else "9600", 1)
                           for n in range(1, count - 2)]
                self.hide_log(*callers)
                self.assertEqual(self.log_lines(), [
                    colored(b"%5d " % n, b"  ", pad(b"Caller %d" % n, 45), (b"2400 " if n % 2 else b"14400") + TAIL)
                    for n in range(1, count - 2) if n % 7])

    def test_rule_and_marker_lines_past_line_300_are_left_out(self):
        # A log that this program wrote, grown past 300 lines by the board.
        callers = [caller_line(n, " ", f"Caller {n}", "2400", 1) for n in range(1, 400)]
        head = [code(5) + b"My Board callers for Sunday", b"", code(2) + b"Call#", code(3) + RULE]
        self.hide_log(raw=crlf(*head, *callers[:310], code(3) + RULE, b"\x11", *callers[310:]))
        self.assertEqual(self.log_lines(), [colored(b"%5d " % n, b"  ", pad(b"Caller %d" % n, 45), b"2400 " + TAIL)
                                            for n in range(1, 400)])

    def test_log_of_200000_lines_in_fixed_memory(self):
        count = 200000
        self.write_config(self.config())
        self.write_laston("812: Caller One, Sample Net")
        with open(self.path("BBS/CALLERS.LOG"), "wb") as f:
            f.write(b"\r\n".join([*OLD_HEAD, *(caller_line(n % 100000, " ", f"Caller {n}", "KB", 1)
                                                for n in range(count))]) + b"\r\n")
        timer = shutil.which("time", path="/usr/bin")
        args = command("hider")
        if timer:
            args = [timer, "-f", "%M"] + args
        p = subprocess.run(args, cwd=self.board, env=program_env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path("BBS/CALLERS.LOG"), "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(len(lines), 4 + count + 3)
        for n in (0, 1, 296, 297, 298, 299, 300, 301, 99999, 100000, count - 1):
            self.assertEqual(lines[4 + n], colored(b"%5d " % (n % 100000), b"  ", pad(b"Caller %d" % n, 45),
                                                   b"2400 " + TAIL))
        self.assertEqual(lines[4 + count:], [code(3) + RULE, b"\x11", b""])
        # The whole log is never held: a table of 300 lines does not grow.
        if timer and not SANITIZED and not EMULATED:  # the emulator's memory is not the program's
            self.assertLess(int(p.stderr.split()[-1]), 16 * 1024, "kilobytes of memory at most")

    def test_long_log_with_the_hidden_people_only(self):
        self.hide_log(*[caller_line(n, " ", HIDDEN[n % 3], "2400", 1) for n in range(1, 5000)])
        self.assertEqual(self.log_lines(), [])


if __name__ == "__main__":
    unittest.main()
