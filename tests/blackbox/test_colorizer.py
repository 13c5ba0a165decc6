"""colorizer, run as the sysop runs it: the CALLERS.LOG it writes from the
eight LASTON.DAT slots, byte for byte, and what the console shows of it.

Every test lays out a scratch board: "zudavaz.cfg" in the directory the
program starts from, LASTON.DAT (and an old CALLERS.LOG) in its data
directory BBS below it, named in DOS form (C:\\...\\BBS) on the ninth line.
The date is fixed to Monday, 21 December 2026.

The other colorizer tests (test_colorizer_*.py) use the helpers of this file.
"""
import os
import stat
import unittest

from board import BoardTestCase
from board_layout import code, crlf, laston, slot
from build_under_test import dos_path, posix_only, root_only
from programs import run
from test_hider import CREDIT

# The first pieces of the banner; the credit after them is hider's.
BANNER = 'Corvex BBS "Caller.Log" Colorizer - v1.0 \u25a0'

HEADING = b"Call#   Username/BBS Name                     User/Network Number"
DATE_TAIL = b" callers for Monday, 12/21/26"
RULE65 = bytes([196]) * 65
RULE64 = bytes([196]) * 64

# Console forms of the same (code page 437 shown as UTF-8, colour codes gone).
HEADING_TEXT = HEADING.decode()
RULE65_TEXT = "\u2500" * 65
RULE64_TEXT = "\u2500" * 64

# Title, heading, rule, call number, name, network, separator: the colours
# "zudavaz.cfg" gives when it ends before them.
COLORS = (1, 2, 3, 4, 5, 6, 7)

# An old log of the board's own layout, which a run replaces entirely.
OLD_LOG = crlf(" 1180   Old Caller                                   2400    1",
               " 1181 * Older Caller                                 9600    2")

# The four caller slots of the board's two forms and the lines they give with
# the colours 1 to 7, piece by piece: call number (5 wide), " : ", name piece
# (40 with its colour code), network piece.
SAMPLE_SLOTS = ("812: Caller One, Sample Net",
                "77: Caller Two #12",
                "5: Caller Three, Sample Net #9",
                "Caller Four, Sample Net")
SAMPLE_LINES = (
    code(4) + b"  812" + code(7) + b" : " + code(5) + b"Caller One" + b" " * 28 + code(6) + b"Sample Net",
    code(4) + b"   77" + code(7) + b" : " + code(5) + b"Caller Two " + b" " * 27 + code(6) + b"#12",
    code(4) + b"    5" + code(7) + b" : " + code(5) + b"Caller Three, Sample Net " + b" " * 13 + code(6) + b"#9",
    code(4) + b"     " + code(7) + b" : " + code(5) + b"aller Four" + b" " * 28 + code(6) + b"Sample Net",
)
SAMPLE_SHOWN = (
    "  812 : Caller One" + " " * 28 + "Sample Net",
    "   77 : Caller Two " + " " * 27 + "#12",
    "    5 : Caller Three, Sample Net " + " " * 13 + "#9",
    "      : aller Four" + " " * 28 + "Sample Net",
)


def title(name=b"My Board", color=1):
    return code(color) + b'"' + name + b'"' + DATE_TAIL


def expected_log(callers, name=b"My Board", title_color=1, heading_color=2, rule_color=3):
    """The whole new CALLERS.LOG: title, empty line, heading, rule, the caller
    lines, closing rule; CR LF after each."""
    return crlf(title(name, title_color), b"", code(heading_color) + HEADING,
                code(rule_color) + RULE65, *callers, code(rule_color) + RULE64)


