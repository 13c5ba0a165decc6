// The command line of the DOS build, and plain lines on standard output.
//
// DOS leaves the command tail in the program segment prefix, at offset 80h of
// the program's segment: a length byte, then what was typed after the
// program's name (COMMAND.COM has taken out the redirections) up to a CR.
// "HIDER /?" and "HIDER/?" both give "/?". Arguments are separated by blanks
// and tabs. The tail shares its bytes with DOS's default disk transfer area,
// which only FCB and directory-search calls write; the file layer makes
// neither, and the command line is read before any file call.
#include "dos_calls.h"
#include "host_dos.h"

namespace {

constexpr uintptr_t CommandTail = 0x80;

bool IsSeparator(uint8_t c) { return c == ' ' || c == '\t'; }

// The bytes of the tail: at most 127, as DOS gives it, ending at its CR.
int TailLength(const volatile uint8_t* tail) {
  int n = tail[0];
  if (n > 127) n = 127;
  for (int i = 0; i < n; ++i)
    if (tail[1 + i] == '\r') return i;
  return n;
}

// Finds argument index in the tail; returns its start and sets *length.
int FindArgument(uint8_t index, int* length) {
  const volatile uint8_t* tail = reinterpret_cast<const volatile uint8_t*>(CommandTail);
  const int n = TailLength(tail);
  int i = 0;
  for (int k = 0;; ++k) {
    while (i < n && IsSeparator(tail[1 + i])) ++i;
    if (i >= n) {
      *length = 0;
      return -1;
    }
    int start = i;
    while (i < n && !IsSeparator(tail[1 + i])) ++i;
    if (k == index) {
      *length = i - start;
      return start;
    }
  }
}

}  // namespace

uint8_t DosArgumentCount() {
  uint8_t count = 0;
  int length;
  while (FindArgument(count, &length) >= 0) ++count;
  return count;
}

Str DosArgument(uint8_t index) {
  const volatile uint8_t* tail = reinterpret_cast<const volatile uint8_t*>(CommandTail);
  Str s;
  s.len = 0;
  int length;
  int start = FindArgument(index, &length);
  for (int i = 0; start >= 0 && i < length; ++i) s.ch[s.len++] = tail[1 + start + i];
  return s;
}

uint16_t DosWriteLine(const Str& line) {
  uint8_t out[257];
  int n = Length(line);
  for (int i = 0; i < n; ++i) out[i] = line.ch[i];
  out[n] = '\r';
  out[n + 1] = '\n';
  DosRegs r = Regs(0x4000);
  r.bx = 1;
  r.cx = static_cast<uint32_t>(n + 2);
  r.dx = Offset(out);
  if (Dos(r)) return static_cast<uint16_t>(r.ax & 0xFFFF);
  // DOS writes fewer bytes than asked only when the disk is full.
  return r.ax < r.cx ? DiskFull : 0;
}
