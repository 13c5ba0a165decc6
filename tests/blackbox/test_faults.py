"""No single failing file operation damages the board's files.

hider and colorizer are run whole, on real files, as test programs that are
the real program with a fault-injecting layer over the host's file calls
(tests/support/fault_host.h). A first run of a rich sample board counts and
traces every file call (open, read, write, seek, close, the replacement's
begin, guard and commit, the state of a file); then the board is laid out afresh for each call i and the
program run with call i failing: once with an I/O error (30 for a read, 29
for every other call), once with a full disk (101) where the call writes.
The calls that a run stopped by a failure still makes before it ends (the
old bytes of a record put back over a failed write) fail in turn the same
way, in runs of their own beside the first failure, which the run then
still reports.

After each run:
  - the exit code and the console are those of the failing operation: the
    run-time error report "Runtime error NNN at " with the injected number and
    exit code NNN, or the board's foreseen path for that open (a missing
    configuration, a missing CALLERS.LOG or LASTON.DAT, a STATUS.DAT that is
    passed over, a close whose outcome colorizer ignores), and what the console
    showed before it is what a complete run shows;
  - LASTON.DAT, CALLERS.LOG and STATUS.DAT are each byte for byte as before
    the run or as the complete run leaves them: as before when the failure
    came before the file was first written, as after when it came after its
    last call, one or the other in between;
  - no other file is left in any board directory (no temporary file).

The fault points come from the trace of the complete run, so a file call
that the code gains is covered without a change here.

A dry run (--dry-run) is proven the same way, its failures injected into the
calls its file layer makes below it (to the board's files and to its own
scratch file): at every one, every board file and directory is exactly as
before, nothing is left in the temporary directory, the exit code is 0 or
the injected number, and the console is the complete dry run's up to the
failure's own report, ending with the dry run's closing line.
"""
import concurrent.futures
import dataclasses
import os
import shutil
import subprocess
import sys
import unittest

from board import BoardTestCase
from board_layout import caller_line, crlf, slot, status_record
from build_under_test import BIN, TEST_BIN, dos_path, runnable
from programs import FIXED_DATE, faked_date, program_env
from terminal import PtyRun, terminal_screen

BOARD_FILES = ("laston.dat", "callers.log", "status.dat")
CONFIG_NOT_FOUND = "Config file not found, please read the docs."

# A copy of the board per run; same-length names keep the console's line
# breaks alike.
COPY_NAME = "run-{:05d}"


# ---- the sample boards ----------------------------------------------------

HIDDEN = ("Sysop Rook", "Co-Sysop", "Ezra Voss")

NAMES = ("Ada Quill", "Sysop Rook", "Bram Ostler", "sysop rook", "Cyd Marrow", "Co-Sysop",
         "Dot Pellam", "Ezra Voss", "Fern Alder", "Gil Hawthorn")
BAUDS = ("KB", "9600", "2400", "14400", "28800")


def long_caller_log(lines=700):
    """The board's log: a title (longer than one read of the text buffer, so
    that the first line end is found only after a second read), an empty line,
    the heading, then caller lines with hidden names in the exact case (left
    out) and in other cases (kept), both baud texts that are rewritten, new
    users, colour codes, an over-long line, one of the rules a rewritten log
    holds, and byte 26 at the end."""
    rows = [b"Sample Board callers " + b"=" * 1500, b"", b"Call#   Name/User Number"]
    for i in range(lines):
        name = NAMES[i % len(NAMES)]
        line = caller_line(1000 + i, "*" if i % 7 == 0 else " ", name, BAUDS[i % len(BAUDS)],
                           i % 9, new_user=i % 11 == 0)
        if i % 13 == 0:
            line = b"\x03" + b"4" + line  # an old colour code, stripped on reading
        if i % 97 == 0:
            line += b" and a remark long enough to pass the hundredth column"
        rows.append(line)
    rows.insert(300, bytes([196]) * 20)
    return crlf(*rows) + b"\x1a"


