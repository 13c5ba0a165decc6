"""Where the release files are, for the tests of tests/release: dist/ as
tools/make-release leaves it (or BOARD_DIST), named with the release number,
and how this machine runs each Debian package's programs."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
for folder in ("tests/dos", "tests/blackbox", "packaging"):
    sys.path.insert(0, os.path.join(ROOT, folder))

from release_texts import version  # noqa: E402

VERSION = version()
DIST = os.environ.get("BOARD_DIST", os.path.join(ROOT, "dist"))
# The Debian packages, one per architecture; amd64 is this machine's.
ARCHITECTURES = ("amd64", "arm64", "armhf")
DEBS = {arch: os.path.join(DIST, f"corvex-bbs-tools_{VERSION}_{arch}.deb") for arch in ARCHITECTURES}
DEB = DEBS["amd64"]
SOURCE_PACKAGE = os.path.join(DIST, "source", f"corvex-bbs-tools_{VERSION}.dsc")
WINDOWS_ZIP = os.path.join(DIST, f"corvex-bbs-tools-{VERSION}-windows.zip")
DOS_ZIP = os.path.join(DIST, f"CBBST{VERSION.replace('.', '')}.ZIP")
DOC = "usr/share/doc/corvex-bbs-tools"


def runner(arch):
    """The words put in front of a program of the package for arch to run it
    here: none for amd64, the emulator of the cross build's CMake toolchain
    file (cmake/linux-<arch>.cmake) for the others."""
    if arch == "amd64":
        return []
    with open(os.path.join(ROOT, "cmake", f"linux-{arch}.cmake")) as f:
        return re.search(r"^set\(CMAKE_CROSSCOMPILING_EMULATOR (.*)\)$", f.read(), re.M).group(1).split()
