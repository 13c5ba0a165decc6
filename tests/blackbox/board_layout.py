"""The board's file layouts, built byte for byte: LASTON.DAT slots and
records, CALLERS.LOG lines as the board writes them, the STATUS.DAT record,
and the board's colour codes (docs/board-files.md describes them all).

The one home of these layouts: the black-box, DOS and Windows tests, the
fuzzers' seed corpus (tests/fuzz/make_corpus.py), the sample board
(tools/make_sample_board.py), tools/compare-builds and tools/perf/benchmark
all build the board's files here. Standard library only."""

SLOT_SIZE = 161        # a LASTON.DAT slot: a length byte and 160 characters
SLOT_TEXT = 160
SLOTS = 8              # a LASTON.DAT record: eight slots, 1288 bytes

STATUS_SIZE = 6253     # the STATUS.DAT record
LAST_CALLER_AT = 260   # its last-caller name: a length byte and 42 characters

RULE_CHAR = 196        # the rule lines' byte (a horizontal line in code page 437)


def slot(text, length=None, rest=b""):
    """One LASTON.DAT slot: length byte, text, then filler up to 161 bytes.
    length overrides the length byte (a damaged slot); rest is what lies past
    the text (the board leaves old bytes there)."""
    if isinstance(text, str):
        text = text.encode("cp437")
    body = (text + rest)[:SLOT_TEXT]
    body += bytes(SLOT_TEXT - len(body))
    return bytes([len(text) if length is None else length]) + body


def laston(*texts):
    """A LASTON.DAT record of up to eight slot texts (or ready-made slots)."""
    slots = [t if isinstance(t, bytes) and len(t) == SLOT_SIZE else slot(t) for t in texts]
    slots += [slot(b"")] * (SLOTS - len(slots))
    assert len(slots) == SLOTS
    return b"".join(slots)


def crlf(*lines):
    """Text lines as the board writes them, each ended by CR LF."""
    return b"".join((line.encode("cp437") if isinstance(line, str) else line) + b"\r\n" for line in lines)


def caller_line(number, column7, name, baud, today, new_user=False):
    """A caller line in the board's CALLERS.LOG columns: call number 1-5,
    column 7, name 9-52, baud 54-58, calls today 60-62, "<New User>" at 64.
    A line without "<New User>" ends with the calls today."""
    line = f"{number:>5} {column7} {name:<44} {baud:<5} {today:>3}"
    if new_user:
        line += " <New User>"
    return line.encode("cp437")


def code(n):
    """The board's colour code for colour number n: byte 3 and its digits."""
    return b"\x03" + str(n).encode()


def status_record(last_caller=b"Old Last Caller, Somewhere", size=STATUS_SIZE + 47):
    """A STATUS.DAT of size bytes (by default 47 past the record, which no
    program may touch): the last caller's name at byte 260, every other byte
    of a pattern that no step writes (no byte is 0)."""
    data = bytearray((i * 7 + 1) % 251 + 1 for i in range(size))
    data[LAST_CALLER_AT] = len(last_caller)
    data[LAST_CALLER_AT + 1:LAST_CALLER_AT + 1 + len(last_caller)] = last_caller
    return bytes(data)


def status_after(before):
    """STATUS.DAT before after a complete hider run: the last-caller field
    reads "No one #0" (hider's log ends with its end marker, which names
    nobody); its bytes past the nine characters, and every other byte, keep
    what they held."""
    name = b"No one #0"
    return before[:LAST_CALLER_AT] + bytes([len(name)]) + name + before[LAST_CALLER_AT + 1 + len(name):]
