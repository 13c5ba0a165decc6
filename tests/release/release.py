"""Where the release files are, for the tests of tests/release: dist/ as
tools/make-release leaves it (or BOARD_DIST), named with the release number."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
for folder in ("tests/dos", "tests/blackbox", "packaging"):
    sys.path.insert(0, os.path.join(ROOT, folder))

from release_texts import version  # noqa: E402

VERSION = version()
DIST = os.environ.get("BOARD_DIST", os.path.join(ROOT, "dist"))
DEB = os.path.join(DIST, f"corvex-bbs-tools_{VERSION}_amd64.deb")
WINDOWS_ZIP = os.path.join(DIST, f"corvex-bbs-tools-{VERSION}-windows.zip")
DOS_ZIP = os.path.join(DIST, f"CBBST{VERSION.replace('.', '')}.ZIP")
DOC = "usr/share/doc/corvex-bbs-tools"
