"""Running the built programs as a sysop does: under a fixed date
(libfaketime), with their console redirected to a pipe, or with one of
their opens held back while something else happens."""
import atexit
import dataclasses
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import threading

from build_under_test import EXE_SUFFIX, program_file, require_tool, runnable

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

# The date every run sees unless a test says otherwise: a Monday.
FIXED_DATE = "2026-12-21 10:00:00"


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


def program_env():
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
                       stderr=subprocess.PIPE, env=program_env(), timeout=timeout)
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
                           env=program_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60)
    finally:
        beside.join(30)
    return Run(p.returncode, p.stdout)


