"""hider on a terminal: the colours of the banner, of its messages and of the
echoed log lines as a terminal emulator (tmux) shows them.
"""
import fcntl
import os
import unittest

from board_layout import caller_line
from build_under_test import dos_path, posix_only
from programs import command, program_env, run
from terminal import cells, plain, PtyRun, row_text, run_on_terminal, screen_text
from test_hider import BANNER, HEADING_TEXT, OLD_HEAD, RULE_TEXT, HiderCase, text_lines

YELLOW, WHITE, MAGENTA, BLUE, CYAN_L, RED_L, GREEN_L = 14, 15, 13, 9, 11, 12, 10


class TerminalTest(HiderCase):

    def lay_out(self, config=None, slots=("812: Caller One, Net", "77: The Sysop, Net"), callers=()):
        self.write_config(config or self.config())
        self.write_laston(*slots)
        self.write_log(*OLD_HEAD, *callers)
        self.write_status()

    def screen_of(self, config=None, slots=("812: Caller One, Net", "77: The Sysop, Net"), callers=(), cwd=None):
        self.lay_out(config, slots, callers)
        result = run_on_terminal("hider", cwd or self.board)
        self.assertEqual(result.code, 0, screen_text(result.screen))
        return result.screen

    @posix_only("the terminal's colours through a pty and tmux")
    def test_banner(self):
        screen = self.screen_of()
        banner = screen[0]
        text = row_text(banner)
        self.assertTrue(text.startswith(BANNER), text)
        second = text.index("\u25a0", 32)
        self.assertEqual(cells(banner, 0, 23), {plain(YELLOW)})      # "Corvex BBS Sysop Hider "
        self.assertEqual(cells(banner, 23, 1), {plain(WHITE)})       # "-"
        self.assertEqual(cells(banner, 24, 7), {plain(MAGENTA)})     # " v8.00 "
        self.assertEqual(cells(banner, 31, 1), {plain(BLUE)})        # the first square
        self.assertEqual(cells(banner, 32, second - 32), {plain(CYAN_L)})  # the years
        self.assertEqual(cells(banner, second, 1), {plain(BLUE)})    # the second square
        self.assertEqual(cells(banner, second + 1), {plain(YELLOW)})  # the credit
        self.assertGreater(len(text), second + 1)
        self.assertEqual(screen_text(screen)[1], "")

    @posix_only("the terminal's colours through a pty and tmux")
    def test_colours_of_a_complete_run(self):
        callers = [caller_line(812, " ", "Caller One", "KB", 1, new_user=True)]
        screen = self.screen_of(callers=callers)
        self.assertEqual(cells(self.row_starting(screen, "  Adding Caller #812: Caller One, Net"), 0), {plain(CYAN_L)})
        self.assertEqual(cells(self.row_starting(screen, "  Removing Sysop from laston.dat"), 0), {plain(RED_L)})
        self.assertEqual(cells(self.row_starting(screen, dos_path(self.data) + "Laston.Dat now reads :"), 0), {plain(YELLOW)})
        self.assertEqual(cells(self.row_starting(screen, "  Caller #812: Caller One, Net"), 0), {plain(CYAN_L)})
        self.assertEqual(cells(self.row_starting(screen, "All done with LASTON.DAT"), 0), {plain(GREEN_L)})
        self.assertEqual(cells(self.row_starting(screen, "Checking callers, sorting list and colorizing CALLERS.LOG :"), 0),
                         {plain(YELLOW)})
        self.assertEqual(cells(self.row_starting(screen, "Removing the following people from CALLERS.LOG:"), 0),
                         {plain(MAGENTA)})
        self.assertEqual(cells(self.row_starting(screen, "Sysop     Ghost Rider     bob"), 0), {plain(YELLOW)})
        self.assertEqual(cells(self.row_starting(screen, "Writing the following to CALLERS.LOG....."), 0), {plain(MAGENTA)})
        # the echoed log: title "5", heading "2", rules "3"
        self.assertEqual(cells(self.row_starting(screen, "My Board callers for Monday December 21, 2026"), 0), {plain(14)})
        self.assertEqual(cells(self.row_starting(screen, HEADING_TEXT), 0), {plain(15)})
        rules = [r for r in screen if row_text(r) == RULE_TEXT]
        self.assertEqual(len(rules), 2)
        for rule in rules:
            self.assertEqual(cells(rule, 0), {plain(11)})
        # a caller line: number "4", column 7 "0", name "1", baud "9", new user "8"
        line = self.row_starting(screen, "  812   Caller One")
        self.assertEqual(row_text(line), "  812   Caller One" + " " * 35 + "2400    1 <New User>")
        self.assertEqual(cells(line, 0, 6), {plain(2)})
        self.assertEqual(cells(line, 6, 2), {plain(10)})
        self.assertEqual(cells(line, 8, 45), {plain(7)})
        self.assertEqual(cells(line, 53, 10), {plain(9)})
        self.assertEqual(cells(line, 63), {plain(12, 0, True)})
        self.assertEqual(cells(self.row_starting(screen, "All done with CALLERS.LOG"), 0), {plain(GREEN_L)})

    def test_terminal_and_pipe_show_the_same_lines(self):
        callers = [caller_line(812, " ", "Caller One", "9600", 1)]
        screen = self.screen_of(callers=callers)
        self.lay_out(callers=callers)
        result = run("hider", self.board)
        self.assertEqual(screen_text(screen), result.text.rstrip("\n").split("\n"))

    @posix_only("the terminal's colours through a pty and tmux")
    def test_new_user_marker_elsewhere_keeps_the_baud_colour(self):
        line = caller_line(812, " ", "Caller One", "2400", 1) + b"  <New User>"    # at column 65
        screen = self.screen_of(callers=[line])
        row = self.row_starting(screen, "  812   Caller One")
        self.assertEqual(row_text(row)[64:], "<New User>")
        self.assertEqual(cells(row, 53), {plain(9)})

    @posix_only("the terminal's colours through a pty and tmux")
    def test_two_digit_colour_shows_its_second_digit(self):
        # baud colour 12: the "1" selects the colour, the "2" is shown
        screen = self.screen_of(config=self.config(colors=(5, 2, 3, 8, 12, 1, 0, 4)),
                                callers=[caller_line(812, " ", "Caller One", "KB", 1)])
        row = self.row_starting(screen, "  812   Caller One")
        self.assertEqual(row_text(row)[53:], "22400    1")
        self.assertEqual(cells(row, 53), {plain(7)})

    @posix_only("the terminal's colours through a pty and tmux")
    def test_messages_in_the_colour_in_force(self):
        # Without a configuration: the colour of the banner's credit.
        screen = self.screen_of(cwd=self.data)
        self.assertEqual(screen_text(screen)[1:], ["", "Config file not found, please read the docs."])
        self.assertEqual(cells(screen[2], 0), {plain(YELLOW)})
        # Without LASTON.DAT: the same; without CALLERS.LOG: white.
        os.remove(self.path("BBS/LASTON.DAT"))
        os.remove(self.path("BBS/CALLERS.LOG"))
        result = run_on_terminal("hider", self.board)
        self.assertEqual(result.code, 0)
        screen = result.screen
        row = self.row_starting(screen, dos_path(self.data) + "\\Laston.Dat not found, new file created")
        self.assertEqual(cells(row, 0), {plain(YELLOW)})
        row = self.row_starting(screen, dos_path(self.data) + "CALLERS.LOG was not found, exiting.")
        self.assertEqual(cells(row, 0), {plain(WHITE)})

    @posix_only("a pty, and the lock that a commit takes on the log's directory")
    def test_lines_show_before_the_commit_waits(self):
        # A terminal gets what was written before the program waits: here the
        # commit of the new log waits for another holder of the directory's
        # lock, and every caller line is on the terminal meanwhile. The log
        # ends in byte 26, so that no read at its end comes between the lines
        # and the commit. (No faked date: it would shorten the commit's wait
        # for the lock.)
        callers = [caller_line(n, " ", f"Caller {n}", "2400", 1) for n in range(1, 41)]
        self.lay_out()
        self.write_log(raw=text_lines(*OLD_HEAD, *callers) + b"\x1a")
        lock = os.open(self.data, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(lock, fcntl.LOCK_EX)
            with PtyRun(command("hider", date=None), cwd=self.board, env=program_env()) as pty_run:
                pty_run.wait_until(lambda: b"Caller 40" in pty_run.out, timeout=4,
                                   what="the last caller line on the terminal while the commit waits")
                self.assertIsNone(pty_run.proc.poll())
                self.assertNotIn(b"All done with CALLERS.LOG", pty_run.out)
                fcntl.flock(lock, fcntl.LOCK_UN)
                pty_run.wait_until(lambda: pty_run.proc.poll() is not None, timeout=30, what="the end of hider")
                pty_run.read_for(0.2)
                self.assertEqual(pty_run.proc.returncode, 0)
                self.assertIn(b"All done with CALLERS.LOG", pty_run.out)
        finally:
            os.close(lock)


if __name__ == "__main__":
    unittest.main()
