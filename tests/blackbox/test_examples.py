"""The files in examples/ work as the guide tells a sysop to use them: each
host's two configuration files, with only the board directory changed to a
scratch board, run both programs to the end with the settings they show; the
crontab lines and the systemd services, their paths changed the same way, run
the programs, keep the screen in the log file and report what a sysop must
see (a run-time error, a "not found")."""
import os
import re
import subprocess
import tempfile
import unittest

from board import BoardTestCase
from board_layout import caller_line, code, crlf, laston
from build_under_test import BIN, ROOT, dos_path, needs_tool, posix_only, program_file, runnable
from programs import faked_date, program_env, run

EXAMPLES = os.path.join(ROOT, "examples")

# Per host: the two files, the board directory they name, their line end, and
# the lines (counted from 1) that hold that directory.
HOSTS = {
    "dos": ("VEZI_ZU.CFG", "ZUDAVAZ.CFG", "C:\\BBS", b"\r\n"),
    "windows": ("vezi_zu.cfg", "zudavaz.cfg", "C:\\BBS", b"\r\n"),
    "linux": ("vezi_zu.cfg", "zudavaz.cfg", "/srv/bbs", b"\n"),
}
HIDER_DIRECTORY_LINES = (1, 14, 15)
COLORIZER_DIRECTORY_LINES = (9,)

SLOTS = ("1190: Ada Quill, Harbor Net", "1189: Sysop Handle #1", "1188: Bram Ostler #42",
         "1187: co-sysop handle #2")
CALLERS = (caller_line(1187, "*", "Co-Sysop Handle", "9600", 1),
           caller_line(1188, " ", "Bram Ostler", "KB", 1, new_user=True),
           caller_line(1189, "*", "Sysop Handle", "14400", 2),
           caller_line(1190, " ", "Ada Quill", "2400", 1))


def example(host, name):
    with open(os.path.join(EXAMPLES, host, name), "rb") as f:
        return f.read()


def slot_texts(record):
    """The texts of the eight LASTON.DAT slots (the bytes past each text are
    the board's leftovers)."""
    return [record[k * 161 + 1:k * 161 + 1 + record[k * 161]].decode("cp437") for k in range(8)]


KEPT_SLOTS = [SLOTS[0], SLOTS[2]] + [""] * 6


def substituted(data, old, new):
    return data.replace(old.encode(), new.encode())


class ExampleConfigurations(BoardTestCase):
    """The board in self.board/bbs, the configuration in self.board/tools."""

    def lay_out(self, host):
        hider_cfg, colorizer_cfg, directory, _ = HOSTS[host]
        board = os.path.join(self.board, "bbs")
        target = board if host == "linux" else dos_path(board)
        self.write("bbs/LASTON.DAT", laston(*SLOTS))
        self.write("bbs/CALLERS.LOG", crlf("Old title", "", "Call#   Name", *CALLERS))
        self.write("bbs/STATUS.DAT", bytes(6253))
        # The programs open the lower-case names: the host finds them in any case.
        self.write("tools/vezi_zu.cfg", substituted(example(host, hider_cfg), directory, target))
        self.write("tools/zudavaz.cfg", substituted(example(host, colorizer_cfg), directory, target))
        return os.path.join(self.board, "tools")

    def test_each_file_names_the_board_directory_only_where_a_directory_goes(self):
        for host, (hider_cfg, colorizer_cfg, directory, newline) in HOSTS.items():
            for name, lines, count in ((hider_cfg, HIDER_DIRECTORY_LINES, 15),
                                       (colorizer_cfg, COLORIZER_DIRECTORY_LINES, 10)):
                with self.subTest(host=host, file=name):
                    data = example(host, name)
                    self.assertTrue(data.endswith(newline))
                    text = data[:-len(newline)].split(newline)
                    self.assertNotIn(newline == b"\n" and b"\r" or b"\n", data.replace(newline, b""))
                    self.assertEqual(len(text), count)
                    holding = [i + 1 for i, line in enumerate(text) if directory.encode() in line]
                    self.assertEqual(tuple(holding), lines)

    def test_hider_runs_with_each_hosts_example(self):
        for host in HOSTS:
            with self.subTest(host=host):
                start = self.lay_out(host)
                r = run("hider", start)
                self.assertEqual(r.code, 0, r.text)
                self.assertNotIn("not found", r.text)
                self.assertNotIn("Runtime error", r.text)
                # Lines 2 and 3 hide both handles: any case in LASTON.DAT,
                # exact case in CALLERS.LOG.
                self.assertEqual(slot_texts(self.read("bbs/LASTON.DAT")), KEPT_SLOTS)
                log = self.read("bbs/CALLERS.LOG").split(b"\r\n")
                self.assertEqual(log[0], code(2) + b"My Board callers for Monday December 21, 2026")
                self.assertEqual([line[:7] for line in log[4:6]], [code(0) + b" 1188", code(0) + b" 1190"])
                self.assertIn(code(8) + b"<New User>", log[4])
                self.assertNotIn(b"Handle", b"".join(log))
                self.assertIn("Laston.Dat now reads", r.text)
                self.assertIn("All done with CALLERS.LOG", r.text)
                status = self.read("bbs/STATUS.DAT")
                self.assertEqual(status[260:270], b"\x09No one #0")

    def test_colorizer_runs_with_each_hosts_example(self):
        for host in HOSTS:
            with self.subTest(host=host):
                start = self.lay_out(host)
                r = run("colorizer", start)
                self.assertEqual(r.code, 0, r.text)
                self.assertNotIn("not found", r.text)
                self.assertNotIn("Runtime error", r.text)
                log = self.read("bbs/CALLERS.LOG").split(b"\r\n")
                self.assertEqual(log[0], code(1) + b'"My Board" callers for Monday, 12/21/26')
                self.assertEqual(log[4], code(4) + b" 1190" + code(7) + b" : " + code(5) + b"Ada Quill" +
                                 b" " * 29 + code(9) + b"Harbor Net")
                self.assertEqual(len(log), 10)  # four head lines, four callers, the closing rule, after the last CR LF
                self.assertIn("All done with CALLERS.LOG", r.text)


