"""The POSIX console on a real terminal emulator and on a pipe.

console_demo (tests/tools/console_demo.cpp) runs on a pseudo-terminal of
80x25; everything it writes goes through pyte, and the cells, colours and the
terminal settings are checked as a user would see them. The same program on a
pipe must write plain text lines laid out like the screen.
"""

import datetime
import os
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import build_under_test as under_test
from programs import program_env
import terminal
from terminal import DOS_COLOURS, blink, emulate

DEMO = os.path.join(under_test.TEST_BIN, "console_demo" + under_test.EXE_SUFFIX)
TIMEOUT = 20

# Glyphs of the bytes 0-31 on the PC screen (byte 0 shows as a blank).
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
CONTROLS = (7, 8, 10, 13)

# The demo's screen, row by row (see console_demo.cpp).
EXPECTED_ROWS = [
    "ABCDEFGHIJKLMNOP",
    "abcdefgh",
    "B ─",
    "←[2J",
    "".join(LOW_GLYPHS[b] for b in range(32) if b not in CONTROLS),
    bytes(range(128, 192)).decode("cp437"),
    bytes(range(192, 256)).decode("cp437"),
    "aX",
    "Z Y",
    "W" * 80,
    "W",
    "end",
]


# A stand-in for a job-control shell: it runs the demo as the foreground
# process group of the terminal (so that Ctrl-Z stops it, which the kernel
# does not do to a group without a parent in the session), writes its pid to
# the pipe fd argv[1], and ends with its exit status. Unlike a shell, it never
# touches the terminal settings itself.
JOB_SHELL = """
import os, signal, sys
tell, demo = int(sys.argv[1]), sys.argv[2:]
pid = os.fork()
if pid == 0:
    os.close(tell)
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execvp(demo[0], demo)
os.write(tell, b"%d" % pid)
os.close(tell)
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
"""


class DemoOnPty(terminal.PtyRun):
    """console_demo on a fresh 80x25 pseudo-terminal; with job_shell, run by
    the stand-in for a job-control shell, its pid in job."""

    def __init__(self, *args, job_shell=False):
        command, fds = [*under_test.runnable(DEMO), *args], ()
        if job_shell:
            pid_r, pid_w = os.pipe()
            command, fds = [sys.executable, "-c", JOB_SHELL, str(pid_w), *command], (pid_w,)
        super().__init__(command, rows=25, pass_fds=fds)
        if job_shell:
            os.close(pid_w)
            with os.fdopen(pid_r, "rb") as pipe:
                self.job = int(pipe.read())

    def job_state(self):
        with open("/proc/%d/stat" % self.job) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]

    def wait_until(self, condition):
        super().wait_until(condition, TIMEOUT)

    def finish(self):
        self.wait_until(lambda: self.proc.poll() is not None)
        self.read_for(0.2)
        return self.proc.returncode

    def screen(self):
        return emulate(bytes(self.out), 25)[0]

    def close(self):
        if getattr(self, "job", None):
            try:
                os.kill(self.job, signal.SIGKILL)
            except ProcessLookupError:
                pass
        super().close()


def demo(*args, **kwargs):
    """console_demo with its console on a pipe, run as programs.py runs the
    programs (under Wine for the Windows build)."""
    return subprocess.run([*under_test.runnable(DEMO), *args], stdout=subprocess.PIPE, env=program_env(), timeout=60, **kwargs)


class RedirectedConsoleChecks:
    """The console on a pipe, the same for every host's console_demo
    (tests/windows runs them on the Windows build)."""

    def test_plain_text_on_pipe(self):
        done = demo(stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0)
        self.assertEqual([b for b in done.stdout if b < 32 or b == 127], [10] * len(EXPECTED_ROWS))
        self.assertEqual(done.stdout.decode("utf-8").split("\n"), EXPECTED_ROWS + [""])

    def test_no_keyboard_does_not_wait(self):
        for stdin in (subprocess.DEVNULL, "closed"):
            with self.subTest(stdin=stdin):
                closed = stdin == "closed"
                done = demo("wait", stdin=None if closed else stdin,
                            preexec_fn=(lambda: os.close(0)) if closed else None)
                self.assertEqual((done.returncode, done.stdout), (0, b"press a key\ndone\n"))


def rows(screen):
    return [line.rstrip(" ") for line in screen.display]


