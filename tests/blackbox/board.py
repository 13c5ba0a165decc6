"""Shared helpers for the black-box tests, and for the Windows and DOS suites
that drive their builds with them: a scratch board directory, the board's
file layouts, running the built programs as a sysop does (with a fixed date),
a program on a pseudo-terminal, the screen as real terminal emulators (tmux,
pyte) show it, and the conditions under which a test is skipped (not root, a
tool missing)."""
import atexit
import contextlib
import dataclasses
import fcntl
import glob
import os
import select
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import termios
import threading
import time
import unittest

# A suite started in the background by a script ("./run-tests & ./run-tests &")
# inherits Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT) ignored, as a shell without job
# control gives every background command, and the programs keep a signal
# ignored that they were started with (as under nohup). They are run as from
# a terminal, where those signals end them: the default is put back here, in
# the process that starts them all.
if signal.getsignal(signal.SIGINT) == signal.SIG_IGN:
    signal.signal(signal.SIGINT, signal.default_int_handler)
if signal.getsignal(signal.SIGQUIT) == signal.SIG_IGN:
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BIN = os.environ.get("BOARD_BIN", os.path.join(ROOT, "build", "bin"))
TEST_BIN = os.environ.get("BOARD_TEST_BIN", os.path.join(ROOT, "build", "tests"))

# The same tests drive other builds of the programs through these knobs; the
# defaults are the native POSIX build. The Windows build runs under Wine
# (tools/test-windows): BOARD_RUNNER="/usr/lib/wine/wine64" (a command put in
# front of every program, split at blanks), BOARD_EXE_SUFFIX=".exe", and
# BOARD_DRIVE="Z" (the drive letter under which the programs see this host's
# root, for dos_path).
RUNNER = os.environ.get("BOARD_RUNNER", "").split()
EXE_SUFFIX = os.environ.get("BOARD_EXE_SUFFIX", "")
DRIVE = os.environ.get("BOARD_DRIVE", "C")
# The programs are Windows executables: permission bits, owners, symbolic
# links, a scratch root (chroot) and the terminal (pty) are not theirs.
WINDOWS = EXE_SUFFIX.lower() == ".exe"
# The programs are another architecture's Linux programs (arm64, armhf), run
# through qemu-user: BOARD_RUNNER="qemu-arm -U LD_PRELOAD" (tools/test-
# architectures; the preloaded libfaketime fakes the emulator's clock, which
# is the program's). What the emulator's own process adds (its memory, the
# libraries it loads) is not the program's.
EMULATED = bool(RUNNER) and not WINDOWS


def posix_only(reason):
    """Skips a test (or a test class) of a POSIX-only feature when the
    programs under test are the Windows build."""
    return unittest.skipIf(WINDOWS, f"POSIX only: {reason}")


def is_root():
    return hasattr(os, "geteuid") and os.geteuid() == 0


def root_only(reason):
    """Skips a test (or a test class) that needs root, as in CI, saying why."""
    return unittest.skipUnless(is_root(), reason)


def require_tool(name):
    """The path of the program name; skips the running test when it is not
    installed."""
    path = shutil.which(name)
    if path is None:
        raise unittest.SkipTest(f"{name} is not installed")
    return path


def needs_tool(name):
    """Skips a test (or a test class) when the program name is not installed."""
    return unittest.skipIf(shutil.which(name) is None, f"{name} is not installed")


# The programs under test are built with the sanitizers (./run-tests --sanitize).
SANITIZED = os.environ.get("BOARD_SANITIZE", "").upper() in ("1", "ON", "TRUE")


def program_file(program):
    """The built program's file: BIN/program, with the executables' suffix."""
    return os.path.join(BIN, program + EXE_SUFFIX)


def runnable(exe):
    """The words that run the program file exe as this host runs the
    programs under test: through RUNNER, when there is one."""
    return [*RUNNER, exe]

# The date every run sees unless a test says otherwise: a Monday.
FIXED_DATE = "2026-12-21 10:00:00"

