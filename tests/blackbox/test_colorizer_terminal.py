"""colorizer on a terminal: the colours of its messages and of the echoed log
lines as a terminal emulator (tmux) shows them, and the wait for one key at
the end, which a terminal keyboard ends and a missing keyboard (standard
input at /dev/null or closed) does not hold up.
"""
import os
import subprocess
import time
import unittest

from build_under_test import dos_path, posix_only
from programs import command, program_env
from terminal import cells, plain, PtyRun, row_text, run_on_terminal, screen_text, terminal_screen
from test_colorizer import (BANNER, HEADING_TEXT, RULE64_TEXT, RULE65_TEXT, SAMPLE_LINES, SAMPLE_SLOTS,
                            ColorizerCase, expected_log)

YELLOW, WHITE, MAGENTA, BLUE, GREEN_L = 14, 15, 13, 9, 10


@posix_only("the terminal screen through a pty and tmux (tests/windows has the console's colours)")
class TerminalColoursTest(ColorizerCase):

    def screen_of(self, config, slots=(SAMPLE_SLOTS[0],)):
        self.write_config(config)
        self.write_laston(*slots)
        result = run_on_terminal("colorizer", self.board, keys=b"x")
        self.assertEqual(result.code, 0, screen_text(result.screen))
        return result.screen

    def test_messages_and_palette_entries_1_to_7(self):
        screen = self.screen_of(self.config())
        banner = screen[0]
        self.assertTrue(row_text(banner).startswith(BANNER))
        self.assertEqual(cells(banner, 0, 34), {plain(YELLOW)})     # Corvex BBS "Caller.Log" Colorizer
        self.assertEqual(cells(banner, 34, 1), {plain(WHITE)})      # -
        self.assertEqual(cells(banner, 35, 6), {plain(MAGENTA)})    # " v1.0 "
        self.assertEqual(cells(banner, 41, 1), {plain(BLUE)})       # the square
        self.assertEqual(cells(banner, 42), {plain(YELLOW)})        # the author credit
        self.assertEqual(screen_text(screen)[1], "")
        self.assertEqual(cells(self.row_starting(screen, "Reading " + dos_path(self.data)), 0), {plain(GREEN_L)})
        self.assertEqual(cells(self.row_starting(screen, "Colorizing CALLERS.LOG"), 0), {plain(YELLOW)})
        self.assertEqual(cells(self.row_starting(screen, "Rewriting the CALLERS.LOG....."), 0), {plain(YELLOW)})
        self.assertEqual(cells(self.row_starting(screen, '"My Board" callers for Monday, 12/21/26'), 0), {plain(7)})  # "1"
        self.assertEqual(cells(self.row_starting(screen, HEADING_TEXT), 0), {plain(15)})                         # "2"
        self.assertEqual(cells(self.row_starting(screen, RULE65_TEXT), 0), {plain(11)})                          # "3"
        line = self.row_starting(screen, "  812 : Caller One")
        self.assertEqual(cells(line, 0, 5), {plain(2)})      # "4": the call number
        self.assertEqual(cells(line, 5, 3), {plain(4)})      # "7": " : "
        self.assertEqual(cells(line, 8, 38), {plain(14)})    # "5": the name and its blanks
        self.assertEqual(cells(line, 46), {plain(0, 3)})     # "6": Sample Net
        self.assertEqual(row_text(line)[46:], "Sample Net")
        closing = screen[screen_text(screen).index(RULE64_TEXT)]
        self.assertEqual(cells(closing, 0), {plain(11)})
        self.assertEqual(cells(self.row_starting(screen, "All done with CALLERS.LOG"), 0), {plain(GREEN_L)})

    def test_palette_entries_8_9_0_and_longer_codes(self):
        # title 8, heading 9, rule 0; the call number's code 12 selects "1" and
        # shows the 2; the name's code -1 selects nothing, so the name keeps
        # the separator's colour "6" and shows the 1.
        screen = self.screen_of(self.config(colors=(8, 9, 0, 12, -1, 5, 6)))
        self.assertEqual(cells(self.row_starting(screen, '"My Board" callers for'), 0), {plain(12, 0, True)})
        self.assertEqual(cells(self.row_starting(screen, HEADING_TEXT), 0), {plain(9)})
        self.assertEqual(cells(self.row_starting(screen, RULE65_TEXT), 0), {plain(10)})
        line = self.row_starting(screen, "2  812 : 1Caller One" + " " * 27 + "Sample Net")
        self.assertEqual(cells(line, 0, 6), {plain(7)})
        self.assertEqual(cells(line, 6, 3 + 38), {plain(0, 3)})
        self.assertEqual(cells(line, 47), {plain(14)})

    def test_failure_messages(self):
        with self.subTest("no zudavaz.cfg"):
            result = run_on_terminal("colorizer", self.data)
            self.assertEqual(result.code, 0)
            self.assertEqual(screen_text(result.screen)[1:], ["", "Config file not found, please read the docs."])
            self.assertEqual(cells(result.screen[2], 0), {plain(YELLOW)})
        with self.subTest("no LASTON.DAT"):
            self.write_config(self.config())
            result = run_on_terminal("colorizer", self.board)
            self.assertEqual(result.code, 0)
            shown = dos_path(self.data) + "\\"
            self.assertEqual(screen_text(result.screen)[1:],
                             ["", f"Reading {shown}LASTON.DAT", f"Error: {shown}Laston.Dat not found."])
            self.assertEqual(cells(result.screen[2], 0) | cells(result.screen[3], 0), {plain(GREEN_L)})