class ColorizerCase(BoardTestCase):
    """A scratch board with its data directory BBS and the helpers to run
    colorizer from the board directory."""

    def setUp(self):
        super().setUp()
        self.data = self.path("BBS")
        os.makedirs(self.data)

    def config(self, name="My Board", colors=COLORS, data_dir=None):
        """The nine lines of a full "zudavaz.cfg"."""
        return [name, *(str(c) for c in colors), dos_path(self.data) if data_dir is None else data_dir]

    def write_config(self, lines_or_bytes, where=None):
        data = lines_or_bytes if isinstance(lines_or_bytes, bytes) else crlf(*lines_or_bytes)
        with open(os.path.join(where or self.board, "zudavaz.cfg"), "wb") as f:
            f.write(data)

    def write_laston(self, *slots, raw=None):
        path = os.path.join(self.data, "LASTON.DAT")
        with open(path, "wb") as f:
            f.write(laston(*slots) if raw is None else raw)
        return path

    def colorize(self, cwd=None):
        return run("colorizer", cwd or self.board)

    def log_name(self):
        """The caller log in BBS, whatever the case of its name."""
        names = [n for n in os.listdir(self.data) if n.lower() == "callers.log"]
        self.assertEqual(len(names), 1, os.listdir(self.data))
        return os.path.join(self.data, names[0])

    def read_log(self):
        with open(self.log_name(), "rb") as f:
            return f.read()

    def assert_console(self, result, lines):
        """The plain console: the banner line, then exactly lines."""
        got = result.text.split("\n")
        self.assertTrue(got[0].startswith(BANNER), got[0])
        self.assertTrue(got[0].endswith(CREDIT), got[0])
        self.assertLessEqual(len(got[0]), 79, "the banner is one screen line")
        self.assertEqual(got[-1], "", "the output ends with a line end")
        self.assertEqual(got[1:-1], lines)

    def done_console(self, callers_shown, title_shown='"My Board" callers for Monday, 12/21/26',
                     heading=HEADING_TEXT, rules=(RULE65_TEXT, RULE64_TEXT), data_dir=None):
        """The console lines after the banner of a complete run."""
        shown_dir = dos_path(self.data) + "\\" if data_dir is None else data_dir
        return ["", "Reading " + shown_dir + "LASTON.DAT", "Colorizing CALLERS.LOG",
                "Rewriting the CALLERS.LOG.....", "", title_shown, "", heading, rules[0],
                *callers_shown, rules[1], "", "All done with CALLERS.LOG", ""]

    def colorize_slots(self, *slots, config=None):
        """A complete run over the slots with the full configuration."""
        self.write_config(config or self.config())
        self.write_laston(*slots)
        result = self.colorize()
        self.assertEqual(result.code, 0, result.text)
        return result