RULE_CHAR = 196


# ---- the board's file layouts -------------------------------------------

def slot(text, length=None, rest=b""):
    """One LASTON.DAT slot: length byte, text, then filler up to 161 bytes.
    length overrides the length byte (a damaged slot); rest is what lies past
    the text (the board leaves old bytes there)."""
    if isinstance(text, str):
        text = text.encode("cp437")
    body = (text + rest)[:160]
    body += bytes(160 - len(body))
    return bytes([len(text) if length is None else length]) + body


def laston(*texts):
    """A LASTON.DAT record of up to eight slot texts (or ready-made slots)."""
    slots = [t if isinstance(t, bytes) and len(t) == 161 else slot(t) for t in texts]
    slots += [slot(b"")] * (8 - len(slots))
    assert len(slots) == 8
    return b"".join(slots)


def crlf(*lines):
    """Text lines as the board writes them, each ended by CR LF."""
    out = b""
    for line in lines:
        if isinstance(line, str):
            line = line.encode("cp437")
        out += line + b"\r\n"
    return out


def caller_line(number, column7, name, baud, today, new_user=False):
    """A caller line in the board's CALLERS.LOG columns: call number 1-5,
    column 7, name 9-52, baud 54-58, calls today 60-62, "<New User>" at 64."""
    line = f"{number:>5} {column7} {name:<44} {baud:<5} {today:>3}"
    if new_user:
        line += " <New User>"
    return line.encode("cp437")


def code(n):
    """The board's colour code for colour number n: byte 3 and its digits."""
    return b"\x03" + str(n).encode()


def dos_path(path):
    """A host directory in the DOS form a sysop would configure: C:\\tmp\\x
    (the drive is BOARD_DRIVE)."""
    return DRIVE + ":" + os.path.abspath(path).replace("/", "\\")


# ---- a scratch board ----------------------------------------------------

def snapshot(top, modes=True):
    """Every file below top with its bytes (and permission bits), to compare
    a board before and after a run."""
    files = {}
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            files[os.path.relpath(path, top)] = (data, stat.S_IMODE(os.lstat(path).st_mode)) if modes else data
    return files


def _root_board_files():
    names = ("laston.dat", "callers.log", "status.dat")
    return sorted(n for n in os.listdir("/") if n.lower() in names or n.lower().startswith("callers.log."))


class BoardTestCase(unittest.TestCase):
    """Each test gets a fresh scratch directory, self.board."""

    def setUp(self):
        self.board = tempfile.mkdtemp(prefix="board-")
        self.addCleanup(shutil.rmtree, self.board, ignore_errors=True)
        # An empty configured directory means the root: no test may leave a
        # board file there (runs that need one use a ScratchRoot).
        before = _root_board_files()
        self.addCleanup(lambda: self.assertEqual(_root_board_files(), before,
                                                 "a test left a board file in the host's root directory"))

    def path(self, name):
        return os.path.join(self.board, name)

    def write(self, name, data):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(self.path(name))

    def listing(self, sub=""):
        return sorted(os.listdir(self.path(sub) if sub else self.board))

    def row_starting(self, screen, text):
        """The row of a terminal screen that starts with text (checked)."""
        row = screen[find_row(screen, text)]
        self.assertTrue(row_text(row).startswith(text), row_text(row))
        return row


# ---- running the programs -----------------------------------------------

@dataclasses.dataclass
class Run:
    code: int
    output: bytes          # everything the program wrote to standard output
    screen: list = None    # rows of Cells when run on a terminal

    @property
    def text(self):
        """The plain output (redirected console) as text."""
        return self.output.decode("utf-8")


FAKETIME_LIB = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))),
                    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1")