def laston_record(long_slots=False):
    """Eight slots of both forms, hidden names in other cases, an empty slot
    and a colour code, the board's old bytes past each text, and 12 bytes
    past the record (never read or changed). Long slots make colorizer's log
    longer than one text buffer."""
    texts = ["1187: Ada Quill, Harbor Net", "1186: SYSOP ROOK #1", "",
             "1185: Bram Ostler #42", "1184: Cyd Marrow, Fidelity Net 1:234/5",
             "1183: Dot \x034Pellam #17", "1182: the co-sysop, Lantern Net", "1181: Ezra Voss, Lantern Net"]
    if long_slots:
        texts = [t and t + " " + "~" * (150 - len(t)) for t in texts]
    return b"".join(slot(t, rest=b"old bytes of the board") for t in texts) + b"tail 12 byte"


def lay_out_hider_board(root, with_laston=True):
    """Start directory root with "vezi_zu.cfg"; LASTON.DAT in DATA,
    CALLERS.LOG in LOGS, STATUS.DAT in STAT."""
    for sub in ("DATA", "LOGS", "STAT"):
        os.makedirs(os.path.join(root, sub))
    if with_laston:
        put(root, "DATA/LASTON.DAT", laston_record())
    put(root, "LOGS/CALLERS.LOG", long_caller_log())
    put(root, "STAT/STATUS.DAT", status_record(b"Ada Quill"))
    where = dos_path(root)
    put(root, "vezi_zu.cfg", crlf(where + "\\DATA", *HIDDEN, "The Sample Board",
                                  "2", "3", "1", "8", "5", "9", "$04", "+12",
                                  where + "\\STAT", where + "\\LOGS\\"))


def lay_out_colorizer_board(root):
    """"zudavaz.cfg" in root; LASTON.DAT, the old CALLERS.LOG and STATUS.DAT
    (which colorizer never touches) in DATA."""
    os.makedirs(os.path.join(root, "DATA"))
    put(root, "DATA/LASTON.DAT", laston_record(long_slots=True))
    put(root, "DATA/CALLERS.LOG", long_caller_log())
    put(root, "DATA/STATUS.DAT", status_record(b"Ada Quill"))
    # A first line longer than the text buffer: its line end is found only
    # after a second read, and reading starts over from the first byte.
    put(root, "zudavaz.cfg", crlf("The Sample Board; the name in the title " + "-" * 1500,
                                  "2", "3", "1", "4", "5", "9", "7 ; the separator",
                                  dos_path(root) + "\\DATA"))


def put(root, name, data):
    with open(os.path.join(root, name), "wb") as f:
        f.write(data)


def board_state(root):
    """Every directory of the board with its file names, and the bytes of each
    board file (keyed by lower-case name; None when missing)."""
    listing = {}
    files = dict.fromkeys(BOARD_FILES)
    for folder, _, names in os.walk(root):
        listing[os.path.relpath(folder, root)] = sorted(names)
        for n in names:
            if n.lower() in files:
                with open(os.path.join(folder, n), "rb") as f:
                    files[n.lower()] = f.read()
    return listing, files


# ---- running the test programs ------------------------------------------

@dataclasses.dataclass
class Call:
    n: int
    entry: str
    create: str
    result: str
    path: str

    @property
    def name(self):
        return self.path.replace("/", "\\").rsplit("\\", 1)[-1].lower()

    def key(self):
        return (self.entry, self.create, self.result.rstrip("!"), self.name)


@dataclasses.dataclass
class Outcome:
    code: int
    console: str      # plain console, the board's directory shown as <BOARD>
    calls: list
    exit_line: str
    stderr: str
    listing: dict
    files: dict


