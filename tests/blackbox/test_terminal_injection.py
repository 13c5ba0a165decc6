"""Caller texts that hold terminal control sequences, echoed by hider and
colorizer on a pseudo-terminal, must reach the sysop's terminal as code page
437 glyphs and nothing else.

Anybody who calls the board chooses the text of a LASTON.DAT slot and of a
CALLERS.LOG line (a name, a network text). Both programs show those texts on
the console. Were an escape sequence passed through, a caller could clear the
sysop's screen, retitle the window, move the cursor, switch the terminal to
another character set or make it answer into the keyboard. Each test lays out
a board whose slots and log lines hold such texts, runs the program on a pty,
and replays everything it wrote in real terminal emulators (pyte here, and
tmux): the screen must be exactly the lines the program shows when its console
is a pipe, each hostile text as its glyphs (ESC as "←") in the colours the
program sets, with the emulator's title, modes, cursor and attributes as a
plain text would leave them. The raw bytes are checked as well: valid UTF-8,
no C1 control, and no escape sequence but the program's own colours, column
moves and the clear of its start.

Only bytes 7, 8, 10 and 13 act on the board's screen (bell, backspace, line
feed, carriage return); they are checked for doing just what the DOS screen
does with them.
"""
import os
import re
import subprocess
import unittest

import pyte

from board import BoardTestCase
from board_layout import caller_line, crlf, laston
from build_under_test import dos_path
from programs import command, program_env, run
from terminal import DOS_COLOURS, emulate, PtyRun, tmux_screen

ROWS = 200  # tall enough that no run scrolls: every row stays comparable
TIMEOUT = 30

# ---- what the board's screen shows --------------------------------------

# The PC's glyphs for the bytes 0-31 (byte 0 is a blank) and 127; bytes
# 128-255 are code page 437's letters and box pieces.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
GLYPHS = LOW_GLYPHS + bytes(range(32, 127)).decode("ascii") + "⌂" + bytes(range(128, 256)).decode("cp437")
assert len(GLYPHS) == 256 and GLYPHS[27] == "←"


def glyphs(data):
    """data as the screen shows it: each byte its glyph; the bell shows
    nothing."""
    return "".join(GLYPHS[b] for b in data if b != 7)


# ---- hostile texts --------------------------------------------------------

# Sequences a terminal acts on, 7-bit form. None holds ",", ":", "#" or "^",
# which the colorizer's slot parse and colour-code strip would take apart.
ESCAPES = [
    b"\x1bc",                 # full reset
    b"\x1b[2J",               # erase the screen
    b"\x1b[3J",               # erase the scrollback
    b"\x1b[31m",              # red
    b"\x1b[5;7;4;8m",         # blink, reverse, underline, concealed
    b"\x1b]0;owned\x07",      # window title, ended by BEL
    b"\x1b]2;x\x1b\\",        # window title, ended by ST
    b"\x1b]1;icon\x07",       # icon name
    b"\x1b[H",                # cursor home
    b"\x1b[10;10H",           # cursor to row 10, column 10
    b"\x1b[5A\x1b[3C",        # cursor up, right
    b"\x1b7\x1b8",            # save and restore the cursor
    b"\x1b[?1049h",           # alternate screen
    b"\x1b[?25l",             # hide the cursor
    b"\x1b[?7l",              # no wrap at the last column
    b"\x1b[6n",               # cursor position report: an answer typed into the keyboard
    b"\x1b[c",                # device attributes: an answer too
    b"\x1bkowned\x1b\\",      # tmux window name
    b"\x1bP1$qm\x1b\\",       # device control string
    b"\x1b[5;10r",            # scrolling region
    b"\x1b[L\x1b[M\x1b[P",    # insert line, delete line, delete character
    b"\x1b%@",                # leave UTF-8
    b"\x1b(0\x0e",            # line-drawing character set, shift out
    b"\x1b",                  # a lone ESC at the end of a text
]

# The same in 8-bit form (CSI 0x9B, OSC 0x9D, DCS 0x90, ST 0x9C, NEL, RI,
# IND), and bytes that are no UTF-8: lone lead bytes, a truncated sequence,
# a surrogate, an overlong form, and the UTF-8 form of the C1 CSI itself.
EIGHT_BIT = [
    b"\x9b2J",
    b"\x9b31m",
    b"\x9d0;owned\x9c",
    b"\x90q\x9c",
    b"\x85\x8d\x84",
    b"\xc2\x9b2J",
    b"\xc2 \xe2\x82 \xf0\x9f\x98 \xff\xfe",
    b"\xed\xa0\x80\xc0\xaf\xf8\x88\x80\x80\x80",
]

