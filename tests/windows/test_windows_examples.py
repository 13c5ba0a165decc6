"""The event batches, run by Windows' cmd as a sysop runs them.

event.bat and schedule.bat from the Windows zip, made as tools/make-release
makes it and unpacked into a folder of another name than README.TXT's
example (and with a blank in it), with the board elsewhere and cmd started
in a third folder: the batches must find the programs beside themselves.
Only the board's directory in the two .cfg files is changed, as the sysop
sets it. A complete night, a missing CALLERS.LOG (which hider reports with
exit code 0), a run-time error, and a program that is missing or cannot be
started, each by the console, the exit code, the kept screens and the log.

examples/dos/EVENT.BAT too, with the Windows programs under their DOS names:
cmd runs its lines as DOS does, with a FIND that sets ERRORLEVEL, which
DOSBox lacks (tests/dos/test_dos_event.py runs it there)."""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from board import BoardTestCase
from board_layout import caller_line, crlf, laston
from build_under_test import BIN, ROOT, RUNNER, dos_path, program_file
from programs import faked_date, program_env
from windows_board import windows_only

sys.path.insert(0, os.path.join(ROOT, "packaging"))
from make_archives import make_windows, release  # noqa: E402

EXAMPLES = os.path.join(ROOT, "examples")
SLOTS = ("1190: Ada Quill, Harbor Net", "1189: Sysop Handle #1", "1188: Bram Ostler #42")
CALLERS = (caller_line(1188, " ", "Bram Ostler", "KB", 1), caller_line(1189, "*", "Sysop Handle", "9600", 2),
           caller_line(1190, " ", "Ada Quill", "2400", 1))
OLD_LOG = crlf("Old title", "", "Call#   Name", *CALLERS)
TABLE = b'"My Board" callers for Monday, 12/21/26'


class NightCase(BoardTestCase):

    def lay_out_board(self):
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        self.write("BBS/CALLERS.LOG", OLD_LOG)
        self.write("BBS/STATUS.DAT", bytes(6253))

    def set_board_in(self, config):
        """The .cfg file as the sysop edits it: the board in BBS/."""
        with open(config, "rb") as f:
            data = f.read()
        with open(config, "wb") as f:
            f.write(data.replace(b"C:\\BBS", dos_path(self.path("BBS")).encode()))

    def cmd(self, batch, cwd):
        p = subprocess.run([*faked_date("2026-12-21 10:00:00"), *RUNNER, "cmd", "/c", batch], cwd=cwd,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=program_env(),
                           timeout=120)
        said = p.stdout.decode(errors="replace").replace("\r\n", "\n")
        return p.returncode, [line for line in said.split("\n") if line]

    def kept(self, folder, name):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("utf-8")


@windows_only
class WindowsZipBatches(NightCase):

    @classmethod
    def setUpClass(cls):
        cls.dist = tempfile.mkdtemp(prefix="windows-dist-")
        ver, date = release()
        cls.zip = make_windows(BIN, cls.dist, ver, date)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dist, ignore_errors=True)

    def setUp(self):
        super().setUp()
        self.lay_out_board()
        self.tools = self.path("Sysop Tools")
        with zipfile.ZipFile(self.zip) as z:
            z.extractall(self.tools)
        for name in ("vezi_zu.cfg", "zudavaz.cfg"):
            self.set_board_in(os.path.join(self.tools, name))
        self.elsewhere = self.path("elsewhere")
        os.makedirs(self.elsewhere)

    def night(self):
        return self.cmd(dos_path(os.path.join(self.tools, "event.bat")), self.elsewhere)

    def test_a_complete_night(self):
        code, said = self.night()
        self.assertEqual((code, said), (0, [f"event.bat: hider and colorizer are done; their screens are in "
                                            f"{dos_path(self.tools)}\\"]))
        for name in ("hider.txt", "colorizer.txt"):
            self.assertIn("All done with CALLERS.LOG", self.kept(self.tools, name))
        # colorizer came last: the log is its table of the cleaned LASTON.DAT.
        self.assertIn(TABLE, self.read("BBS/CALLERS.LOG"))
        self.assertNotIn(b"Sysop Handle", self.read("BBS/CALLERS.LOG"))
        self.assertEqual(os.listdir(self.elsewhere), [])

    def test_a_missing_caller_log(self):
        os.remove(self.path("BBS/CALLERS.LOG"))
        code, said = self.night()
        self.assertEqual(code, 2, said)
        self.assertEqual(said[-2:], [dos_path(self.path("BBS")) + "\\CALLERS.LOG was not found, exiting.",
                                     "event.bat: hider did not find a file (above)."])
        self.assertIsNone(self.kept(self.tools, "colorizer.txt"), "colorizer ran after a failed hider")

    def test_a_run_time_error(self):
        self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1000])
        code, said = self.night()
        self.assertEqual(code, 1, said)
        self.assertRegex(said[-2], r"^Runtime error 100 at ReadRecord ")
        self.assertEqual(said[-1], "event.bat: hider stopped with run-time error 100 (above).")
        self.assertIsNone(self.kept(self.tools, "colorizer.txt"))
        self.assertEqual(self.read("BBS/CALLERS.LOG"), OLD_LOG)

    def test_a_program_missing_or_not_startable(self):
        folder = dos_path(self.tools) + "\\"
        for case, change, line in (
                ("missing", lambda exe: os.remove(exe),
                 f"event.bat: hider.exe and colorizer.exe must lie beside event.bat, in {folder}"),
                ("no program", lambda exe: self.write(exe, b"not a program\r\n"),
                 "event.bat: hider.exe could not be started or did not end normally (code 9009)."),
        ):
            with self.subTest(case=case):
                exe = os.path.join(self.tools, "hider.exe")
                shutil.copy(exe, exe + ".kept")
                change(exe)
                code, said = self.night()
                self.assertEqual((code, said[-1]), (3, line), said)
                self.assertEqual(self.read("BBS/CALLERS.LOG"), OLD_LOG)
                os.replace(exe + ".kept", exe)

    def test_schedule_names_the_event_batch_beside_it(self):
        # Wine's schtasks cannot make a task from /TR; a schtasks.bat first
        # on the path keeps the command line schedule.bat gives it instead.
        stub = self.path("stub")
        os.makedirs(stub)
        with open(os.path.join(stub, "schtasks.bat"), "wb") as f:
            f.write(b'@echo %*> "%~dp0line.txt"\r\n')
        self.write("elsewhere/once.bat", f'@set PATH={dos_path(stub)};%PATH%\r\n@call "{dos_path(self.tools)}'
                                         '\\schedule.bat"\r\n'.encode())
        code, said = self.cmd("once.bat", self.elsewhere)
        self.assertTrue(os.path.exists(os.path.join(stub, "line.txt")), (code, said))
        with open(os.path.join(stub, "line.txt"), "rb") as f:
            line = f.read().decode().strip()
        event = dos_path(os.path.join(self.tools, "event.bat"))
        self.assertEqual(line, f'/Create /TN "BBS board tools" /TR "\\"{event}\\"" /SC DAILY /ST 04:00 /F', said)