def run_faulted(program, root, plan, args=(), temp=None):
    """Runs the test program of program in root with plan ("count" or
    ("fail", n, error, ...): call n failing with error, and each further pair
    too) and the program's args under the fixed date (with temp as the
    temporary directory), and takes the board's state."""
    trace = root + ".trace"
    args = (["count"] if plan == "count" else ["fail", *map(str, plan[1:])]) + list(args)
    env = program_env()
    env["FAULT_TRACE"] = trace
    if temp is not None:
        env["TMPDIR"] = temp
    exe = os.path.join(TEST_BIN, "fault_" + program)
    p = subprocess.run([*faked_date(FIXED_DATE), *runnable(exe), *args], cwd=root,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=env, timeout=120)
    calls = []
    exit_line = ""
    with open(trace) as f:
        for line in f.read().splitlines():
            if line.startswith("exit "):
                exit_line = line
                continue
            n, entry, create, result, path = line.split(" ", 4)
            calls.append(Call(int(n), entry, create, result, path))
    os.remove(trace)
    listing, files = board_state(root)
    console = p.stdout.decode("utf-8").replace(dos_path(root), "<BOARD>")
    return Outcome(p.returncode, console, calls, exit_line, p.stderr.decode(errors="replace"),
                   listing, files)


def flat(text):
    """The console without its line breaks: a plain console breaks lines at
    80 columns as the screen does, wherever a text happens to stand."""
    return text.replace("\n", "")


# ---- what each failing call must give -----------------------------------

@dataclasses.dataclass
class Expect:
    kind: str              # "stop", "message" or "complete"
    code: int = 0
    message: str = ""      # the console's last text, for "message"
    untouched: tuple = ()  # board files a "complete" run leaves as before


def io_error(call):
    return 30 if call.entry == "read" else 29


def error_kinds(call):
    """The errors to inject at call: an I/O error, and a full disk where it
    writes. An entry without a result cannot fail."""
    if call.result == "-":
        return []
    kinds = [io_error(call)]
    if call.entry in ("write", "replaceCommit"):
        kinds.append(101)
    return kinds


def nth_open(calls, call):
    """1 for the first open of call's file in the run, 2 for the second..."""
    return sum(1 for c in calls[:call.n] if c.entry == "open" and c.name == call.name)


def hider_expect(calls, call, error):
    opening = call.entry == "open" and call.create == "existing"
    if opening and call.name == "vezi_zu.cfg":
        return Expect("message", message=CONFIG_NOT_FOUND)
    if opening and call.name == "laston.dat":
        # Only a missing LASTON.DAT (2, or 3 for its directory) is created; an
        # open that fails otherwise, of a file that is there or not, stops
        # with that error and never empties the board's last callers.
        return Expect("stop", error)
    first_open = opening and nth_open(calls, call) == 1
    if call.name == "callers.log" and (first_open or (
            call.entry == "fileState" and nth_open(calls, call) == 0 and calls[call.n].entry == "open")):
        # The log's state is taken right before it is opened, and a log whose
        # state cannot be learnt is one that cannot be opened.
        return Expect("message", message="<BOARD>\\LOGS\\CALLERS.LOG was not found, exiting.")
    if opening and call.name == "callers.log":
        # The last caller of the new log cannot be read: "No one #0", which
        # the complete run finds too (the log ends with its end marker).
        return Expect("complete")
    if opening and call.name == "status.dat":
        return Expect("complete", untouched=("status.dat",))
    return Expect("stop", error)


def colorizer_expect(calls, call, error):
    opening = call.entry == "open" and call.create == "existing"
    if opening and call.name == "zudavaz.cfg":
        return Expect("message", message=CONFIG_NOT_FOUND)
    if opening and call.name == "laston.dat":
        return Expect("message", message="Error: <BOARD>\\DATA\\Laston.Dat not found.")
    if call.entry == "close" and call.name in ("zudavaz.cfg", "laston.dat"):
        return Expect("complete")  # colorizer takes no notice of these closes
    return Expect("stop", error)


MUTATING = ("write", "replaceBegin", "replaceCommit")


def touched_span(calls, name):
    """The numbers of the first call that may change the file and of the last
    call on it, or None when the run never changes it."""
    first = next((c.n for c in calls if c.name == name and
                  (c.entry in MUTATING or (c.entry == "open" and c.create != "existing"))), None)
    if first is None:
        return None
    last = max(c.n for c in calls if c.name == name)
    return first, last