def _sweep_faketime_leftovers():
    """libfaketime keeps a shared-memory clock and a semaphore per process in
    /dev/shm, named after the process id, and removes them only when the
    process ends through exit(); the programs end through _exit(). Those of
    processes that are gone are removed here, so test runs don't fill
    /dev/shm."""
    for path in glob.glob("/dev/shm/faketime_shm_*") + glob.glob("/dev/shm/sem.faketime_sem_*"):
        pid = path.rsplit("_", 1)[-1]
        if pid.isdigit() and not os.path.exists(f"/proc/{pid}"):
            try:
                os.unlink(path)
            except OSError:
                pass


atexit.register(_sweep_faketime_leftovers)


def _env():
    env = dict(os.environ)
    # faketime preloads itself; a sanitizer runtime must then not insist on
    # coming first.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    env.pop("FAKETIME", None)
    return env


def faked_date(date, speed=50):
    """The words that put a command under a fixed start date with libfaketime,
    its clock running speed times fast (x50 also shortens hider's one-second
    pause). The library is preloaded directly: the faketime wrapper names a
    semaphore after its own process id, and one left behind by a killed
    wrapper makes a later wrapper with the same id fail."""
    clock = f"@{date}" + (f" x{speed}" if speed else "")
    return ["env", f"LD_PRELOAD={FAKETIME_LIB}", f"FAKETIME={clock}"]


_programs_for_any_user = []


def program_for_any_user(program):
    """A copy of the built program that every user may run: the build lies
    where the checkout does, and a checkout in root's home (mode 0700) is
    out of other users' reach. The copies live in one directory of the
    process's own, removed at its end."""
    if not _programs_for_any_user:
        where = tempfile.mkdtemp(prefix="board-programs-")
        atexit.register(shutil.rmtree, where, ignore_errors=True)
        os.chmod(where, 0o755)
        _programs_for_any_user.append(where)
    copy = os.path.join(_programs_for_any_user[0], program + EXE_SUFFIX)
    if not os.path.exists(copy):
        shutil.copy2(program_file(program), copy + ".part")
        os.chmod(copy + ".part", 0o755)
        os.rename(copy + ".part", copy)
    return copy


def command(program, date=FIXED_DATE, args=(), any_user=False):
    """The command line of a built program under a fixed date, with args;
    any_user: of a copy that every user may run (program_for_any_user)."""
    exe = program_for_any_user(program) if any_user else program_file(program)
    if date is None:
        return [*runnable(exe), *args]
    return [*faked_date(date), *runnable(exe), *args]


def run(program, cwd, date=FIXED_DATE, stdin=subprocess.DEVNULL, timeout=60, args=()):
    """Runs a program with its console redirected to a pipe."""
    p = subprocess.run(command(program, date, args), cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=_env(), timeout=timeout)
    if p.stderr:
        raise AssertionError(f"{program} wrote to standard error:\n{p.stderr.decode(errors='replace')}")
    return Run(p.returncode, p.stdout)


def run_with_open_held(program, cwd, path, nth, meanwhile):
    """Runs program with its console on a pipe while strace holds the nth
    open of path back for a second, and meanwhile() runs beside it, so that
    a file can be changed at exactly that moment. Skips without strace."""
    require_tool("strace")
    hold = ["-e", "trace=openat", "-e", f"inject=openat:delay_enter=1000000:when={nth}", "-P", path]
    beside = threading.Thread(target=meanwhile)
    beside.start()
    try:
        p = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", *hold, *command(program)], cwd=cwd,
                           env=_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60)
    finally:
        beside.join(30)
    return Run(p.returncode, p.stdout)


def run_on_terminal(program, cwd, date=FIXED_DATE, rows=60, keys=None, key_delay=0.3, timeout=60, args=()):
    """Runs a program on a pseudo-terminal of 80 columns, pressing keys (bytes)
    after key_delay seconds, and returns its output and the screen as tmux
    shows it."""
    with PtyRun(command(program, date, args), rows=rows, cwd=cwd, env=_env()) as pty_run:
        started = time.monotonic()
        pressed = keys is None

        def ended():
            nonlocal pressed
            if not pressed and time.monotonic() - started >= key_delay:
                os.write(pty_run.master, keys)
                pressed = True
            return pty_run.proc.poll() is not None

        pty_run.wait_until(ended, timeout, f"the end of {program}")
        pty_run.read_for(0.2)
        output = bytes(pty_run.out)
        code = pty_run.proc.returncode
    return Run(code, output, terminal_screen(output, rows))


