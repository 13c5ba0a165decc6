"""Both DOS programs on an 80386 (DOSBox's cputype=386, which treats the
486's instructions as invalid opcodes, as the 386 does): the same exit code,
console, screen with its cursor and board files as on DOSBox's own CPU.

The compiler puts BSWAP, a 486 instruction, into the programs (to turn two
bytes around); on a 386 the start code's invalid-opcode handler carries it
out. The board is the sample board as C:\\BBS, under the tests' fixed date.
"""
import os
import subprocess
import sys
import unittest

from dosbox import ROOT, DosBoardCase, run_dos  # first: it puts tests/blackbox on the path
from board_layout import caller_line  # noqa: E402


class On386Test(DosBoardCase):

    def lay_out(self):
        bbs = self.path("BBS")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"), bbs, "C:\\BBS"],
                       check=True, stdout=subprocess.DEVNULL)
        # Enough callers that the log goes through several blocks and the
        # screen scrolls.
        with open(os.path.join(bbs, "CALLERS.LOG"), "ab") as f:
            for i in range(250):
                name = ("Ada Quill", "Sysop Rook", "Bram Ostler")[i % 3]
                f.write(caller_line(100 + i, " ", name, "9600", 1 + i % 9, i % 2 == 0) + b"\r\n")

    def run_both(self, program, **kwargs):
        self.lay_out()
        before = self.snapshot()
        default = run_dos(self.board, program, cwd="\\BBS", **kwargs)
        default_files = self.snapshot()
        for name in set(default_files) - set(before):
            os.unlink(self.path(name))
        for name, data in before.items():
            self.write(name, data)
        on_386 = run_dos(self.board, program, cwd="\\BBS", cpu="386", **kwargs)
        return default, default_files, on_386, self.snapshot()

    def test_both_programs_run_the_same_on_a_386(self):
        for program in ("hider", "colorizer"):
            for on_screen in (False, True):
                with self.subTest(program=program, on_screen=on_screen):
                    default, default_files, on_386, files_386 = self.run_both(program, on_screen=on_screen)
                    self.assertEqual(default.code, 0)
                    self.assertEqual(on_386.code, default.code)
                    self.assertEqual(on_386.output, default.output)
                    self.assertEqual(on_386.screen, default.screen)
                    self.assertEqual(on_386.cursor, default.cursor)
                    self.assertEqual(files_386, default_files)
                    if on_screen:
                        self.assertIn("All done with CALLERS.LOG", "\n".join(on_386.screen_text()))
                    else:
                        self.assertIn(b"All done with CALLERS.LOG", on_386.output)


if __name__ == "__main__":
    unittest.main()
