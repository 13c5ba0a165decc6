"""A dry run (--dry-run, /N) on the board's own files: for each board of the
table below, the dry run

  - leaves every file and directory of the board as it was: the names in
    each directory, and each file's bytes, size and time of last writing;
  - shows the real run's console line for line, then its summary, and ends
    with the real run's exit code;
  - says in its summary what the real run, made right after it, then does:
    the slots that leave LASTON.DAT and the callers left (or that it is
    created), the new CALLERS.LOG's lines, the caller lines left out for
    each hidden person, the lines of an older table, the baud texts
    rewritten, the last caller STATUS.DAT gets (or that it is passed over);
  - keeps nothing in the temporary directory afterwards.

The summary expected is worked out here from the board's files before the
real run and after it, not from the programs' own figures. The same tests
run against the Windows build under Wine (tools/test-windows); the DOS build
has its own (tests/dos/test_dos_dry_run.py).
"""
import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

from board import BoardTestCase
from board_layout import RULE_CHAR, crlf
from build_under_test import WINDOWS, dos_path
from programs import command, program_env
from test_faults import HIDDEN, lay_out_colorizer_board, lay_out_hider_board

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
END_MARKER = 17
NOTHING_CHANGED = "Dry run: nothing was changed."


# ---- the boards ----------------------------------------------------------

def sample_board(root):
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_board.py"), root,
                    dos_path(root)], check=True, stdout=subprocess.DEVNULL)


def find(root, name):
    """The path of the board file name (any case) below root."""
    for folder, _, names in os.walk(root):
        for n in names:
            if n.lower() == name:
                return os.path.join(folder, n)
    raise AssertionError(f"{name} is not on the board")


def without(name):
    return lambda root: os.remove(find(root, name))


def read_only(name):
    return lambda root: os.chmod(find(root, name), 0o444)


def bad_colour_number(root):
    """hider's sixth line, the title's colour, is no number."""
    path = os.path.join(root, "vezi_zu.cfg")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[5] = b"12x"
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def laston_directory_missing(root):
    """hider's first line names a directory that is not there."""
    path = os.path.join(root, "vezi_zu.cfg")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[0] += b"\\GONE"
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def changed(lay_out, *changes):
    def make(root):
        lay_out(root)
        for change in changes:
            change(root)
    return make


# name: (program, lay-out, exit code of the real run)
BOARDS = {
    "hider on the rich board": ("hider", lay_out_hider_board, 0),
    "hider creating LASTON.DAT": ("hider", lambda root: lay_out_hider_board(root, with_laston=False), 0),
    "hider on the sample board": ("hider", sample_board, 0),
    "hider passing over STATUS.DAT": ("hider", changed(lay_out_hider_board, without("status.dat")), 0),
    "hider without CALLERS.LOG": ("hider", changed(lay_out_hider_board, without("callers.log")), 0),
    "hider with a read-only CALLERS.LOG": ("hider", changed(lay_out_hider_board, read_only("callers.log")), 5),
    "hider with a bad colour number": ("hider", changed(lay_out_hider_board, bad_colour_number), 106),
    "hider with LASTON.DAT's directory missing": ("hider", changed(lay_out_hider_board, laston_directory_missing), 3),
    "hider without its configuration": ("hider", changed(lay_out_hider_board, without("vezi_zu.cfg")), 0),
    "colorizer on the rich board": ("colorizer", lay_out_colorizer_board, 0),
    "colorizer on the sample board": ("colorizer", sample_board, 0),
    "colorizer without LASTON.DAT": ("colorizer", changed(lay_out_colorizer_board, without("laston.dat")), 0),
    "colorizer with a read-only CALLERS.LOG":
        ("colorizer", changed(lay_out_colorizer_board, read_only("callers.log")), 5),
}


# ---- what a board holds ----------------------------------------------------

def board_picture(root):
    """Every directory below root with its names and time of last writing,
    and every file with its bytes, size, permission bits and time of last
    writing."""
    picture = {}
    for folder, _, names in os.walk(root):
        st = os.stat(folder)
        picture[os.path.relpath(folder, root) + "/"] = (sorted(names), st.st_mtime_ns)
        for n in names:
            path = os.path.join(folder, n)
            st = os.stat(path)
            with open(path, "rb") as f:
                picture[os.path.relpath(path, root)] = (f.read(), st.st_size, stat.S_IMODE(st.st_mode),
                                                        st.st_mtime_ns)
    return picture


def board_file(picture, name):
    """The bytes of board file name (any case) in a picture, None when missing."""
    for path, value in picture.items():
        if not path.endswith("/") and os.path.basename(path).lower() == name:
            return value[0]
    return None