# Control bytes that are glyphs on the board's screen: every one but 3 (the
# colour code) and the four that act (7, 8, 10, 13); in CALLERS.LOG also not
# 26 (the end of a text file) nor 17 (the end marker, whose line hider
# drops).
SLOT_CONTROLS = bytes(b for b in range(32) if b not in (3, 7, 8, 10, 13)) + b"\x7f"
LOG_CONTROLS = bytes(b for b in SLOT_CONTROLS if b not in (17, 26))


def pack(texts, size):
    """The texts joined into pieces of at most size bytes."""
    pieces, piece = [], b""
    for t in texts:
        if piece and len(piece) + len(t) > size:
            pieces.append(piece)
            piece = b""
        piece += t
    return pieces + [piece]


# Slots of a name piece and a network piece each (at most eight).
_SLOT_TEXTS = pack(ESCAPES + EIGHT_BIT + [SLOT_CONTROLS], 30)
_SLOT_TEXTS += [b"Sample Net"] * (len(_SLOT_TEXTS) % 2)
SLOTS = [(_SLOT_TEXTS[k], _SLOT_TEXTS[k + 1]) for k in range(0, len(_SLOT_TEXTS), 2)]
assert len(SLOTS) <= 8, len(SLOTS)

# Names of callers in the log (the name column holds 44).
LOG_NAMES = pack(ESCAPES + EIGHT_BIT, 40) + [LOG_CONTROLS]


def slot_text(k, name, rest):
    return str(k + 1).encode() + b": " + name + b", " + rest


def log_line(k, name, column7=" "):
    return caller_line(1000 + k, column7, name.decode("cp437"), "28800", 1)


# ---- colours as pyte keeps them -----------------------------------------

def colour(fg, bg=0, blink=False):
    """A DOS colour as pyte's cell shows it: the name of the colour, bold
    for the bright half (pyte 0.8 has no bright colours), the background,
    blink."""
    return (DOS_COLOURS[fg & 7], fg >= 8, DOS_COLOURS[bg], blink)


def emulate_tall(output):
    return emulate(output, ROWS)


def terminal_state(screen, stream):
    """Everything of the emulator that text alone never changes."""
    return {"title": screen.title, "icon name": screen.icon_name, "modes": sorted(screen.mode),
            "margins": screen.margins, "charset": (screen.charset, screen.g0_charset == pyte.charsets.LAT1_MAP),
            "cursor hidden": screen.cursor.hidden, "utf-8": stream.use_utf8, "answers": screen.answers}


FRESH = terminal_state(*emulate_tall(b""))

# ---- the raw bytes --------------------------------------------------------

# The programs' own sequences: colours (in full after a reset, or only what
# changed: blink on or off, normal intensity, foreground, background), a
# column after a line feed, the clear of the screen at the start.
_SGR_PART = rb"(?:5|25|22|[39][0-7]|4[0-7])"
OWN_SEQUENCE = re.compile(rb"\x1b\[(?:(?:0;)?" + _SGR_PART + rb"(?:;" + _SGR_PART + rb")*m|0m|[0-9]+G|2J|H)")


def raw_faults(output, terminal=True):
    """What in the bytes a program wrote could act on a terminal, as a list
    of descriptions (empty when nothing)."""
    try:
        text = output.decode("utf-8")
    except UnicodeDecodeError as e:
        return [f"not UTF-8 at byte {e.start}: {output[max(0, e.start - 8):e.end + 8]!r}"]
    faults = []
    i = 0
    while (i := output.find(b"\x1b", i)) >= 0:
        m = OWN_SEQUENCE.match(output, i)
        if not terminal or not m:
            faults.append(f"escape sequence at byte {i}: {output[i:i + 12]!r}")
            i += 1
        else:
            i = m.end()
    acting = {7, 8, 10, 13} if terminal else {10}
    for c in set(text):
        n = ord(c)
        if (n < 32 and n not in acting | {27}) or 127 <= n < 160:
            faults.append(f"control character U+{n:04X}")
    return faults


# ---- running on a pseudo-terminal ----------------------------------------

def run_on_pty(program, cwd, key_after=None):
    """Runs program on a fresh 80-column pty; presses a key once key_after
    has been shown and the program reads the keyboard raw. Returns the exit
    code, the output and whether the terminal settings came back as they
    were."""
    with PtyRun(command(program), rows=ROWS, cwd=cwd, env=program_env(), stderr=subprocess.PIPE) as pty_run:
        pressed = key_after is None

        def ended():
            nonlocal pressed
            if not pressed and key_after in pty_run.out and pty_run.raw():
                os.write(pty_run.master, b"x")
                pressed = True
            return pty_run.proc.poll() is not None

        pty_run.wait_until(ended, TIMEOUT, f"the end of {program}")
        pty_run.read_for(0.2)
        errors = pty_run.proc.stderr.read()
        if errors:
            raise AssertionError(f"{program} wrote to standard error: {errors!r}")
        return pty_run.proc.returncode, bytes(pty_run.out), pty_run.settings_kept()


