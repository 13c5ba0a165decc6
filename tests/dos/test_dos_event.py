"""EVENT.BAT, the DOS archive's nightly event, run in DOSBox from the
archive as a sysop unpacks it: CBBSTnnn.ZIP made as tools/make-release makes
it, unpacked into C:\\BBS\\TOOLS beside a board in C:\\BBS, its configuration
files as shipped, and the batch called from the board's event with
CALL C:\\BBS\\TOOLS\\EVENT.BAT. Each night is judged by what the sysop finds
in the morning: the screen, the ERRORLEVEL the batch leaves, the two screens
it keeps and the board's files. Each night runs twice: as in DOSBox, which
has no FIND, and as on a DOS with a FIND that sets ERRORLEVEL (FIND.COM of
the tests, in C:\\DOS on the PATH)."""
import os
import shutil
import sys
import tempfile
import unittest
import zipfile

from dosbox import DOS_BIN, ROOT, DosBoardCase, run_dos_batch
from board_layout import caller_line, crlf, laston  # noqa: E402  (dosbox sets the path)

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
DONE = "EVENT.BAT: HIDER and COLORIZ are done; their screens are in C:\\BBS\\TOOLS."
HIDER_MISSED = "EVENT.BAT: HIDER did not find a file (above); COLORIZ was not run."
HIDER_FAILED = "EVENT.BAT: HIDER stopped with a run-time error (above); no COLORIZ run."
NOT_FOUND_LOG = "C:\\BBS\\CALLERS.LOG was not found, exiting."
NO_CONFIG = "Config file not found, please read the docs."
RUNTIME_ERROR = "Runtime error 100 at ReadRecord C:\\BBS\\laston.dat."
# Where a DOS keeps its FIND (the tests' FIND.COM, DOS_BIN); DOSBox has none.
WITH_FIND = "Z:\\;C:\\DOS"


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

    def lay_out(self):
        """The board in C:\\BBS, the archive unpacked into C:\\BBS\\TOOLS, and a
        DOS's FIND in C:\\DOS."""
        shutil.rmtree(self.board)
        os.makedirs(self.path("BBS/TOOLS"))
        with zipfile.ZipFile(self.archive) as z:
            z.extractall(self.path("BBS/TOOLS"))
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        self.write("BBS/STATUS.DAT", bytes(6253))
        os.makedirs(self.path("DOS"))
        shutil.copy(os.path.join(DOS_BIN, "FIND.COM"), self.path("DOS"))

    def night(self, path):
        r = run_dos_batch(self.board, EVENT, path=path)
        seen = [line for line in r.screen_text() if line]
        keep = os.environ.get("BOARD_KEEP_SCREENS")  # a folder for the screens, to look at by hand
        if keep:
            name = self.id().rsplit(".", 1)[-1] + ("-find" if path == WITH_FIND else "") + ".txt"
            with open(os.path.join(keep, name), "w", encoding="utf-8") as f:
                f.write("\n".join(r.screen_text()) + f"\n(ERRORLEVEL {r.code})\n")
        return r.code, seen

    def kept(self, name):
        path = self.path("BBS/TOOLS/" + name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("cp437")

    def each_dos(self, change, nights):
        """nights: {PATH: (ERRORLEVEL, the screen's last lines, whether
        COLORIZ ran)}, each on the board laid out anew and changed by
        change()."""
        for path, (code, last, colorizer_ran) in nights.items():
            with self.subTest(find=path == WITH_FIND):
                self.lay_out()
                change()
                had_log = self.exists("BBS/CALLERS.LOG")
                got, seen = self.night(path)
                self.assertEqual((got, seen[-len(last):]), (code, last), seen)
                self.assertEqual([line for line in seen if "Illegal command" in line], [])
                self.assertEqual(self.kept("COLORIZ.TXT") is not None, colorizer_ran)
                if colorizer_ran:
                    # COLORIZ came last: the log is its table of the cleaned LASTON.DAT.
                    log = self.read("BBS/CALLERS.LOG")
                    self.assertIn(b'"My Board" callers for Monday, 12/21/26', log)
                    self.assertNotIn(b"Sysop Handle", log)
                elif had_log:
                    self.assertEqual(self.read("BBS/CALLERS.LOG"), OLD_LOG)

    def test_a_complete_night(self):
        self.each_dos(lambda: None, {"Z:\\": (0, ["All done with CALLERS.LOG", *NO_FIND], True),
                                     WITH_FIND: (0, [DONE], True)})
        self.assertEqual(self.night(WITH_FIND)[1], [DONE], "one line, and nothing else, after a good night")
        for name in ("HIDER.TXT", "COLORIZ.TXT"):
            self.assertIn("All done with CALLERS.LOG", self.kept(name), name)
        self.assertNotIn(b"Sysop Handle", self.read("BBS/LASTON.DAT"))

    def test_a_missing_caller_log(self):
        # HIDER has cleaned LASTON.DAT before it looks for the log, so where
        # EVENT.BAT cannot tell, COLORIZ may run after it: the board gets its
        # table of callers.
        self.each_dos(lambda: os.remove(self.path("BBS/CALLERS.LOG")),
                      {"Z:\\": (0, [NOT_FOUND_LOG, *NO_FIND], True),
                       WITH_FIND: (1, [NOT_FOUND_LOG, HIDER_MISSED], False)})
        self.assertIn(NOT_FOUND_LOG, self.kept("HIDER.TXT"))
        self.assertNotIn(b"Sysop Handle", self.read("BBS/LASTON.DAT"))

    def test_a_missing_configuration_keeps_colorizer_from_showing_the_sysop(self):
        self.each_dos(lambda: os.remove(self.path("BBS/TOOLS/VEZI_ZU.CFG")),
                      {"Z:\\": (0, [NO_CONFIG, HIDER_MISSED], False),
                       WITH_FIND: (1, [NO_CONFIG, HIDER_MISSED], False)})

    def test_a_run_time_error(self):
        self.each_dos(lambda: self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1000]),
                      {"Z:\\": (100, [RUNTIME_ERROR, HIDER_FAILED], False),
                       WITH_FIND: (100, [RUNTIME_ERROR, HIDER_FAILED], False)})


if __name__ == "__main__":
    unittest.main()
