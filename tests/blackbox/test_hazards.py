"""Both programs against what a live Linux host does to them: closed standard
descriptors, signals and file-size limits, pipes and devices among the
board's files, kills at any moment, access lists and extended attributes,
links planted by another user, a read-only file system, and a sysop who is
not root.

Every test runs the built programs on real files. The tests that need other
users, mounts or owners run only as root (as CI does), and run the programs
as an unprivileged user where that is the case to show.
"""
import os
import resource
import signal
import stat
import subprocess
import time
import unittest

from board import read_only_mount, snapshot
from board_layout import caller_line, crlf, laston
from build_under_test import EMULATED, SANITIZED, dos_path, posix_only, root_only
from programs import FIXED_DATE, command, program_env, run, run_with_open_held
from test_hider import OLD_HEAD, HiderCase, colored, expected_log, pad, text_lines

SLOTS = ("812: Caller One, Sample Net", "77: Caller Two #12")
# A CALLERS.LOG caller line of the new log, for line n of make_log.
TAIL = b"   1"
NOBODY = 65534


def make_log(count, first=1):
    """An old log of OLD_HEAD and count caller lines numbered from first."""
    return text_lines(*OLD_HEAD, *(caller_line(n % 100000, " ", f"Caller {n}", "2400", 1)
                                   for n in range(first, first + count)))


def new_line(n):
    return colored(b"%5d " % (n % 100000), b"  ", pad(b"Caller %d" % n, 45), b"2400 " + TAIL)


def start(program, cwd, preexec_fn=None, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, user=None,
          date=FIXED_DATE):
    """Starts a built program as the sysop does, under the fixed date (None:
    today, without libfaketime); user (uid, gid, groups) runs it as that user
    through setpriv, from a copy that user can reach wherever the checkout
    lies."""
    args = command(program, date, any_user=user is not None)
    if user is not None:
        uid, gid, groups = user
        args = ["setpriv", f"--reuid={uid}", f"--regid={gid}",
                "--groups=" + ",".join(str(g) for g in groups) if groups else "--clear-groups", *args]
    return subprocess.Popen(args, cwd=cwd, env=program_env(), stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                            preexec_fn=preexec_fn)


def finish(p, timeout=60):
    out, err = p.communicate(timeout=timeout)
    return p.returncode, out or b"", err or b""


@posix_only("descriptors, signals and limits of a POSIX process")
class StandardDescriptorTest(HiderCase):
    """Started with standard input, output or error closed, no program may
    take the console for a board file."""

    def lay_out(self, root):
        os.makedirs(os.path.join(root, "BBS"), exist_ok=True)
        d = dos_path(os.path.join(root, "BBS"))
        with open(os.path.join(root, "vezi_zu.cfg"), "wb") as f:
            f.write(crlf(d, "Caller Two", "", "", "My Board", *"52389104", d, d))
        with open(os.path.join(root, "zudavaz.cfg"), "wb") as f:
            f.write(crlf("My Board", *"1234567", d))
        # Long slots of line-drawing glyphs (three bytes each in UTF-8) fill
        # the console's buffer while LASTON.DAT and the new log are open.
        long_slots = [f"{800 + k}: Caller {k}, " + "\u2591" * 145 for k in range(8)]
        with open(os.path.join(root, "BBS/LASTON.DAT"), "wb") as f:
            f.write(laston(*long_slots))
        with open(os.path.join(root, "BBS/CALLERS.LOG"), "wb") as f:
            f.write(make_log(400))
        with open(os.path.join(root, "BBS/STATUS.DAT"), "wb") as f:
            f.write(bytes(range(256)) * 25)

    def test_closed_standard_descriptors(self):
        for program in ("hider", "colorizer"):
            reference = self.path(f"{program}-reference")
            self.lay_out(reference)
            # Without libfaketime, whose own descriptors would take the
            # closed numbers before the program opens a file.
            code, _, _ = finish(start(program, reference, date=None))
            self.assertEqual(code, 0)
            want = snapshot(os.path.join(reference, "BBS"))
            for closed in ((1,), (0, 1), (0, 1, 2), (2,), (0,)):
                with self.subTest(program=program, closed=closed):
                    root = self.path(f"{program}-{'-'.join(map(str, closed))}")
                    self.lay_out(root)

                    def close_them(fds=closed):
                        for fd in fds:
                            os.close(fd)

                    p = start(program, root, preexec_fn=close_them, stdin=None, stdout=None, date=None)
                    code, _, _ = finish(p)
                    self.assertEqual(code, 0)
                    self.assertEqual(snapshot(os.path.join(root, "BBS")), want)


