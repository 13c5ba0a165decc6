"""The DOS and the Windows archives: what they hold and under which names,
the limits of a DOS file area's texts (FILE_ID.DIZ, README.TXT), and the DOS
programs, unpacked into a scratch directory, run in DOSBox from there on a
sample board, asked for their usage and run once each."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from release import DOS_ZIP, ROOT, VERSION, WINDOWS_ZIP  # first: it sets the paths
from dosbox import DOS_BIN, DosBoardCase, run_dos  # noqa: E402
from release_texts import dos_name  # noqa: E402
from test_dos_arguments import lay_out_board  # noqa: E402
from usage import unknown_lines, usage_lines, version_lines  # noqa: E402

EIGHT_DOT_THREE = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")


def entries(path):
    with zipfile.ZipFile(path) as z:
        return {i.filename: z.read(i) for i in z.infolist()}


def text_lines(data, encoding):
    """The lines of a text that must end every line with CR LF."""
    text = data.decode(encoding)
    bare = text.replace("\r\n", "")
    assert "\r" not in bare and "\n" not in bare, "a line end other than CR LF"
    assert text.endswith("\r\n"), "the last line has no CR LF"
    return text[:-2].split("\r\n")


def assert_plain(testcase, lines, width):
    for line in lines:
        testcase.assertLessEqual(len(line), width, line)
        testcase.assertFalse(any(ord(c) < 32 or ord(c) == 127 for c in line), f"a control byte in {line!r}")


class DosArchiveTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(DOS_ZIP):
            raise AssertionError(f"{DOS_ZIP} is missing: run tools/make-release")
        cls.files = entries(DOS_ZIP)

    def test_names_and_contents(self):
        self.assertRegex(os.path.basename(DOS_ZIP), EIGHT_DOT_THREE)
        for name in self.files:
            self.assertRegex(name, EIGHT_DOT_THREE, "every name 8.3, no folder")
        needed = {"HIDER.COM", "COLORIZ.COM", "FILE_ID.DIZ", "README.TXT", "LICENSE.TXT", "WHATSNEW.TXT"}
        needed |= {os.path.basename(p).upper() for p in glob.glob(os.path.join(ROOT, "examples", "dos", "*"))}
        needed |= {dos_name(os.path.basename(p)) for p in glob.glob(os.path.join(ROOT, "docs", "*.md"))}
        self.assertEqual(set(self.files), needed)
        self.assertTrue({"VEZI_ZU.CFG", "ZUDAVAZ.CFG"} <= needed)
        for name in ("HIDER.COM", "COLORIZ.COM"):
            with open(os.path.join(DOS_BIN, name), "rb") as f:
                self.assertEqual(self.files[name], f.read(), f"{name} is not the one built and tested")
        for name in ("VEZI_ZU.CFG", "ZUDAVAZ.CFG"):
            lines = text_lines(self.files[name], "cp437")
            self.assertTrue(any(line.startswith("C:\\BBS") for line in lines), f"{name} names a DOS directory")

    def test_file_id_diz(self):
        lines = text_lines(self.files["FILE_ID.DIZ"], "cp437")
        self.assertLessEqual(len(lines), 10)
        assert_plain(self, lines, 45)
        self.assertRegex(lines[0], rf"^Corvex BBS Tools v{re.escape(VERSION)}: \S")

    def test_texts_for_dos(self):
        # Every text, the guide's pages too, to read with TYPE or EDIT on an
        # 80-column screen: code page 437 (no UTF-8 left in it), CR LF, at
        # most 79 characters a line, no Markdown left.
        for name, data in self.files.items():
            if name.endswith(".COM"):
                continue
            with self.subTest(name=name):
                lines = text_lines(data, "cp437")
                assert_plain(self, lines, 79)
                if any(b >= 0x80 for b in data):
                    with self.assertRaises(UnicodeDecodeError, msg="UTF-8 text, not code page 437"):
                        data.decode("utf-8")
                text = data.decode("cp437")
                for markdown in ("](", "```", "|---", "**"):
                    self.assertNotIn(markdown, text)
        readme = self.files["README.TXT"].decode("cp437")
        self.assertIn(f"Corvex BBS Tools {VERSION} for DOS", readme)
        self.assertIn("REN CALLERS.$$$ CALLERS.LOG", readme)
        self.assertIn("CALL C:\\BBS\\TOOLS\\EVENT.BAT", readme)
        self.assertNotIn("@", readme, "a placeholder left")
        self.assertIn(f"\r\n{VERSION} - ", self.files["WHATSNEW.TXT"].decode("cp437"))
        headings = self.files["CONFIGUR.TXT"].decode("cp437").split("\r\n")[:2]
        self.assertEqual(headings, ["Configuration", "============="])

    def test_every_file_a_text_names_is_in_the_archive(self):
        # The screens EVENT.BAT keeps are the night's, not the archive's.
        written = {"HIDER.TXT", "COLORIZ.TXT", os.path.basename(DOS_ZIP)}
        for name, data in self.files.items():
            if name.endswith(".COM"):
                continue
            with self.subTest(name=name):
                text = data.decode("cp437")
                self.assertEqual(re.findall(r"[\w./-]+\.md\b", text), [], "a page named as in the sources")
                named = set(re.findall(r"(?<![\w$-])[A-Z0-9_$-]{1,8}\.(?:TXT|COM|CFG|BAT|DIZ|ZIP)\b", text))
                self.assertEqual(named - written - set(self.files), set())
        readme = self.files["README.TXT"].decode("cp437")
        for page in glob.glob(os.path.join(ROOT, "docs", "*.md")):
            self.assertIn("\r\n  " + dos_name(os.path.basename(page)) + " ", readme, "README.TXT lists the guide")


class DosArchiveRunTest(DosBoardCase):
    """The archive's programs in DOSBox, from the folder it was unpacked to."""

    def setUp(self):
        super().setUp()
        self.unpacked = tempfile.mkdtemp(prefix="dos-zip-")
        self.addCleanup(shutil.rmtree, self.unpacked, ignore_errors=True)
        with zipfile.ZipFile(DOS_ZIP) as z:
            z.extractall(self.unpacked)
        lay_out_board(self.board)

    def test_usage_version_and_unknown(self):
        before = self.snapshot()
        for program in ("hider", "colorizer"):
            for tail, code, lines in ((" /?", 0, usage_lines(program)), (" --version", 0, version_lines(program)),
                                      (" -q", 1, unknown_lines(program, "-q"))):
                with self.subTest(program=program, tail=tail):
                    r = run_dos(self.board, program, args=tail, programs=self.unpacked)
                    self.assertEqual((r.code, r.lines), (code, lines))
                    self.assertEqual(self.snapshot(), before)

    def test_one_run_each(self):
        r = run_dos(self.board, "hider", programs=self.unpacked)
        self.assertEqual(r.code, 0, r.output)
        self.assertIn("All done with CALLERS.LOG", r.lines)
        log = self.read("CALLERS.LOG")
        self.assertTrue(log.startswith(b"\x032The Sample Board callers for Monday December 21, 2026\r\n"), log[:80])
        self.assertNotIn(b"Sysop Rook", log)
        r = run_dos(self.board, "colorizer", programs=self.unpacked)
        self.assertEqual(r.code, 0, r.output)
        self.assertIn("All done with CALLERS.LOG", r.lines)
        self.assertTrue(self.read("CALLERS.LOG").startswith(b"\x032\"The Sample Board\" callers for Monday, 12/21/26"))


