"""Running the DOS programs (HIDER.COM, COLORIZ.COM) inside DOSBox, headless.

A scratch board directory (BoardTestCase's self.board) is mounted as drive
C:, and a second scratch directory as drive D: holds the programs, the two
test helpers (PUSHKEY.COM, SAVESCR.COM) and what a run leaves for the test:
the exit code, taken from ERRORLEVEL into D:\\RC.TXT, the console output
redirected to D:\\OUT.TXT, or the text screen with its attribute bytes in
D:\\SCREEN.BIN. DOSBox takes its DOS date from the host clock when it starts,
so it runs under faketime.

run_session below is the one place that starts DOSBox: the DOS tests,
tools/compare-builds, tools/make-screenshots and the performance tools
(tools/perf/) all run their sessions through it.
"""
import dataclasses
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "blackbox"))

from board import BoardTestCase, snapshot  # noqa: E402  (the black-box tests' scratch board)
from programs import FIXED_DATE, faked_date  # noqa: E402

DOS_BIN = os.environ.get("BOARD_DOS_BIN", os.path.join(ROOT, "build-dos"))
PROGRAMS = {"hider": "HIDER.COM", "colorizer": "COLORIZ.COM"}
HELPERS = ("PUSHKEY.COM", "SAVESCR.COM")

SCREEN_ROWS = 25
SCREEN_COLUMNS = 80

CONFIG = """[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core={core}
cycles={cycles}
{cputype}[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
"""


def dosbox_config(cycles="max", core="normal", cpu=None):
    """DOSBox's configuration, up to its [autoexec] section: a 16 MiB SVGA
    machine, no sound, and the CPU core, speed and type given."""
    return CONFIG.format(core=core, cycles=cycles, cputype="" if cpu is None else f"cputype={cpu}\n")


def errorlevel_ladder(target):
    """Batch lines that write the exit code of the command before them to
    target. IF ERRORLEVEL k holds for every code of k or more, so the tests
    go from 255 down; only the ECHO that runs may name the file (a
    redirection on an IF line would create it whether the IF holds or not)."""
    lines = [f"IF ERRORLEVEL {k} GOTO CODE{k}" for k in range(255, -1, -1)]
    for k in range(256):
        lines += [f":CODE{k}", f"ECHO {k}>{target}", "GOTO CODED"]
    lines.append(":CODED")
    return lines


@dataclasses.dataclass
class Cell:
    char: int   # the byte shown (code page 437)
    attr: int   # its attribute: bits 0-3 foreground, 4-6 background, 7 blink

    @property
    def fg(self):
        return self.attr & 0x0F

    @property
    def bg(self):
        return (self.attr >> 4) & 0x07

    @property
    def blink(self):
        return bool(self.attr & 0x80)


@dataclasses.dataclass
class DosRun:
    code: int
    output: bytes = b""     # the redirected console (code page 437, CR LF lines)
    screen: list = None     # 25 rows of 80 Cells, when run on the screen
    cursor: tuple = None    # (row, column) after the run

    @property
    def lines(self):
        """The redirected console as text lines (the last, empty piece after
        the final CR LF dropped)."""
        text = self.output.decode("cp437")
        self.assert_crlf(text)
        parts = text.split("\r\n")
        assert parts[-1] == "", f"the output does not end with CR LF: {parts[-1]!r}"
        return parts[:-1]

    @staticmethod
    def assert_crlf(text):
        bare = text.replace("\r\n", "")
        assert "\r" not in bare and "\n" not in bare, "a line end other than CR LF"

    def row_text(self, r):
        return bytes(c.char for c in self.screen[r]).decode("cp437").rstrip()

    def screen_text(self):
        return [self.row_text(r) for r in range(len(self.screen))]

    def find_row(self, text):
        for r in range(len(self.screen)):
            if text in self.row_text(r):
                return r
        raise AssertionError(f"{text!r} is not on the screen:\n" + "\n".join(self.screen_text()))

    def attrs_of(self, r, text):
        """The attribute of each character of text where it stands in row r."""
        at = self.row_text(r).find(text)
        if at < 0:
            raise AssertionError(f"{text!r} not in row {self.row_text(r)!r}")
        return [c.attr for c in self.screen[r][at:at + len(text)]]


