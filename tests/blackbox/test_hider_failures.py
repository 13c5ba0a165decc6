"""hider when something is wrong with the board's files: LASTON.DAT missing,
short, longer, read-only or in a missing directory; CALLERS.LOG missing or
read-only; STATUS.DAT missing or short; a full disk. Each case checks the
console lines, the exit code and which files are exactly as they were. Then
the safe replacement of CALLERS.LOG: permission bits, owner and a symlink.
"""
import os
import resource
import signal
import stat
import subprocess
import unittest

from board import small_disk, snapshot
from board_layout import caller_line, crlf, laston, slot, status_after, status_record
from build_under_test import dos_path, is_root, posix_only, root_only
from programs import command, program_env
from test_hider import BANNER, OLD_HEAD, HiderCase, colored, expected_log, pad

SLOTS = ("812: Caller One, Sample Net", "77: The Sysop, Net")
# "Sysop" hidden: slot 2 is emptied and keeps its old bytes.
KEPT = laston(SLOTS[0], slot("", rest=SLOTS[1].encode()))
CALLERS = (caller_line(812, " ", "Caller One", "KB", 1), caller_line(813, " ", "Sysop", "2400", 1))
OLD_LOG = crlf(*OLD_HEAD, *CALLERS)
NEW_LOG = expected_log([colored(b"  812 ", b"  ", pad(b"Caller One", 45), b"2400    1")])

# Modes without a write bit; one that forbids reading too only where the
# tests themselves can still read the file back (root).
READ_ONLY_MODES = (0o444, 0o400, 0o000) if is_root() else (0o444, 0o400)

ANNOUNCEMENT = ["", "Checking callers, sorting list and colorizing CALLERS.LOG :", "",
                "Removing the following people from CALLERS.LOG:", "", "Sysop     Ghost Rider     bob"]


class FailureCase(HiderCase):

    def lay_out(self, laston_raw=None, log=OLD_LOG, status=None):
        self.write_config(self.config())
        self.write_laston(raw=laston(*SLOTS) if laston_raw is None else laston_raw)
        if log is not None:
            self.write_log(raw=log)
        self.status = status_record() if status is None else status
        self.write_status(self.status)

    def assert_report(self, lines, number):
        """lines: the run-time error report and the end of the output."""
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(lines[0].startswith(f"Runtime error {number:03d} at "), lines[0])
        self.assertTrue(lines[0].endswith("."), lines[0])
        self.assertEqual(lines[1], "")

    def lines_until(self, result, text):
        """The console lines after the banner up to and including text."""
        lines = result.text.split("\n")
        self.assertTrue(lines[0].startswith(BANNER), lines[0])
        return lines[1:lines.index(text) + 1]


class LastonFailureTest(FailureCase):

    def test_missing_laston_is_created(self):
        d = dos_path(self.data)
        cases = [("DOS form", d, d + "\\"), ("with a backslash", d + "\\", d + "\\"), ("relative", "BBS", "BBS\\")]
        for label, form, shown in cases:
            with self.subTest(label):
                if self.exists("BBS/laston.dat"):
                    os.remove(self.path("BBS/laston.dat"))
                self.write_config(self.config(laston_dir=form))
                self.write_log(raw=OLD_LOG)
                status = status_record()
                self.write_status(status)
                result = self.hide()
                self.assertEqual(self.read_bbs("laston.dat"), bytes(1288))
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "STATUS.DAT", "laston.dat"])
                # no listing: the run goes on with the log
                lines = result.text.split("\n")
                self.assertEqual(lines[1:4], ["", shown + "Laston.Dat not found, new file created", ""])
                self.assertEqual(lines[4], "Checking callers, sorting list and colorizing CALLERS.LOG :")
                self.assertNotIn("All done with LASTON.DAT", lines)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), NEW_LOG)
                self.assertEqual(self.read_bbs("STATUS.DAT"), status_after(status))

    def test_laston_in_a_missing_directory_stops_with_3(self):
        for form in (dos_path(self.data) + "\\GONE", "GONE\\"):
            with self.subTest(form):
                self.write_config(self.config(laston_dir=form))
                self.write_log(raw=OLD_LOG)
                self.write_status()
                before = snapshot(self.board)
                result = self.hide(expect=3)
                lines = result.text.split("\n")
                self.assertEqual(lines[1], "")
                self.assert_report(lines[2:], 3)
                self.assertEqual(snapshot(self.board), before)

    def test_read_only_laston_stops_with_5(self):
        for mode in READ_ONLY_MODES:
            with self.subTest(mode=oct(mode)):
                self.lay_out()
                os.chmod(self.path("BBS/LASTON.DAT"), mode)
                before = snapshot(self.board)
                result = self.hide(expect=5)
                lines = result.text.split("\n")
                self.assertEqual(lines[1], "")
                self.assert_report(lines[2:], 5)
                self.assertEqual(snapshot(self.board), before)
                os.chmod(self.path("BBS/LASTON.DAT"), 0o644)

    def test_short_laston_stops_with_100(self):
        for size in (1287, 1127, 1, 0):
            with self.subTest(size=size):
                self.lay_out(laston_raw=laston(*SLOTS)[:size])
                before = snapshot(self.board)
                result = self.hide(expect=100)
                lines = result.text.split("\n")
                self.assertEqual(lines[1], "")                 # nothing from this step before the report
                self.assert_report(lines[2:], 100)
                self.assertEqual(snapshot(self.board), before)

    @posix_only("a file-size limit (ulimit -f)")
    def test_a_write_cut_short_by_a_file_size_limit_leaves_laston_as_it_was(self):
        # The one write of the record stops at the limit, its first bytes in
        # (the callers moved up over the hidden one), then fails with EFBIG:
        # the record as read goes back over them.
        slots = ("1: Sysop, Lantern Net", "2: Ada Quill, Harbor Net", "3: Bram Ostler #42")
        for limit in (280, 290, 303):
            with self.subTest(limit=limit):
                self.lay_out(laston_raw=laston(*slots))
                before = snapshot(self.board)

                def limited():
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                p = subprocess.run(command("hider"), cwd=self.board, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=program_env(),
                                   preexec_fn=limited, timeout=60)
                self.assertEqual(p.stderr, b"")
                self.assertEqual(p.returncode, 101, p.stdout)
                report = p.stdout.decode().rstrip("\n").rsplit("\n", 1)[-1]
                self.assertEqual(report, f"Runtime error 101 at WriteRecord {dos_path(self.data)}\\laston.dat "
                                         "(File too large).")
                self.assertEqual(snapshot(self.board), before)

    def test_longer_laston_keeps_its_last_12_bytes(self):
        tail = bytes(range(200, 212))
        self.lay_out(laston_raw=laston(*SLOTS) + tail)
        self.hide()
        after = self.read_bbs("LASTON.DAT")
        self.assertEqual(len(after), 1300)
        self.assertEqual(after, KEPT + tail)


