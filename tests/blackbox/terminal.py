"""A program on a pseudo-terminal, and the screen as real terminal emulators
show it: tmux (its cells, colours and scrollback) and pyte."""
import dataclasses
import fcntl
import os
import select
import shutil
import struct
import subprocess
import tempfile
import termios
import time

from build_under_test import require_tool
from programs import FIXED_DATE, command, program_env, Run


def run_on_terminal(program, cwd, date=FIXED_DATE, rows=60, keys=None, key_delay=0.3, timeout=60, args=()):
    """Runs a program on a pseudo-terminal of 80 columns, pressing keys (bytes)
    after key_delay seconds, and returns its output and the screen as tmux
    shows it."""
    with PtyRun(command(program, date, args), rows=rows, cwd=cwd, env=program_env()) as pty_run:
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