def dosbox_available():
    return shutil.which("dosbox") is not None and shutil.which("faketime") is not None


def programs_built():
    return all(os.path.exists(os.path.join(DOS_BIN, n)) for n in (*PROGRAMS.values(), *HELPERS))


def run_dos(board, program, cwd="\\", date=FIXED_DATE, on_screen=False, stdin_nul=True, freesize=None,
            before=(), timeout=120, args="", programs=None, cpu=None, helpers=None, require_code=True):
    """Runs program ("hider" or "colorizer") in DOSBox with board as C: and
    cwd (a DOS directory on C:) as its current directory.

    Redirected (the default): standard output goes to a file, standard input
    comes from NUL (so the key wait returns at once) unless stdin_nul is
    False. on_screen: the program writes to the BIOS screen; a key press is
    put in the keyboard buffer first, and the screen is read back after.
    freesize: megabytes of free space DOSBox reports for C:. before: batch
    lines to run first (on C:, in cwd). args: the command tail typed after the
    program's name (" /?"). programs: the directory to take the programs
    from, instead of the build's; helpers: the one to take the test helpers
    from. cpu: DOSBox's cputype ("386": an 80386, on which the 486's
    instructions are invalid opcodes). require_code: a session that leaves
    no exit code fails (else its DosRun's code is None)."""
    copies = {}
    for name in PROGRAMS.values():
        copies[name] = os.path.join(programs if programs is not None else DOS_BIN, name)
    exe = "D:\\" + PROGRAMS[program] + args
    lines = ["c:", f"cd {cwd}", *before]
    if on_screen:
        lines += ["D:\\PUSHKEY.COM", exe, *errorlevel_ladder("D:\\RC.TXT"), "D:\\SAVESCR.COM"]
    else:
        redirect = " < NUL" if stdin_nul else ""
        lines += [f"{exe}{redirect} > D:\\OUT.TXT", *errorlevel_ladder("D:\\RC.TXT")]
    return _run_in_dosbox(board, lines, copies, date, freesize=freesize, timeout=timeout, cpu=cpu,
                          screen=on_screen, helpers=helpers, require_code=require_code)


def run_dos_batch(drive_c, command, path="Z:\\", date=FIXED_DATE, timeout=120):
    """Runs one command line (such as CALL C:\\BBS\\TOOLS\\EVENT.BAT) in
    DOSBox with drive_c as C:, from C:\\ and with path as the PATH, as the
    board's event batch would, and returns the ERRORLEVEL it leaves and the
    screen after it: what the sysop sees in the morning."""
    lines = ["c:", "cd \\", f"PATH {path}", "CLS", command, *errorlevel_ladder("D:\\RC.TXT"), "D:\\SAVESCR.COM"]
    return _run_in_dosbox(drive_c, lines, {}, date, timeout=timeout, screen=True)