class CallerLogFailureTest(FailureCase):

    def test_missing_log_or_directory(self):
        d = dos_path(self.data)
        cases = [
            ("no CALLERS.LOG", d, d + "CALLERS.LOG was not found, exiting."),
            ("no CALLERS.LOG, backslash", d + "\\", d + "\\CALLERS.LOG was not found, exiting."),
            ("no directory", d + "\\GONE", d + "\\GONECALLERS.LOG was not found, exiting."),
            ("no directory, backslash", d + "\\GONE\\", d + "\\GONE\\CALLERS.LOG was not found, exiting."),
            ("directory through a file", d + "\\STATUS.DAT\\", d + "\\STATUS.DAT\\CALLERS.LOG was not found, exiting."),
        ]
        for label, form, message in cases:
            with self.subTest(label):
                self.lay_out(log=None)
                self.write_config(self.config(callers_dir=form))
                result = self.hide()
                # LASTON.DAT is cleaned already; nothing else changed
                self.assertEqual(self.read_bbs("LASTON.DAT"), KEPT)
                self.assertEqual(self.read_bbs("STATUS.DAT"), self.status)
                self.assertEqual(self.listing("BBS"), ["LASTON.DAT", "STATUS.DAT"])
                lines = result.text.split("\n")
                at = lines.index("All done with LASTON.DAT")
                self.assertEqual(lines[at + 1:], ANNOUNCEMENT + [message, "", ""])

    def test_log_that_is_a_directory(self):
        self.lay_out(log=None)
        os.makedirs(self.path("BBS/CALLERS.LOG"))
        result = self.hide()
        self.assertEqual(result.text.split("\n")[-3:],
                         [dos_path(self.data) + "CALLERS.LOG was not found, exiting.", "", ""])
        self.assertEqual(self.read_bbs("STATUS.DAT"), self.status)

    def test_read_only_log_stops_with_5(self):
        for mode in READ_ONLY_MODES:
            with self.subTest(mode=oct(mode)):
                self.lay_out()
                log = self.path("BBS/CALLERS.LOG")
                os.chmod(log, mode)
                result = self.hide(expect=5)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), OLD_LOG)
                self.assertEqual(stat.S_IMODE(os.stat(log).st_mode), mode)
                self.assertEqual(self.read_bbs("STATUS.DAT"), self.status)
                self.assertEqual(self.read_bbs("LASTON.DAT"), KEPT)
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
                lines = result.text.split("\n")
                at = lines.index("Writing the following to CALLERS.LOG.....")
                self.assertEqual(lines[at + 1], "")
                self.assert_report(lines[at + 2:], 5)
                os.chmod(log, 0o644)

    def test_read_only_directory_stops_with_5(self):
        if is_root():
            self.skipTest("root may write into a read-only directory")
        self.lay_out()
        os.chmod(self.data, 0o555)
        self.addCleanup(os.chmod, self.data, 0o755)
        result = self.hide(expect=5)
        self.assertEqual(self.read_bbs("CALLERS.LOG"), OLD_LOG)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
        self.assertIn("Runtime error 005 at ", result.text)

    def test_full_disk_keeps_the_old_log(self):
        disk = small_disk(self)
        data = os.path.join(disk.path, "BBS")
        os.makedirs(data)
        old_log = crlf(*OLD_HEAD, *[caller_line(n, " ", f"Caller {n}", "KB", 1) for n in range(1, 200)])
        for name, content in (("LASTON.DAT", laston(*SLOTS)), ("CALLERS.LOG", old_log),
                              ("STATUS.DAT", status_record())):
            with open(os.path.join(data, name), "wb") as f:
                f.write(content)
        self.write_config(self.config(laston_dir=dos_path(data), status_dir=dos_path(data),
                                      callers_dir=dos_path(data)))
        disk.fill()
        result = self.hide(expect=101)
        lines = result.text.split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith("Runtime error"))
        self.assert_report(lines[at:], 101)
        with open(os.path.join(data, "CALLERS.LOG"), "rb") as f:
            self.assertEqual(f.read(), old_log)
        with open(os.path.join(data, "STATUS.DAT"), "rb") as f:
            self.assertEqual(f.read(), status_record())
        self.assertEqual(sorted(os.listdir(data)), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
        self.assertEqual(sorted(os.listdir(disk.path)), ["BBS", "filler"])


class StatusFailureTest(FailureCase):

    def test_missing_status_is_not_created(self):
        for form in ("", "\\GONE"):
            with self.subTest(directory=form or "BBS"):
                self.lay_out()
                os.remove(self.path("BBS/STATUS.DAT"))
                self.write_config(self.config(status_dir=dos_path(self.data) + form))
                result = self.hide()
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])
                self.assertEqual(self.read_bbs("CALLERS.LOG"), NEW_LOG)
                self.assertEqual(self.read_bbs("LASTON.DAT"), KEPT)
                # nothing shown for this step: the console of a complete run
                self.assert_console(result, self.laston_console(
                    ["  Adding Caller #" + SLOTS[0], "  Removing Sysop from laston.dat"], [SLOTS[0]],
                    dos_path(self.data)) + self.log_console(["  812   Caller One" + " " * 35 + "2400    1"]))

    def test_read_only_status_is_passed_over(self):
        # Opened for reading and writing, a file without write bits (root
        # included) cannot be opened, and is passed over like a missing one.
        for mode in READ_ONLY_MODES:
            with self.subTest(mode=oct(mode)):
                self.lay_out()
                os.chmod(self.path("BBS/STATUS.DAT"), mode)
                self.hide()
                self.assertEqual(self.read_bbs("STATUS.DAT"), self.status)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), NEW_LOG)
                os.chmod(self.path("BBS/STATUS.DAT"), 0o644)

    def test_short_status_stops_with_100(self):
        for size in (6252, 303, 0):
            with self.subTest(size=size):
                self.lay_out(status=status_record(size=size) if size >= 303 else b"")
                result = self.hide(expect=100)
                self.assertEqual(self.read_bbs("STATUS.DAT"), self.status)
                self.assertEqual(self.read_bbs("CALLERS.LOG"), NEW_LOG)
                lines = result.text.split("\n")
                at = lines.index("All done with CALLERS.LOG")
                self.assertEqual(lines[at + 1], "")
                self.assert_report(lines[at + 2:], 100)

    def test_status_of_exactly_one_record(self):
        self.lay_out(status=status_record(size=6253))
        self.hide()
        self.assertEqual(self.read_bbs("STATUS.DAT"), status_after(self.status))