def replay_in_tmux(output, title="sysop-title", window="sysop-window"):
    """Replays output in a tmux pane whose title and window name are set
    first (window renames by the output allowed), then writes "END".
    Returns the rows as Cells (board.tmux_screen), the pane title, the
    window name and whether the alternate screen is on."""
    cells, state = tmux_screen(
        output + b"END", ROWS, timeout=TIMEOUT,
        before=(["set-option", "-g", "allow-rename", "on"], ["select-pane", "-T", title], ["rename-window", window]),
        ask="#{pane_title}\t#{window_name}\t#{alternate_on}")
    title, window, alternate = state.split("\t")
    return cells, title, window, alternate == "1"


# ---- the board ------------------------------------------------------------

# vezi_zu.cfg colours: title 2, heading 3, rule 1, "<New User>" 8, baud 5,
# name 9, column 7 4, call number 0; zudavaz.cfg: 1 to 7 (name 5, network 6).
HIDER_COLOURS = ("2", "3", "1", "8", "5", "9", "4", "0")
COLORIZER_COLOURS = ("1", "2", "3", "4", "5", "6", "7")
SLOT_MESSAGE = colour(11)     # hider's "  Adding Caller #" and "  Caller #" lines
LOG_NAME = colour(9)          # palette "9": the name column of hider's echo
LOG_FLAG = colour(2)          # palette "4": column 7
NAME_PIECE = colour(14)       # palette "5"
NETWORK_PIECE = colour(0, 3)  # palette "6"