def wait_until(condition, timeout, what, between=lambda: time.sleep(0.002), detail=lambda: ""):
    """Looks at condition() until it holds, calling between() after each look
    that fails; after timeout seconds fails, naming what it waited for (and
    the detail() of that moment)."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {timeout} s for {what}{detail()}")
        between()


def take_terminal():
    """In the child, after setsid: the pty on standard input becomes its
    controlling terminal."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class PtyRun:
    """A command on a fresh pseudo-terminal of 80 columns and rows lines: its
    controlling terminal, in a session of its own, as a shell's foreground
    job has it. What it writes collects in out; before holds the terminal's
    settings from before the run. Use it in a with statement (or close it)."""

    def __init__(self, args, rows=25, cwd=None, env=None, stderr=None, pass_fds=()):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.out = bytearray()
        self.proc = subprocess.Popen(
            args, cwd=cwd, env=env, stdin=self.slave, stdout=self.slave,
            stderr=self.slave if stderr is None else stderr,
            start_new_session=True, preexec_fn=take_terminal, pass_fds=pass_fds)

    def read_for(self, seconds):
        """Collects output for up to seconds, less when none comes for that long."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            self.out += os.read(self.master, 65536)

    def wait_until(self, condition, timeout=20, what="the condition"):
        """Collects output until condition() holds; fails after timeout seconds."""
        wait_until(condition, timeout, what, between=lambda: self.read_for(0.01),
                   detail=lambda: f"; output so far: {bytes(self.out)!r}")

    def raw(self):
        """Whether the terminal is in raw (non-canonical) mode now."""
        return not termios.tcgetattr(self.slave)[3] & termios.ICANON

    def settings_kept(self):
        """Whether the terminal's settings are as they were before the run."""
        return termios.tcgetattr(self.slave) == self.before

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        if self.proc.stderr:
            self.proc.stderr.close()
        os.close(self.master)
        os.close(self.slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# ---- the screen as a terminal emulator shows it -------------------------

@dataclasses.dataclass(frozen=True)
class Cell:
    char: str
    fg: int      # DOS colour 0-15, or None for the terminal's default
    bg: int      # DOS colour 0-7, or None
    blink: bool


# ANSI colour bits are red 1, green 2, blue 4; DOS's are blue 1, green 2,
# red 4. The swap is its own inverse.
_ANSI_TO_DOS = [0, 4, 2, 6, 1, 5, 3, 7]


def terminal_screen(output, rows=60):
    """Replays output in tmux (80 columns) and returns the screen's rows,
    scrollback included, as lists of Cells with trailing blanks dropped."""
    return tmux_screen(output, rows)[0]


def tmux_screen(output, rows=60, before=(), ask=None, timeout=30):
    """Replays output in a tmux pane of 80 columns and rows lines (the bytes as
    they are: no line feed becomes CR LF) once the tmux commands before (each
    a list of words) have run. Returns the rows, scrollback included, as
    lists of Cells with trailing blanks dropped, and what display-message
    shows for the format ask afterwards (None without). Skips without tmux."""
    require_tool("tmux")
    work = tempfile.mkdtemp(prefix="screen-")
    try:
        raw = os.path.join(work, "raw")
        with open(raw, "wb") as f:
            f.write(output)
        sock = f"board-{os.getpid()}-{time.time_ns()}"
        tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
        shell = f"tmux -L {sock} wait-for go; stty -onlcr; cat {raw}; tmux -L {sock} wait-for -S shown; sleep 60"
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", str(rows), "sh", "-c", shell],
                       check=True)
        try:
            for step in (*before, ["wait-for", "-S", "go"]):
                subprocess.run(tmux + step, check=True)
            subprocess.run(tmux + ["wait-for", "shown"], check=True, timeout=timeout)
            answer = None
            if ask is not None:
                answer = subprocess.run(tmux + ["display-message", "-p", ask], check=True,
                                        stdout=subprocess.PIPE).stdout.decode().rstrip("\n")
            captured = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-S", "-", "-E", "-"],
                                      check=True, stdout=subprocess.PIPE).stdout
        finally:
            subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return _parse_capture(captured.decode("utf-8")), answer


