"""HIDER.COM and COLORIZ.COM asked what they are, as a sysop types it at the
DOS prompt: "HIDER /?" (also "HIDER/?"), --help, -h, --version and arguments
they do not know. The answer is plain lines on standard output with CR LF,
the exit code is the ERRORLEVEL, the board on C: stays byte for byte as it
was, and on the screen what was there stays: no clear, no colours."""
import os
import subprocess
import sys
import unittest

from dosbox import DosBoardCase, run_dos  # first: it puts tests/blackbox on the path
from usage import VERSION, answers, unknown_lines, usage_lines  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = ("hider", "colorizer")


def lay_out_board(board):
    """The sample board with both configurations naming C:\\, where DOSBox
    mounts it."""
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"), board], check=True)
    lines = {"vezi_zu.cfg": ["C:\\", "Sysop Rook", "", "", "The Sample Board",
                             "2", "3", "1", "8", "5", "9", "4", "0", "C:\\", "C:\\"],
             "zudavaz.cfg": ["The Sample Board", "2", "3", "1", "4", "5", "9", "7", "C:\\"]}
    for name, text in lines.items():
        with open(os.path.join(board, name), "wb") as f:
            f.write("".join(line + "\r\n" for line in text).encode("cp437"))


class DosArgumentsTest(DosBoardCase):

    def setUp(self):
        super().setUp()
        lay_out_board(self.board)
        self.before = self.snapshot()

    def check(self, program, tail, code, lines, programs=None):
        r = run_dos(self.board, program, args=tail, programs=programs)
        self.assertEqual(r.lines, lines)
        self.assertEqual(r.code, code)
        self.assertEqual(self.snapshot(), self.before, "a file of the board changed")

    def test_answers(self):
        # DOS passes the tail as typed: arguments between blanks.
        for program in PROGRAMS:
            for args, code, lines in answers(program):
                if any(" " in a or not a for a in args):
                    continue
                with self.subTest(program=program, args=args):
                    self.check(program, " " + " ".join(args), code, lines)

    def test_the_dos_forms(self):
        # "HIDER/?" with no blank, a tab between, and blanks at both ends.
        for program in PROGRAMS:
            for tail in ("/?", "\t/?", "   /?   "):
                with self.subTest(program=program, tail=tail):
                    self.check(program, tail, 0, usage_lines(program))
        self.check("hider", " --version  --help ", 0, [f"hider {VERSION}"])
        self.check("colorizer", " /X", 1, unknown_lines("colorizer", "/X"))

    def test_screen_is_left_as_it_was(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                r = run_dos(self.board, program, args=" /?", on_screen=True,
                            before=["ECHO BEFORE THE PROGRAM"])
                self.assertEqual(r.code, 0)
                rows = r.screen_text()
                first = rows.index("BEFORE THE PROGRAM")
                usage = usage_lines(program)
                self.assertEqual(rows[first + 1:first + 1 + len(usage)], usage)
                # In DOS's own grey on black, as everything typed at the prompt.
                for row in range(first, first + 1 + len(usage)):
                    self.assertEqual({c.attr for c in r.screen[row]}, {0x07}, rows[row])
                self.assertEqual(self.snapshot(), self.before)


if __name__ == "__main__":
    unittest.main()