@windows_only
class DosEventBatchUnderCmd(NightCase):
    """EVENT.BAT with its C:\\BBS\\TOOLS and C:\\BBS turned into the scratch
    board's folders, the programs beside it under their DOS names."""

    def setUp(self):
        super().setUp()
        self.lay_out_board()
        self.tools = self.path("BBS/TOOLS")
        os.makedirs(self.tools)
        for program, name in {"hider": "HIDER.EXE", "colorizer": "COLORIZ.EXE"}.items():
            shutil.copy(program_file(program), os.path.join(self.tools, name))
        for name in ("VEZI_ZU.CFG", "ZUDAVAZ.CFG"):
            shutil.copy(os.path.join(EXAMPLES, "dos", name), self.tools)
            self.set_board_in(os.path.join(self.tools, name))
        with open(os.path.join(EXAMPLES, "dos", "EVENT.BAT"), "rb") as f:
            data = f.read()
        drive, rest = dos_path(self.tools).split(":", 1)
        for old, new in ((b"C:\r\nCD \\BBS\\TOOLS\r\n", drive + ":\r\nCD " + rest + "\r\n"),
                         (b"CD \\BBS\r\n", "CD " + rest.rsplit("\\", 1)[0] + "\r\n")):
            self.assertIn(old, data)
            data = data.replace(old, new.encode())
        self.write("BBS/TOOLS/EVENT.BAT", data)

    def night(self):
        # Only the screen: Wine's TYPE sets ERRORLEVEL 0, which DOS's does not,
        # so the ERRORLEVEL the batch leaves is checked in DOSBox.
        return self.cmd("EVENT.BAT", self.tools)[1]

    def test_a_complete_night(self):
        said = self.night()
        self.assertEqual(said, ["EVENT.BAT: HIDER and COLORIZ are done; their screens are in C:\\BBS\\TOOLS."])
        for name in ("HIDER.TXT", "COLORIZ.TXT"):
            self.assertIn("All done with CALLERS.LOG", self.kept(self.tools, name))
        self.assertIn(TABLE, self.read("BBS/CALLERS.LOG"))
        self.assertNotIn(b"Sysop Handle", self.read("BBS/CALLERS.LOG"))

    def test_a_missing_caller_log(self):
        os.remove(self.path("BBS/CALLERS.LOG"))
        said = self.night()
        self.assertEqual(said[-2:], [dos_path(self.path("BBS")) + "\\CALLERS.LOG was not found, exiting.",
                                     "EVENT.BAT: HIDER did not find a file (above); COLORIZ was not run."])
        self.assertIsNone(self.kept(self.tools, "COLORIZ.TXT"), "colorizer ran after a failed hider")

    def test_a_run_time_error(self):
        self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1000])
        said = self.night()
        self.assertRegex(said[-2], r"^Runtime error 100 at ReadRecord ")
        self.assertEqual(said[-1], "EVENT.BAT: HIDER stopped with a run-time error (above); no COLORIZ run.")
        self.assertIsNone(self.kept(self.tools, "COLORIZ.TXT"))
        self.assertEqual(self.read("BBS/CALLERS.LOG"), OLD_LOG)


if __name__ == "__main__":
    import unittest
    unittest.main()
