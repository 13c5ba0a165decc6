// The DOS clock, current directory and process exit.
#include "dos_calls.h"
#include "host_dos.h"

namespace {

// The BIOS clock ticks 1,573,040 times a day (about 18.2 a second) and
// starts again from 0 at midnight.
constexpr uint32_t TicksPerDay = 0x1800B0;

}  // namespace

HostDate DosToday() {
  DosRegs r = Regs(0x2A00);  // CX year, DH month, DL day
  Dos(r);
  return HostDate{static_cast<uint16_t>(r.cx), static_cast<uint16_t>(r.dx >> 8),
                  static_cast<uint16_t>(r.dx & 0xFF)};
}

// Waits on the BIOS tick count, in whole ticks of 54.925 ms: at least as
// long as asked (the first tick may be a part one, so one more is counted).
void DosPause(uint32_t ms) {
  DosConsoleFlush();  // what was written before the pause is out during it
  if (ms == 0) return;
  if (ms > 3600000) ms = 3600000;  // an hour at most; no overflow below
  uint32_t ticks = (ms * 100 + 5491) / 5492 + 1;
  uint32_t start = BiosTicks();
  for (;;) {
    uint32_t now = BiosTicks();
    uint32_t passed = now >= start ? now - start : now + TicksPerDay - start;
    if (passed >= ticks) return;
  }
}

// Drive letter, ":", "\" and the path DOS gives (function 47h, at most 64
// characters, without the leading backslash).
Str DosCurrentDirectory() {
  Str dir;
  DosRegs r = Regs(0x1900);  // AL: the current drive, 0 = A
  Dos(r);
  dir.ch[0] = static_cast<uint8_t>('A' + (r.ax & 0xFF));
  dir.ch[1] = ':';
  dir.ch[2] = '\\';
  dir.len = 3;
  char path[68];
  path[0] = 0;
  r = Regs(0x4700);
  r.dx = 0;  // the current drive
  r.si = Offset(path);
  if (Dos(r)) path[0] = 0;
  for (int i = 0; i < 67 && path[i] != 0; ++i) dir.ch[dir.len++] = static_cast<uint8_t>(path[i]);
  return dir;
}

void DosExit(uint8_t code) {
  DosAbandonUnfinishedFiles();
  DosConsoleFinish();
  DosTerminate(code);
}