def config_lines(picture, program):
    data = board_file(picture, "vezi_zu.cfg" if program == "hider" else "zudavaz.cfg")
    return [line.decode("cp437") for line in data.split(b"\r\n")] if data is not None else None


# ---- the summary the real run bears out -------------------------------------

def slots(record):
    return [record[k * 161 + 1:k * 161 + 1 + record[k * 161]] for k in range(8)]


def counted(n, one, many):
    return f"{n} {one if n == 1 else many}"


def log_lines(data):
    """The lines of a text file as the programs read it (CR LF line ends, byte
    26 ending the text)."""
    text = data.split(b"\x1a", 1)[0]
    lines = text.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def strip_codes(line):
    return re.sub(rb"\x03.", b"", line, flags=re.S)


def old_log_figures(old_log, hidden):
    """From the log before the run: the caller lines left out for each hidden
    name, the lines of an older table left out, and the baud texts rewritten
    in the lines kept."""
    left_out = dict.fromkeys(hidden, 0)
    table = baud = 0
    for line in log_lines(old_log)[3:]:
        line = strip_codes(line[:100] if b"\x03" not in line[:100] else line)[:100]
        if bytes([END_MARKER]) in line or bytes([RULE_CHAR]) in line:
            table += 1
            continue
        name = next((n for n in hidden if n.encode("cp437") in line), None)
        if name is not None:
            left_out[name] += 1
            continue
        if line[53:58] == b"KB   " or (len(line) >= 57 and line[53:57] == b"9600"):
            baud += 1
    return left_out, table, baud


def hider_summary(before, after, console):
    console = console.replace("\n", "")  # the plain console breaks lines at 80 columns
    cfg = config_lines(before, "hider") or []
    hidden = [n for n in cfg[1:4] if n]
    lines = []
    old_laston, new_laston = board_file(before, "laston.dat"), board_file(after, "laston.dat")
    if "Laston.Dat not found, new file created" in console:
        lines.append("LASTON.DAT: not there: it would be created, with eight empty slots.")
    elif "All done with LASTON.DAT" in console:
        kept = [s for s in slots(new_laston) if s]
        going, k = [], 0
        for number, s in enumerate(slots(old_laston), 1):
            if not s:
                continue
            if k < len(kept) and kept[k] == s:
                k += 1
            else:
                going.append((number, s))
        lines.append(f"LASTON.DAT: {counted(len(going), 'slot', 'slots')} would go, "
                     f"{counted(len(kept), 'caller', 'callers')} left{':' if going else '.'}")
        lines += [f"  slot {number}: {s.decode('cp437')}" for number, s in going]
    else:
        lines.append("LASTON.DAT: left as it is.")
    if "All done with CALLERS.LOG" in console:
        new_log = log_lines(board_file(after, "callers.log"))
        left_out, table, baud = old_log_figures(board_file(before, "callers.log"), hidden)
        lines.append(f"CALLERS.LOG: would be rewritten with {counted(len(new_log), 'line', 'lines')}, "
                     f"{len(new_log) - 6} of them callers;")
        total = sum(left_out.values())
        lines.append(f"  {counted(total, 'caller line', 'caller lines')} left out{':' if total else ';'}")
        lines += [f"    {left_out[n]} for {n}" for n in hidden if total]
        lines.append(f"  {counted(table, 'line', 'lines')} of an older table left out, "
                     f"{counted(baud, 'baud text', 'baud texts')} rewritten.")
        status = board_file(after, "status.dat")
        if status is None:
            lines.append("STATUS.DAT: could not be opened: it would be passed over.")
        else:
            lines.append(f"STATUS.DAT: its last caller would read \"{status[261:261 + status[260]].decode('cp437')}\".")
    else:
        lines += ["CALLERS.LOG: left as it is.", "STATUS.DAT: left as it is."]
    return lines


def colorizer_summary(before, after, console):
    console = console.replace("\n", "")
    if "All done with CALLERS.LOG" not in console:
        return ["CALLERS.LOG: left as it is."]
    n = sum(1 for s in slots(board_file(before, "laston.dat")) if s)
    return [f"CALLERS.LOG: would be replaced by a table of {counted(n, 'caller.', 'callers.')}"]


SUMMARIES = {"hider": hider_summary, "colorizer": colorizer_summary}


def plain_console(lines):
    """Lines as the plain console shows them: broken after every 80th column,
    as the screen breaks them (a line of exactly 80 leaves the next empty)."""
    shown = []
    for line in lines:
        shown += [line[i:i + 80] for i in range(0, len(line), 80)] or [""]
        if line and len(line) % 80 == 0:
            shown.append("")
    return shown


def windows_temporary_files():
    """The dry run's temporary files (DRY*.tmp) in the Wine user's temporary
    directories; none on Linux."""
    prefix = os.environ.get("WINEPREFIX")
    if not WINDOWS or not prefix:
        return []
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "**", "DRY*.tmp"), recursive=True)


