#!/usr/bin/env python3
"""The most stack a .COM program can use, from its disassembly.

A .COM program's stack shares the 64 KiB segment with everything else, so
the build proves that the room left above the BSS is enough. For every
function the frame is counted generously: its return address, every
"sub $N,%esp" and 4 bytes for every push in it (argument pushes are popped
again, so this is an upper bound). The worst case is the deepest chain of
calls from _start. An indirect call may reach any function whose address the
caller loads as an immediate (but the entry point, which nothing calls); with
none found it counts the worst function of all. Recursion would make the bound infinite and fails the check.

A call through the host table (common/host.h: g_host, at a fixed address)
reaches the entry of its slot: the host's own, from the table's initialized
data, or one that the code stores into that slot (a layer put over the host,
common/dry_run.h); a call through a layer's copy of the table (g_below) the
host's own entry of its slot. A call through a register (or a stack slot
the register was saved in) counts as one through the table slot last loaded
into that register, when it was.

Usage: stack_depth.py program.elf  -> prints the bound in bytes and the chain.
"""
import re
import subprocess
import sys

FUNC = re.compile(r"^([0-9a-f]+) <([^>]+)>:$")


def disassemble(elf):
    out = subprocess.run(["objdump", "-d", "-m", "i386", "-M", "addr16,data16", "--no-show-raw-insn", elf],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    funcs = {}
    order = []
    current = None
    for line in out.splitlines():
        m = FUNC.match(line)
        if m:
            current = m.group(2)
            funcs[current] = {"addr": int(m.group(1), 16), "insns": []}
            order.append(current)
            continue
        if current is None:
            continue
        m = re.match(r"^\s*([0-9a-f]+):\s+(.*)$", line)
        if m:
            funcs[current]["insns"].append(m.group(2).strip())
    return funcs


def address(text):
    """An absolute 16-bit address as objdump shows it: 0x1104, or -0x31f0 for
    0xce10 (a displacement of 8000h or more, taken as negative)."""
    return int(text, 16) & 0xFFFF


def symbol(elf, match):
    """(address, size) of the data symbol whose name match() accepts, or None."""
    out = subprocess.run(["nm", "-S", elf], check=True, stdout=subprocess.PIPE, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "bBdD" and match(parts[3]):
            return int(parts[0], 16), int(parts[1], 16)
    return None


def data_bytes(elf):
    """The initialized data: address -> byte."""
    out = subprocess.run(["objdump", "-s", "-j", ".data", elf], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    data = {}
    for line in out.splitlines():
        m = re.match(r"^ ([0-9a-f]{4,8}) ((?:[0-9a-f]{2,8} ){1,4})", line)
        if not m:
            continue
        at = int(m.group(1), 16)
        for byte in bytes.fromhex("".join(m.group(2).split())):
            data[at] = byte
            at += 1
    return data


def table_slots(elf, funcs, by_addr):
    """Where the calls through the host table go: a function from the address
    of a slot of g_host or of g_below to the functions that slot may hold."""
    host = symbol(elf, lambda name: name == "g_host")
    below = symbol(elf, lambda name: "g_below" in name)
    if host is None:
        return lambda at: None
    data = data_bytes(elf)
    entries = {}
    for k in range(0, host[1], 4):
        word = sum(data.get(host[0] + k + i, 0) << (8 * i) for i in range(4))
        entries[k] = {by_addr[word]} if word in by_addr else set()
    stored = {k: set() for k in entries}
    for f in funcs.values():
        for insn in f["insns"]:
            m = re.match(r"mov[lw]?\s+\$0x([0-9a-f]+),(-?0x[0-9a-f]+)$", insn)
            if m and int(m.group(1), 16) in by_addr and host[0] <= address(m.group(2)) < host[0] + host[1]:
                stored[(address(m.group(2)) - host[0]) & ~3].add(by_addr[int(m.group(1), 16)])

    def reach(at):
        if host[0] <= at < host[0] + host[1]:
            k = (at - host[0]) & ~3
            return entries[k] | stored[k]
        if below is not None and below[0] <= at < below[0] + below[1]:
            return entries[(at - below[0]) & ~3]
        return None

    return reach


def analyse(funcs, slots=lambda at: None):
    by_addr = {f["addr"]: name for name, f in funcs.items()}
    info = {}
    for name, f in funcs.items():
        frame = 4  # the return address of a 32-bit call
        callees = set()
        indirect = False
        immediates = set()
        loaded = {}  # register or stack slot -> the address of the table slot last loaded into it
        pushed = 0  # bytes the stack has grown by since the function's start, as far as known
        for insn in f["insns"]:
            op = insn.split()[0] if insn.split() else ""
            m = re.match(r"sub\s+\$0x([0-9a-f]+),%esp", insn)
            if m:
                frame += int(m.group(1), 16)
            if op.startswith("push"):
                frame += 4
            if op.startswith("int"):
                frame += 6  # flags, CS and IP; the handler's own use is in the reserve
            for imm in re.findall(r"\$0x([0-9a-f]+)", insn):
                immediates.add(int(imm, 16))
            plain = re.sub(r"^(addr32|data32)\s+", "", insn).replace("%e", "%")
            load = re.match(r"mov[lw]?\s+(-?0x[0-9a-f]+),(%[a-z]{2})$", plain)
            save = re.match(r"mov[lw]?\s+(%[a-z]{2}),(0x[0-9a-f]+\(%sp\))$", plain)
            written = re.search(r",([^,]*%[a-z]{2}\)?)$", plain)
            value = loaded.get(save.group(1)) if save else None

            def key(operand):
                # A stack slot by its place below the function's start, so
                # that pushes in between do not move it.
                m = re.match(r"^0x([0-9a-f]+)\(%sp\)$", operand)
                return int(m.group(1), 16) - pushed if m else operand

            if written:
                loaded.pop(key(written.group(1)), None)
            if load:
                loaded[load.group(2)] = address(load.group(1))
            if value is not None:
                loaded[key(save.group(2))] = value
            if op.startswith("push"):
                pushed += 4
            elif op.startswith("pop"):
                pushed -= 4
            grow = re.match(r"(add|sub)[lw]?\s+\$0x([0-9a-f]+),%sp$", plain)
            if grow:
                pushed += int(grow.group(2), 16) * (1 if grow.group(1) == "sub" else -1)
            if op.startswith("call"):
                target = re.search(r"call[lw]?\s+([0-9a-f]+) <", insn)
                through = re.search(r"call[lw]?\s+\*(-?0x[0-9a-f]+)$", insn)
                register = re.search(r"call[lw]?\s+\*((0x[0-9a-f]+\()?%[a-z]{2}\)?)$", plain)
                slot = address(through.group(1)) if through else None
                if register:
                    slot = loaded.get(key(register.group(1)))
                if target:
                    callees.add(by_addr.get(int(target.group(1), 16), None))
                elif slot is not None and slots(slot) is not None:
                    callees |= slots(slot)
                else:
                    indirect = True
        if indirect:
            # The entry point is never called: an immediate equal to its
            # address (0x100, a size of 256) is no target.
            reached = {by_addr[a] for a in immediates if a in by_addr and by_addr[a] != "_start"}
            callees |= reached if reached else {"*"}
        callees.discard(None)
        info[name] = (frame, callees)
    return info


def worst(info, start):
    memo = {}
    on_path = set()

    def depth(name):
        if name in memo:
            return memo[name]
        if name in on_path:
            raise SystemExit(f"stack_depth: {name} is recursive; no bound")
        on_path.add(name)
        frame, callees = info[name]
        if "*" in callees:
            callees = set(info) - {name}
        best, chain = 0, []
        for c in callees:
            d, ch = depth(c)
            if d > best:
                best, chain = d, ch
        on_path.discard(name)
        memo[name] = (frame + best, [name] + chain)
        return memo[name]

    return depth(start)


def main():
    funcs = disassemble(sys.argv[1])
    by_addr = {f["addr"]: name for name, f in funcs.items()}
    total, chain = worst(analyse(funcs, table_slots(sys.argv[1], funcs, by_addr)), "_start")
    print(total)
    print(" > ".join(chain), file=sys.stderr)


if __name__ == "__main__":
    main()