class FaultCase(BoardTestCase):

    def prove(self, program, lay_out, expect):
        """Runs program on a fresh copy of the board once per file call and
        error kind, with that call failing, and checks every outcome."""
        runs = os.path.join(self.board, "runs")
        os.makedirs(runs)

        def fresh(i):
            root = os.path.join(runs, COPY_NAME.format(i))
            os.makedirs(root)
            lay_out(root)
            return root

        before = board_state(fresh(0))
        clean = run_faulted(program, os.path.join(runs, COPY_NAME.format(0)), "count")
        self.assertEqual(clean.code, 0, clean.console)
        self.assertEqual(clean.stderr, "")
        calls = clean.calls
        self.assertEqual(clean.exit_line, f"exit 0 calls {len(calls)}")
        after = (clean.listing, clean.files)
        self.assert_real_program_agrees(program, fresh(1), clean)
        if all(before[1][name] is not None for name in BOARD_FILES):
            self.assertEqual(before[0], after[0], "the complete run leaves no other file")

        plans = [(call, error) for call in calls for error in error_kinds(call)]
        self.assertGreater(len(plans), 0)

        def one(index_plan):
            index, (call, error) = index_plan
            root = fresh(index + 2)
            outcome = run_faulted(program, root, ("fail", call.n, error))
            shutil.rmtree(root)
            return call, error, outcome

        workers = min(16, (os.cpu_count() or 2) * 2)
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            results = list(pool.map(one, enumerate(plans)))
            # The calls a stopped run makes after its failure, each failing
            # beside it: the stop must be the first failure's all the same.
            recovering = [(call, error, later, later_error) for call, error, outcome in results
                          if expect(calls, call, error).kind == "stop"
                          for later in outcome.calls[call.n:] for later_error in error_kinds(later)]

            def again(index_plan):
                index, (call, error, later, later_error) = index_plan
                root = fresh(len(plans) + index + 2)
                outcome = run_faulted(program, root, ("fail", call.n, error, later.n, later_error))
                shutil.rmtree(root)
                return call, error, outcome, f" and call {later.n} ({later.entry} {later.name}) with {later_error}"

            results = [(*r, "") for r in results] + list(pool.map(again, enumerate(recovering)))
        unsafe = []
        for call, error, outcome, also in results:
            try:
                self.check(call, error, outcome, expect(calls, call, error), calls, clean, before, after)
            except AssertionError as e:
                unsafe.append(f"call {call.n} ({call.entry} {call.name}) failing with {error}{also}: {e}")
        if unsafe:
            self.fail(f"{len(unsafe)} of {len(plans)} runs went wrong:\n" + "\n\n".join(unsafe[:10]))
        points = sum(1 for c in calls if error_kinds(c))
        full = sum(1 for _, error in plans if error == 101)
        print(f"\n{program}: {points} fault points of {len(calls)} file calls, {len(plans)} runs "
              f"({len(plans) - full} with an I/O error, {full} with a full disk), "
              f"{len(recovering)} more with a call after the failure failing too, all safe",
              file=sys.stderr)

    def assert_real_program_agrees(self, program, root, clean):
        """The test program is the real program: the same console and files."""
        p = subprocess.run([*faked_date(FIXED_DATE), *runnable(os.path.join(BIN, program))],
                           cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=program_env(), timeout=120)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(p.stdout.decode("utf-8").replace(dos_path(root), "<BOARD>"), clean.console)
        self.assertEqual(board_state(root), (clean.listing, clean.files))

    def check(self, call, error, outcome, want, calls, clean, before, after):
        self.assertEqual(outcome.stderr, "")
        # The run made the same calls as the complete one up to the failing
        # one, and that one failed with the injected number.
        self.assertEqual([c.key() for c in outcome.calls[:call.n - 1]],
                         [c.key() for c in calls[:call.n - 1]])
        failed = outcome.calls[call.n - 1]
        self.assertEqual((failed.entry, failed.create, failed.name), (call.entry, call.create, call.name))
        self.assertEqual(outcome.calls[call.n - 1].result, f"{error}!")
        self.assertEqual(outcome.exit_line.split(" ")[:2], ["exit", str(outcome.code)])

        shown = flat(outcome.console)
        if want.kind == "complete":
            self.assertEqual(outcome.code, 0, outcome.console)
            self.assertEqual(outcome.console, clean.console)
        elif want.kind == "message":
            self.assertEqual(outcome.code, 0, outcome.console)
            self.assertTrue(shown.endswith(flat(want.message)), outcome.console)
            self.assertTrue(flat(clean.console).startswith(shown[:-len(flat(want.message))]),
                            outcome.console)
        else:
            self.assertEqual(outcome.code, want.code, outcome.console)
            report = f"Runtime error {want.code:03d} at "
            self.assertEqual(shown.count(report), 1, outcome.console)
            shown_before = shown[:shown.index(report)]
            self.assertTrue(flat(clean.console).startswith(shown_before), outcome.console)
            self.assertTrue(shown.endswith("."), outcome.console)

        # Each board file as before or as after, never in between; nothing else
        # left in any directory.
        for name in BOARD_FILES:
            old, new, now = before[1][name], after[1][name], outcome.files[name]
            state = "as before" if now == old else "as after" if now == new else "in between"
            self.assertTrue(state != "in between",
                                f"{name} is neither as before nor as after the run: "
                                f"{'missing' if now is None else f'{len(now)} bytes'}")
            span = touched_span(calls, name)
            if want.kind == "complete":
                wanted = "as before" if name in want.untouched or old == new else "as after"
            elif span is None or call.n < span[0] or old == new:
                wanted = "as before"
            elif call.n > span[1]:
                wanted = "as after"
            else:
                continue  # the failing call was the file's own: either is sound
            self.assertEqual(state, wanted, name)
        self.assertIn(outcome.listing, (before[0], after[0]), "a file is left over")


