"""Both programs asked what they are: --help, -h, /?, --version and
arguments they do not know. The answer goes to standard output as plain
lines, with the exit code; on a board laid out in the current directory
nothing is opened or created (every byte of it is compared), and on a
terminal the screen is neither cleared nor coloured."""
import os
import subprocess
import sys
import unittest

from board import BoardTestCase, snapshot
from build_under_test import WINDOWS, posix_only
from programs import command, program_env, run
from terminal import run_on_terminal, screen_text
from usage import VERSION, answers, unknown_lines, usage_lines

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = ("hider", "colorizer")
# Windows writes its text files' line ends.
EOL = "\r\n" if WINDOWS else "\n"


def as_output(lines):
    return "".join(line + EOL for line in lines)


class ArgumentsTest(BoardTestCase):

    def setUp(self):
        super().setUp()
        # A whole sample board, both configurations naming this directory:
        # a run that went on would rewrite its files.
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"), self.board],
                       check=True)
        self.before = snapshot(self.board)

    def assert_board_untouched(self):
        self.assertEqual(snapshot(self.board), self.before, "a file of the board changed")

    def test_every_answer_leaves_the_board_alone(self):
        for program in PROGRAMS:
            for args, code, lines in answers(program):
                with self.subTest(program=program, args=args):
                    r = run(program, self.board, args=args)
                    self.assertEqual(r.text, as_output(lines))
                    self.assertEqual(r.code, code)
                    self.assert_board_untouched()

    def test_arguments_arrive_whole(self):
        # A blank inside one argument, an empty one, and control bytes, which
        # would act on the terminal, shown as "?".
        cases = [(["a b"], "a b"), ([""], ""), (["\x1b[2J\x07"], "?[2J?"), (["x", "--help"], "x")]
        if WINDOWS:
            cases = cases[:1] + cases[3:]  # Windows' command line holds no controls, and Wine drops ""
        for program in PROGRAMS:
            for args, shown in cases:
                with self.subTest(program=program, args=args):
                    r = run(program, self.board, args=args)
                    self.assertEqual(r.text, as_output(unknown_lines(program, shown)))
                    self.assertEqual(r.code, 1)
                    self.assert_board_untouched()

    def test_an_answer_that_cannot_be_written_fails(self):
        # Standard output on a full device (Linux's /dev/full, which the
        # Windows build under Wine writes to as well): every write fails, and
        # the answer, all the program was asked for, ends with the error of a
        # full disk. An argument it does not know ends with 1 as ever.
        for program in PROGRAMS:
            for args, code, _ in answers(program):
                with self.subTest(program=program, args=args):
                    with open("/dev/full", "wb") as full:
                        p = subprocess.run(command(program, args=args), cwd=self.board, stdin=subprocess.DEVNULL,
                                           stdout=full, stderr=subprocess.PIPE, env=program_env(), timeout=60)
                    self.assertEqual(p.stderr, b"")
                    self.assertEqual(p.returncode, 101 if code == 0 else code)
                    self.assert_board_untouched()

    def test_usage_fits_the_screen(self):
        for program in PROGRAMS:
            for line in usage_lines(program):
                self.assertLessEqual(len(line), 79, line)
                self.assertTrue(line.isascii(), line)

    @posix_only("the pseudo-terminal")
    def test_terminal_keeps_its_screen_and_colours(self):
        for program in PROGRAMS:
            for args in (["--help"], ["--version"], ["--bogus"]):
                with self.subTest(program=program, args=args):
                    r = run_on_terminal(program, self.board, args=args)
                    self.assertNotIn(b"\x1b", r.output, "an escape sequence: a clear or a colour")
                    shown = [row for row in screen_text(r.screen) if row]
                    expected = {"--help": usage_lines(program), "--version": [f"{program} {VERSION}"],
                                "--bogus": unknown_lines(program, "--bogus")}[args[0]]
                    self.assertEqual(shown, [line for line in expected if line])
                    self.assert_board_untouched()


if __name__ == "__main__":
    unittest.main()
