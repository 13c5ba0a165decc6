"""The texts of the release archives: the release number, the changelog as
plain text, and text for DOS (code page 437, CR LF, 8.3 names). Used by
make_archives.py and by the tests of the release files."""
import os
import re
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Typography a Markdown page may hold that code page 437 lacks.
_PLAIN = {"\u2014": "--", "\u2013": "-", "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
          "\u2026": "...", "\u2192": "->", "\u2190": "<-", "\u00a0": " ", "\u2022": "*"}


def version():
    """The release number, from the one line that holds it."""
    with open(os.path.join(ROOT, "common", "version.h")) as f:
        return re.search(r'BoardVersion\[\] = "([0-9]+\.[0-9]+\.[0-9]+)"', f.read()).group(1)


def release_date(changelog, ver):
    """(year, month, day) of the release's heading in CHANGELOG.md."""
    m = re.search(r"^## \[" + re.escape(ver) + r"\] - (\d{4})-(\d{2})-(\d{2})$", changelog, re.M)
    if m is None:
        raise SystemExit(f"CHANGELOG.md has no heading for release {ver}")
    return tuple(int(g) for g in m.groups())


def plain_typography(text):
    """text with the typography code page 437 lacks written plainly (a dash
    as --, an arrow as ->)."""
    for wide, plain in _PLAIN.items():
        text = text.replace(wide, plain)
    return text


def to_dos_text(text):
    """text in code page 437 with CR LF line ends; a character the code page
    lacks is written plainly, or fails the release."""
    text = plain_typography(text).replace("\r\n", "\n")
    try:
        data = text.encode("cp437")
    except UnicodeEncodeError as e:
        raise SystemExit(f"no code page 437 character for {text[e.start:e.end]!r}")
    return data.replace(b"\n", b"\r\n")


def dos_name(name, keep_extension=False):
    """An 8.3 name for a file: the stem in capitals cut to 8 characters, and
    .TXT (or its own extension, which must then fit)."""
    stem, ext = os.path.splitext(name)
    stem = re.sub(r"[^A-Z0-9_-]", "", stem.upper())[:8]
    ext = ext.upper() if keep_extension else ".TXT"
    if not stem or len(ext) > 4 or not re.fullmatch(r"\.[A-Z0-9_-]{0,3}", ext):
        raise SystemExit(f"no 8.3 name for {name}")
    return stem + ext


def _inline(line):
    line = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", line)   # [text](link)
    return line.replace("**", "").replace("`", "")


def changelog_as_text(markdown, width=78):
    """CHANGELOG.md as a plain text file of lines at most width long:
    headings underlined, emphasis and code marks taken out, links written
    out, and each paragraph and list item wrapped anew."""
    out = []
    block = []  # the lines of the paragraph or list item being read

    def flush():
        if block:
            text = _inline(" ".join(part.strip() for part in block))
            bullet = block[0].startswith("- ")
            out.extend(textwrap.wrap(text[2:] if bullet else text, width, initial_indent="- " if bullet else "",
                                     subsequent_indent="  " if bullet else "", break_long_words=False,
                                     break_on_hyphens=False))
            block.clear()

    for line in markdown.replace("\r\n", "\n").split("\n"):
        m = re.match(r"^(#+) (.*)$", line)
        if m:
            flush()
            title = _inline(m.group(2)).replace("[", "").replace("]", "")
            out += [title, ("=" if len(m.group(1)) <= 2 else "-") * len(title)]
        elif not line.strip():
            flush()
            out.append("")
        else:
            if line.startswith("- "):
                flush()
            block.append(line)
    flush()
    return "\n".join(out).rstrip("\n") + "\n"
