"""Another program writes to CALLERS.LOG while hider or colorizer makes it
anew: the board appending its caller lines, a log put in its place, the other
program of the pair.

The board opens its log, appends one caller line and closes it again for
every call. Lines that come in while hider rewrites the log go into the new
log like the old ones (rewritten, or left out for a hidden name), before its
closing lines; lines that come after the new log is in place follow its end
marker as the board writes them. None is lost. A log that another program
puts in the old one's place is rewritten from the start; when that keeps
happening the run stops with the run-time error report 032, and the log is
what the other program left. hider and colorizer started together leave the
log that one of their two orders, one after the other, gives.

These tests are real concurrency: separate processes, timed only by what
they see of each other (a line count, the size of the console output), with
generous bounds on every wait.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from board import BoardTestCase
from board_layout import caller_line, code, crlf, laston, status_after, status_record
from build_under_test import WINDOWS, dos_path, posix_only
from programs import command, program_env
from terminal import wait_until
from test_hider import COLORS, HIDDEN, OLD_HEAD, END_MARKER, expected_log, text_lines

TITLE, HEAD, RULE_C, NEW, BAUD, NAME, COL7, NUMBER = COLORS

# The board's side: a process that appends one caller line to the log every
# interval seconds, opening and closing the file each time, until it is sent
# SIGTERM; it then prints how many lines it appended. Each line is the board's
# caller line for one number; every fifth names a hidden person.
APPENDER = r"""
import os, signal, sys, time
path, first, interval = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
stop = False
def on_term(*_):
    global stop
    stop = True
signal.signal(signal.SIGTERM, on_term)
n = 0
while not stop:
    number = first + n
    name = "Ghost Rider" if n % 5 == 4 else f"Board Caller {number}"
    line = f"{number:>5}   {name:<44} 2400    1\r\n".encode()
    fd = os.open(path, os.O_WRONLY | os.O_APPEND)
    os.write(fd, line)
    os.close(fd)
    n += 1
    time.sleep(interval)
print(n)
"""

# A process that puts a new log in the old one's place (a rename over it)
# every interval seconds until SIGTERM: logs[0], logs[1], ... in turn, each
# one written first under a staging name in another directory.
REPLACER = r"""
import os, signal, sys, time
path, stage, interval = sys.argv[1], sys.argv[2], float(sys.argv[3])
logs = sys.argv[4:]
stop = False
def on_term(*_):
    global stop
    stop = True
signal.signal(signal.SIGTERM, on_term)
n = 0
while not stop:
    with open(logs[n % len(logs)], "rb") as f:
        data = f.read()
    with open(stage, "wb") as f:
        f.write(data)
    os.rename(stage, path)
    n += 1
    time.sleep(interval)