WINDOWS_BIN = os.path.join(ROOT, "build-windows", "bin")


def code_of(exe):
    """The bytes of a Windows program's code section."""
    out = exe + ".text"
    subprocess.run(["x86_64-w64-mingw32-objcopy", "-O", "binary", "-j", ".text", exe, out], check=True)
    with open(out, "rb") as f:
        data = f.read()
    os.remove(out)
    return data


class WindowsArchiveTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(WINDOWS_ZIP):
            raise AssertionError(f"{WINDOWS_ZIP} is missing: run tools/make-release")
        cls.files = entries(WINDOWS_ZIP)

    def test_contents(self):
        # No top folder: unpacked into C:\BBS\TOOLS, as README.TXT says, the
        # programs land there, beside the batches that run them.
        names = set(self.files)
        needed = {"hider.exe", "colorizer.exe", "README.TXT", "LICENSE.TXT", "CHANGELOG.TXT"}
        needed |= {os.path.basename(p) for p in glob.glob(os.path.join(ROOT, "examples", "windows", "*"))}
        needed |= {"guide/" + os.path.basename(p) for p in glob.glob(os.path.join(ROOT, "docs", "*.md"))}
        needed |= {"guide/images/" + os.path.basename(p) for p in glob.glob(os.path.join(ROOT, "docs", "images", "*"))}
        self.assertEqual(names, needed)
        self.assertTrue({"event.bat", "schedule.bat", "vezi_zu.cfg", "zudavaz.cfg"} <= names)
        for exe in ("hider.exe", "colorizer.exe"):
            data = self.files[exe]
            self.assertEqual(data[:2], b"MZ")
            pe = int.from_bytes(data[0x3C:0x40], "little")
            self.assertEqual(data[pe:pe + 6], b"PE\0\0\x64\x86", f"{exe} is a 64-bit Windows program")
            # The build the Windows suite tested, stripped: the same code.
            with tempfile.TemporaryDirectory() as work:
                packed = os.path.join(work, exe)
                with open(packed, "wb") as f:
                    f.write(data)
                self.assertEqual(code_of(packed), code_of(os.path.join(WINDOWS_BIN, exe)),
                                 f"{exe} is not the one built and tested")
        for name in ("README.TXT", "LICENSE.TXT", "CHANGELOG.TXT"):
            with self.subTest(name=name):
                assert_plain(self, text_lines(self.files[name], "utf-8"), 80)
        for name in ("vezi_zu.cfg", "zudavaz.cfg"):
            lines = text_lines(self.files[name], "cp437")
            self.assertTrue(any(line.startswith("C:\\BBS") for line in lines), f"{name} names a Windows directory")
        readme = self.files["README.TXT"].decode()
        self.assertIn(f"Corvex BBS Tools {VERSION} for Windows", readme)
        self.assertNotIn("@", readme, "a placeholder left")


if __name__ == "__main__":
    unittest.main()