def _parse_capture(text):
    rows = []
    fg = bg = None
    blink = False
    row = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\x1b" and text.startswith("[", i + 1):
            end = i + 2
            while end < len(text) and not ("@" <= text[end] <= "~"):
                end += 1
            if text[end] == "m":
                params = [int(p) if p else 0 for p in text[i + 2:end].split(";")]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg = bg = None
                        blink = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = _ANSI_TO_DOS[p - 30]
                    elif 90 <= p <= 97:
                        fg = _ANSI_TO_DOS[p - 90] + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = _ANSI_TO_DOS[p - 40]
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                        n = params[k + 2]
                        value = _ANSI_TO_DOS[n % 8] + (8 if n >= 8 else 0)
                        if p == 38:
                            fg = value
                        else:
                            bg = value
                        k += 2
                    k += 1
            i = end + 1
            continue
        if c == "\n":
            rows.append(row)
            row = []
        else:
            row.append(Cell(c, fg, bg, blink))
        i += 1
    if row:
        rows.append(row)
    for r in rows:
        while r and r[-1].char == " ":
            r.pop()
    while rows and not rows[-1]:
        rows.pop()
    return rows


def row_text(row):
    return "".join(c.char for c in row)


def screen_text(screen):
    return [row_text(r) for r in screen]


def find_row(screen, text):
    """Index of the first row that holds text."""
    for i, r in enumerate(screen):
        if text in row_text(r):
            return i
    raise AssertionError(f"{text!r} is not on the screen:\n" + "\n".join(screen_text(screen)))


def plain(fg, bg=0, blink=False):
    """A cell's colours as cells() gives them."""
    return (fg, bg, blink)


def cells(row, start, count=None):
    """The set of (fg, bg, blink) of count cells of row from start (to the
    end without count)."""
    part = row[start:] if count is None else row[start:start + count]
    return {(c.fg, c.bg, c.blink) for c in part}


def colors_of(row, text):
    """The (fg, bg, blink) of each character of text where it stands in row."""
    s = row_text(row)
    at = s.find(text)
    if at < 0:
        raise AssertionError(f"{text!r} not in row {s!r}")
    return [(c.fg, c.bg, c.blink) for c in row[at:at + len(text)]]


# ---- pyte, a second terminal emulator -------------------------------------

# The DOS colour numbers 0-7 by the names pyte gives the ANSI colours.
DOS_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def emulate(output, rows=25):
    """Feeds output to pyte (Debian package python3-pyte) on a screen of 80
    columns and rows lines; returns the screen and the stream. pyte keeps no
    blink flag: blink (SGR 5, off 25) goes into the strikethrough flag
    (blink(cell)), which the programs never set. What the terminal would
    answer into the keyboard collects in screen.answers."""
    import pyte  # only the terminal tests need it

    class Screen(pyte.Screen):
        def __init__(self, *args):
            super().__init__(*args)
            self.answers = ""

        def select_graphic_rendition(self, *attrs, **kwargs):
            attrs = [9 if a == 5 else 29 if a == 25 else a for a in attrs]
            super().select_graphic_rendition(*attrs, **kwargs)

        def write_process_input(self, data):
            self.answers += data

    screen = Screen(80, rows)
    stream = pyte.ByteStream(screen)
    stream.feed(output)
    return screen, stream


def blink(cell):
    """Whether a cell of emulate's screen blinks."""
    return cell.strikethrough


# ---- real disks, mounts and roots (root only) ------------------------------

class SmallDisk:
    """A real, tiny tmpfs mounted for a test (root only); unusable otherwise."""

    def __init__(self, size="64k"):
        self.path = tempfile.mkdtemp(prefix="full-disk-")
        self.mounted = False
        if is_root():
            r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", self.path],
                               stderr=subprocess.PIPE)
            self.mounted = r.returncode == 0

    def fill(self, leave=0):
        """Fills the disk, leaving about leave bytes free."""
        with open(os.path.join(self.path, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 1024)
            except OSError:
                pass
        if leave:
            os.truncate(os.path.join(self.path, "filler"), os.path.getsize(os.path.join(self.path, "filler")) - leave)

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.path])
        shutil.rmtree(self.path, ignore_errors=True)