class CallerLogTest(ColorizerCase):

    def test_sample_slots_give_the_table(self):
        self.write_config(self.config())
        record = self.write_laston(*SAMPLE_SLOTS)
        with open(record, "rb") as f:
            laston_before = f.read()
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        result = self.colorize()
        self.assertEqual(result.code, 0, result.text)
        log = self.read_log()
        self.assertEqual(log, expected_log(SAMPLE_LINES))
        self.assertEqual(len(log.split(b"\r\n")[4]), 64)
        self.assert_console(result, self.done_console(SAMPLE_SHOWN))
        with open(record, "rb") as f:
            self.assertEqual(f.read(), laston_before)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])

    def test_slots_without_callers_give_five_lines(self):
        cases = {
            "all empty": [""] * 8,
            "codes and caret pairs only": [b"\x035", b"^A^b", b"\x031\x03\x03", b"\x03", b"^", b"^^",
                                           b"\x03:\x03,\x03#", b"^:^ "],
            "length 0 over old bytes": [slot(b"", rest=b"812: Caller One, Sample Net")] * 8,
        }
        for label, slots in cases.items():
            with self.subTest(label):
                self.write("BBS/CALLERS.LOG", OLD_LOG)
                result = self.colorize_slots(*slots)
                self.assertEqual(self.read_log(), expected_log([]))
                self.assert_console(result, self.done_console([]))

    def test_filled_slots_keep_their_order(self):
        result = self.colorize_slots("1: First, Net A", "", "3: Third #3", "", "", "", "", "8: Eighth, Net H")
        lines = [code(4) + b"    1" + code(7) + b" : " + code(5) + b"First" + b" " * 33 + code(6) + b"Net A",
                 code(4) + b"    3" + code(7) + b" : " + code(5) + b"Third " + b" " * 32 + code(6) + b"#3",
                 code(4) + b"    8" + code(7) + b" : " + code(5) + b"Eighth" + b" " * 32 + code(6) + b"Net H"]
        self.assertEqual(self.read_log(), expected_log(lines))
        self.assert_console(result, self.done_console([
            "    1 : First" + " " * 33 + "Net A",
            "    3 : Third " + " " * 32 + "#3",
            "    8 : Eighth" + " " * 32 + "Net H"]))

    def test_caller_line_layouts(self):
        n, sep, name, net = code(4), code(7) + b" : ", code(5), code(6)
        cases = [
            # neither "," nor "#": all name after the ":" and the character after it
            ("42: Plain Name", n + b"   42" + sep + name + b"Plain Name" + b" " * 28 + net),
            ("No colon here", n + b"     " + sep + name + b"o colon here" + b" " * 26 + net),
            ("7:X", n + b"    7" + sep + name + b" " * 38 + net),
            ("7:", n + b"    7" + sep + name + b" " * 38 + net),
            # call numbers of five characters and more are not padded
            ("12345: Five Digits, Net", n + b"12345" + sep + name + b"Five Digits" + b" " * 27 + net + b"Net"),
            ("1234567: Seven Digits, Net", n + b"1234567" + sep + name + b"Seven Digits" + b" " * 26 + net + b"Net"),
            # name pieces of 40 characters and more get no blanks
            ("3: " + "N" * 38 + ", Net", n + b"    3" + sep + name + b"N" * 38 + net + b"Net"),
            ("3: " + "N" * 39 + " #4", n + b"    3" + sep + name + b"N" * 39 + b" " + net + b"#4"),
            ("3: " + "N" * 45 + ", Net", n + b"    3" + sep + name + b"N" * 45 + net + b"Net"),
            # only the first ":", "," and "#" count; one character after ":" and "," is passed over
            ("1: A, B, C #2, D", n + b"    1" + sep + name + b"A, B, C " + b" " * 30 + net + b"#2, D"),
            ("1:Tight,Net", n + b"    1" + sep + name + b"ight" + b" " * 34 + net + b"et"),
            ("1: Time 10:30, Net", n + b"    1" + sep + name + b"Time 10:30" + b" " * 28 + net + b"Net"),
            (": Only Name #5", n + b"     " + sep + name + b"Only Name " + b" " * 28 + net + b"#5"),
            ("#1: Hash First", n + b"   #1" + sep + name + b" " * 38 + net + b"#1: Hash First"),
            ("Net, Name: 12", n + b"Net, Name" + sep + name + b" " * 38 + net + b"Name: 12"),
            ("9: Trailing comma,", n + b"    9" + sep + name + b"Trailing comma" + b" " * 24 + net),
        ]
        for text, line in cases:
            with self.subTest(text):
                self.colorize_slots(text)
                self.assertEqual(self.read_log(), expected_log([line]))

    def test_colour_codes_in_slots_are_removed_before_the_parse(self):
        slots = [b"\x034812: ^ACaller\x03\x03 One, Sample Net\x03",  # reads "812: Caller One, Sample Net"
                 b"9\x03:9: Name^,, Net",                              # reads "99: Name, Net"
                 b"\x03\x03\x03x5: X #1"]                              # reads "5: X #1"
        self.colorize_slots(*slots)
        self.assertEqual(self.read_log(), expected_log([
            SAMPLE_LINES[0],
            code(4) + b"   99" + code(7) + b" : " + code(5) + b"Name" + b" " * 34 + code(6) + b"Net",
            code(4) + b"    5" + code(7) + b" : " + code(5) + b"X " + b" " * 36 + code(6) + b"#1"]))

    def test_lines_are_cut_at_255_characters(self):
        hash_first = b"#" + b"A" * 150 + b": " + b"B" * 7             # 160 characters
        comma_first = b"A" * 100 + b", " + b"B" * 50 + b": " + b"C" * 6  # 160 characters
        cases = [
            # number "#AAA...A" (151), empty name, rest all of the slot: 360 characters
            (hash_first, (code(4) + hash_first[:151] + code(7) + b" : " + code(5) + b" " * 38 + code(6)
                          + hash_first)[:255]),
            # number up to the ":" (152), empty name, rest after ", ": 259 characters
            (comma_first, (code(4) + comma_first[:152] + code(7) + b" : " + code(5) + b" " * 38 + code(6)
                           + b"B" * 50 + b": " + b"C" * 6)[:255]),
        ]
        for text, line in cases:
            with self.subTest(text[:8]):
                self.assertEqual(len(line), 255)
                self.colorize_slots(text)
                self.assertEqual(self.read_log(), expected_log([line]))

    def test_long_board_name_cuts_the_title(self):
        name = "N" * 240 + "0123456789"
        self.colorize_slots(config=self.config(name=name))
        # 2 + 1 + 250 + 1 = 254 characters before " callers for ...": one of it fits
        self.assertEqual(self.read_log().split(b"\r\n")[0], code(1) + b'"' + name.encode() + b'" ')

    def test_empty_board_name(self):
        result = self.colorize_slots(SAMPLE_SLOTS[0], config=self.config(name=""))
        self.assertEqual(self.read_log(), expected_log([SAMPLE_LINES[0]], name=b""))
        self.assert_console(result, self.done_console([SAMPLE_SHOWN[0]], title_shown='"" callers for Monday, 12/21/26'))

    def test_two_digit_name_colour(self):
        result = self.colorize_slots(SAMPLE_SLOTS[0], config=self.config(colors=(1, 2, 3, 4, 12, 6, 7)))
        line = code(4) + b"  812" + code(7) + b" : " + b"\x0312" + b"Caller One" + b" " * 27 + code(6) + b"Sample Net"
        self.assertEqual(self.read_log(), expected_log([line]))
        # the "1" selects the colour, the "2" is shown in front of the name
        self.assert_console(result, self.done_console(["  812 : 2Caller One" + " " * 27 + "Sample Net"]))

    def test_slot_bytes_of_every_value(self):
        # Every byte but the colour-code bytes (3, "^") and the parse's ":", ",", "#"
        # goes through to the log as it is, control bytes, CR, LF and 26 included.
        payload = bytes(b for b in range(256) if b not in b"\x03^:,#")
        first, second = payload[:120], payload[120:]
        result = self.colorize_slots(b"1: " + first + b", R1", b"2: " + second + b", R2")
        self.assertEqual(self.read_log(), expected_log([
            code(4) + b"    1" + code(7) + b" : " + code(5) + first + code(6) + b"R1",
            code(4) + b"    2" + code(7) + b" : " + code(5) + second + code(6) + b"R2"]))
        # the plain console holds no control byte but the line ends
        self.assertEqual({b for b in result.output if b < 32 or b == 127}, {10})

    def test_length_bytes_above_160_stay_inside_the_slot(self):
        first = b"7: " + b"A" * 150 + b", NNNNN"          # 160 characters
        last = b"9: Last, Net" + b"x" * 148                # 160 characters
        middle = ["2: Second, Net"] * 6
        after = b"#OUTSIDE1288"                            # bytes after the record: never read
        for length in (161, 200, 255):
            with self.subTest(length=length):
                record = laston(slot(first, length=length), *middle, slot(last, length=length))
                self.write_config(self.config())
                self.write_laston(raw=record + after)
                result = self.colorize()
                self.assertEqual(result.code, 0, result.text)
                second = code(4) + b"    2" + code(7) + b" : " + code(5) + b"Second" + b" " * 32 + code(6) + b"Net"
                self.assertEqual(self.read_log(), expected_log([
                    code(4) + b"    7" + code(7) + b" : " + code(5) + b"A" * 150 + code(6) + b"NNNNN",
                    *[second] * 6,
                    code(4) + b"    9" + code(7) + b" : " + code(5) + b"Last" + b" " * 34 + code(6)
                    + b"Net" + b"x" * 148]))


