"""The pages of the sysop's guide (docs/*.md) as plain text for the DOS
archive, to read with TYPE, MORE or EDIT on an 80-column screen: lines of at
most 79 characters, headings underlined, lists and tables laid out as text,
and every link given as the 8.3 name of the archive's file it leads to.

pandoc reads the Markdown and writes the plain text (its "plain" format);
before that, the page's tree is changed here in four ways:
- a link to another page, or to a heading of one, gets the page's name in
  the archive and the heading: Configuration (CONFIGUR.TXT, "Paths on each
  host"); a link to a file the archive does not hold keeps its words only;
- a heading becomes a paragraph underlined with = (level 1), - (2) or ~;
- a table is laid out here, as columns when it fits the page and as one
  block per row when it does not, and set as preformatted text;
- a line of code too long for the page is broken at a blank, the rest
  indented, with a note after the block.
"""
import json
import os
import re
import subprocess
import textwrap

from release_texts import dos_name, plain_typography

WIDTH = 79      # a line of 80 characters would make DOS's screen skip a line
CODE_INDENT = 4  # pandoc's plain text indents preformatted text by four blanks
UNDERLINE = {1: "=", 2: "-"}
PANDOC = ["pandoc", "--columns", str(WIDTH)]

BROKEN_NOTE = "(A line too wide for this page goes on in the more indented lines under it.)"


