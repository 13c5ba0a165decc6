"""The board's sharing modes on Windows, where the system enforces them: hider
opens LASTON.DAT deny-none, so a board holding it open for writing does not
stop the cleaning, and STATUS.DAT deny-write, so while another program has it
open for writing hider cannot open it and passes over the update (the file
unchanged, the run complete with exit code 0). colorizer too opens LASTON.DAT
read/write deny-none. A holder that itself denies writing shows that the
sharing is real: then neither program gets LASTON.DAT. And CALLERS.LOG held
open by another program cannot be replaced.
"""
import os

from test_colorizer import ColorizerCase, OLD_LOG, SAMPLE_LINES, SAMPLE_SLOTS
from test_colorizer import expected_log as colorizer_log
from test_hider import COLORS, HiderCase, OLD_HEAD, colored, expected_log, pad
from board_layout import caller_line, laston, slot, status_after, status_record
from windows_board import Holder, windows_only

SLOTS = ("812: Caller One, Sample Net", "77: Sysop #1", "5: Caller Three #9")
KEPT = laston(SLOTS[0], SLOTS[2], slot("", rest=SLOTS[2].encode()))
CALLER = caller_line(1180, " ", "Caller One", "2400", 1)
NEW_LOG = expected_log([colored(b" 1180 ", b"  ", pad(b"Caller One", 45), b"2400    1")])


@windows_only
class HiderSharingTest(HiderCase):

    def lay_out(self):
        self.write_config(self.config())
        self.write_laston(*SLOTS)
        self.write_log(*OLD_HEAD, CALLER)
        self.status = status_record()
        self.write_status(self.status)

    def hold(self, name, access, share):
        holder = Holder(self.path("BBS/" + name), access, share)
        self.addCleanup(holder.close)
        return holder

    def hide_while(self, name, access, share, expect=0):
        self.lay_out()
        holder = self.hold(name, access, share)
        try:
            return self.hide(expect=expect)
        finally:
            holder.close()

    def test_complete_run_without_a_holder(self):
        self.lay_out()
        self.hide()
        self.assertEqual(self.read("BBS/LASTON.DAT"), KEPT)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), NEW_LOG)
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))

    def test_status_held_for_writing_is_passed_over(self):
        # The holder shares everything: the refusal is hider's own deny-write
        # mode, which no open for writing by someone else can satisfy.
        for share in ("rw", "r", "none"):
            for access in ("w", "rw"):
                with self.subTest(access=access, share=share):
                    result = self.hide_while("STATUS.DAT", access, share)
                    self.assertEqual(self.read("BBS/STATUS.DAT"), self.status)
                    self.assertEqual(self.read("BBS/LASTON.DAT"), KEPT)
                    self.assertEqual(self.read("BBS/CALLERS.LOG"), NEW_LOG)
                    self.assertNotIn("Runtime error", result.text)
                    self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])

    def test_status_held_for_reading_is_updated(self):
        # Deny-write lets readers be, as long as they let hider write.
        self.hide_while("STATUS.DAT", "r", "rw")
        self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))

    def test_status_held_by_a_reader_that_denies_writing_is_passed_over(self):
        self.hide_while("STATUS.DAT", "r", "r")
        self.assertEqual(self.read("BBS/STATUS.DAT"), self.status)
        self.assertEqual(self.read("BBS/CALLERS.LOG"), NEW_LOG)

    def test_laston_held_deny_none_is_cleaned(self):
        # The board keeps LASTON.DAT open for reading and writing, sharing
        # both: hider cleans it all the same.
        for access in ("r", "rw"):
            with self.subTest(access=access):
                self.hide_while("LASTON.DAT", access, "rw")
                self.assertEqual(self.read("BBS/LASTON.DAT"), KEPT)
                self.assertEqual(self.read("BBS/STATUS.DAT"), status_after(self.status))

    def test_laston_held_deny_write_stops_the_run(self):
        # A holder that denies writing: the open fails with a sharing
        # violation, and the run stops with it. The board's last callers are
        # never emptied.
        result = self.hide_while("LASTON.DAT", "rw", "r", expect=32)
        self.assertIn("\nRuntime error 032 at OpenRecordFile ", result.text)
        self.assertEqual(self.read("BBS/LASTON.DAT"), laston(*SLOTS))
        self.assertEqual(self.read("BBS/STATUS.DAT"), self.status)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT", "STATUS.DAT"])


@windows_only
class ColorizerSharingTest(ColorizerCase):

    def test_laston_held_deny_none_is_read(self):
        self.write_config(self.config())
        path = self.write_laston(*SAMPLE_SLOTS)
        holder = Holder(path, "rw", "rw")
        self.addCleanup(holder.close)
        result = self.colorize()
        holder.close()
        self.assertEqual(result.code, 0, result.text)
        self.assertEqual(self.read_log(), colorizer_log(SAMPLE_LINES))

    def test_laston_held_deny_write_is_not_found(self):
        self.write_config(self.config())
        path = self.write_laston(*SAMPLE_SLOTS)
        holder = Holder(path, "r", "r")
        self.addCleanup(holder.close)
        result = self.colorize()
        holder.close()
        self.assertEqual(result.code, 0, result.text)
        shown = self.config()[-1] + "\\"
        self.assert_console(result, ["", f"Reading {shown}LASTON.DAT", f"Error: {shown}Laston.Dat not found."])
        self.assertEqual(os.listdir(self.data), ["LASTON.DAT"])

    def test_log_held_open_is_not_replaced(self):
        # Windows does not rename over a file that another program has open:
        # the run stops, the old log stays as it was, no temporary file stays.
        self.write_config(self.config())
        self.write_laston(*SAMPLE_SLOTS)
        log = self.write("BBS/CALLERS.LOG", OLD_LOG)
        holder = Holder(log, "r", "rw")
        self.addCleanup(holder.close)
        result = self.colorize()
        holder.close()
        self.assertEqual(result.code, 5, result.text)
        self.assertIn("\nRuntime error 005 at ", result.text)
        self.assertEqual(self.read_log(), OLD_LOG)
        self.assertEqual(self.listing("BBS"), ["CALLERS.LOG", "LASTON.DAT"])