class SafeReplacementTest(ColorizerCase):

    @posix_only("permission bits (a Windows file keeps its attributes, tests/windows)")
    def test_permission_bits_are_kept(self):
        for mode in (0o640, 0o604, 0o600):
            with self.subTest(mode=oct(mode)):
                log = self.write("BBS/CALLERS.LOG", OLD_LOG)
                os.chmod(log, mode)
                self.colorize_slots(*SAMPLE_SLOTS)
                self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))
                self.assertEqual(stat.S_IMODE(os.stat(log).st_mode), mode)
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])

    @posix_only("file owners and groups")
    @root_only("changing a file's owner needs root")
    def test_owner_and_group_are_kept(self):
        log = self.write("BBS/CALLERS.LOG", OLD_LOG)
        os.chown(log, 1234, 5678)
        self.colorize_slots(*SAMPLE_SLOTS)
        st = os.stat(log)
        self.assertEqual((st.st_uid, st.st_gid), (1234, 5678))
        self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))

    def test_symlinked_log_stays_a_link(self):
        target = self.write("logs/real-callers.log", OLD_LOG)
        link = os.path.join(self.data, "CALLERS.LOG")
        os.symlink("../logs/real-callers.log", link)
        self.colorize_slots(*SAMPLE_SLOTS)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), "../logs/real-callers.log")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), expected_log(SAMPLE_LINES))
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])
        self.assertEqual(self.listing("logs"), ["real-callers.log"])

    def test_missing_log_is_created(self):
        self.colorize_slots(*SAMPLE_SLOTS)
        self.assertEqual(self.listing("BBS"), ["LASTON.DAT", "callers.log"])
        self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))

    def test_log_in_another_case_is_replaced_in_place(self):
        self.write("BBS/Callers.Log", OLD_LOG)
        self.colorize_slots(*SAMPLE_SLOTS)
        self.assertEqual(self.listing("BBS"), ["Callers.Log", "LASTON.DAT"])
        self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))


if __name__ == "__main__":
    unittest.main()
