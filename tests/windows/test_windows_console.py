"""The Win32 console: redirected to a pipe it is the same plain UTF-8 text as
the POSIX console (console_demo.exe, the console test program on the Win32
host), it does not wait for a key without a keyboard, and the current
directory shows with its own drive letter. In Wine's console on a terminal
the colours are the DOS attributes themselves.
"""
import datetime
import os
import subprocess
import tempfile
import time
import unittest

from build_under_test import DRIVE
from terminal import find_row, row_text, run_on_terminal
from test_colorizer import BANNER, ColorizerCase, SAMPLE_SLOTS
from test_terminal import RedirectedConsoleChecks, demo
from windows_board import windows_only


@windows_only
class RedirectedConsoleTest(RedirectedConsoleChecks, unittest.TestCase):

    def test_a_byte_on_standard_input_is_the_key(self):
        done = demo("wait", input=b"x")
        self.assertEqual((done.returncode, done.stdout), (0, b"press a key\ndone\n"))

    def test_pause_directory_date_and_report(self):
        with tempfile.TemporaryDirectory(prefix="board dir ") as where:
            days = [datetime.date.today().isoformat()]
            start = time.monotonic()
            done = demo("system", cwd=where, stdin=subprocess.DEVNULL)
            self.assertGreaterEqual(time.monotonic() - start, 0.3)
            days.append(datetime.date.today().isoformat())
            self.assertEqual(done.returncode, 3)
            lines = done.stdout.decode("utf-8").split("\n")
            self.assertEqual(lines[:2], ["wait", DRIVE + ":" + os.path.realpath(where).replace("/", "\\")])
            self.assertIn(lines[2], days)
            self.assertEqual(lines[3:], ["Runtime error 002 at C:\\\u2190[2J\u00a2.", ""])


@windows_only
class ConsoleColoursTest(ColorizerCase):
    """Wine's console on a pseudo-terminal shows the console's attributes as
    terminal colours; it leaves black backgrounds to the terminal's default,
    so only the foregrounds are compared."""

    def test_banner_and_palette_foregrounds(self):
        self.write_config(self.config())
        self.write_laston(*SAMPLE_SLOTS)
        screen = run_on_terminal("colorizer", self.board, keys=b"x").screen
        banner = screen[find_row(screen, BANNER)]
        fg = [c.fg for c in banner]
        self.assertEqual(set(fg[0:34]), {14})   # Corvex BBS "Caller.Log" Colorizer
        self.assertEqual(fg[34], 15)             # -
        self.assertEqual(set(fg[35:41]), {13})  # " v1.0 "
        self.assertEqual(fg[41], 9)              # the square
        self.assertEqual({c.bg for c in banner}, {None})
        line = screen[find_row(screen, "  812 : Caller One")]
        self.assertTrue(row_text(line).startswith("  812 : Caller One"))
        self.assertEqual({c.fg for c in line[0:5]}, {2})     # palette "4": the call number
        self.assertEqual({c.fg for c in line[5:8]}, {4})     # "7": " : "
        self.assertEqual({c.fg for c in line[8:46]}, {14})   # "5": the name and its blanks
        self.assertEqual({(c.fg, c.bg) for c in line[46:]}, {(0, 3)})  # "6": the network, black on cyan
        rule = screen[find_row(screen, "\u2500" * 65)]
        self.assertEqual({c.fg for c in rule}, {11})
