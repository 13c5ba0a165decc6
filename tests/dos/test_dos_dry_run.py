"""HIDER /N and COLORIZ /N inside DOSBox: for each board of the table, the
dry run leaves every file and directory as it was (names, bytes, sizes,
times), shows the real run's redirected console line for line and then its
summary, and ends with the real run's exit code; the summary says what the
real run, made right after it, does (worked out as tests/blackbox/
test_dry_run.py works it out). The dry run keeps its copy in TEMP, here
C:\\TEMP beside the board's C:\\BBS, and nothing is left there afterwards.
Without TEMP (or TMP) it stops with its own report, the board untouched.
"""
import os
import subprocess
import sys

from dosbox import DosBoardCase, run_dos  # first: it puts tests/blackbox on the path
from board import read_only_mount  # noqa: E402
from build_under_test import is_root
from test_dry_run import NOTHING_CHANGED, ROOT, SUMMARIES, board_picture, plain_console  # noqa: E402

SET_TEMP = ["SET TEMP=C:\\TEMP"]


def sample_board(board):
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"),
                    os.path.join(board, "BBS"), "C:\\BBS"], check=True, stdout=subprocess.DEVNULL)


def without(name):
    return lambda board: os.remove(os.path.join(board, "BBS", name))


def bad_colour_number(board):
    path = os.path.join(board, "BBS", "vezi_zu.cfg")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[6] = b"2x"
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


# name: (program, changes to the sample board, exit code of the real run)
BOARDS = {
    "hider": ("hider", (), 0),
    "hider creating LASTON.DAT": ("hider", (without("LASTON.DAT"),), 0),
    "hider passing over STATUS.DAT": ("hider", (without("STATUS.DAT"),), 0),
    "hider with a bad colour number": ("hider", (bad_colour_number,), 106),
    "colorizer": ("colorizer", (), 0),
    "colorizer without LASTON.DAT": ("colorizer", (without("LASTON.DAT"),), 0),
}


class DosDryRunTest(DosBoardCase):

    def lay_out(self, changes):
        sample_board(self.board)
        os.makedirs(self.path("TEMP"))
        for change in changes:
            change(self.board)

    def picture(self):
        """The board as board_picture takes it; of C:\\TEMP, where the dry
        run keeps its copy, only what it holds (its time changes with it)."""
        picture = board_picture(self.board)
        picture["TEMP/"] = picture["TEMP/"][0]
        return picture

    def console(self, run):
        return run.output.decode("cp437").replace("\r\n", "\n")

    def check(self, program, code, read_only_log=False):
        before = self.picture()
        dry = run_dos(self.board, program, cwd="\\BBS", args=" /N", before=SET_TEMP)
        self.assertEqual(self.picture(), before, "the dry run changed the board")
        if read_only_log:
            real = run_dos(self.board, program, cwd="\\BBS", before=SET_TEMP)
        else:
            real = run_dos(self.board, program, cwd="\\BBS")
        after = self.picture()
        self.assertEqual(real.code, code, self.console(real))
        self.assertEqual(dry.code, real.code, self.console(dry))
        shown, real_shown = self.console(dry), self.console(real)
        self.assertTrue(shown.startswith(real_shown), shown)
        wanted = ["Dry run: what this run would have changed:",
                  *SUMMARIES[program](before, after, real_shown), NOTHING_CHANGED]
        self.assertEqual(shown[len(real_shown):].splitlines(), plain_console(wanted))

    def test_every_board(self):
        for name, (program, changes, code) in BOARDS.items():
            with self.subTest(name):
                self.tearDown_board()
                self.lay_out(changes)
                self.check(program, code)

    def tearDown_board(self):
        for folder, dirs, names in os.walk(self.board, topdown=False):
            for n in names:
                os.remove(os.path.join(folder, n))
            for d in dirs:
                os.rmdir(os.path.join(folder, d))

    def test_read_only_log(self):
        if not is_root():
            self.skipTest("a read-only file for root needs a read-only bind mount")
        self.lay_out(())
        with read_only_mount(self.path("BBS/CALLERS.LOG")):
            self.check("hider", 5, read_only_log=True)

    def test_without_temp(self):
        self.lay_out(())
        before = self.picture()
        run = run_dos(self.board, "hider", cwd="\\BBS", args=" /N", before=["SET TEMP=", "SET TMP="])
        self.assertEqual(run.code, 3)
        self.assertTrue(self.console(run).endswith(
            "Dry run stopped: error 3 in its own temporary file (Path not found).\n" + NOTHING_CHANGED + "\n"),
            self.console(run))
        self.assertEqual(self.picture(), before)
