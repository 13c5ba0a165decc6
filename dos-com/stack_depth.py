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


def analyse(funcs):
    by_addr = {f["addr"]: name for name, f in funcs.items()}
    info = {}
    for name, f in funcs.items():
        frame = 4  # the return address of a 32-bit call
        callees = set()
        indirect = False
        immediates = set()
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
            if op.startswith("call"):
                target = re.search(r"call[lw]?\s+([0-9a-f]+) <", insn)
                if target:
                    callees.add(by_addr.get(int(target.group(1), 16), None))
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
    total, chain = worst(analyse(funcs), "_start")
    print(total)
    print(" > ".join(chain), file=sys.stderr)


if __name__ == "__main__":
    main()