class SafeReplacementTest(FailureCase):

    @posix_only("permission bits (a Windows file keeps its attributes, tests/windows)")
    def test_permission_bits_are_kept(self):
        for mode in (0o640, 0o604, 0o600, 0o666):
            with self.subTest(mode=oct(mode)):
                self.lay_out()
                log = self.path("BBS/CALLERS.LOG")
                os.chmod(log, mode)
                self.hide()
                self.assertEqual(self.read_bbs("CALLERS.LOG"), NEW_LOG)
                self.assertEqual(stat.S_IMODE(os.stat(log).st_mode), mode)
                self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])

    @posix_only("file owners and groups")
    @root_only("changing a file's owner needs root")
    def test_owner_and_group_are_kept(self):
        self.lay_out()
        log = self.path("BBS/CALLERS.LOG")
        os.chown(log, 1234, 5678)
        self.hide()
        st = os.stat(log)
        self.assertEqual((st.st_uid, st.st_gid), (1234, 5678))
        self.assertEqual(self.read_bbs("CALLERS.LOG"), NEW_LOG)

    def test_symlinked_log_stays_a_link(self):
        self.lay_out(log=None)
        target = self.write("logs/real-callers.log", OLD_LOG)
        link = self.path("BBS/CALLERS.LOG")
        os.symlink("../logs/real-callers.log", link)
        self.hide()
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), "../logs/real-callers.log")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), NEW_LOG)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])
        self.assertEqual(self.listing("logs"), ["real-callers.log"])
        self.assertEqual(self.read_bbs("STATUS.DAT"), status_after(self.status))


if __name__ == "__main__":
    unittest.main()