def small_disk(test, size="64k"):
    """A SmallDisk for test, removed after it; skips the test when it cannot
    be mounted (root only)."""
    disk = SmallDisk(size)
    test.addCleanup(disk.close)
    if not disk.mounted:
        test.skipTest("a small real disk (tmpfs) needs root and mount")
    return disk


@contextlib.contextmanager
def read_only_mount(path):
    """path (a file or a directory) read-only for everybody, root included:
    a read-only bind mount of it over itself (root only)."""
    subprocess.run(["mount", "--bind", path, path], check=True)
    try:
        subprocess.run(["mount", "-o", "remount,ro,bind", path], check=True)
        yield
    finally:
        subprocess.run(["umount", path], check=True)


def scratch_root(test, program):
    """A ScratchRoot for program, removed after test; skips the test where
    none can be made: the Windows build, not root, or a sanitized build (its
    runtime needs /proc, which the scratch root lacks)."""
    if WINDOWS:
        test.skipTest("POSIX only: a root of its own (chroot)")
    if not is_root():
        test.skipTest("a root of its own (chroot) needs root")
    if SANITIZED:
        test.skipTest("the sanitizer runtime needs /proc, which the scratch root lacks")
    if EMULATED:
        test.skipTest("the emulator and the programs' own C library would have to be in the scratch root")
    root = ScratchRoot(program)
    test.addCleanup(root.close)
    return root


class ScratchRoot:
    """A directory that becomes "/" for one run of a program (root only,
    through chroot): the program, the shared libraries it and libfaketime
    need, and whatever board files a test writes there. A configuration that
    leaves a directory empty means the root; this keeps such runs away from
    the real one."""

    def __init__(self, program):
        self.program = program
        self.path = tempfile.mkdtemp(prefix="board-root-")
        exe = os.path.join(BIN, program)
        shutil.copy(exe, os.path.join(self.path, program))
        shutil.copy(FAKETIME_LIB, os.path.join(self.path, "libfaketime.so.1"))
        listed = subprocess.run(["ldd", exe, FAKETIME_LIB], stdout=subprocess.PIPE, check=True)
        for word in listed.stdout.decode().split():
            if word.startswith("/") and os.path.isfile(word):
                os.makedirs(self.path + os.path.dirname(word), exist_ok=True)
                shutil.copy(word, self.path + word)

    def run(self):
        p = subprocess.run(["/" + self.program], preexec_fn=lambda: (os.chroot(self.path), os.chdir("/")),
                           env={"LD_PRELOAD": "/libfaketime.so.1", "FAKETIME": f"@{FIXED_DATE} x50"},
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if p.stderr:
            raise AssertionError(p.stderr.decode(errors="replace"))
        return Run(p.returncode, p.stdout)

    def write(self, name, data):
        path = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()

    def files(self, names=("callers.log", "laston.dat", "status.dat", "vezi_zu.cfg", "zudavaz.cfg")):
        """The board files in the scratch root, whatever the case of their names."""
        return sorted(n for n in os.listdir(self.path) if n.lower() in names)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)

