"""EVENT.BAT, the DOS archive's nightly event, run in DOSBox from the
archive as a sysop unpacks it: CBBSTnnn.ZIP made as tools/make-release makes
it, unpacked into C:\\BBS\\TOOLS beside a board in C:\\BBS, its configuration
files as shipped, and the batch called from the board's event with
CALL C:\\BBS\\TOOLS\\EVENT.BAT. Each night is judged by what the sysop finds
in the morning: the screen, the ERRORLEVEL the batch leaves, the two screens
it keeps and the board's files. DOSBox has no FIND, so the batch cannot look
into the screens there; under Windows' cmd, which has one, the same batch is
run by tests/windows/test_windows_examples.py."""
import os
import shutil
import sys
import tempfile
import unittest
import zipfile

from dosbox import DOS_BIN, ROOT, DosBoardCase, run_dos_batch
from board import caller_line, crlf, laston  # noqa: E402  (dosbox sets the path)

sys.path.insert(0, os.path.join(ROOT, "packaging"))
from make_archives import make_dos, release  # noqa: E402

# The callers of a board whose sysop is "Sysop Handle", as the shipped
# VEZI_ZU.CFG names him.
SLOTS = ("1190: Ada Quill, Harbor Net", "1189: Sysop Handle #1", "1188: Bram Ostler #42")
CALLERS = (caller_line(1188, " ", "Bram Ostler", "KB", 1), caller_line(1189, "*", "Sysop Handle", "9600", 2),
           caller_line(1190, " ", "Ada Quill", "2400", 1))
OLD_LOG = crlf("Old title", "", "Call#   Name", *CALLERS)
EVENT = "CALL C:\\BBS\\TOOLS\\EVENT.BAT"
NO_FIND = ["EVENT.BAT: HIDER (its last lines above) and COLORIZ ran. With no FIND",
           'here, look for "not found" above and in C:\\BBS\\TOOLS\\COLORIZ.TXT.']


class EventBatchInDosbox(DosBoardCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.dist = tempfile.mkdtemp(prefix="dos-dist-")
        ver, date = release()
        cls.archive = make_dos(DOS_BIN, cls.dist, ver, date)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dist, ignore_errors=True)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        os.makedirs(self.path("BBS/TOOLS"))
        with zipfile.ZipFile(self.archive) as z:
            z.extractall(self.path("BBS/TOOLS"))
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        self.write("BBS/STATUS.DAT", bytes(6253))

    def night(self):
        r = run_dos_batch(self.board, EVENT)
        seen = [line for line in r.screen_text() if line]
        keep = os.environ.get("BOARD_KEEP_SCREENS")  # a folder for the screens, to look at by hand
        if keep:
            with open(os.path.join(keep, self.id().rsplit(".", 1)[-1] + ".txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(r.screen_text()) + f"\n(ERRORLEVEL {r.code})\n")
        return r.code, seen

    def kept(self, name):
        path = self.path("BBS/TOOLS/" + name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("cp437")

    def test_a_complete_night(self):
        code, seen = self.night()
        self.assertEqual(code, 0, seen)
        self.assertEqual(seen[-3:], ["All done with CALLERS.LOG", *NO_FIND])
        for name in ("HIDER.TXT", "COLORIZ.TXT"):
            self.assertIn("All done with CALLERS.LOG", self.kept(name), name)
        # COLORIZ came last: the log is its table of the cleaned LASTON.DAT.
        log = self.read("BBS/CALLERS.LOG")
        self.assertIn(b'"My Board" callers for Monday, 12/21/26', log)
        self.assertNotIn(b"Sysop Handle", log)
        self.assertNotIn(b"Sysop Handle", self.read("BBS/LASTON.DAT"))

    def test_a_missing_caller_log(self):
        # HIDER has cleaned LASTON.DAT before it looks for the log, so COLORIZ
        # may run after it: the board gets its table of callers.
        os.remove(self.path("BBS/CALLERS.LOG"))
        code, seen = self.night()
        self.assertEqual(code, 0, seen)
        self.assertEqual(seen[-3:], ["C:\\BBS\\CALLERS.LOG was not found, exiting.", *NO_FIND])
        self.assertIn("C:\\BBS\\CALLERS.LOG was not found, exiting.", self.kept("HIDER.TXT"))
        self.assertNotIn(b"Sysop Handle", self.read("BBS/LASTON.DAT"))
        self.assertIn(b'"My Board" callers for Monday, 12/21/26', self.read("BBS/CALLERS.LOG"))

    def test_a_missing_configuration_keeps_colorizer_from_showing_the_sysop(self):
        os.remove(self.path("BBS/TOOLS/VEZI_ZU.CFG"))
        code, seen = self.night()
        self.assertEqual(code, 0, seen)
        self.assertEqual(seen[-2:], ["Config file not found, please read the docs.",
                                     "EVENT.BAT: HIDER did not find a file (above); COLORIZ was not run."])
        self.assertIsNone(self.kept("COLORIZ.TXT"))
        self.assertEqual(self.read("BBS/CALLERS.LOG"), OLD_LOG)

    def test_a_run_time_error(self):
        self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1000])
        code, seen = self.night()
        self.assertEqual(code, 100, seen)
        self.assertRegex(seen[-2], r"^Runtime error 100 at ReadRecord C:\\BBS\\laston\.dat")
        self.assertEqual(seen[-1], "EVENT.BAT: HIDER stopped with a run-time error (above); no COLORIZ run.")
        self.assertIsNone(self.kept("COLORIZ.TXT"))
        self.assertEqual(self.read("BBS/CALLERS.LOG"), OLD_LOG)


if __name__ == "__main__":
    unittest.main()
