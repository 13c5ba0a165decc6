"""The event batches of examples/, run by Windows' cmd as the guide tells a
sysop to run them: examples/windows/event.bat with hider.exe and
colorizer.exe, and examples/dos/EVENT.BAT (the same lines DOS runs: FIND,
IF ERRORLEVEL, < NUL) with the Windows programs under their DOS names. Only
the board's directories are changed to a scratch board. A complete night
leaves both screens in their files; a missing CALLERS.LOG, which the program
reports with exit code 0, and a run-time error are both caught."""
import os
import shutil
import subprocess

from board import (BIN, ROOT, BoardTestCase, RUNNER, _env, caller_line, crlf, dos_path, faked_date, laston,
                   program_file)
from windows_board import windows_only

EXAMPLES = os.path.join(ROOT, "examples")
SLOTS = ("1190: Ada Quill, Harbor Net", "1189: Sysop Handle #1", "1188: Bram Ostler #42")
CALLERS = (caller_line(1188, " ", "Bram Ostler", "KB", 1), caller_line(1189, "*", "Sysop Handle", "9600", 2),
           caller_line(1190, " ", "Ada Quill", "2400", 1))

# The event batch, the programs' names in it, and the screens it keeps.
BATCHES = {
    "windows": ("event.bat", {"hider": "hider.exe", "colorizer": "colorizer.exe"}, ("hider.txt", "colorizer.txt")),
    "dos": ("EVENT.BAT", {"hider": "HIDER.EXE", "colorizer": "COLORIZ.EXE"}, ("HIDER.TXT", "COLORIZ.TXT")),
}
CONFIGS = {"windows": ("vezi_zu.cfg", "zudavaz.cfg"), "dos": ("VEZI_ZU.CFG", "ZUDAVAZ.CFG")}


@windows_only
class ExampleEventBatches(BoardTestCase):

    def lay_out(self, host):
        batch, programs, _ = BATCHES[host]
        board = self.path("BBS")
        tools = self.path("BBS/TOOLS")
        os.makedirs(tools)
        self.write("BBS/LASTON.DAT", laston(*SLOTS))
        self.write("BBS/CALLERS.LOG", crlf("Old title", "", "Call#   Name", *CALLERS))
        self.write("BBS/STATUS.DAT", bytes(6253))
        for program, name in programs.items():
            shutil.copy(program_file(program), os.path.join(tools, name))
        for name in CONFIGS[host]:
            with open(os.path.join(EXAMPLES, host, name), "rb") as f:
                data = f.read()
            self.write("BBS/TOOLS/" + name, data.replace(b"C:\\BBS", dos_path(board).encode()))
        with open(os.path.join(EXAMPLES, host, batch), "rb") as f:
            data = f.read()
        drive, rest = dos_path(tools).split(":", 1)
        data = data.replace(b"cd /d C:\\BBS\\TOOLS", b"cd /d " + dos_path(tools).encode())
        data = data.replace(b"C:\r\nCD \\BBS\\TOOLS\r\n", (drive + ":\r\nCD " + rest + "\r\n").encode())
        data = data.replace(b"CD \\BBS\r\n", ("CD " + rest.rsplit("\\", 1)[0] + "\r\n").encode())
        self.write("BBS/TOOLS/" + batch, data)
        return tools

    def event(self, host):
        tools = os.path.join(self.board, "BBS", "TOOLS")
        p = subprocess.run([*faked_date("2026-12-21 10:00:00"), *RUNNER, "cmd", "/c", BATCHES[host][0]], cwd=tools,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=_env(),
                           timeout=120)
        return p.returncode, p.stdout.decode(errors="replace")

    def screen(self, name):
        path = self.path("BBS/TOOLS/" + name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("utf-8")

    def test_a_complete_night(self):
        for host in BATCHES:
            with self.subTest(host=host):
                self.lay_out(host)
                code, said = self.event(host)
                if host == "windows":  # a DOS batch gives no exit code of its own
                    self.assertEqual(code, 0, said)
                self.assertNotIn("did not find", said)
                self.assertNotIn("run-time error", said)
                for name in BATCHES[host][2]:
                    self.assertIn("All done with CALLERS.LOG", self.screen(name))
                # colorizer came last: the log is its table of the cleaned LASTON.DAT.
                self.assertIn(b'"My Board" callers for Monday, 12/21/26', self.read("BBS/CALLERS.LOG"))
                self.assertNotIn(b"Sysop Handle", self.read("BBS/CALLERS.LOG"))
                shutil.rmtree(self.path("BBS"))

    def test_a_missing_caller_log_is_caught_although_hider_ends_with_0(self):
        for host in BATCHES:
            with self.subTest(host=host):
                self.lay_out(host)
                os.remove(self.path("BBS/CALLERS.LOG"))
                code, said = self.event(host)
                self.assertIn("The board tools did not find a file", said)
                if host == "windows":
                    self.assertEqual(code, 2)
                self.assertIn("CALLERS.LOG was not found, exiting.", self.screen(BATCHES[host][2][0]))
                self.assertIsNone(self.screen(BATCHES[host][2][1]), "colorizer ran after a failed hider")
                shutil.rmtree(self.path("BBS"))

    def test_a_run_time_error_is_caught(self):
        for host in BATCHES:
            with self.subTest(host=host):
                self.lay_out(host)
                self.write("BBS/LASTON.DAT", laston(*SLOTS)[:1000])
                code, said = self.event(host)
                self.assertIn("The board tools stopped with a run-time error", said)
                if host == "windows":
                    self.assertEqual(code, 1)
                self.assertIn("Runtime error 100 at ReadRecord", self.screen(BATCHES[host][2][0]))
                self.assertIsNone(self.screen(BATCHES[host][2][1]))
                shutil.rmtree(self.path("BBS"))


if __name__ == "__main__":
    import unittest
    unittest.main()
