"""colorizer's "zudavaz.cfg": comments, empty and missing lines, long lines,
the colour lines as numbers, line-end styles and the forms of the data
directory, each seen in the CALLERS.LOG written (or the console lines shown).

A file that ends before its ninth line leaves the data directory empty, which
is the root directory: those runs go into a scratch root of their own
(chroot, root only) holding the program and its libraries, so that the real
root is never touched.
"""
import os
import unittest

from board import scratch_root
from board_layout import code, crlf, laston
from build_under_test import dos_path
from test_colorizer import COLORS, SAMPLE_LINES, SAMPLE_SHOWN, SAMPLE_SLOTS, ColorizerCase, expected_log

ONE_SLOT = SAMPLE_SLOTS[0]


def caller_line(colors):
    """The line of ONE_SLOT in the given colours (title .. separator)."""
    _, _, _, number, name, network, separator = colors
    name_code = code(name)
    return (code(number) + b"  812" + code(separator) + b" : " + name_code + b"Caller One"
            + b" " * (40 - len(name_code) - 10) + code(network) + b"Sample Net")


def log_in(colors, name=b"My Board"):
    return expected_log([caller_line(colors)], name, colors[0], colors[1], colors[2])


def root_has_laston():
    return any(n.lower() == "laston.dat" for n in os.listdir("/"))


