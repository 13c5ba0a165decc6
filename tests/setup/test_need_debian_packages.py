"""./run-tests sets itself up: on a machine where Debian packages it needs
are missing, it installs them (as root with apt-get, else through sudo when
that works without a password) before it builds, or stops before building
with one line naming them and the command that installs them.

The real run-tests and tools/need-debian-packages run in a scratch copy of
the project, on a PATH where dpkg-query, apt-get, sudo, id, cmake and ctest
are stand-ins that record their calls (and the package state lives in a
scratch file), so that nothing is installed and nothing is built."""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))



def packages_run_tests_needs():
    """The packages that run-tests names to tools/need-debian-packages."""
    with open(os.path.join(ROOT, "run-tests")) as f:
        text = f.read().replace("\\\n", " ")
    for line in text.splitlines():
        words = line.split()
        if words[:2] == ["tools/need-debian-packages", "run-tests"]:
            return words[2:]
    raise AssertionError("run-tests does not call tools/need-debian-packages")


NEEDED = packages_run_tests_needs()

STUBS = {
    # The package state: one installed package per line of $STATE/installed.
    "dpkg-query": r'''
pkg="${@: -1}"
if /usr/bin/grep -qxF -- "$pkg" "$STATE/installed"; then printf 'ii '; exit 0; fi
echo "dpkg-query: no packages found matching $pkg" >&2; exit 1
''',
    "apt-get": r'''
echo "apt-get $* (uid ${FAKE_UID_NOW:-$FAKE_UID})" >> "$STATE/log"
[ -n "${APT_FAILS:-}" ] && [ "$1" = install ] && exit 100
if [ "$1" = install ]; then
  for a in "$@"; do case $a in install|-*) ;; *) echo "$a" >> "$STATE/installed";; esac; done
fi
exit 0
''',
    "sudo": r'''
echo "sudo $*" >> "$STATE/log"
[ "$1" = -n ] || exit 1
[ -n "${SUDO_WORKS:-}" ] || { echo "sudo: a password is required" >&2; exit 1; }
shift
FAKE_UID_NOW=0 exec "$@"
''',
    "id": r'''
[ "$1" = -u ] && { echo "${FAKE_UID_NOW:-$FAKE_UID}"; exit 0; }
exit 1
''',
    # The machine's own architecture and those added to dpkg's list, one a
    # line of $STATE/foreign.
    "dpkg": r'''
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) /usr/bin/cat "$STATE/foreign" 2>/dev/null || true ;;
  --add-architecture) echo "dpkg $* (uid ${FAKE_UID_NOW:-$FAKE_UID})" >> "$STATE/log"; echo "$2" >> "$STATE/foreign" ;;
  *) exit 2 ;;
esac
''',
    "cmake": 'echo "cmake $*" >> "$STATE/log"',
    "ctest": 'echo "ctest $*" >> "$STATE/log"',
}
# The real commands the two scripts need besides the stand-ins.
REAL = ("bash", "dirname", "nproc", "true", "grep")


