"""What the programs answer to a command line, as a user reads it: the usage
texts line by line, the version line and the line naming an unknown
argument. Shared by the tests of every build (Linux, Windows, DOS) and of the
release files."""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def release():
    """The release number, from the one line that holds it."""
    with open(os.path.join(ROOT, "common", "version.h")) as f:
        return re.search(r'BoardVersion\[\] = "([0-9.]+)"', f.read()).group(1)


VERSION = release()

_ABOUT = {
    "hider": [
        "With no argument, as the board's event batch starts it, hider reads the",
        "15 lines of vezi_zu.cfg in the current directory: the directories of",
        "LASTON.DAT, STATUS.DAT and CALLERS.LOG, up to three names to hide, the",
        "board's name and the caller log's colours. It takes those people out of",
        "LASTON.DAT, rewrites CALLERS.LOG in colour without them and sets the last",
        "caller of STATUS.DAT from the new log's last line, its end marker: it",
        "reads \"No one #0\" after a complete run. The banner's \"v8.00\" belongs",
        "to the screen as the board's sysops know it; the release is --version's.",
    ],
    "colorizer": [
        "With no argument, as the board's event batch starts it, colorizer reads",
        "zudavaz.cfg in the current directory (the board's name, the colours and",
        "the directory of LASTON.DAT and CALLERS.LOG; a \";\" starts a comment),",
        "writes CALLERS.LOG anew as a table of the eight callers in LASTON.DAT,",
        "shows it and waits for a key (not when its input is redirected: < NUL).",
        "The banner's \"v1.0\" belongs to the screen as the board's sysops know",
        "it; the release is --version's.",
    ],
}
_PURPOSE = {
    "hider": "keeps people out of what the board's callers see",
    "colorizer": "the board's last callers as a coloured CALLERS.LOG",
}
DOS_NAME = {"hider": "HIDER", "colorizer": "COLORIZ"}


def usage_lines(program):
    pad = " " * 7 + program
    return [
        f"{program} {VERSION}: {_PURPOSE[program]}",
        "",
        f"Usage: {program}            (on DOS: {DOS_NAME[program]})",
        f"{pad} --dry-run  the whole run, changing nothing (also /N)",
        f"{pad} --help     this text (also -h and /?)",
        f"{pad} --version  the name and the release",
        "",
        *_ABOUT[program],
        "",
        "Exit code: 0 done, also after a one-line note that a file it needs is",
        "missing; 1 an argument it does not know; any other is the number of the",
        "run-time error it reports: 2 file not found, 3 path not found, 5 access",
        "denied, 32 a file held by another program or CALLERS.LOG changed by one",
        "four times in a row, 101 disk full, and the rest in the guide.",
        f"Guide: man {program} and /usr/share/doc/corvex-bbs-tools/ on Linux;",
        "README.TXT in the archive on DOS and Windows.",
    ]


def version_lines(program):
    return [f"{program} {VERSION}"]


def unknown_lines(program, shown):
    return [f'{program}: unknown argument "{shown}"', *usage_lines(program)]


def answers(program):
    """(arguments, exit code, lines) for every kind of command line: the
    three ways to ask for the usage, the version, several arguments (the
    first decides; an unknown one anywhere is named), and arguments not
    known (case counts; a blank inside one argument stays in it)."""
    usage, version, unknown = usage_lines(program), version_lines(program), lambda a: unknown_lines(program, a)
    return [
        (["--help"], 0, usage),
        (["-h"], 0, usage),
        (["/?"], 0, usage),
        (["--version"], 0, version),
        (["--version", "--help"], 0, version),
        (["--help", "-h"], 0, usage),
        (["-x"], 1, unknown("-x")),
        (["--HELP"], 1, unknown("--HELP")),
        (["/h"], 1, unknown("/h")),
        (["--help", "extra"], 1, unknown("extra")),
        (["vezi_zu.cfg", "--version"], 1, unknown("vezi_zu.cfg")),
    ]