# ---- the test -----------------------------------------------------------

class DryRunTest(BoardTestCase):

    def run_program(self, program, root, temp, args=()):
        env = program_env()
        if not WINDOWS:  # Wine finds its server through TMPDIR
            env["TMPDIR"] = temp
        p = subprocess.run(command(program, args=args), cwd=root, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=120)
        self.assertEqual(p.stderr, b"")
        return p.returncode, p.stdout.decode("utf-8").replace("\r\n", "\n")

    def test_every_board(self):
        for name, (program, lay_out, code) in BOARDS.items():
            with self.subTest(name):
                if WINDOWS and "read-only" in name:
                    continue  # tests/windows/test_windows_files.py sets the attribute the Windows way
                self.check_board(name, program, lay_out, code)

    def check_board(self, name, program, lay_out, code):
        root = os.path.join(self.board, re.sub(r"\W+", "-", name))
        os.makedirs(root)
        lay_out(root)
        temp = tempfile.mkdtemp(prefix="dry-run-temp-")
        self.addCleanup(shutil.rmtree, temp, ignore_errors=True)
        before = board_picture(root)

        for args in (["--dry-run"], ["/N"]):
            dry_code, dry = self.run_program(program, root, temp, args)
            self.assertEqual(board_picture(root), before, f"{args[0]} changed the board")
            self.assertEqual(os.listdir(temp), [], "the dry run left its temporary file")
            self.assertEqual(windows_temporary_files(), [], "the dry run left its temporary file")

        real_code, real = self.run_program(program, root, temp)
        after = board_picture(root)
        self.assertEqual(real_code, code, real)
        self.assertEqual(dry_code, real_code, dry)
        self.assertTrue(dry.startswith(real), f"the dry run's console is not the real run's:\n{dry}")
        summary = dry[len(real):].splitlines()
        wanted = ["Dry run: what this run would have changed:",
                  *SUMMARIES[program](before, after, real), NOTHING_CHANGED]
        self.assertEqual(summary, plain_console(wanted))

    def test_dry_run_on_a_terminal(self):
        """On a terminal the dry run's screen is the real run's, cell for cell
        in its colours, then the summary: the heading bright white, the rest
        light grey."""
        from terminal import colors_of, find_row, plain, run_on_terminal
        if WINDOWS:
            self.skipTest("POSIX only: a pseudo-terminal")
        for program in ("hider", "colorizer"):
            with self.subTest(program):
                board = os.path.join(self.board, program)
                sample_board(board)
                dry = run_on_terminal(program, board, args=["--dry-run"], keys=b"\r")
                real = run_on_terminal(program, board, keys=b"\r")
                self.assertEqual((dry.code, real.code), (0, 0))
                self.assertEqual(dry.screen[:len(real.screen)], real.screen)
                heading = dry.screen[find_row(dry.screen, "Dry run: what this run")]
                self.assertEqual(set(colors_of(heading, "Dry run: what this run")), {plain(15)})
                last = dry.screen[find_row(dry.screen, NOTHING_CHANGED)]
                self.assertEqual(set(colors_of(last, NOTHING_CHANGED)), {plain(7)})

    def test_the_readme_shows_the_sample_board_summary(self):
        """The Quick start's example is what hider --dry-run says on the
        sample board."""
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        start = readme.index("   Dry run: what this run would have changed:")
        end = readme.index(NOTHING_CHANGED, start) + len(NOTHING_CHANGED)
        shown = [line[3:] for line in readme[start:end].splitlines()]
        sample_board(self.board)
        code, out = self.run_program("hider", self.board, tempfile.gettempdir(), ["--dry-run"])
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines()[-len(shown):], shown)

    def test_own_failure(self):
        """A temporary directory that cannot take the dry run's copy stops the
        dry run with its own report, not one about the board's files."""
        root = self.board
        lay_out_hider_board(root)
        before = board_picture(root)
        env = program_env()
        env["TMPDIR"] = os.path.join(root, "no such directory")
        p = subprocess.run(command("hider", args=["--dry-run"]), cwd=root, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
        if WINDOWS:
            self.skipTest("Windows names its temporary directory from TMP and TEMP")
        out = p.stdout.decode("utf-8").replace("\r\n", "\n")
        self.assertEqual(p.returncode, 3, out)
        self.assertNotIn("Runtime error", out)
        self.assertTrue(out.endswith("Dry run stopped: error 3 in its own temporary file "
                                     "(No such file or directory).\n" + NOTHING_CHANGED + "\n"), out)
        self.assertEqual(board_picture(root), before)


if __name__ == "__main__":
    import unittest
    unittest.main()
