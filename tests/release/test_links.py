"""Every link in every document a release file ships leads to something that
same release file ships: the Debian package, the tree "cmake --install"
makes, and the Windows archive, each unpacked into a scratch directory.

A link is a Markdown link or picture, [text](target) or ![text](target), in a
.md or .txt file: a relative target must name a file or folder of the tree
(the part after "#" a heading of the page it names); web addresses are not
followed. A manual page names the guide and the examples by their installed
paths: each such path must be in the tree."""
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from release import DEB, ROOT, WINDOWS_ZIP  # first: it sets the paths

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
INSTALLED_PATH = re.compile(r"/usr/share/doc/corvex-bbs-tools/[^\s,;)]*")


def heading_anchor(heading):
    """The anchor a Markdown page gives a heading: lower case, blanks as "-",
    other punctuation left out."""
    text = re.sub(r"[`*_]", lambda m: "_" if m.group(0) == "_" else "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(page):
    with open(page, encoding="utf-8") as f:
        return {heading_anchor(m.group(1)) for m in re.finditer(r"(?m)^#+ (.*)$", f.read())}


def documents(tree):
    for folder, _, names in os.walk(tree):
        for name in names:
            if name.lower().endswith((".md", ".txt")) or re.search(r"\.[1-9](\.gz)?$", name):
                yield os.path.join(folder, name)


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    return data.decode("utf-8", errors="replace")


def broken_links(tree, usr):
    """(document, target) for every link in the tree's documents that leads
    nowhere; usr: the folder of the tree that stands for /usr, or None."""
    broken = []
    for doc in documents(tree):
        text = read_text(doc)
        shown = os.path.relpath(doc, tree)
        if re.search(r"\.[1-9](\.gz)?$", doc):
            for path in INSTALLED_PATH.findall(text):
                if usr is None or not os.path.exists(os.path.join(usr, path[len("/usr/"):])):
                    broken.append((shown, path))
            continue
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue  # a web address
            path, _, anchor = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
            inside = os.path.commonpath([os.path.realpath(where), os.path.realpath(tree)]) == os.path.realpath(tree)
            if not inside or not os.path.exists(where):
                broken.append((shown, target))
            elif anchor and (not where.endswith(".md") or anchor not in anchors(where)):
                broken.append((shown, target))
    return broken


class LinkTest(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="links-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def assert_links_resolve(self, tree, usr, least):
        self.assertGreaterEqual(len(list(documents(tree))), least, "the tree holds the documents")
        self.assertEqual(broken_links(tree, usr), [])

    def test_debian_package(self):
        if not os.path.exists(DEB):
            raise AssertionError(f"{DEB} is missing: run tools/make-release")
        subprocess.run(["dpkg-deb", "-x", DEB, self.work], check=True)
        self.assert_links_resolve(self.work, os.path.join(self.work, "usr"), 10)

    def test_install_tree(self):
        prefix = os.path.join(self.work, "usr")
        subprocess.run(["cmake", "--install", os.path.join(ROOT, "build-release"), "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.assert_links_resolve(self.work, prefix, 10)

    def test_windows_archive(self):
        if not os.path.exists(WINDOWS_ZIP):
            raise AssertionError(f"{WINDOWS_ZIP} is missing: run tools/make-release")
        with zipfile.ZipFile(WINDOWS_ZIP) as z:
            z.extractall(self.work)
        self.assert_links_resolve(self.work, None, 5)

    def test_a_link_that_leads_nowhere_is_found(self):
        # The check itself: a page with a good link, a missing file, a
        # missing heading, and a way out of the tree.
        os.makedirs(os.path.join(self.work, "tree", "docs"))
        with open(os.path.join(self.work, "outside.md"), "w") as f:
            f.write("# Out\n")
        with open(os.path.join(self.work, "tree", "docs", "a.md"), "w") as f:
            f.write("# The `vezi_zu.cfg` (hider)\n[ok](a.md#the-vezi_zucfg-hider) [web](https://example.org/x)\n"
                    "[gone](b.md) [no heading](a.md#nothing) ![out](../../outside.md)\n")
        self.assertEqual(broken_links(os.path.join(self.work, "tree"), None),
                         [("docs/a.md", "b.md"), ("docs/a.md", "a.md#nothing"), ("docs/a.md", "../../outside.md")])


if __name__ == "__main__":
    unittest.main()
