"""The pictures of both screens in docs/images, which the README and the guide
show, are the ones tools/make-screenshots makes from today's DOS programs:
the saved screens (character and attribute of every cell) and their PNG
renderings, byte for byte. When a program's screen changes, run
tools/make-screenshots and commit the new pictures."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from dosbox import DOS_BIN, ROOT, dosbox_available, programs_built

IMAGES = os.path.join(ROOT, "docs", "images")
PICTURES = ("hider", "colorizer")


class CommittedScreenshots(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not dosbox_available() or shutil.which("ansilove") is None:
            raise AssertionError("dosbox, faketime and ansilove are needed (Debian packages of those names)")
        if not programs_built():
            raise AssertionError(f"the DOS programs are not built in {DOS_BIN}: run tools/build-dos")
        cls.made = tempfile.mkdtemp(prefix="screenshots-made-")
        subprocess.run([os.path.join(ROOT, "tools", "make-screenshots"), "--no-build", "--out", cls.made],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.made, ignore_errors=True)

    def read(self, folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    def test_saved_screens_are_todays(self):
        for program in PICTURES:
            with self.subTest(program=program):
                made = self.read(self.made, program + ".bin")
                self.assertEqual(len(made), 80 * 25 * 2)
                committed = self.read(IMAGES, program + ".bin")
                if made != committed:
                    rows = [made[r * 160:(r + 1) * 160] != committed[r * 160:(r + 1) * 160] for r in range(25)]
                    self.fail(f"docs/images/{program}.bin is stale (rows {[r + 1 for r, d in enumerate(rows) if d]} "
                              "differ): run tools/make-screenshots and commit the pictures")

    def test_pictures_are_the_saved_screens_rendered(self):
        for program in PICTURES:
            with self.subTest(program=program):
                self.assertEqual(self.read(self.made, program + ".png"), self.read(IMAGES, program + ".png"),
                                 f"docs/images/{program}.png is stale: run tools/make-screenshots")

    def test_the_readme_shows_both_pictures(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        shown = set(re.findall(r"!\[[^\]]*\]\(docs/images/([a-z]+)\.png\)", readme))
        self.assertEqual(shown, set(PICTURES))

    def test_the_screens_show_the_runs(self):
        # Each picture is of its program's finished run, not of an error.
        text = {p: self.read(self.made, p + ".bin")[0::2].decode("cp437") for p in PICTURES}
        self.assertIn("All done with CALLERS.LOG", text["hider"])
        self.assertIn("callers for Monday December 21, 2026", text["hider"])
        self.assertIn("Corvex BBS \"Caller.Log\" Colorizer", text["colorizer"])
        self.assertIn("All done with CALLERS.LOG", text["colorizer"])
        for screen in text.values():
            self.assertNotIn("Runtime error", screen)
            self.assertNotIn("not found", screen)


if __name__ == "__main__":
    unittest.main()