def _pandoc(source, target, data):
    try:
        p = subprocess.run(PANDOC + ["--from", source, "--to", target], input=data.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    except FileNotFoundError:
        raise SystemExit("dos_guide: pandoc is missing (Debian package pandoc)")
    return p.stdout.decode("utf-8")


def read_tree(markdown):
    return json.loads(_pandoc("gfm", "json", markdown))


# ---- inline text ----------------------------------------------------------

def words_of(text):
    """Text as inline elements, words and the blanks between them (where
    pandoc may break the line)."""
    out = []
    for k, word in enumerate(re.split(r"( )", text)):
        if word == " ":
            out.append({"t": "Space"})
        elif word:
            out.append({"t": "Str", "c": word})
    return out


def text_of(inlines):
    """Inline elements as one line of plain text (for table cells and
    headings)."""
    out = []
    for el in inlines:
        t, c = el["t"], el.get("c")
        if t == "Str":
            out.append(c)
        elif t in ("Space", "SoftBreak", "LineBreak"):
            out.append(" ")
        elif t == "Code":
            out.append(c[1])
        elif t in ("Emph", "Strong", "Strikeout", "Superscript", "Subscript", "SmallCaps", "Underline"):
            out.append(text_of(c))
        elif t == "Quoted":
            q = '"' if c[0]["t"] == "DoubleQuote" else "'"
            out.append(q + text_of(c[1]) + q)
        elif t in ("Link", "Span"):
            out.append(text_of(c[1]))
        elif t == "Image":
            out.append(text_of(c[1]))
        elif t == "Math":
            out.append(c[1])
        elif t == "Note":
            pass
        elif t == "RawInline":
            out.append(c[1])
        else:
            raise SystemExit(f"dos_guide: no plain text for {t}")
    return re.sub(r"\s+", " ", "".join(out)).strip()


def blocks_text(blocks):
    """A table cell's blocks as one line of text."""
    parts = []
    for b in blocks:
        if b["t"] in ("Plain", "Para"):
            parts.append(text_of(b["c"]))
        elif b["t"] == "CodeBlock":
            parts.append(b["c"][1])
        else:
            raise SystemExit(f"dos_guide: a table cell holds a {b['t']}")
    return " ".join(parts)


# ---- the archive's names for links ----------------------------------------

class Pages:
    """The guide's pages: their names in the archive and their headings by
    anchor, to write links out."""

    def __init__(self, names):
        self.names = names        # "configuration.md" -> "CONFIGUR.TXT"
        self.headings = {}        # "configuration.md" -> {"paths-on-each-host": "Paths on each host"}

    def add_headings(self, page, tree):
        found = {}

        def walk(blocks):
            for b in blocks:
                if b["t"] == "Header":
                    found[b["c"][1][0]] = text_of(b["c"][2])
                elif b["t"] in ("BlockQuote", "Div"):
                    walk(b["c"] if b["t"] == "BlockQuote" else b["c"][1])
        walk(tree["blocks"])
        self.headings[page] = found

    def link_words(self, page, target):
        """What follows a link's words: (NAME.TXT, "Heading"), ("Heading"),
        or nothing for a file the archive does not hold."""
        if re.match(r"^[a-z]+:", target):
            return f" ({target})"
        path, _, anchor = target.partition("#")
        if not path:
            path = page
        if "/" in path or path not in self.names:
            return ""
        heading = self.headings.get(path, {}).get(anchor) if anchor else None
        if anchor and heading is None:
            raise SystemExit(f"dos_guide: {page} links to {target}, a heading that is not there")
        where = [] if path == page else [self.names[path]]
        if heading:
            where.append(f'"{heading}"')
        return f" ({', '.join(where)})" if where else ""


def _write_links(inlines, page, pages):
    out = []
    for el in inlines:
        t = el["t"]
        if t == "Link":
            words = _write_links(el["c"][1], page, pages)
            target = el["c"][2][0]
            if target == text_of(words) and re.match(r"^[a-z]+:", target):
                out.append({"t": "Str", "c": target})
            else:
                out.extend(words)
                out.extend(words_of(pages.link_words(page, target)))
        elif t == "Image":
            out.extend(words_of("(picture: " + text_of(el["c"][1]) + ")"))
        elif t == "Code":
            out.extend(words_of(el["c"][1]))   # plain text shows code as it is; long code may then wrap
        elif t in ("Emph", "Strong", "Strikeout", "Superscript", "Subscript", "SmallCaps", "Underline"):
            out.append({"t": t, "c": _write_links(el["c"], page, pages)})
        elif t in ("Quoted", "Span"):
            out.append({"t": t, "c": [el["c"][0], _write_links(el["c"][1], page, pages)]})
        else:
            out.append(el)
    return out


# ---- tables ---------------------------------------------------------------

def _table_rows(c):
    """(heading cells, body rows), each cell as one line of text."""
    _, _, _, thead, tbodies, tfoot = c

    def rows(rs):
        return [[blocks_text(cell[4]) for cell in row[1]] for row in rs]
    head = rows(thead[1])
    body = []
    for tb in tbodies:
        body += rows(tb[2]) + rows(tb[3])
    body += rows(tfoot[1])
    return (head[0] if head else None), body


def lay_out_table(head, body, width):
    """A table as lines of text at most width long: columns two blanks
    apart with a rule under the heading when the widest cells fit; else one
    block per row, its first cell on a line of its own and each other cell
    below it as "heading: text", wrapped and indented (a row's blocks are
    apart by an empty line)."""
    rows = ([head] if head else []) + body
    columns = max(len(r) for r in rows)
    rows = [r + [""] * (columns - len(r)) for r in rows]
    widths = [max(len(r[k]) for r in rows) for k in range(columns)]
    if sum(widths) + 2 * (columns - 1) <= width:
        def line(r):
            return "  ".join(cell.ljust(w) for cell, w in zip(r, widths)).rstrip()
        out = []
        if head:
            out += [line(rows[0]), "  ".join("-" * w for w in widths)]
        return out + [line(r) for r in rows[1 if head else 0:]]
    out = []
    for r in (rows[1:] if head else rows):
        if out:
            out.append("")
        first = (head[0] + ": " if head and head[0] else "") + r[0]
        out += textwrap.wrap(first, width, subsequent_indent="  ", break_long_words=True, break_on_hyphens=False)
        for k in range(1, columns):
            if not r[k]:
                continue
            label = (head[k] + ": ") if head and head[k] else ""
            out += textwrap.wrap(label + r[k], width, initial_indent="    ", subsequent_indent="      ",
                                 break_long_words=True, break_on_hyphens=False)
    return out


# ---- code -----------------------------------------------------------------

def break_code_line(line, width):
    """A line of code as lines at most width long: broken at the last blank
    that fits, the rest indented two more blanks than the line."""
    indent = len(line) - len(line.lstrip(" "))
    out = []
    while len(line) > width:
        cut = line.rfind(" ", indent + 1, width + 1)
        if cut <= indent:
            cut = width
        out.append(line[:cut].rstrip())
        line = " " * (indent + 2) + line[cut:].lstrip()
    return out + [line]


# ---- blocks ---------------------------------------------------------------

def _blocks(blocks, page, pages, indent):
    """The blocks made ready for pandoc's plain text, at indent (the blanks
    a list item's content stands in)."""
    out = []
    for b in blocks:
        t, c = b["t"], b.get("c")
        if t == "Header":
            title = text_of(_write_links(c[2], page, pages))
            out.append({"t": "Para", "c": [{"t": "Str", "c": title}, {"t": "LineBreak"},
                                           {"t": "Str", "c": UNDERLINE.get(c[0], "~") * len(title)}]})
        elif t in ("Para", "Plain"):
            out.append({"t": t, "c": _write_links(c, page, pages)})
        elif t == "CodeBlock":
            room = WIDTH - indent - CODE_INDENT
            lines = c[1].split("\n")
            broken = [part for line in lines for part in break_code_line(line, room)]
            out.append({"t": "CodeBlock", "c": [c[0], "\n".join(broken)]})
            if len(broken) > len(lines):
                out.append({"t": "Para", "c": words_of(BROKEN_NOTE)})
        elif t == "Table":
            head, body = _table_rows(c)
            lines = lay_out_table(head, body, WIDTH - indent - CODE_INDENT)
            out.append({"t": "CodeBlock", "c": [["", [], []], "\n".join(lines)]})
        elif t == "BulletList":
            out.append({"t": t, "c": [_blocks(item, page, pages, indent + 4) for item in c]})
        elif t == "OrderedList":
            out.append({"t": t, "c": [c[0], [_blocks(item, page, pages, indent + 4) for item in c[1]]]})
        elif t == "BlockQuote":
            out.append({"t": t, "c": _blocks(c, page, pages, indent + 2)})
        elif t in ("HorizontalRule", "RawBlock"):
            out.append(b)
        else:
            raise SystemExit(f"dos_guide: {page}: no plain text for a {t}")
    return out


def _table_cells_with_links(tree, page, pages):
    """Links in table cells written out before the cells become text."""
    def fix(blocks):
        for b in blocks:
            if b["t"] in ("Plain", "Para"):
                b["c"] = _write_links(b["c"], page, pages)
    for b in tree["blocks"]:
        if b["t"] == "Table":
            _, _, _, thead, tbodies, tfoot = b["c"]
            for row in thead[1] + [r for tb in tbodies for r in tb[2] + tb[3]] + tfoot[1]:
                for cell in row[1]:
                    fix(cell[4])


def render_pages(docs):
    """{page name: plain text} for every docs/*.md page, and the archive's
    names of the pages."""
    pages_md = sorted(n for n in os.listdir(docs) if n.endswith(".md"))
    pages = Pages({n: dos_name(n) for n in pages_md})
    trees = {}
    for n in pages_md:
        with open(os.path.join(docs, n), encoding="utf-8") as f:
            # Written plainly before the lines are laid out, as "->" is wider than the arrow.
            trees[n] = read_tree(plain_typography(f.read()))
        pages.add_headings(n, trees[n])
    texts = {}
    for n, tree in trees.items():
        _table_cells_with_links(tree, n, pages)
        tree["blocks"] = _blocks(tree["blocks"], n, pages, 0)
        text = _pandoc("json", "plain", json.dumps(tree))
        texts[n] = "\n".join(line.rstrip() for line in text.split("\n"))
    return texts, pages


def title_of(docs, page):
    """The page's first heading."""
    with open(os.path.join(docs, page), encoding="utf-8") as f:
        for line in f:
            if line.startswith("# "):
                return line[2:].strip()
    raise SystemExit(f"dos_guide: {page} has no title")