def _run_in_dosbox(drive_c, lines, copies, date, freesize=None, timeout=120, cpu=None, screen=False, helpers=None,
                   require_code=True):
    """Runs the batch lines in DOSBox with drive_c as C: and on D: the test
    helpers (of helpers, by default the build's) and the files of copies
    (name on D: -> host path); reads back the exit code, D:\\OUT.TXT and,
    with screen, D:\\SCREEN.BIN."""
    files = {name: os.path.join(helpers or DOS_BIN, name) for name in HELPERS}
    files.update(copies)
    session = run_session(drive_c, lines, files, date=date, cpu=cpu, freesize=freesize, timeout=timeout,
                          collect=("RC.TXT", "OUT.TXT", "SCREEN.BIN"))
    code, data = session.files["RC.TXT"], session.files["SCREEN.BIN"]
    for missing, what in ((code is None, "exit code"), (screen and data is None, "screen")):
        if missing and require_code:
            raise AssertionError(f"DOSBox left no {what}:\n" + session.log.decode(errors="replace")[-2000:])
    run = DosRun(None if code is None else int(code.strip()))
    if session.files["OUT.TXT"] is not None:
        run.output = session.files["OUT.TXT"]
    if screen and data is not None:
        cells = data[:SCREEN_ROWS * SCREEN_COLUMNS * 2]
        run.screen = [[Cell(cells[(r * SCREEN_COLUMNS + c) * 2], cells[(r * SCREEN_COLUMNS + c) * 2 + 1])
                       for c in range(SCREEN_COLUMNS)] for r in range(SCREEN_ROWS)]
        run.cursor = (data[-2], data[-1])
    return run


@dataclasses.dataclass
class Session:
    status: int    # DOSBox's own exit status
    log: bytes     # what DOSBox wrote to its standard output and error
    files: dict    # name -> the bytes the session left on D: under that name (None: none)


def run_session(drive_c, lines, files=None, date=FIXED_DATE, cycles="max", core="normal", cpu=None, freesize=None,
                timeout=120, collect=()):
    """The one way every suite and tool runs DOSBox: the batch lines in a
    headless DOSBox with drive_c as C: and a scratch D: holding files (name
    on D: -> host path), the lines' last step ending DOSBox. Returns DOSBox's
    exit status and output, and the bytes of each file named in collect that
    the session left on D:.

    date: the host clock at the start, from which DOSBox takes its DOS date
    (under faketime, running at the host's pace: DOSBox paces its emulation
    by the host clock); None leaves the clock alone. cycles: DOSBox's
    emulated speed ("max", or "fixed 3000" for times that are the same from
    run to run); core: its CPU core; cpu: its cputype, when not its own.
    freesize: megabytes of free space DOSBox reports for C:."""
    harness = tempfile.mkdtemp(prefix="dos-harness-")
    try:
        for name, path in (files or {}).items():
            shutil.copy(path, os.path.join(harness, name))
        mount = f"mount c {drive_c}" + (f" -freesize {freesize}" if freesize is not None else "")
        # The steps are a batch file on D: (DOSBox's own AUTOEXEC has room for
        # a few lines only); its EXIT ends DOSBox.
        with open(os.path.join(harness, "RUN.BAT"), "wb") as f:
            f.write("".join(line + "\r\n" for line in ["@ECHO OFF", *lines, "exit"]).encode("cp437"))
        conf = os.path.join(harness, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(dosbox_config(cycles, core, cpu) + "\n".join([mount, f"mount d {harness}", "D:\\RUN.BAT"]) + "\n")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=harness)
        env.pop("FAKETIME", None)
        clock = [] if date is None else faked_date(date, speed=None)
        p = subprocess.run([*clock, "dosbox", "-conf", conf, "-noconsole"], cwd=harness, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        left = {}
        for name in collect:
            path = os.path.join(harness, name)
            left[name] = None
            if os.path.exists(path):
                with open(path, "rb") as f:
                    left[name] = f.read()
        return Session(p.returncode, p.stdout, left)
    finally:
        shutil.rmtree(harness, ignore_errors=True)


class DosBoardCase(BoardTestCase):
    """A scratch board (drive C: in DOSBox) for the DOS programs."""

    @classmethod
    def setUpClass(cls):
        if not dosbox_available():
            raise AssertionError("dosbox and faketime are needed (Debian packages dosbox, faketime)")
        if not programs_built():
            raise AssertionError(f"the DOS programs are not built in {DOS_BIN}: run tools/build-dos")

    def snapshot(self):
        """Every file of the board with its bytes, by relative path."""
        return snapshot(self.board, modes=False)