class InjectionCase(BoardTestCase):

    def setUp(self):
        super().setUp()
        self.data = self.path("BBS")
        os.makedirs(self.data)

    def lay_out(self, slots, log_lines):
        """LASTON.DAT, an old CALLERS.LOG (three head lines, then log_lines)
        and both configuration files; called again before every run, since a
        run rewrites the board."""
        d = dos_path(self.data)
        self.write("vezi_zu.cfg", crlf(d, "Nobody Here", "", "", "My Board", *HIDER_COLOURS, d, d))
        self.write("zudavaz.cfg", crlf("My Board", *COLORIZER_COLOURS, d))
        self.write("BBS/LASTON.DAT", laston(*slots))
        self.write("BBS/CALLERS.LOG", crlf("Old callers", "", "Call#   Name", *log_lines))

    def run_both_ways(self, program, slots, log_lines=()):
        """Runs program on a fresh board with its console to a pipe, then on
        a fresh board on a pty. Checks what holds for every text: the bytes,
        the emulator's state, the screen equal to the piped lines. Returns
        the pyte screen and the bytes written to the pty."""
        self.lay_out(slots, log_lines)
        piped = run(program, self.board)
        self.assertEqual(piped.code, 0, piped.output)
        self.assertEqual(raw_faults(piped.output, terminal=False), [])
        lines = piped.text.split("\n")
        self.assertEqual(lines[-1], "", "the piped output ends with a line end")
        lines = lines[:-1]
        self.assertLess(len(lines), ROWS)

        self.lay_out(slots, log_lines)
        code, output, settings_back = run_on_pty(
            program, self.board, key_after=b"All done with CALLERS.LOG" if program == "colorizer" else None)
        self.assertEqual(code, 0, output)
        self.assertTrue(settings_back, "the terminal settings are restored")
        self.assertEqual(raw_faults(output), [])

        screen, stream = emulate_tall(output)
        shown = [row.rstrip(" ") for row in screen.display]
        self.assertEqual(shown, lines + [""] * (ROWS - len(lines)), "the screen is the piped lines")
        self.assertEqual(terminal_state(screen, stream), FRESH)
        self.assertEqual((screen.cursor.x, screen.cursor.y), (0, len(lines)), "the cursor after the last line")
        attrs = screen.cursor.attrs
        self.assertEqual((attrs.fg, attrs.bg, attrs.bold, attrs.strikethrough, attrs.reverse),
                         ("default", "default", False, False, False), "attributes reset at the end")
        for y, row in screen.buffer.items():
            for x, cell in row.items():
                self.assertFalse(cell.reverse or cell.underscore or cell.italics, (y, x, cell))

        cells, title, window, alternate = replay_in_tmux(output)
        self.assertEqual((title, window, alternate), ("sysop-title", "sysop-window", False))
        texts = ["".join(c.char for c in row) for row in cells]
        self.assertEqual(texts, lines + ["END"], "tmux shows the piped lines")
        self.assertEqual({(c.fg, c.bg, c.blink) for c in cells[-1]}, {(None, None, False)},
                         "what the shell writes next has the terminal's own colours")
        return screen, output

    def assert_shown(self, screen, data, expected_colour, times=1):
        """data shows as its glyphs, times or more, each cell in
        expected_colour."""
        flat = "".join(screen.display)
        text = glyphs(data)
        starts = [m.start() for m in re.finditer(re.escape(text), flat)]
        self.assertGreaterEqual(len(starts), times, f"{data!r} as {text!r} is not on the screen")
        for start in starts:
            cells = [screen.buffer[i // 80][i % 80] for i in range(start, start + len(text))]
            self.assertEqual({(c.fg, c.bold, c.bg, c.strikethrough) for c in cells}, {expected_colour}, data)


class HostileTextTest(InjectionCase):

    def test_hider_shows_slots_and_log_lines_as_glyphs(self):
        lines = [log_line(k, name) for k, name in enumerate(LOG_NAMES)]
        lines.append(log_line(len(LOG_NAMES), b"Flag Column", column7="\x1b"))
        screen, _ = self.run_both_ways("hider", [slot_text(k, n, r) for k, (n, r) in enumerate(SLOTS)], lines)
        for k, (name, rest) in enumerate(SLOTS):
            # Shown where it is kept ("Adding Caller #") and in the list of
            # what LASTON.DAT then holds ("Caller #").
            self.assert_shown(screen, b"Caller #" + slot_text(k, name, rest), SLOT_MESSAGE, times=2)
        for k, name in enumerate(LOG_NAMES):
            self.assert_shown(screen, name, LOG_NAME)
            # the whole line: its columns as the board wrote them
            self.assertIn(glyphs(log_line(k, name)), screen.display[find(screen, glyphs(name))])
        row = screen.buffer[find(screen, "Flag Column")]
        self.assertEqual((row[6].data, (row[6].fg, row[6].bold, row[6].bg, row[6].strikethrough)), ("←", LOG_FLAG))

    def test_colorizer_shows_slots_as_glyphs(self):
        screen, _ = self.run_both_ways("colorizer", [slot_text(k, n, r) for k, (n, r) in enumerate(SLOTS)])
        for name, rest in SLOTS:
            self.assert_shown(screen, name, NAME_PIECE)
            self.assert_shown(screen, rest, NETWORK_PIECE)

    def test_console_controls_act_as_on_the_board_screen(self):
        # Bell, backspace, carriage return and line feed do on the terminal
        # what they do on the DOS screen, and nothing more.
        cases = [
            (b"1: AB\x08C", ["  Adding Caller #1: AC"]),
            (b"2: AB\rXY", ["XYAdding Caller #2: AB"]),
            (b"3: A\nB", ["  Adding Caller #3: A", " " * 21 + "B"]),
            (b"4: A\x07B", ["  Adding Caller #4: AB"]),
            (b"5: " + b"\x08" * 22 + b"Z", ["Z Adding Caller #5:"]),  # not past the first column
        ]
        log = [b"  700 Line\nFeed"]
        screen, output = self.run_both_ways("hider", [text for text, _ in cases], log)
        self.assertEqual(output.count(b"\x07"), 2, "the bell rings where slot 4 is shown")
        shown = [row.rstrip(" ") for row in screen.display]
        for text, rows in cases:
            at = find(screen, rows[0])
            self.assertEqual(shown[at:at + len(rows)], rows, text)
        at = find(screen, "  700 Line")
        self.assertEqual(shown[at:at + 2], ["  700 Line", " " * 10 + "Feed"])

    def test_checks_catch_the_raw_texts(self):
        # The same texts written straight to the terminal do act on it, and
        # the checks above see it. Only the programs' own clear, cursor home
        # and a change of the foreground pass the byte check; the screen
        # check sees those (the cells' text and colours).
        own = [data for data in ESCAPES + EIGHT_BIT if OWN_SEQUENCE.fullmatch(data)]
        self.assertEqual(own, [b"\x1b[2J", b"\x1b[31m", b"\x1b[H"])
        for data in ESCAPES + EIGHT_BIT:
            with self.subTest(data=data):
                if data not in own:
                    self.assertNotEqual(raw_faults(b"ok" + data), [])
        screen, stream = emulate_tall(b"before\r\n" + b"".join(ESCAPES))
        state = terminal_state(screen, stream)
        for key in ("title", "icon name", "modes", "margins", "charset", "cursor hidden", "utf-8", "answers"):
            self.assertNotEqual(state[key], FRESH[key], key)
        self.assertNotIn("before", "".join(screen.display))
        _, title, window, _ = replay_in_tmux(b"\x1b]2;x\x1b\\\x1bkowned\x1b\\")
        self.assertEqual((title, window), ("x", "owned"))


def find(screen, text):
    """The first row of the screen that holds text."""
    for y, row in enumerate(screen.display):
        if text in row:
            return y
    raise AssertionError(f"{text!r} is not on the screen")


if __name__ == "__main__":
    unittest.main()