NOTHING_CHANGED = "Dry run: nothing was changed."
FORESEEN_NOTES = (CONFIG_NOT_FOUND, "<BOARD>\\LOGS\\CALLERS.LOG was not found, exiting.",
                  "Error: <BOARD>\\DATA\\Laston.Dat not found.")
# Where a faulted dry run's console may part from the complete one's: its own
# report, the summary, or a new start after a look at the log failed (the log
# is then taken as changed, as the real commit takes it).
DRY_RUN_ENDS = ("Runtime error ", "Dry run stopped: ", "Dry run: what this run would have changed:",
                "CALLERS.LOG was changed by another program, starting again.")


class DryRunFaultCase(BoardTestCase):

    def prove_dry_run(self, program, lay_out):
        runs = os.path.join(self.board, "runs")
        os.makedirs(runs)

        def fresh(i):
            root = os.path.join(runs, COPY_NAME.format(i))
            os.makedirs(os.path.join(root + ".temp"))
            os.makedirs(root)
            lay_out(root)
            return root

        root = fresh(0)
        before = board_state(root)
        clean = run_faulted(program, root, "count", ["--dry-run"], root + ".temp")
        self.assertEqual(clean.code, 0, clean.console)
        self.assertEqual((clean.listing, clean.files), before)
        self.assertTrue(flat(clean.console).endswith(NOTHING_CHANGED), clean.console)
        self.assertIn("scratchFile", [c.entry for c in clean.calls])
        plans = [(call, error) for call in clean.calls for error in error_kinds(call)]

        def one(index_plan):
            index, (call, error) = index_plan
            root = fresh(index + 1)
            outcome = run_faulted(program, root, ("fail", call.n, error), ["--dry-run"], root + ".temp")
            left = os.listdir(root + ".temp")
            shutil.rmtree(root)
            shutil.rmtree(root + ".temp")
            return call, error, outcome, left

        workers = min(16, (os.cpu_count() or 2) * 2)
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            results = list(pool.map(one, enumerate(plans)))
        unsafe = []
        for call, error, outcome, left in results:
            try:
                self.assertEqual(outcome.stderr, "")
                self.assertEqual(outcome.calls[call.n - 1].result, f"{error}!")
                self.assertEqual((outcome.listing, outcome.files), before, "the board changed")
                self.assertEqual(left, [], "a file was left in the temporary directory")
                self.assertIn(outcome.code, (0, error), outcome.console)
                shown = flat(outcome.console)
                self.assertTrue(shown.endswith(NOTHING_CHANGED), outcome.console)
                shown = shown[:min(shown.find(t) for t in DRY_RUN_ENDS if t in shown)]
                # A file the run cannot open may end it with the board's own note.
                for note in FORESEEN_NOTES:
                    if shown.endswith(note):
                        shown = shown[:-len(note)]
                self.assertTrue(flat(clean.console).startswith(shown), outcome.console)
            except AssertionError as e:
                unsafe.append(f"call {call.n} ({call.entry} {call.name}) failing with {error}: {e}")
        if unsafe:
            self.fail(f"{len(unsafe)} of {len(plans)} runs went wrong:\n" + "\n\n".join(unsafe[:10]))
        print(f"\n{program} --dry-run: {len(clean.calls)} file calls, {len(plans)} runs with one failing, "
              f"the board intact after each", file=sys.stderr)