print(n)
"""


def board_line(number, name):
    return f"{number:>5}   {name:<44} 2400    1".encode()


def rewritten(line):
    """A caller line of 2400 baud as hider writes it: a colour code before
    columns 1, 7, 9 and 54."""
    return (code(NUMBER) + line[:6] + code(COL7) + line[6:8] + code(NAME) + line[8:53] + code(BAUD) +
            line[53:])


def kept(line):
    return not any(name.encode() in line for name in HIDDEN)


class LogWrittenMeanwhileCase(BoardTestCase):

    def setUp(self):
        super().setUp()
        self.data = self.path("BBS")
        os.makedirs(self.data)
        self.log = os.path.join(self.data, "CALLERS.LOG")
        where = dos_path(self.data)
        self.write("vezi_zu.cfg", crlf(where, *HIDDEN, "My Board", *(str(c) for c in COLORS), where, where))
        self.status = status_record()

    def lay_out(self, log):
        self.write("BBS/LASTON.DAT", laston("812: Caller One, Sample Net"))
        self.write("BBS/STATUS.DAT", self.status)
        self.write("BBS/CALLERS.LOG", log)

    def start(self, program, output):
        with open(output, "wb") as out:
            return subprocess.Popen(command(program), cwd=self.board, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.PIPE, env=program_env())

    def helper(self, script, *args):
        p = subprocess.Popen([sys.executable, "-c", script, *map(str, args)], stdout=subprocess.PIPE)
        self.addCleanup(lambda: p.poll() is None and p.kill())
        return p

    @staticmethod
    def stop(p):
        p.send_signal(signal.SIGTERM)
        out, _ = p.communicate(timeout=30)
        return int(out)

    def finish(self, p, timeout=120):
        _, err = p.communicate(timeout=timeout)
        self.assertEqual(err, b"")
        return p.returncode


@posix_only("on Windows a board that holds the log open keeps it from being replaced (test_windows_sharing); "
            "under Wine the appender's opens are not Windows' own")
class AppendedLinesTest(LogWrittenMeanwhileCase):

    def test_lines_appended_during_the_rewrite_are_all_kept(self):
        callers = [board_line(i, f"Caller {i}") for i in range(1, 300001)]
        old = text_lines(*OLD_HEAD, *callers)
        header = expected_log([]).split(b"\r\n")[:4]
        body_before = [rewritten(line) for line in callers]
        taken_in = 0
        for run in range(3):
            with self.subTest(run=run):
                self.lay_out(old)
                hider = self.start("hider", self.path("hider.out"))
                appender = self.helper(APPENDER, self.log, 10000 + run * 10000, 0.002)
                code_ = self.finish(hider)
                time.sleep(0.05)  # a few more lines after the new log is in place
                count = self.stop(appender)
                self.assertEqual(code_, 0)
                first = 10000 + run * 10000
                appended = [board_line(first + n, "Ghost Rider" if n % 5 == 4 else f"Board Caller {first + n}")
                            for n in range(count)]

                lines = self.read("BBS/CALLERS.LOG").split(b"\r\n")
                self.assertEqual(lines[:4], header)
                marker = lines.index(END_MARKER)
                self.assertEqual(lines[marker - 1], header[3], "the closing rule before the end marker")
                body = lines[4:marker - 1]
                tail = lines[marker + 1:]
                self.assertEqual(tail[-1], b"")  # the last line's CR LF
                tail = tail[:-1]
                present = set(body) | set(tail)
                lost = [a for a in appended if kept(a) and rewritten(a) not in present and a not in present]
                self.assertEqual(len(lost), 0, f"{len(lost)} of {count} appended lines lost")
                self.assertEqual(body[:len(body_before)], body_before)
                # The lines appended before the new log was in place are in it
                # (rewritten, the hidden person's left out), the others follow
                # its end marker as the board wrote them: every line in order.
                inside = len(appended) - len(tail)
                self.assertEqual(tail, appended[inside:], "lines appended after the rewrite")
                self.assertEqual(body[len(body_before):],
                                 [rewritten(line) for line in appended[:inside] if kept(line)],
                                 f"{count} lines appended, {inside} during the rewrite")
                self.assertGreater(len(tail), 0, "the appender outlived the rewrite")
                taken_in += inside
                self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))
                self.assertEqual(sorted(os.listdir(self.data)), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
        self.assertGreater(taken_in, 50, "lines came in while hider rewrote the log")


@posix_only("a sparse log of 4 GiB is a Linux file system's; under Wine the appender's opens are not Windows' own")
class LogPast4GiBTest(LogWrittenMeanwhileCase):
    """A log past 4 GiB: positions in it count in 64 bits, so that the line the
    board appends while hider rewrites it is read on from where the reading
    stopped, not from that place less 4 GiB."""

    def test_a_line_appended_to_a_log_past_4_gib_is_taken_in_once(self):
        head = text_lines(*OLD_HEAD, *(board_line(n, f"Caller {n}") for n in range(1, 4)))
        tail = [board_line(n, f"Caller {n}") for n in range(4, 68)]
        # The hole from the head to 4 GiB reads as one line of zero bytes;
        # the callers after it fill the last 4 KiB.
        with open(self.log, "wb") as f:
            f.write(head)
            f.seek(4 << 30)
            f.write(b"\r\n" + text_lines(*tail))
        self.lay_out_beside_log()
        self.assertGreaterEqual(os.path.getsize(self.log), (4 << 30) + 4096)
        output = self.path("hider.out")
        hider = self.start("hider", output)
        # hider's first output reaches the file at the pause after it has read
        # the whole log: the board's line comes in then.
        wait_until(lambda: os.path.getsize(output) > 0 or hider.poll() is not None, 300, "hider's first output")
        late = board_line(9000, "Late Caller")
        with open(self.log, "ab") as f:
            f.write(late + b"\r\n")
        self.assertEqual(self.finish(hider, timeout=300), 0)
        zeros = rewritten(bytes(100))[:100]
        callers = [board_line(n, f"Caller {n}") for n in range(1, 4)]
        self.assertEqual(self.read("BBS/CALLERS.LOG"),
                         expected_log([*map(rewritten, callers), zeros, *map(rewritten, tail), rewritten(late)]))
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))

    def lay_out_beside_log(self):
        self.write("BBS/LASTON.DAT", laston("812: Caller One, Sample Net"))
        self.write("BBS/STATUS.DAT", self.status)


class ReplacedLogTest(LogWrittenMeanwhileCase):

    def other_log(self, name, first, count):
        """A log put in the board's log's place, with its own callers."""
        path = self.path(name)
        callers = [board_line(i, f"Other Caller {i}") for i in range(first, first + count)]
        with open(path, "wb") as f:
            f.write(text_lines(*OLD_HEAD, *callers))
        return path, callers

    def test_a_log_replaced_during_the_rewrite_is_rewritten_anew(self):
        callers = [board_line(i, f"Caller {i}") for i in range(1, 300001)]
        self.lay_out(text_lines(*OLD_HEAD, *callers))
        other, other_callers = self.other_log("other.log", 500000, 2000)
        out = self.path("hider.out")
        hider = self.start("hider", out)
        # Well into the rewrite: the console has shown thousands of lines.
        wait_until(lambda: os.path.getsize(out) > 1000000 or hider.poll() is not None, 60,
                   "hider to be well into the rewrite")
        self.assertIsNone(hider.poll(), "hider was still rewriting")
        os.rename(other, self.log)
        self.assertEqual(self.finish(hider), 0)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), expected_log([rewritten(c) for c in other_callers]))
        with open(out, "rb") as f:
            console = f.read().decode("utf-8")
        self.assertEqual(console.count("CALLERS.LOG was changed by another program, starting again."), 1)
        self.assertTrue(console.rstrip().endswith("All done with CALLERS.LOG"), console[-300:])
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))
        self.assertEqual(sorted(os.listdir(self.data)), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])

    def test_a_log_that_keeps_being_replaced_stops_the_run(self):
        logs = [self.other_log(f"other-{k}.log", 500000 + k * 100000, 20000)[0] for k in range(3)]
        with open(logs[0], "rb") as f:
            self.lay_out(f.read())
        os.makedirs(self.path("stage"))
        out = self.path("hider.out")
        laid_out = os.stat(self.log).st_ino
        replacer = self.helper(REPLACER, self.log, self.path("stage/next.log"), 0.005, *logs)
        # hider starts once the replacer has put its first log in place.
        wait_until(lambda: os.stat(self.log).st_ino != laid_out, 10, "the replacer")
        hider = self.start("hider", out)
        code_ = self.finish(hider)
        self.stop(replacer)
        with open(out, "rb") as f:
            console = f.read().decode("utf-8")
        self.assertEqual(code_, 32, console[-500:])
        self.assertEqual(console.count("CALLERS.LOG was changed by another program, starting again."), 3)
        report = f"Runtime error 032 at CloseFile {dos_path(self.data)}\\callers.log (another program changed the file)."
        self.assertTrue(console.rstrip().endswith(report), console[-300:])
        # The log is one the other program put there, byte for byte.
        log = self.read("BBS/CALLERS.LOG")
        self.assertIn(log, [self.read(os.path.relpath(p, self.board)) for p in logs])
        self.assertEqual(self.read("BBS/STATUS.DAT"), self.status)
        self.assertEqual(sorted(os.listdir(self.data)), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])


class BothProgramsAtOnceTest(LogWrittenMeanwhileCase):
    """hider and colorizer on one board: LASTON.DAT with a hidden caller
    (its name in the case hider looks for in the log), a long old log."""

    SLOTS = ("812: Caller One, Sample Net", "77: Sysop #1", "5: Caller Three #9")

    def lay_out_both(self, root, old):
        os.makedirs(os.path.join(root, "BBS"), exist_ok=True)
        where = dos_path(os.path.join(root, "BBS"))
        files = {"vezi_zu.cfg": crlf(where, *HIDDEN, "My Board", *(str(c) for c in COLORS), where, where),
                 "zudavaz.cfg": crlf("My Board", "1", "2", "3", "4", "5", "6", "7", where),
                 "BBS/LASTON.DAT": laston(*self.SLOTS), "BBS/STATUS.DAT": self.status, "BBS/CALLERS.LOG": old}
        for name, data in files.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)

    def run_in(self, root, program):
        p = subprocess.run(command(program), cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, env=program_env(), timeout=120)
        self.assertEqual((p.returncode, p.stderr), (0, b""))

    def board_after(self, root):
        with open(os.path.join(root, "BBS/CALLERS.LOG"), "rb") as f:
            log = f.read()
        with open(os.path.join(root, "BBS/LASTON.DAT"), "rb") as f:
            return log, f.read()

    def test_hider_and_colorizer_started_together(self):
        old = text_lines(*OLD_HEAD, *(board_line(i, f"Caller {i}") for i in range(1, 60001)))
        serial = {}
        for order in (("hider", "colorizer"), ("colorizer", "hider")):
            root = tempfile.mkdtemp(prefix="serial-", dir=self.board)
            self.lay_out_both(root, old)
            for program in order:
                self.run_in(root, program)
            serial[order] = self.board_after(root)
        self.assertNotEqual(serial[("hider", "colorizer")], serial[("colorizer", "hider")])
        alone = []
        for program in ("hider", "colorizer"):
            root = tempfile.mkdtemp(prefix="alone-", dir=self.board)
            self.lay_out_both(root, old)
            self.run_in(root, program)
            alone.append(self.board_after(root)[0])
        outcomes = []

        def together(delay):
            """Starts colorizer delay seconds after hider; checks the board
            they leave and returns what came of it: the order the log shows
            (None for neither) and both exit codes."""
            got = []
            with self.subTest(delay=delay):
                root = tempfile.mkdtemp(prefix="both-", dir=self.board)
                self.lay_out_both(root, old)
                # The consoles go to files, so that neither program waits
                # for its output to be read.
                started = {}
                for name in ("hider", "colorizer"):
                    if name == "colorizer":
                        time.sleep(delay)
                    with open(os.path.join(root, name + ".out"), "wb") as out:
                        started[name] = subprocess.Popen(command(name), cwd=root, stdin=subprocess.DEVNULL,
                                                         stdout=out, stderr=subprocess.PIPE, env=program_env())
                shown = {}
                for name, p in started.items():
                    _, err = p.communicate(timeout=120)
                    self.assertEqual(err, b"")
                    with open(os.path.join(root, name + ".out"), "rb") as f:
                        shown[name] = (p.returncode, f.read().decode("utf-8"))
                codes = {name: c for name, (c, _) in shown.items()}
                after = self.board_after(root)
                order = next((o for o, state in serial.items() if state == after), None)
                outcome = (order and order[0][0] + order[1][0], codes["hider"], codes["colorizer"])
                outcomes.append((delay, *outcome))
                got.append(outcome)
                listing = sorted(os.listdir(os.path.join(root, "BBS")))
                shutil.rmtree(root)
                if codes == {"hider": 0, "colorizer": 0}:
                    self.assertIsNotNone(order, "the log is that of one order, one program after the other")
                else:
                    # One of them stopped with its report, the log as the other
                    # left it. On Windows the log that hider holds open while it
                    # reads cannot be replaced: colorizer's commit is refused (5).
                    refused = 5 if WINDOWS else 32
                    self.assertIn(sorted(codes.values()), ([0, 32], [0, refused]),
                                  {n: (c, text[-300:]) for n, (c, text) in shown.items()})
                    stopped, number = next((n, c) for n, c in codes.items() if c != 0)
                    self.assertIn(f"Runtime error {number:03d} at CloseFile", shown[stopped][1][-300:])
                    self.assertTrue(order is not None or after[0] in alone, after[0][:300])
                self.assertEqual(listing, ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
            return got[0] if got else None

        # From both at once to hider done before colorizer has begun; then,
        # in 51 steps, the stretch before the first delay at which hider's
        # commit came first: where colorizer's commit meets hider's.
        coarse = [(delay, together(delay)) for delay in
                  (0, 0.025, 0.05, 0.075, 0.1, 0.125, 0.15, 0.175, 0.2, 0.3, 0.4, 0.6, 0.8, 1.2, 1.6)]
        first = next((k for k in range(1, len(coarse)) if coarse[k][1] == ("hc", 0, 0)), len(coarse) - 1)
        low, high = coarse[first - 1][0], coarse[first][0]
        for k in range(51):
            together(round(low + (high - low) * k / 50, 4))
        failed = sum(1 for (_, order, h, c) in outcomes if order is None and h == c == 0)
        print(f"\nhider and colorizer together, {len(outcomes)} runs, {failed} with neither order: {outcomes}",
              file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
