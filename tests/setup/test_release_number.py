"""The release number is written once, in common/version.h; the Debian
package takes its version from debian/changelog, so the build refuses a
changelog whose newest entry names another release (cmake/version.cmake, run
here on scratch copies of the two files)."""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class ReleaseNumberTest(unittest.TestCase):

    def read_version(self, changelog_heading):
        """cmake/version.cmake beside a copy of common/version.h and a
        debian/changelog that starts with changelog_heading: (exit code,
        what it printed)."""
        work = tempfile.mkdtemp(prefix="release-number-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        for name in ("cmake/version.cmake", "common/version.h", "debian/changelog"):
            os.makedirs(os.path.join(work, os.path.dirname(name)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, name), os.path.join(work, name))
        path = os.path.join(work, "debian", "changelog")
        with open(path) as f:
            rest = f.read().split("\n", 1)[1]
        with open(path, "w") as f:
            f.write(changelog_heading + "\n" + rest)
        p = subprocess.run(["cmake", "-P", os.path.join(work, "cmake", "version.cmake")], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        return p.returncode, p.stdout

    def test_the_changelog_names_the_release_of_version_h(self):
        with open(os.path.join(ROOT, "debian", "changelog")) as f:
            heading = f.readline().rstrip("\n")
        self.assertEqual(self.read_version(heading), (0, ""))

    def test_a_changelog_of_another_release_stops_the_build(self):
        for version in ("9.9.9", "1.0.0-1", ""):
            with self.subTest(version=version):
                code, out = self.read_version(f"corvex-bbs-tools ({version}) unstable; urgency=medium")
                self.assertNotEqual(code, 0)
                self.assertIn(f"debian/changelog's newest entry is release {version}", out)
        code, out = self.read_version("other-package (1.0.0) unstable; urgency=medium")
        self.assertNotEqual(code, 0)
        self.assertIn("does not begin with an entry of corvex-bbs-tools", out)


if __name__ == "__main__":
    unittest.main()