@posix_only("cron, systemd and a shell")
class ExampleSchedules(BoardTestCase):
    """The Linux schedule files with /srv/bbs, /usr/bin and /var/log/bbs-tools
    pointed at a scratch board, the built programs and a scratch log folder."""

    def setUp(self):
        super().setUp()
        self.logs = os.path.join(self.board, "log")
        os.makedirs(self.logs)
        self.write("bbs/LASTON.DAT", laston(*SLOTS))
        self.write("bbs/CALLERS.LOG", crlf("Old title", "", "Call#   Name", *CALLERS))
        self.write("bbs/STATUS.DAT", bytes(6253))
        for name in ("vezi_zu.cfg", "zudavaz.cfg"):
            self.write("bbs/tools/" + name, self.pointed(example("linux", name)))

    def pointed(self, data):
        if isinstance(data, str):
            data = data.encode()
        # The programs of the build, run as this host runs them (through the
        # emulator for another architecture's build).
        data = data.replace(b"/usr/bin/", " ".join(runnable(BIN + "/")).encode())
        data = data.replace(b"/var/log/bbs-tools", self.logs.encode())
        return data.replace(b"/srv/bbs", self.path("bbs").encode())

    def crontab_lines(self):
        lines = example("linux", "crontab").decode().splitlines()
        jobs = [line for line in lines if line.strip() and not line.startswith("#")]
        self.assertEqual(len(jobs), 2)
        return {("hider" if "hider" in job else "colorizer"): job.split(None, 5)[5] for job in jobs}

    def cron(self, job):
        """Runs a crontab command as cron does: /bin/sh -c, no input, what it
        prints being what cron mails."""
        p = subprocess.run([*faked_date("2026-12-21 10:00:00"), "/bin/sh", "-c", self.pointed(job)],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=program_env(),
                           timeout=60)
        self.assertEqual(p.returncode, 0)
        return p.stdout.decode()

    def log(self, name):
        with open(os.path.join(self.logs, name), encoding="utf-8") as f:
            return f.read()

    def test_crontab_lines_run_quietly_and_keep_the_screen(self):
        jobs = self.crontab_lines()
        for program in ("hider", "colorizer"):
            with self.subTest(program=program):
                self.assertEqual(self.cron(jobs[program]), "")
                self.assertIn("All done with CALLERS.LOG", self.log(program + ".log"))
        self.assertEqual(slot_texts(self.read("bbs/LASTON.DAT")), KEPT_SLOTS)
        # A second night appends to the log.
        self.cron(jobs["hider"])
        self.assertEqual(self.log("hider.log").count("All done with CALLERS.LOG"), 2)

    def test_crontab_lines_report_what_is_not_found(self):
        jobs = self.crontab_lines()
        os.remove(self.path("bbs/CALLERS.LOG"))
        mail = self.cron(jobs["hider"])
        self.assertIn("hider: exit code 0", mail)
        self.assertIn("CALLERS.LOG was not found, exiting.", mail)
        os.remove(self.path("bbs/LASTON.DAT"))
        mail = self.cron(jobs["colorizer"])
        self.assertIn("colorizer: exit code 0", mail)
        self.assertIn("Laston.Dat not found.", mail)

    def test_crontab_lines_report_a_run_time_error(self):
        jobs = self.crontab_lines()
        with open(self.path("bbs/LASTON.DAT"), "ab") as f:
            f.truncate(1000)
        mail = self.cron(jobs["hider"])
        self.assertIn("hider: exit code 100", mail)
        self.assertIn("Runtime error 100 at ReadRecord", mail)

    def service(self, program):
        """The [Service] settings of the example unit."""
        settings = {}
        for line in example("linux", program + ".service").decode().splitlines():
            if "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                settings[key] = value
        return settings

    def test_services_run_the_program_as_their_settings_say(self):
        for program in ("hider", "colorizer"):
            with self.subTest(program=program):
                s = self.service(program)
                self.assertEqual(s["Type"], "oneshot")
                self.assertEqual(s["StandardInput"], "null")
                self.assertEqual(s["ExecStart"], "/usr/bin/" + program)
                self.assertEqual(s["WorkingDirectory"], "/srv/bbs/tools")
                # The journal takes the screen from a pipe; a file under a
                # LogsDirectory= fails the first start (systemd opens it first).
                self.assertEqual(s["StandardOutput"], "journal")
                self.assertNotIn("LogsDirectory", s)
                p = subprocess.run([*faked_date("2026-12-21 10:00:00"), *self.pointed(s["ExecStart"]).decode().split()],
                                   cwd=self.pointed(s["WorkingDirectory"]).decode(), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, env=program_env(), timeout=60)
                self.assertEqual(p.returncode, 0)
                self.assertIn("All done with CALLERS.LOG", p.stdout.decode())

    def test_timers_run_each_night_and_catch_up(self):
        for program in ("hider", "colorizer"):
            with self.subTest(program=program):
                timer = example("linux", program + ".timer").decode()
                self.assertIn("Persistent=true", timer)
                self.assertIn("WantedBy=timers.target", timer)
                self.assertRegex(timer, r"OnCalendar=\*-\*-\* \d\d:\d\d:00\n")

    def test_every_example_runs_hider_first_at_the_same_times(self):
        # hider must read the board's log, so colorizer comes after it: the
        # timers, the crontab lines and the manual pages' crontab lines
        # name the same two times, hider's the earlier.
        def times(text, pattern):
            return [(int(h), int(m)) for h, m in re.findall(pattern, text)]
        cron = example("linux", "crontab").decode()
        found = {}
        for program in ("hider", "colorizer"):
            timer = example("linux", program + ".timer").decode()
            with open(os.path.join(ROOT, "man", program + ".1")) as f:
                page = f.read()
            found[program] = {
                "timer": times(timer, r"OnCalendar=\*-\*-\* (\d\d):(\d\d):00"),
                "crontab": [(h, m) for m, h in times(cron, rf"(?m)^(\d+)\s+(\d+)\s.*/usr/bin/{program} ")],
                "manual page": [(h, m) for m, h in times(page, rf"(?m)^(\d+) (\d+) \* \* \* .*&& {program} ")]
                               + times(page, r"Each night at (\d\d):(\d\d)"),
            }
        self.assertEqual(found["hider"], {"timer": [(4, 0)], "crontab": [(4, 0)], "manual page": [(4, 0), (4, 0)]})
        self.assertEqual(found["colorizer"],
                         {"timer": [(4, 10)], "crontab": [(4, 10)], "manual page": [(4, 10), (4, 10)]})
        colorizer = self.service("colorizer")
        self.assertEqual(colorizer["After"], "hider.service")

    @needs_tool("systemd-analyze")
    def test_systemd_accepts_the_units(self):
        with tempfile.TemporaryDirectory() as units:
            names = []
            for name in sorted(os.listdir(os.path.join(EXAMPLES, "linux"))):
                if name.endswith((".service", ".timer")):
                    with open(os.path.join(units, name), "wb") as f:
                        f.write(example("linux", name).replace(b"/usr/bin/", (BIN + "/").encode()))
                    names.append(os.path.join(units, name))
            p = subprocess.run(["systemd-analyze", "verify", "--man=no", *names], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
            self.assertEqual(p.returncode, 0, p.stdout.decode(errors="replace"))


if __name__ == "__main__":
    unittest.main()