class NeedDebianPackagesTest(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="setup-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.project = os.path.join(self.work, "project")
        self.state = os.path.join(self.work, "state")
        self.bin = os.path.join(self.work, "bin")
        for d in (os.path.join(self.project, "tools"), self.state, self.bin):
            os.makedirs(d)
        shutil.copy(os.path.join(ROOT, "run-tests"), self.project)
        shutil.copy(os.path.join(ROOT, "tools", "need-debian-packages"), os.path.join(self.project, "tools"))
        for tool in ("check-freestanding", "format-tree"):
            self.stub(os.path.join(self.project, "tools", tool), f'echo "{tool}${{*:+ $*}}" >> "$STATE/log"')
        for name, body in STUBS.items():
            self.stub(os.path.join(self.bin, name), body)
        for name in REAL:
            os.symlink(shutil.which(name), os.path.join(self.bin, name))
        open(os.path.join(self.state, "log"), "w").close()

    @staticmethod
    def stub(path, body):
        with open(path, "w") as f:
            f.write("#!/bin/bash\n" + body.strip() + "\n")
        os.chmod(path, 0o755)

    def run_tests(self, installed, uid, sudo=False, apt_fails=False, sudo_exists=True):
        with open(os.path.join(self.state, "installed"), "w") as f:
            f.write("".join(p + "\n" for p in installed))
        if not sudo_exists:
            os.remove(os.path.join(self.bin, "sudo"))
        env = {"PATH": self.bin, "STATE": self.state, "FAKE_UID": str(uid), "HOME": self.work}
        if sudo:
            env["SUDO_WORKS"] = "1"
        if apt_fails:
            env["APT_FAILS"] = "1"
        p = subprocess.run([os.path.join(self.project, "run-tests")], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
        with open(os.path.join(self.state, "log")) as f:
            log = f.read().splitlines()
        return p.returncode, p.stderr, log

    def need(self, packages, installed, uid, foreign=()):
        """tools/need-debian-packages itself, asked for packages."""
        with open(os.path.join(self.state, "installed"), "w") as f:
            f.write("".join(p + "\n" for p in installed))
        with open(os.path.join(self.state, "foreign"), "w") as f:
            f.write("".join(a + "\n" for a in foreign))
        env = {"PATH": self.bin, "STATE": self.state, "FAKE_UID": str(uid), "HOME": self.work}
        p = subprocess.run([os.path.join(self.project, "tools", "need-debian-packages"), "make-release", *packages],
                           env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True, timeout=60)
        with open(os.path.join(self.state, "log")) as f:
            log = f.read().splitlines()
        return p.returncode, p.stderr, log

    def built(self, log):
        return [line for line in log if not line.startswith(("apt-get", "sudo"))]

    BUILD = ["check-freestanding", "format-tree --check", "cmake -S . -B build -DBOARD_TESTS=ON -DBOARD_WERROR=ON"]

    def test_nothing_missing_installs_nothing(self):
        code, err, log = self.run_tests(NEEDED, uid=1000)
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        self.assertEqual(log[:3], self.BUILD)
        self.assertTrue(log[-1].startswith("ctest --test-dir build"))

    def test_root_installs_what_is_missing_then_builds(self):
        have = [p for p in NEEDED if p not in ("faketime", "python3-pyte", "tmux")]
        code, err, log = self.run_tests(have, uid=0)
        self.assertEqual(code, 0, err)
        self.assertEqual(log[:2], ["apt-get update (uid 0)",
                                   "apt-get install -y --no-install-recommends python3-pyte faketime tmux (uid 0)"])
        self.assertEqual(log[2:5], self.BUILD)
        self.assertIn("installing the missing Debian packages: python3-pyte faketime tmux", err)

    def test_user_with_sudo_installs_through_it(self):
        have = [p for p in NEEDED if p != "tmux"]
        code, err, log = self.run_tests(have, uid=1000, sudo=True)
        self.assertEqual(code, 0, err)
        self.assertEqual(log[:5], ["sudo -n true", "sudo -n apt-get update", "apt-get update (uid 0)",
                                   "sudo -n apt-get install -y --no-install-recommends tmux",
                                   "apt-get install -y --no-install-recommends tmux (uid 0)"])
        self.assertEqual(log[5:8], self.BUILD)

    def test_user_without_a_way_to_install_stops_before_building(self):
        have = [p for p in NEEDED if p not in ("faketime", "tmux")]
        for sudo_exists, how in ((True, "with: sudo apt-get install"), (False, "as root with: apt-get install")):
            with self.subTest(sudo_exists=sudo_exists):
                code, err, log = self.run_tests(have, uid=1000, sudo_exists=sudo_exists)
                self.assertEqual(code, 1)
                self.assertEqual(err, f"run-tests: missing Debian packages: faketime tmux; "
                                      f"install them {how} faketime tmux\n")
                self.assertEqual(self.built(log), [], "built without the packages")
                self.assertFalse(any(line.startswith("apt-get") for line in log))

    def test_a_failed_install_stops_before_building(self):
        have = [p for p in NEEDED if p != "tmux"]
        code, err, log = self.run_tests(have, uid=0, apt_fails=True)
        self.assertEqual(code, 100)
        self.assertEqual(self.built(log), [])

    def test_a_package_of_another_architecture_adds_the_architecture_first(self):
        # arm64 is on dpkg's list already, armhf is not; amd64 is the machine's.
        wanted = ["libc6:arm64", "libc6:armhf", "libc6:amd64", "qemu-user"]
        code, err, log = self.need(wanted, installed=[], uid=0, foreign=["arm64"])
        self.assertEqual(code, 0, err)
        self.assertEqual(log, ["dpkg --add-architecture armhf (uid 0)", "apt-get update (uid 0)",
                               "apt-get install -y --no-install-recommends " + " ".join(wanted) + " (uid 0)"])
        code, err, log = self.need(["libc6:armhf"], installed=["libc6:armhf"], uid=0)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(log[3:], [], "installed already, yet something was run")

    def test_a_user_without_a_way_to_install_is_told_to_add_the_architecture(self):
        code, err, log = self.need(["libc6:armhf", "qemu-user"], installed=[], uid=1000)
        self.assertEqual(code, 1)
        self.assertEqual(err, "make-release: missing Debian packages: libc6:armhf qemu-user; install them with: "
                              "sudo dpkg --add-architecture armhf && sudo apt-get install libc6:armhf qemu-user\n")
        self.assertEqual(log, ["sudo -n true"], "something besides asking sudo was run")


if __name__ == "__main__":
    unittest.main()