class ConfigTest(ColorizerCase):

    def colorize_config(self, config, slots=(ONE_SLOT,)):
        self.write_config(config)
        self.write_laston(*slots)
        result = self.colorize()
        self.assertEqual(result.code, 0, result.text)
        return result

    def in_scratch_root(self, config):
        """Runs with config in a root of its own, over ONE_SLOT in /LASTON.DAT."""
        root = scratch_root(self, "colorizer")
        root.write("zudavaz.cfg", config)
        root.write("LASTON.DAT", laston(ONE_SLOT))
        result = root.run()
        self.assertEqual(result.code, 0, result.text)
        self.assertEqual(root.files(), ["LASTON.DAT", "callers.log", "zudavaz.cfg"])
        return result, root.read("callers.log")

    def test_comments(self):
        d = dos_path(self.data)
        cases = [
            ("board name before the ;", ["Bits;Bytes"], b"Bits", COLORS),
            ("blanks around the name are kept", ["  Spaced Out  ;name"], b"  Spaced Out  ", COLORS),
            ("a ; at the start", [";My Board"], b"", COLORS),
            ("colours", ["My Board", "14 ; title", "; only a comment", "9;", "8;;", "7 ;5", ";;", "1;x"],
             b"My Board", (14, 0, 9, 8, 7, 0, 1)),
        ]
        for label, head, name, colors in cases:
            with self.subTest(label):
                lines = head + [str(c) for c in colors[len(head) - 1:]] + [d + ";the board's directory"]
                self.colorize_config(lines)
                self.assertEqual(self.read_log(), log_in(colors, name))

    def test_directory_before_a_comment_keeps_its_blank(self):
        # "...\BBS ;comment" names the directory "BBS " with its blank; a
        # directory "BBS" without one holds nothing.
        plain = dos_path(self.data)
        spaced = self.path("BBS ")
        os.rename(self.data, spaced)
        os.makedirs(self.data)
        self.data = spaced
        result = self.colorize_config(self.config(data_dir=plain + " ;with a blank"), slots=SAMPLE_SLOTS)
        self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))
        self.assert_console(result, self.done_console(SAMPLE_SHOWN, data_dir=plain + " \\"))
        self.assertEqual(os.listdir(self.path("BBS")), [])

    def test_empty_lines_are_empty_values(self):
        self.colorize_config(["", "", "", "", "", "", "", "", dos_path(self.data)])
        zero = (0,) * 7
        self.assertEqual(self.read_log(), log_in(zero, b""))

    def test_tenth_line_and_after_have_no_effect(self):
        lines = self.config() + ["C:\\NOWHERE", "Another Board", "9"]
        self.colorize_config(lines)
        self.assertEqual(self.read_log(), log_in(COLORS))

    def test_line_ends(self):
        lines = [b"My Board", b"9", b"8", b"0", b"4", b"5", b"6", b"7", dos_path(self.data).encode()]
        for label, end in (("CR LF", b"\r\n"), ("CR", b"\r"), ("LF (edited on Unix)", b"\n")):
            with self.subTest(label):
                self.colorize_config(b"".join(line + end for line in lines))
                self.assertEqual(self.read_log(), log_in((9, 8, 0, 4, 5, 6, 7)))
        with self.subTest("no line end after the last line"):
            self.colorize_config(crlf(*lines[:8]) + lines[8])
            self.assertEqual(self.read_log(), log_in((9, 8, 0, 4, 5, 6, 7)))
        with self.subTest("a lone LF after a CR LF line is an ordinary byte"):
            # line 2 reads "9\n1", a number up to the LF
            self.colorize_config(b"My Board\r\n9\n1\r\n" + crlf(*lines[2:]))
            self.assertEqual(self.read_log(), log_in((9, 8, 0, 4, 5, 6, 7)))

    def test_long_line_keeps_255_characters(self):
        # The first 255 characters of the title-colour line are 254 blanks
        # and "7" (colour 7); the rest of that line is not the next line.
        long_line = " " * 254 + "7" + "9" * 45
        lines = ["My Board", long_line, "8"] + [str(c) for c in COLORS[2:]] + [dos_path(self.data)]
        self.colorize_config(lines)
        self.assertEqual(self.read_log(), log_in((7, 8) + COLORS[2:]))

    def test_long_board_name_line(self):
        lines = self.config(name="B" * 300, colors=(6,) + COLORS[1:])
        self.colorize_config(lines)
        self.assertEqual(self.read_log().split(b"\r\n")[0], code(6) + b'"' + b"B" * 252)

    def test_colour_lines_as_numbers(self):
        cases = [("14", b"14"), ("12abc", b"12"), ("abc", b"0"), (" abc", b"0"), ("-1", b"-1"), ("+7", b"7"),
                 ("  3", b"3"), ("3 ", b"3"), ("1x2", b"1"), ("$1F", b"31"), ("-", b"0"), ("32767", b"32767"),
                 ("-32768", b"-32768"), ("32768", b"-32768"), ("65539", b"3"), ("2147483648", b"0")]
        for text, shown in cases:
            with self.subTest(text):
                lines = self.config()
                lines[1] = text
                self.colorize_config(lines)
                self.assertEqual(self.read_log().split(b"\r\n")[0], b"\x03" + shown + b'"My Board"'
                                 + b" callers for Monday, 12/21/26")

    def test_negative_name_colour_widens_its_code(self):
        self.colorize_config(self.config(colors=(1, 2, 3, 4, -1, 6, 7)))
        line = code(4) + b"  812" + code(7) + b" : " + b"\x03-1" + b"Caller One" + b" " * 27 + code(6) + b"Sample Net"
        self.assertEqual(self.read_log(), expected_log([line]))

    def test_forms_of_the_data_directory(self):
        native = os.path.abspath(self.data)
        forms = [dos_path(self.data), dos_path(self.data) + "\\", "BBS", "BBS\\", ".\\BBS", native, native + "/",
                 dos_path(self.data).lower(), dos_path(self.data).replace("\\", "/"),
                 "d:" + dos_path(self.data)[2:], dos_path(self.data).replace("\\BBS", "\\\\BBS")]
        for form in forms:
            with self.subTest(form):
                result = self.colorize_config(self.config(data_dir=form))
                self.assertEqual(self.read_log(), log_in(COLORS))
                shown = form if form.endswith("\\") else form + "\\"
                self.assert_console(result, self.done_console([SAMPLE_SHOWN[0]], data_dir=shown))
                self.assertEqual(self.listing("BBS"), ["LASTON.DAT", "callers.log"])
                os.remove(self.log_name())

    # ---- files that end before the ninth line: the data directory is the root

    def test_empty_file_reads_the_root(self):
        if root_has_laston():
            self.skipTest("this host's root directory holds a LASTON.DAT")
        self.write_config(b"")
        result = self.colorize()
        self.assertEqual(result.code, 0)
        self.assert_console(result, ["", "Reading \\LASTON.DAT", "Error: \\Laston.Dat not found."])

    def test_empty_file_gives_the_fixed_values(self):
        result, log = self.in_scratch_root(b"")
        self.assertEqual(log, expected_log([SAMPLE_LINES[0]], b"Some BBS that doesn't read the docs"))
        self.assert_console(result, self.done_console(
            [SAMPLE_SHOWN[0]], title_shown="\"Some BBS that doesn't read the docs\" callers for Monday, 12/21/26",
            data_dir="\\"))

    def test_file_ending_early_gives_the_fixed_values(self):
        cases = [
            ("one line", crlf("My Board"), b"My Board", COLORS),
            ("three lines", crlf("Three Lines", "8", "9"), b"Three Lines", (8, 9) + COLORS[2:]),
            ("three lines, no end after the last", b"Three Lines\r\n8\r\n9", b"Three Lines", (8, 9) + COLORS[2:]),
            ("eight lines", crlf("Eight", "9", "8", "0", "0", "9", "8", "0"), b"Eight", (9, 8, 0, 0, 9, 8, 0)),
            ("byte 26 at the start of line 5",
             crlf("Cut Board", "9", "8", "0") + b"\x1a" + crlf("9", "9", "9", "9", dos_path(self.data)),
             b"Cut Board", (9, 8, 0) + COLORS[3:]),
        ]
        for label, config, name, colors in cases:
            with self.subTest(label):
                _, log = self.in_scratch_root(config)
                self.assertEqual(log, log_in(colors, name))

    def test_byte_26_ends_the_file_before_the_directory(self):
        if root_has_laston():
            self.skipTest("this host's root directory holds a LASTON.DAT")
        self.write_laston(ONE_SLOT)
        self.write_config(crlf("Cut Board", "9", "8", "0") + b"\x1a" + crlf("9", "9", "9", "9", dos_path(self.data)))
        result = self.colorize()
        self.assertEqual(result.code, 0)
        self.assert_console(result, ["", "Reading \\LASTON.DAT", "Error: \\Laston.Dat not found."])
        self.assertEqual(self.listing("BBS"), ["LASTON.DAT"])


if __name__ == "__main__":
    unittest.main()