@posix_only("signals and limits of a POSIX process")
class SignalTest(HiderCase):

    def lay_out_long_log(self, count):
        self.write_config(self.config())
        self.write_laston(*SLOTS)
        self.write_log(raw=make_log(count))
        self.write_status()
        return snapshot(self.board)

    def test_quit_during_the_rewrite(self):
        # Ctrl-\ (SIGQUIT) and the other signals that end a process, sent
        # while the new log is being written: the old log stays, and nothing
        # is left beside it.
        for sig in (signal.SIGQUIT, signal.SIGUSR1, signal.SIGXCPU, signal.SIGPWR):
            with self.subTest(signal=sig.name):
                self.lay_out_long_log(300000)
                before = self.read_bbs("CALLERS.LOG")
                p = start("hider", self.board)
                seen = b""
                while b"Writing the following to CALLERS.LOG" not in seen:
                    chunk = os.read(p.stdout.fileno(), 65536)
                    self.assertTrue(chunk, seen[-200:])
                    seen += chunk
                for _ in range(20):  # well into the caller lines
                    seen += os.read(p.stdout.fileno(), 65536)
                p.send_signal(sig)
                code, _, _ = finish(p)
                self.assertEqual(code, -sig)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), before)
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])

    def test_file_size_limit(self):
        # ulimit -f 1000 (512,000 bytes) and a log of about 2 MB: the write that
        # crosses the limit fails as a full disk would.
        self.lay_out_long_log(32000)
        before = self.read_bbs("CALLERS.LOG")
        self.assertGreater(len(before), 2000000)

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (512000, 512000))

        code, out, err = finish(start("hider", self.board, preexec_fn=limit))
        self.assertEqual(err, b"")
        self.assertEqual(code, 101, out[-300:])
        report = out.decode().rstrip("\n").rsplit("\n", 1)[-1]
        self.assertTrue(report.startswith("Runtime error 101 at WriteText "), report)
        self.assertTrue(report.endswith("(File too large)."), report)
        self.assertEqual(self.read_bbs("CALLERS.LOG"), before)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])


