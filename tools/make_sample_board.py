#!/usr/bin/env python3
"""Lays out a sample board directory with made-up callers.

The files are those the board keeps: LASTON.DAT (eight caller slots of a
length byte and 160 characters), CALLERS.LOG (the board's column layout, CR LF
line ends), STATUS.DAT (one 6253-byte record), and the two programs'
configuration files, "vezi_zu.cfg" and "zudavaz.cfg". The board writes its
file names in capitals; the configuration names the board directory in DOS
form (C: and backslashes), as a sysop would: by default the directory itself
as the Linux programs see it (C: standing for the root), or the directory given
as the second argument, such as C:\BBS for a board that DOS or an emulator
sees as that directory.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "blackbox"))
from board_layout import STATUS_SIZE, caller_line, crlf, laston, status_record  # noqa: E402  (the board's layouts)

SLOTS = [
    "1187: Ada Quill, Harbor Net",
    "1186: Sysop Rook #1",
    "1185: Bram Ostler #42",
    "1184: Cyd Marrow, Fidelity Net 1:234/5",
    "1183: Dot Pellam #17",
    "1182: sysop rook #1",
    "1181: Ezra Voss, Lantern Net",
    "",
]

# Call#, column 7, name, baud, calls today, new user: the board's caller-log columns.
CALLERS = [
    (1181, " ", "Ezra Voss", "KB", 1, False),
    (1182, "*", "Sysop Rook", "9600", 2, False),
    (1183, " ", "Dot Pellam", "2400", 1, True),
    (1184, " ", "Cyd Marrow", "9600", 1, False),
    (1185, " ", "Bram Ostler", "KB", 3, False),
    (1186, "*", "Sysop Rook", "14400", 4, False),
    (1187, " ", "Ada Quill", "28800", 1, True),
]


def dos_dir(path):
    return "C:" + os.path.abspath(path).replace("/", "\\")


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(crlf(*lines))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_sample_board.py DIRECTORY [CONFIGURED_DIRECTORY]")
    board = sys.argv[1]
    os.makedirs(board, exist_ok=True)
    with open(os.path.join(board, "LASTON.DAT"), "wb") as f:
        f.write(laston(*SLOTS))
    log = ["Sample Board callers", "", "Call#   Name/User Number"]
    log += [caller_line(*c) for c in CALLERS]
    write_lines(os.path.join(board, "CALLERS.LOG"), log)
    with open(os.path.join(board, "STATUS.DAT"), "wb") as f:
        f.write(status_record(b"Ada Quill", size=STATUS_SIZE))
    where = sys.argv[2] if len(sys.argv) == 3 else dos_dir(board)
    write_lines(os.path.join(board, "vezi_zu.cfg"), [
        where, "Sysop Rook", "", "", "The Sample Board",
        "2", "3", "1", "8", "5", "9", "4", "0", where, where + "\\",
    ])
    write_lines(os.path.join(board, "zudavaz.cfg"), [
        "The Sample Board; the name in the title",
        "2", "3", "1", "4", "5", "9", "7 ; the separator",
        where,
    ])


if __name__ == "__main__":
    main()