class KeyWaitTest(ColorizerCase):

    @posix_only("the key wait on a pty")
    def test_waits_on_a_terminal_until_a_key_is_pressed(self):
        self.write_config(self.config())
        self.write_laston(*SAMPLE_SLOTS)
        pty_run = PtyRun(command("colorizer"), rows=60, cwd=self.board, env=program_env())
        self.addCleanup(pty_run.close)
        output = pty_run.out
        deadline = time.monotonic() + 30
        while b"All done with CALLERS.LOG" not in output:
            self.assertLess(time.monotonic(), deadline, bytes(output))
            self.assertIsNone(pty_run.proc.poll(), bytes(output))
            pty_run.read_for(0.05)
        pty_run.read_for(1.0)
        self.assertIsNone(pty_run.proc.poll(), "the program ended without a key")
        self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))  # written before the wait
        os.write(pty_run.master, b"q")
        deadline = time.monotonic() + 10
        while pty_run.proc.poll() is None:
            self.assertLess(time.monotonic(), deadline, "the key did not end the program")
            pty_run.read_for(0.05)
        pty_run.read_for(0.2)
        self.assertEqual(pty_run.proc.returncode, 0)
        rows = screen_text(terminal_screen(bytes(output)))
        self.assertEqual(rows[-1], "All done with CALLERS.LOG")  # the key is not echoed

    def test_no_keyboard_does_not_wait(self):
        for label in ("/dev/null", "closed"):
            with self.subTest(stdin=label):
                self.write_config(self.config())
                self.write_laston(*SAMPLE_SLOTS)
                closed = label == "closed"
                started = time.monotonic()
                p = subprocess.run(command("colorizer"), cwd=self.board, env=program_env(), stdout=subprocess.PIPE,
                                   stdin=None if closed else subprocess.DEVNULL,
                                   preexec_fn=(lambda: os.close(0)) if closed else None, timeout=60)
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(p.returncode, 0)
                self.assertTrue(p.stdout.endswith(b"\nAll done with CALLERS.LOG\n\n"), p.stdout[-80:])
                self.assertEqual(self.read_log(), expected_log(SAMPLE_LINES))
                os.remove(self.log_name())


if __name__ == "__main__":
    unittest.main()