@posix_only("pipes and devices")
class SpecialFileTest(HiderCase):
    """A pipe or a device where a board file should be is refused at once,
    never read: a pipe without a writer would hold the run forever, and
    /dev/zero would never end."""

    def lay_out(self):
        self.end_subtest()  # also after a failed one
        self.write_config(self.config())
        self.write_laston(*SLOTS)
        self.write_log(raw=make_log(5))
        self.write_status()

    def special(self, name, kind):
        """Puts a pipe, or a link to /dev/zero, in the place of name for the
        rest of the subtest."""
        path = self.path(name)
        if os.path.exists(path):
            os.remove(path)
        if kind == "fifo":
            os.mkfifo(path)
        else:
            os.symlink("/dev/zero", path)
        self.subtest_cleanups.append(lambda: os.remove(path))

    def setUp(self):
        super().setUp()
        self.subtest_cleanups = []

    def end_subtest(self):
        while self.subtest_cleanups:
            self.subtest_cleanups.pop()()

    def test_hider(self):
        not_found = dos_path(self.data) + "CALLERS.LOG was not found, exiting."
        cases = [
            ("vezi_zu.cfg", "fifo", 0, "Config file not found, please read the docs."),
            ("BBS/LASTON.DAT", "fifo", 5, "Runtime error 005 at OpenRecordFile " + dos_path(self.data) +
             "\\laston.dat (Not a regular file)."),
            ("BBS/LASTON.DAT", "device", 5, "(Not a regular file)."),
            ("BBS/CALLERS.LOG", "fifo", 0, not_found),
            ("BBS/CALLERS.LOG", "device", 0, not_found),
            ("BBS/STATUS.DAT", "fifo", 0, "All done with CALLERS.LOG"),  # passed over, as a missing one
            ("BBS/STATUS.DAT", "device", 0, "All done with CALLERS.LOG"),
        ]
        for name, kind, code, last in cases:
            with self.subTest(file=name, kind=kind):
                self.lay_out()
                self.special(name, kind)
                p = subprocess.run(command("hider"), cwd=self.board, env=program_env(), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
                self.assertEqual(p.stderr, b"")
                self.assertEqual(p.returncode, code, p.stdout[-300:])
                lines = [line for line in p.stdout.decode().split("\n") if line]
                self.assertTrue(lines[-1].endswith(last), lines[-1])
                self.assertTrue(stat.S_ISFIFO(os.lstat(self.path(name)).st_mode) if kind == "fifo"
                                else os.path.islink(self.path(name)))
                self.end_subtest()

    def test_colorizer(self):
        d = dos_path(self.data)
        cases = [
            ("zudavaz.cfg", "fifo", 0, "Config file not found, please read the docs."),
            ("BBS/LASTON.DAT", "fifo", 0, "Error: " + d + "\\Laston.Dat not found."),
            ("BBS/LASTON.DAT", "device", 0, "Error: " + d + "\\Laston.Dat not found."),
            ("BBS/CALLERS.LOG", "fifo", 5, "Runtime error 005 at ReplaceTextFile " + d +
             "\\callers.log (Not a regular file)."),
        ]
        for name, kind, code, last in cases:
            with self.subTest(file=name, kind=kind):
                self.end_subtest()  # also after a failed one
                with open(self.path("zudavaz.cfg"), "wb") as f:
                    f.write(crlf("My Board", *"1234567", d))
                self.write_laston(*SLOTS)
                self.special(name, kind)
                p = subprocess.run(command("colorizer"), cwd=self.board, env=program_env(), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
                self.assertEqual(p.stderr, b"")
                self.assertEqual(p.returncode, code, p.stdout[-300:])
                lines = [line for line in p.stdout.decode().split("\n") if line]
                self.assertEqual(lines[-1], last)
                self.end_subtest()


@posix_only("mounts")
@root_only("a read-only bind mount needs root")
class ReadOnlyFileSystemTest(HiderCase):

    def test_read_only_mount_reports_access_denied(self):
        self.write_config(self.config())
        self.write_laston(*SLOTS)
        self.write_log(raw=make_log(5))
        self.write_status()
        before = snapshot(self.data)
        self.enterContext(read_only_mount(self.data))
        result = self.hide(expect=5)
        self.assertEqual(result.text.rstrip("\n").rsplit("\n", 1)[-1],
                         "Runtime error 005 at OpenRecordFile " + dos_path(self.data) +
                         "\\laston.dat (Read-only file system).")
        self.assertEqual(snapshot(self.data), before)


BOARD_FILES = ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"]


@posix_only("SIGKILL")
class KillTest(HiderCase):

    def test_no_temporary_file_outlives_a_kill(self):
        # SIGKILL cannot be caught: whatever the moment, the old log or the new
        # one is whole under the name, and after one more complete run no
        # file of the rewrite is left.
        self.write_config(self.config())
        self.write_laston(*SLOTS)
        old = make_log(200000)
        self.write_log(raw=old)
        self.write_status()
        for delay in (0.0, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.8):
            with self.subTest(delay=delay):
                p = start("hider", self.board, stdout=subprocess.DEVNULL)
                time.sleep(delay)
                p.kill()
                p.wait()
                log = self.read_bbs("CALLERS.LOG")
                self.assertTrue(log == old or log.endswith(b"\x11\r\n"), len(log))
        self.hide()
        self.assertEqual(self.listing("BBS"), BOARD_FILES)

    def test_only_the_programs_own_leftovers_are_swept(self):
        # A leftover of a killed run, whose process is gone, goes; the sysop's
        # own files of similar names stay, bare numbers of no live process
        # among them.
        gone = _gone_pid()
        leftover = f"CALLERS.LOG.~rewrite-{gone}~.tmp"
        sysops = ["CALLERS.LOG.20261221.tmp", "CALLERS.LOG.99999.tmp", f"CALLERS.LOG.{gone}.tmp",
                  f"CALLERS.LOG.{gone}.2.tmp", f"callers.log.~rewrite-{gone}~.tmp.old"]
        for program in ("hider", "colorizer"):
            with self.subTest(program=program):
                self.write_config(self.config())
                with open(self.path("zudavaz.cfg"), "wb") as f:
                    f.write(crlf("My Board", *"1234567", dos_path(self.data)))
                self.write_laston(*SLOTS)
                self.write_log(raw=make_log(5))
                self.write_status()
                for name in [leftover, *sysops]:
                    self.write("BBS/" + name, b"the sysop's own\r\n")
                code, out, err = finish(start(program, self.board))
                self.assertEqual((code, err), (0, b""), out[-300:])
                self.assertEqual(self.listing("BBS"), sorted(BOARD_FILES + sysops))
                for name in sysops:
                    self.assertEqual(self.read_bbs(name), b"the sysop's own\r\n")
                for name in sysops:
                    os.remove(self.path("BBS/" + name))


def _gone_pid():
    """The id of a process that has ended (and is not yet reused)."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


@posix_only("access lists and extended attributes")
class AttributeTest(HiderCase):

    def test_access_list_and_attributes_carry_over(self):
        for program in ("hider", "colorizer"):
            with self.subTest(program=program):
                if program == "hider":
                    self.write_config(self.config())
                    log = self.write_log(raw=make_log(5))
                else:
                    with open(self.path("zudavaz.cfg"), "wb") as f:
                        f.write(crlf("My Board", *"1234567", dos_path(self.data)))
                    log = self.path("BBS/CALLERS.LOG")
                    os.rename(self.write_log(raw=make_log(5)), log)
                self.write_laston(*SLOTS)
                self.write_status()
                os.chmod(log, 0o640)
                subprocess.run(["setfacl", "-m", "u:1000:rw,g:100:r", log], check=True)
                os.setxattr(log, "user.board", b"kept by the sysop")
                acl = os.getxattr(log, "system.posix_acl_access")
                mode = os.stat(log).st_mode
                code, out, err = finish(start(program, self.board))
                self.assertEqual((code, err), (0, b""), out[-300:])
                self.assertNotEqual(self.read_bbs("CALLERS.LOG"), make_log(5))  # replaced
                self.assertEqual(os.getxattr(log, "system.posix_acl_access"), acl)
                self.assertEqual(os.getxattr(log, "user.board"), b"kept by the sysop")
                self.assertEqual(os.stat(log).st_mode, mode)
                shown = subprocess.run(["getfacl", "-n", "-c", log], stdout=subprocess.PIPE, check=True).stdout
                self.assertIn(b"user:1000:rw-", shown)


@posix_only("directory permissions and resource limits")
class UnlistableDirectoryTest(HiderCase):
    """A name the programs ask for in another case than the disk's is found
    by listing its directory. A directory that cannot be listed (no read
    permission, too many open files) hides whether the name is there: that
    is a run-time error of its own, never a missing file to report or to
    create, nor a log that another program replaced. Names as the board
    writes them, in capitals, are found without a listing."""

    def lay_out(self, names):
        self.write_config(self.config())
        with open(self.path("zudavaz.cfg"), "wb") as f:
            f.write(crlf("My Board", *"1234567", dos_path(self.data)))
        laston_name, log_name, status_name = names
        self.write_laston(*SLOTS, name=laston_name)
        self.write_log(raw=make_log(5), name=log_name)
        self.write_status(name=status_name)
        return snapshot(self.data, modes=False)

    def test_directory_that_cannot_be_read(self):
        # Mode 0333: its owner may enter it and write in it, not list it. The
        # owner runs the programs (the board's user, when the tests run as
        # root).
        owner = (1000, 1000, []) if os.geteuid() == 0 else None
        d = dos_path(self.data)
        unlisted = "(Cannot list the directory: Permission denied)."
        cases = [
            ("hider", ("Laston.Dat", "CALLERS.LOG", "STATUS.DAT"), "OpenRecordFile " + d + "\\laston.dat " + unlisted),
            ("colorizer", ("Laston.Dat", "CALLERS.LOG", "STATUS.DAT"),
             "OpenRecordFile " + d + "\\laston.dat " + unlisted),
            ("hider", ("LASTON.DAT", "Callers.Log", "STATUS.DAT"), "FileState " + d + "\\callers.log " + unlisted),
            ("colorizer", ("LASTON.DAT", "Callers.Log", "STATUS.DAT"), "FileState " + d + "\\callers.log " + unlisted),
            # Every name found as the board spells it; the new log cannot
            # take its turn with other runs nor be made durable in a
            # directory the program may not open: the old log stays.
            ("hider", ("LASTON.DAT", "CALLERS.LOG", "STATUS.DAT"), "CloseFile " + d + "\\callers.log (Permission denied)."),
        ]
        for program, names, report in cases:
            with self.subTest(program=program, names=names):
                for name in os.listdir(self.data):
                    os.remove(os.path.join(self.data, name))
                before = self.lay_out(names)
                if owner:
                    for path in [self.data, *(os.path.join(self.data, n) for n in names)]:
                        os.chown(path, 1000, 1000)
                os.chmod(self.board, 0o755)
                os.chmod(self.data, 0o333)
                try:
                    code, out, err = finish(start(program, self.board, user=owner))
                finally:
                    os.chmod(self.data, 0o755)
                self.assertEqual((code, err), (5, b""), out[-300:])
                self.assertEqual(out.decode().rstrip("\n").rsplit("\n", 1)[-1], "Runtime error 005 at " + report)
                self.assertEqual(snapshot(self.data, modes=False), before)

    def test_too_many_open_files(self):
        # ulimit -n 5: the board's files are open when a listing needs one
        # more descriptor.
        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5))

        d = dos_path(self.data)
        for names, code, last in [
                (("LASTON.DAT", "Callers.Log", "STATUS.DAT"), 4, "Runtime error 004 at FileState " + d +
                 "\\callers.log (Cannot list the directory: Too many open files)."),
                (("LASTON.DAT", "CALLERS.LOG", "STATUS.DAT"), 0, "All done with CALLERS.LOG")]:
            with self.subTest(names=names):
                for name in os.listdir(self.data):
                    os.remove(os.path.join(self.data, name))
                before = self.lay_out(names)
                code_, out, err = finish(start("hider", self.board, preexec_fn=limit, date=None))
                self.assertEqual((code_, err), (code, b""), out[-300:])
                self.assertEqual([line for line in out.decode().split("\n") if line][-1], last)
                self.assertNotIn("changed by another program", out.decode())
                if code:
                    self.assertEqual(snapshot(self.data, modes=False), before)
                self.assertEqual(sorted(os.listdir(self.data)), sorted(names))

    @unittest.skipIf(SANITIZED, "the sanitizers' own memory does not fit a small data limit")
    @unittest.skipIf(EMULATED, "the data limit holds the emulator's own memory, not the program's")
    def test_no_memory_for_the_listing(self):
        # ulimit -d: the smallest data limit under which colorizer starts at
        # all leaves no room for the buffer a directory listing takes.
        names = ("LASTON.DAT", "Callers.Log", "STATUS.DAT")
        self.lay_out(names)

        def colorize(kib):
            def limit():
                resource.setrlimit(resource.RLIMIT_DATA, (kib << 10, kib << 10))
            return finish(start("colorizer", self.board, preexec_fn=limit, date=None))

        low, high = 64, 1 << 16  # KiB: too little to start; plenty
        self.assertIn(b"Colorizer", colorize(high)[1])
        while high - low > 4:
            middle = (low + high) // 2
            if b"Colorizer" in colorize(middle)[1]:
                high = middle
            else:
                low = middle
        before = self.lay_out(names)  # as the runs of the search left it
        code, out, err = colorize(high)
        self.assertEqual((code, err), (8, b""), out[-300:])
        self.assertEqual(out.decode().rstrip("\n").rsplit("\n", 1)[-1],
                         "Runtime error 008 at FileState " + dos_path(self.data) +
                         "\\callers.log (Cannot list the directory: Cannot allocate memory).")
        self.assertEqual(snapshot(self.data, modes=False), before)


@posix_only("owners, groups and other users")
@root_only("other users' files need root to set up")
class OtherUserTest(HiderCase):

    def setUp(self):
        super().setUp()
        # The board belongs to the board's user (1000) and its group (100),
        # which may write its directory.
        os.chmod(self.board, 0o755)
        os.chown(self.data, 1000, 100)
        os.chmod(self.data, 0o775)

    def lay_out(self, log=True):
        for name in os.listdir(self.data):  # links of an earlier subtest
            if os.path.islink(os.path.join(self.data, name)):
                os.remove(os.path.join(self.data, name))
        self.write_config(self.config())
        for path in (self.write_laston(*SLOTS), self.write_status(), *([self.write_log(raw=make_log(5))] if log else [])):
            os.chown(path, 1000, 100)
            os.chmod(path, 0o664)

    def test_group_member_keeps_the_log_group(self):
        # A sysop who is not root but in the board's group: the new log is
        # the sysop's, in the board's group, with the old mode, so the board
        # can still append to it.
        self.lay_out()
        code, out, err = finish(start("hider", self.board, user=(1001, 1001, [100])))
        self.assertEqual((code, err), (0, b""), out[-300:])
        st = os.stat(self.path("BBS/CALLERS.LOG"))
        self.assertEqual((st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)), (1001, 100, 0o664))
        self.assertEqual(self.log_lines(), [new_line(n) for n in range(1, 6)])
        self.assertEqual(self.listing("BBS"), BOARD_FILES)

    def plant(self, name, points_to, owner=1000):
        link = self.path("BBS/" + name)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(points_to, link)
        os.lchown(link, owner, owner)
        return link

    def secret(self, owner=0):
        path = self.write("root-only/secret", b"line 1\r\nline 2\r\nline 3\r\nroot's line 4\r\n")
        os.chown(path, owner, owner)
        os.chmod(path, 0o600)
        return path

    def test_root_does_not_follow_another_users_link(self):
        # Whichever open meets the link, a file the run foresees missing
        # among them, the refusal is reported as such: the file is there.
        secret = self.secret()
        d = dos_path(self.data)
        refused = "(Symbolic link owned by another user)."
        cases = [
            ("hider", "BBS/CALLERS.LOG", "OpenTextForReading " + d + "\\callers.log"),
            ("hider", "BBS/LASTON.DAT", "OpenRecordFile " + d + "\\laston.dat"),
            ("hider", "BBS/STATUS.DAT", "OpenRecordFile " + d + "\\status.dat"),
            ("hider", "vezi_zu.cfg", "OpenTextForReading vezi_zu.cfg"),
            ("colorizer", "BBS/LASTON.DAT", "OpenRecordFile " + d + "\\laston.dat"),
            ("colorizer", "zudavaz.cfg", "OpenTextForReading zudavaz.cfg"),
        ]
        for program, name, where in cases:
            with self.subTest(program=program, name=name):
                link = self.path(name)
                for config in ("vezi_zu.cfg", "zudavaz.cfg"):  # links of an earlier subtest
                    if os.path.islink(self.path(config)):
                        os.remove(self.path(config))
                self.lay_out()
                self.write_colorizer_config()
                os.remove(link)
                os.symlink(secret, link)
                os.lchown(link, 1000, 1000)
                result = run(program, self.board)
                self.assertEqual(result.code, 5, result.text)
                self.assertEqual([line for line in result.text.split("\n") if line][-1],
                                 "Runtime error 005 at " + where + " " + refused)
                self.assertNotIn("root's line 4", result.text)
                with open(secret, "rb") as f:
                    self.assertEqual(f.read(), b"line 1\r\nline 2\r\nline 3\r\nroot's line 4\r\n")
                self.assertEqual(os.stat(secret).st_mode & 0o7777, 0o600)

    def write_colorizer_config(self):
        with open(self.path("zudavaz.cfg"), "wb") as f:
            f.write(crlf("My Board", *"1234567", dos_path(self.data)))

    def test_root_does_not_create_through_another_users_link(self):
        self.write_colorizer_config()
        self.lay_out(log=False)
        os.makedirs(self.path("root-only"))
        self.plant("CALLERS.LOG", self.path("root-only/made-by-root"))
        code, out, err = finish(start("colorizer", self.board))
        self.assertEqual(err, b"")
        self.assertEqual(code, 5, out[-300:])
        self.assertTrue(out.decode().rstrip("\n").endswith(
            "Runtime error 005 at ReplaceTextFile " + dos_path(self.data) + "\\callers.log "
            "(Symbolic link owned by another user)."), out[-300:])
        self.assertEqual(os.listdir(self.path("root-only")), [])

    def test_link_changed_after_its_check_is_not_followed(self):
        # The board's user links LASTON.DAT to a file of its own, which root
        # may follow, and turns the link to root's file while the open is
        # under way (strace holds the open back for the change).
        secret = self.secret()
        self.lay_out()
        own = self.path("BBS/LASTON.DAT")
        mine = self.path("mine.dat")
        os.rename(own, mine)
        self.plant("LASTON.DAT", mine)

        def turn():
            time.sleep(0.4)
            self.plant("turned", secret)
            os.rename(self.path("BBS/turned"), own)

        p = run_with_open_held("hider", self.board, own, 1, turn)
        self.assertEqual(p.code, 5, p.output[-300:])
        self.assertTrue(p.text.rstrip("\n").endswith("(Symbolic link owned by another user)."))
        with open(secret, "rb") as f:
            self.assertEqual(f.read(), b"line 1\r\nline 2\r\nline 3\r\nroot's line 4\r\n")

    def test_links_of_the_files_owner_and_of_root_are_followed(self):
        # The board's user linking to a file of its own, and root's own links.
        for owner in (1000, 0):
            with self.subTest(owner=owner):
                self.lay_out(log=False)
                target = self.write(f"logs-{owner}/callers.log", make_log(5))
                os.chown(target, owner, owner)
                self.plant("CALLERS.LOG", target, owner=owner)
                self.hide()
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), expected_log([new_line(n) for n in range(1, 6)]))
                self.assertTrue(os.path.islink(self.path("BBS/CALLERS.LOG")))


if __name__ == "__main__":
    unittest.main()