class DryRunFaultTest(DryRunFaultCase):

    def test_every_file_call_of_a_hider_dry_run(self):
        self.prove_dry_run("hider", lay_out_hider_board)

    def test_every_file_call_of_a_hider_dry_run_that_would_create_laston(self):
        self.prove_dry_run("hider", lambda root: lay_out_hider_board(root, with_laston=False))

    def test_every_file_call_of_a_colorizer_dry_run(self):
        self.prove_dry_run("colorizer", lay_out_colorizer_board)


class HiderFaultTest(FaultCase):

    def test_every_file_call_of_a_hider_run(self):
        self.prove("hider", lay_out_hider_board, hider_expect)

    def test_every_file_call_of_a_hider_run_that_creates_laston(self):
        self.prove("hider", lambda root: lay_out_hider_board(root, with_laston=False), hider_expect)


class ColorizerFaultTest(FaultCase):

    def test_every_file_call_of_a_colorizer_run(self):
        self.prove("colorizer", lay_out_colorizer_board, colorizer_expect)


class ReportOnALineOfItsOwnTest(BoardTestCase):
    """A schedule looks for "Runtime error" at the start of a line: the report
    starts one even when the failing call comes with the console inside a
    line (the fault host shows "half a line" right before the call fails)."""

    CASES = (("hider", lay_out_hider_board), ("colorizer", lay_out_colorizer_board))

    def failing_write(self, program, lay_out):
        """A board laid out for program, and the number of its first write."""
        root = self.path(program)
        lay_out(root)
        calls = run_faulted(program, root, "count").calls
        shutil.rmtree(root)
        lay_out(root)
        return root, next(c.n for c in calls if c.entry == "write")

    def test_through_a_pipe(self):
        for program, lay_out in self.CASES:
            with self.subTest(program=program):
                root, n = self.failing_write(program, lay_out)
                p = subprocess.run([*faked_date(FIXED_DATE), *runnable(os.path.join(TEST_BIN, "fault_" + program)),
                                    "fail", str(n), "101", "midline"], cwd=root, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=program_env(), timeout=60)
                self.assertEqual(p.returncode, 101)
                lines = p.stdout.decode().splitlines()
                self.assertEqual(lines[-2], "half a line")
                self.assertRegex(lines[-1], r"^Runtime error 101 at Write\w+ .*\(injected fault\)\.$")

    def test_on_a_terminal(self):
        for program, lay_out in self.CASES:
            with self.subTest(program=program):
                root, n = self.failing_write(program, lay_out)
                with PtyRun([*faked_date(FIXED_DATE), *runnable(os.path.join(TEST_BIN, "fault_" + program)),
                             "fail", str(n), "101", "midline"], rows=60, cwd=root, env=program_env()) as pty_run:
                    pty_run.wait_until(lambda: pty_run.proc.poll() is not None, 60, f"the end of {program}")
                    pty_run.read_for(0.2)
                    output = bytes(pty_run.out)
                    self.assertEqual(pty_run.proc.returncode, 101)
                rows = ["".join(c.char for c in row) for row in terminal_screen(output)]
                at = next(i for i, row in enumerate(rows) if "Runtime error" in row)
                self.assertEqual(rows[at - 1].rstrip(), "half a line")
                self.assertRegex(rows[at], r"^Runtime error 101 at Write\w+ ")


if __name__ == "__main__":
    unittest.main()
