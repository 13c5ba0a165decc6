#!/usr/bin/env python3
"""Makes the DOS and the Windows release archives (tools/make-release).

  make_archives.py --dos-bin build-dos --windows-bin build-windows/bin --out dist

CBBST<nnn>.ZIP, for a DOS board's file area: 8.3 names only, all in one
folder as PKUNZIP unpacks them; the programs HIDER.COM and COLORIZ.COM;
FILE_ID.DIZ, README.TXT, WHATSNEW.TXT (made from CHANGELOG.md), LICENSE.TXT,
every file of examples/dos/ and every page of docs/ as NAME.TXT, laid out
as plain text for an 80-column screen (dos_guide.py), all text in code page
437 with CR LF line ends.

corvex-bbs-tools-<version>-windows.zip, to unpack into the folder the
programs are to lie in, as the DOS archive is: hider.exe and colorizer.exe
(stripped of their debugging information) beside every file of
examples/windows/ (the batches find the programs beside themselves),
README.TXT, LICENSE.TXT and CHANGELOG.TXT (CR LF), and guide\\ (the pages of
docs/ and their pictures).

The texts under packaging/ carry @VERSION@ (1.0.0) and @DOSVERSION@ (100,
as in the DOS archive's name). Every entry is dated at noon of the release's
date in CHANGELOG.md, so that the same sources give the same archives.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGING = os.path.join(ROOT, "packaging")
sys.path.insert(0, PACKAGING)

from dos_guide import render_pages, title_of  # noqa: E402
from release_texts import changelog_as_text, dos_name, release_date, to_dos_text, version  # noqa: E402


def substitute(text, ver):
    return text.replace("@VERSION@", ver).replace("@DOSVERSION@", ver.replace(".", ""))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Archive:
    """A zip file whose entries are all dated alike and carry DOS's archive
    attribute, as a DOS packer would write them."""

    def __init__(self, path, date):
        self.zip = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9)
        self.stamp = (*date, 12, 0, 0)
        self.names = set()

    def add(self, name, data):
        if name.upper() in self.names:
            raise SystemExit(f"make_archives: two entries named {name}")
        self.names.add(name.upper())
        info = zipfile.ZipInfo(name, self.stamp)
        info.create_system = 0      # MS-DOS: the attributes below are DOS's
        info.external_attr = 0x20   # archive
        info.compress_type = zipfile.ZIP_DEFLATED
        self.zip.writestr(info, data)

    def close(self):
        self.zip.close()


def guide_pages():
    return sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))


def make_dos(dos_bin, out, ver, date):
    path = os.path.join(out, f"CBBST{ver.replace('.', '')}.ZIP")
    if len(os.path.basename(path)) > 12:
        raise SystemExit(f"make_archives: {os.path.basename(path)} is no 8.3 name")
    a = Archive(path, date)
    guide, pages = render_pages(os.path.join(ROOT, "docs"))
    listing = "\n".join(f"  {pages.names[page]:<15}{title_of(os.path.join(ROOT, 'docs'), page)}" for page in guide)
    readme = substitute(read(os.path.join(PACKAGING, "dos", "README.TXT")), ver).replace("@GUIDE@", listing)
    a.add("FILE_ID.DIZ", to_dos_text(substitute(read(os.path.join(PACKAGING, "dos", "FILE_ID.DIZ")), ver)))
    a.add("README.TXT", to_dos_text(readme))
    a.add("HIDER.COM", read_bytes(os.path.join(dos_bin, "HIDER.COM")))
    a.add("COLORIZ.COM", read_bytes(os.path.join(dos_bin, "COLORIZ.COM")))
    for example in sorted(glob.glob(os.path.join(ROOT, "examples", "dos", "*"))):
        a.add(dos_name(os.path.basename(example), keep_extension=True), read_bytes(example))
    a.add("WHATSNEW.TXT", to_dos_text(changelog_as_text(read(os.path.join(ROOT, "CHANGELOG.md")))))
    a.add("LICENSE.TXT", to_dos_text(read(os.path.join(ROOT, "LICENSE"))))
    for page, text in guide.items():
        a.add(pages.names[page], to_dos_text(text))
    a.close()
    return path


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def make_windows(windows_bin, out, ver, date):
    path = os.path.join(out, f"corvex-bbs-tools-{ver}-windows.zip")
    a = Archive(path, date)
    strip = shutil.which("x86_64-w64-mingw32-strip")
    if strip is None:
        raise SystemExit("make_archives: x86_64-w64-mingw32-strip is missing (package binutils-mingw-w64-x86-64)")
    with tempfile.TemporaryDirectory() as work:
        for exe in ("hider.exe", "colorizer.exe"):
            stripped = os.path.join(work, exe)
            subprocess.run([strip, "-o", stripped, os.path.join(windows_bin, exe)], check=True)
            a.add(exe, read_bytes(stripped))
    for example in sorted(glob.glob(os.path.join(ROOT, "examples", "windows", "*"))):
        a.add(os.path.basename(example), read_bytes(example))
    a.add("README.TXT", crlf(substitute(read(os.path.join(PACKAGING, "windows", "README.TXT")), ver)))
    a.add("LICENSE.TXT", crlf(read(os.path.join(ROOT, "LICENSE"))))
    a.add("CHANGELOG.TXT", crlf(changelog_as_text(read(os.path.join(ROOT, "CHANGELOG.md")))))
    for page in guide_pages():
        a.add(f"guide/{os.path.basename(page)}", read_bytes(page))
    for picture in sorted(glob.glob(os.path.join(ROOT, "docs", "images", "*"))):
        a.add(f"guide/images/{os.path.basename(picture)}", read_bytes(picture))
    a.close()
    return path


def release():
    """The release number and its date in CHANGELOG.md."""
    ver = version()
    return ver, release_date(read(os.path.join(ROOT, "CHANGELOG.md")), ver)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--dos-bin", required=True)
    p.add_argument("--windows-bin", required=True)
    p.add_argument("--out", required=True)
    args = p.parse_args()
    ver, date = release()
    os.makedirs(args.out, exist_ok=True)
    for made in (make_dos(args.dos_bin, args.out, ver, date), make_windows(args.windows_bin, args.out, ver, date)):
        print(f"make_archives: {made}")


if __name__ == "__main__":
    main()
