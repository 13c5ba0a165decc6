#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: tests/fuzz/corpus/<target>/.

The seeds are small inputs in each target's own input layout (see the head of
each fuzz_*.cpp): numbers of every form, text files with DOS and Unix line
ends, configuration files of both programs, caller lines in the board's
column layout and LASTON.DAT slots of both forms. Running it again rewrites
the same files.
"""
import pathlib
import shutil
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "blackbox"))
from board_layout import caller_line, slot  # noqa: E402  (the board's layouts)

CORPUS = HERE / "corpus"

CR_LF = b"\r\n"


def lines(*texts, end=CR_LF):
    return b"".join(t.encode("latin-1") + end for t in texts)


def str_to_int():
    texts = ["", "12", "  12", "12 ", "12abc", "1x2", "abc", " abc", "-", "+7", "-7",
             "$1F", "-$1f", "32767", "32768", "65539", "2147483647", "-2147483648",
             "2147483648", "268435456", "2684354559", "$FFFFFFFF", "$100000000",
             "$0000000012", "+$", "14 ; comment"]
    return [t.encode("latin-1") for t in texts]


# Operation bytes of fuzz_text_reader.
def read_text(n):
    assert (n + 3) % 5 == 0
    return ((n + 3) // 5) << 2


SKIP, INTEGER, AT_END = 1, 2, 3


def text_reader_input(chunk, ops, content):
    return bytes([chunk, len(ops)]) + bytes(ops) + content


def text_reader():
    return [
        text_reader_input(0, [read_text(2), SKIP, read_text(7), AT_END], b"abc\r\ndef\r\n"),
        text_reader_input(3, [read_text(7), SKIP, read_text(7), SKIP, AT_END],
                          b"one\ntwo\r\nthree\rstill three\n"),
        text_reader_input(1, [INTEGER, SKIP, INTEGER, SKIP, INTEGER, INTEGER, INTEGER, AT_END],
                          b"  12 x\r\n\r\n\t34\r\n$0E\r\n-1 +7\r\n"),
        text_reader_input(0, [INTEGER], b"12x\r\n"),
        text_reader_input(2, [read_text(7), SKIP, AT_END, read_text(7), SKIP, INTEGER],
                          b"abc\r\n\x1adef\r\n"),
        text_reader_input(100, [read_text(252), SKIP, read_text(7), AT_END],
                          b"x" * 1500 + b"\nnext\n"),
        text_reader_input(7, [read_text(-3), read_text(2), read_text(312), SKIP],
                          b"lone\nLF in a DOS line\r\nsecond\r\n"),
        text_reader_input(64, [read_text(252), SKIP, AT_END], b"y" * 1300),
    ]


def hider_config(end=CR_LF):
    return lines("C:\\BBS", "Hidden One", "", "Sysop", "Sample Board",
                 "14", "$0E", "+7", "-1", "9 and a remark", "  11", "3", "32767",
                 "C:\\BBS\\", "C:\\BBS", end=end)


def colorizer_config():
    return lines("Sample Board ; the name in the title", "1", "2 ; heading", "3", "4",
                 "5", "6", "7", "C:\\BBS;data directory", "reserved")


def config_loaders():
    return [
        hider_config(),
        hider_config(end=b"\n"),
        lines("C:\\BBS", "A", "B", "C", "Board", "14", "", "12x", "1", "1"),
        lines("only one line"),
        colorizer_config(),
        lines("Bits;Bytes", "12abc", "", "abc", "-1") + b"\x1a" + lines("ignored"),
        b"",
        b"X" * 300 + CR_LF + lines("2147483648", "$FFFFFFFF", "32768"),
        b"Z" * 1100,
    ]


def rewrite_input(colors, names, line):
    data = struct.pack("<8h", *colors)
    for name in names:
        data += bytes([len(name)]) + name
    return data + line


def rewrite_caller_line():
    colors = (1, 2, 3, 4, 5, 6, 7, 8)
    names = (b"Hidden One", b"", b"Sysop")
    rule = bytes([196] * 5) + b" " + bytes([196]) + b" " + bytes([196] * 44)
    return [
        rewrite_input(colors, names, caller_line(812, "L", "Caller One #12", "KB", 1, True)),
        rewrite_input(colors, names, caller_line(77, "R", "Caller Two #3", "9600", 2, False)),
        rewrite_input(colors, names, caller_line(5, "L", "Hidden One #1", "14400", 1, False)),
        rewrite_input((14, 15, 9, 12, 10, 11, 13, 10), names, caller_line(1, " ", "x" * 44, "2400", 99, True)),
        rewrite_input(colors, names, b"\x03" + b"3" + rule),
        rewrite_input(colors, names, bytes([17])),
        rewrite_input((-1, 0, 32767, -32768, 100, 9, 0, 1), (b"", b"", b""), b""),
        rewrite_input(colors, (b"1",) * 3, b"z" * 100),
    ]


def caller_record(colors, slots):
    slots = list(slots) + [slot("")] * (8 - len(slots))
    return struct.pack("<7h", *colors) + b"".join(slots)


def caller_line_slots():
    colors = (1, 2, 3, 4, 5, 6, 7)
    return [
        caller_record(colors, [slot("812: Caller One, Sample Net"), slot("77: Caller Two #12"),
                               slot("5: Caller Three, Sample Net #9"), slot("Caller Four, Sample Net")]),
        caller_record(colors, [slot("\x034812: ^ACaller One, \x03\x03Net"), slot(""), slot("12345678: Long Number #1"),
                               slot("no colon at all"), slot(":"), slot("#:,"), slot(",#:"), slot("9: " + "N" * 150 + " #1")]),
        caller_record((12, -1, 32767, 10, -32768, 99, 0), [slot("1: A, B", length=200), slot("x" * 160, length=255)]),
        caller_record(colors, []),
    ]


TARGETS = {
    "fuzz_str_to_int": str_to_int,
    "fuzz_text_reader": text_reader,
    "fuzz_config_loaders": config_loaders,
    "fuzz_rewrite_caller_line": rewrite_caller_line,
    "fuzz_caller_line": caller_line_slots,
}


def main():
    for target, make in TARGETS.items():
        folder = CORPUS / target
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for i, data in enumerate(make(), 1):
            (folder / f"seed-{i:02d}").write_bytes(data)


if __name__ == "__main__":
    main()
