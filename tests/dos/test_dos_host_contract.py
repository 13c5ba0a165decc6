"""The host contract suite (tests/host) on the DOS host, inside DOSBox:
CONTRACT.COM runs every case of the file entries' contract against the DOS
host on a scratch drive C: and prints a line a case; it exits 0 only when
every case passed. Where DOS differs as it may (no file identity, the time
of the last write in 2-second steps, its own errors for odd names, DOSBox's
drive without a read-only attribute) the case says so in a note. The
scratch file goes where TEMP says, as a dry run's does.
"""
import os
import unittest

from dosbox import DOS_BIN, DosBoardCase, _run_in_dosbox, errorlevel_ladder  # first: it finds board.py
from programs import FIXED_DATE  # noqa: E402


class HostContractTest(DosBoardCase):
    def test_every_case_holds_on_the_dos_host(self):
        os.mkdir(os.path.join(self.board, "TEMP"))
        lines = ["c:", "cd \\", "SET TEMP=C:\\TEMP", "D:\\CONTRACT.COM > D:\\OUT.TXT", *errorlevel_ladder("D:\\RC.TXT")]
        run = _run_in_dosbox(self.board, lines, {"CONTRACT.COM": os.path.join(DOS_BIN, "CONTRACT.COM")},
                             FIXED_DATE, timeout=300)
        output = "\n".join(run.lines)
        self.assertEqual(run.code, 0, output)
        self.assertRegex(output, r"host contract on DOS: (\d+) of \1 cases passed", output)
        # The place and the scratch file are gone again: the drive is as it was.
        self.assertEqual(os.listdir(self.board), ["TEMP"])
        self.assertEqual(os.listdir(os.path.join(self.board, "TEMP")), [])


if __name__ == "__main__":
    unittest.main()