class TerminalTest(RedirectedConsoleChecks, unittest.TestCase):
    def run_pty(self, *args, **kwargs):
        run = DemoOnPty(*args, **kwargs)
        self.addCleanup(run.close)
        return run

    def test_screen_on_terminal(self):
        run = self.run_pty()
        self.assertEqual(run.finish(), 0)
        screen = run.screen()
        self.assertEqual(rows(screen), EXPECTED_ROWS + [""] * (25 - len(EXPECTED_ROWS)))
        for f in range(16):
            cell = screen.buffer[0][f]
            self.assertEqual((cell.fg, cell.bold, cell.bg, blink(cell)),
                             (DOS_COLOURS[f & 7], f >= 8, "black", False), "foreground %d" % f)
        for b in range(8):
            cell = screen.buffer[1][b]
            self.assertEqual((cell.fg, cell.bold, cell.bg), ("white", True, DOS_COLOURS[b]), "background %d" % b)
        blinking, box = screen.buffer[2][0], screen.buffer[2][2]
        self.assertEqual((blinking.fg, blinking.bold, blink(blinking)), ("red", True, True))
        self.assertEqual((box.data, box.fg, box.bold, blink(box)), ("─", "white", False, False))
        self.assertIn(b"\x07", run.out)  # the bell rang
        self.assertEqual((screen.cursor.attrs.fg, screen.cursor.attrs.bg), ("default", "default"))
        self.assertEqual(termios.tcgetattr(run.slave), run.before)

    def test_waits_for_a_key(self):
        run = self.run_pty("wait")
        run.wait_until(run.raw)
        run.read_for(0.3)
        self.assertIsNone(run.proc.poll())
        self.assertNotIn(b"done", run.out)
        os.write(run.master, b"q")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(rows(run.screen())[:3], ["press a key", "done", ""])  # the key is not echoed
        self.assertEqual(termios.tcgetattr(run.slave), run.before)

    def test_signal_while_waiting_restores_the_terminal(self):
        # Every signal that ends a process, from the keyboard (Ctrl-C, Ctrl-\\)
        # or from kill, a timer or a limit.
        ends = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
                signal.SIGALRM, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGPOLL,
                signal.SIGPWR, signal.SIGRTMIN, signal.SIGRTMAX)
        for sig in ends:
            with self.subTest(signal=signal.Signals(sig).name):
                if under_test.EMULATED and sig == signal.SIGRTMIN:
                    self.skipTest("qemu-user keeps this machine's first real-time signal for itself")
                run = self.run_pty("wait")
                run.wait_until(lambda: run.raw() and b"press a key" in run.out)
                attrs = run.screen().cursor.attrs
                # The prompt's colours are in force while it waits.
                self.assertEqual((attrs.fg, attrs.bold, blink(attrs)), ("brown", True, True))
                if sig == signal.SIGINT:
                    os.write(run.master, b"\x03")  # Ctrl-C on the keyboard: not a key, an interrupt
                elif sig == signal.SIGQUIT:
                    os.write(run.master, b"\x1c")  # Ctrl-\ on the keyboard: quit
                else:
                    run.proc.send_signal(sig)
                self.assertEqual(run.finish(), -sig)
                attrs = run.screen().cursor.attrs
                self.assertEqual((attrs.fg, attrs.bg, attrs.bold, blink(attrs)), ("default", "default", False, False))
                self.assertEqual(termios.tcgetattr(run.slave), run.before)
                self.assertNotIn(b"done", run.out)

    def test_ctrl_z_while_waiting(self):
        run = self.run_pty("wait", job_shell=True)
        run.wait_until(lambda: run.raw() and b"press a key" in run.out)
        os.write(run.master, b"\x1a")  # Ctrl-Z
        run.wait_until(lambda: run.job_state() == "T")
        run.read_for(0.2)
        # Stopped: the terminal has its own settings and colours back.
        self.assertEqual(termios.tcgetattr(run.slave), run.before)
        attrs = run.screen().cursor.attrs
        self.assertEqual((attrs.fg, attrs.bold, blink(attrs)), ("default", False, False))
        os.kill(run.job, signal.SIGCONT)
        run.wait_until(run.raw)  # waiting again, keys unechoed
        self.assertIsNone(run.proc.poll())
        os.write(run.master, b"q")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(rows(run.screen())[:3], ["press a key", "done", ""])
        self.assertEqual(termios.tcgetattr(run.slave), run.before)

    def test_stopped_with_output_waiting(self):
        # Stopped while a line waits in the console's buffer: the terminal gets
        # its own colours while stopped, and continued, the waiting line shows
        # in the colours it was written in.
        run = self.run_pty("stop", job_shell=True)
        run.wait_until(lambda: run.job_state() == "T")
        run.read_for(0.2)
        self.assertNotIn(b"done", run.out)
        os.kill(run.job, signal.SIGCONT)
        self.assertEqual(run.finish(), 0)
        screen = run.screen()
        self.assertEqual(rows(screen)[:4], ["red one", "red two", "done", ""])
        for row in (0, 1):
            cell = screen.buffer[row][0]
            self.assertEqual((cell.fg, cell.bold, cell.bg), ("red", True, "black"), rows(screen)[row])
        done = screen.buffer[2][0]
        self.assertEqual((done.fg, done.bold), ("white", False))

    def test_pause_directory_date_and_report(self):
        with tempfile.TemporaryDirectory(prefix="board dir ") as where:
            days = [datetime.date.today().isoformat()]
            start = time.monotonic()
            done = subprocess.run([*under_test.runnable(DEMO), "system"], cwd=where, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  timeout=TIMEOUT)
            self.assertGreaterEqual(time.monotonic() - start, 0.3)
            days.append(datetime.date.today().isoformat())
            self.assertEqual(done.returncode, 3)
            lines = done.stdout.decode("utf-8").split("\n")
            self.assertEqual(lines[:2], ["wait", "C:" + os.path.realpath(where).replace("/", "\\")])
            self.assertIn(lines[2], days)
            self.assertEqual(lines[3:], ["Runtime error 002 at C:\\←[2J¢.", ""])
        self.assertEqual(subprocess.run([*under_test.runnable(DEMO), "system"], cwd="/", stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        timeout=TIMEOUT).stdout.split(b"\n")[1], b"C:\\")
        # On a terminal, what was written shows before the pause.
        run = self.run_pty("system")
        run.wait_until(lambda: b"wait" in run.out)
        seen = time.monotonic()
        self.assertEqual(run.finish(), 3)
        self.assertGreater(time.monotonic() - seen, 0.15)


if __name__ == "__main__":
    unittest.main()
