// The DOS file layer: DOS handles, open modes and error numbers as DOS gives
// them (INT 21h), and the safe replacement through which CALLERS.LOG is
// rewritten without ever being lost.
//
// A HostHandle is the DOS file handle itself. The open-mode byte goes to DOS
// unchanged (function 3Dh), so access and sharing are DOS's own: with SHARE
// loaded, the board and these programs keep each other out exactly as the
// mode says. Error numbers are DOS's, from AX when DOS sets the carry flag.
#include "../host_kit/open_rules.h"
#include "../host_kit/replace_guard.h"
#include "../host_kit/replacement_name.h"
#include "dos_calls.h"
#include "host_dos.h"

namespace {

// DOS takes paths of at most 127 characters (its own limit is lower: a
// longer path cannot name a file, and DOS would answer 3 for it as well).
constexpr int PathCapacity = 128;
// What DOS answers when the critical-error handler failed the call.
constexpr uint16_t FailOnCriticalError = 83;

constexpr uint32_t ReadOnlyAttribute = 0x01;
constexpr uint32_t DirectoryAttribute = 0x10;
// Hidden, system and archive: what a replaced file keeps of the old one's
// attributes (read-only never reaches a replacement, which fails with 5).
constexpr uint32_t KeptAttributes = 0x26;

// The most bytes one read or write call asks for (DOS counts in CX).
constexpr uint32_t ChunkSize = 0x8000;
// The last byte DOS can address: its positions and lengths are 32 bits.
constexpr uint64_t MaxPosition = 0xFFFFFFFF;

uint16_t g_lastError;  // of the last file call: 0 when it succeeded

// The number behind a failed call. The critical-error handler (dos-com/crt0.S)
// answers "fail", which DOS reports as 83; the real cause (drive not ready,
// write protected...) is then DOS's extended error.
uint16_t ErrorOf(const DosRegs& r) {
  uint32_t code = r.ax;
  if (code == FailOnCriticalError) {
    uint32_t ax = 0x5900, bx = 0;
    // Function 59h destroys DS, ES, BP and the other registers.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp"
        : "+a"(ax), "+b"(bx)
        :
        : "ecx", "edx", "esi", "edi", "memory", "cc");
    if ((ax & 0xFFFF) != 0) code = ax;
  }
  return static_cast<uint16_t>(code & 0xFFFF);
}

// The outcome of one call: 0 or the error number, kept for the report.
uint16_t Outcome(uint16_t code) {
  g_lastError = code;
  return code;
}

uint16_t Call(DosRegs& r) { return Outcome(Dos(r) ? ErrorOf(r) : 0); }

// path as an ASCIIZ name; both "\" and "/" separate directories.
bool ToName(const Str& path, char* name) {
  int n = Length(path);
  if (n >= PathCapacity) return false;
  for (int i = 0; i < n; ++i) name[i] = path.ch[i] == '/' ? '\\' : static_cast<char>(path.ch[i]);
  name[n] = 0;
  return true;
}

char g_name[PathCapacity];  // the name of the call in progress

// Function 4300h: the attributes of name, or the error.
uint16_t Attributes(const char* name, uint32_t* attr) {
  DosRegs r = Regs(0x4300);
  r.dx = Offset(name);
  uint16_t e = Call(r);
  *attr = r.cx;
  return e;
}

uint16_t Delete(const char* name) {
  DosRegs r = Regs(0x4100);
  r.dx = Offset(name);
  return Call(r);
}

uint16_t CloseHandle(uint32_t h) {
  DosRegs r = Regs(0x3E00);
  r.bx = h;
  return Call(r);
}

// Functions 3Ch (create or truncate) and 5Bh (create new) with attributes.
uint16_t Create(const char* name, uint32_t function, uint32_t attr, HostHandle* out) {
  DosRegs r = Regs(function << 8);
  r.cx = attr;
  r.dx = Offset(name);
  uint16_t e = Call(r);
  if (e == 0) *out = static_cast<HostHandle>(r.ax);
  return e;
}

// The one replacement a program can have pending (each writes one new log at
// a time): the new file's handle and name, and the name it is to take.
struct Replacement {
  bool pending;
  uint32_t handle;
  uint32_t at;   // the position in the new file
  uint32_t end;  // the bytes written to it: its length when complete
  char temp[PathCapacity];
  char target[PathCapacity];
};

Replacement g_replacement;

// The scratch file of a dry run (DosScratchFile): deleted when it is closed,
// and at the exit.
struct Scratch {
  bool open;
  uint32_t handle;
  char name[PathCapacity];
};

Scratch g_scratch;

void DropScratch() {
  const uint16_t kept = g_lastError;
  CloseHandle(g_scratch.handle);
  Delete(g_scratch.name);
  g_scratch.open = false;
  g_lastError = kept;
}

// A byte of segment seg at offset off: the environment lies outside the
// program's own segment.
uint8_t FarByte(uint32_t seg, uint32_t off) {
  uint32_t v;
  asm volatile(
      "pushw %%es\n\t"
      "movw %%ax, %%es\n\t"
      "movzbl %%es:(%%bx), %%eax\n\t"
      "popw %%es"
      : "=&a"(v)
      : "a"(seg), "b"(off)
      : "memory");
  return static_cast<uint8_t>(v);
}

// The value of the environment variable name into out (at most cap - 1
// characters and a NUL); its length, 0 when it is not set or empty. The
// environment's segment is the word at offset 2Ch of the PSP, whose copy
// starts the data segment; its strings "NAME=value" end at an empty one.
int EnvironmentValue(const char* name, char* out, int cap) {
  const uint32_t seg = *reinterpret_cast<const volatile uint16_t*>(static_cast<uintptr_t>(0x2C));
  uint32_t at = 0;
  while (at < 0x8000 && FarByte(seg, at) != 0) {
    int k = 0;
    while (name[k] != 0 && FarByte(seg, at + k) == static_cast<uint8_t>(name[k])) ++k;
    const bool match = name[k] == 0 && FarByte(seg, at + k) == '=';
    if (match) {
      at += k + 1;
      int n = 0;
      while (n < cap - 1 && FarByte(seg, at + n) != 0) {
        out[n] = static_cast<char>(FarByte(seg, at + n));
        ++n;
      }
      out[n] = 0;
      return n;
    }
    while (at < 0x8000 && FarByte(seg, at) != 0) ++at;
    ++at;
  }
  return 0;
}

// The state that the replaced file must still be in at the commit (see
// DosReplaceGuard).
ReplaceGuard g_guard;

Replacement* PendingFor(HostHandle h) {
  if (!g_replacement.pending || static_cast<uint32_t>(h) != g_replacement.handle) return nullptr;
  return &g_replacement;
}

// Closes and deletes the new file; the old one is never touched.
void Drop(Replacement& p) {
  uint16_t kept = g_lastError;
  CloseHandle(p.handle);
  Delete(p.temp);
  p.pending = false;
  g_lastError = kept;
}

// 0 when the file name holds at least want bytes; 101 when it holds fewer.
uint16_t CheckLength(const char* name, uint32_t want) {
  DosRegs r = Regs(0x3D00);
  r.dx = Offset(name);
  uint16_t e = Call(r);
  if (e != 0) return e;
  uint32_t h = r.ax;
  r = Regs(0x4202);  // to the end: DX:AX is the length
  r.bx = h;
  e = Call(r);
  uint32_t length = r.dx << 16 | r.ax;
  CloseHandle(h);
  if (e != 0) return e;
  return length < want ? DiskFull : 0;
}

// The state of the file name, from a handle opened for it alone: DOS keeps
// a file's length and its date and time of last writing in its directory
// entry, which the handle of a program writing to the file brings up to date
// when it is closed; only a handle opened afterwards sees them. DOS knows no
// file identity (volume and fileId stay 0), and its time counts in 2 seconds.
uint16_t StateOf(const char* name, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  DosRegs r = Regs(0x3D00);
  r.dx = Offset(name);
  uint16_t e = Call(r);
  if (e == FileNotFound || e == PathNotFound) return Outcome(0);
  if (e != 0) return e;
  const uint32_t h = r.ax;
  r = Regs(0x5700);  // date in DX, time in CX
  r.bx = h;
  e = Call(r);
  const uint32_t stamp = r.dx << 16 | r.cx;
  if (e == 0) {
    r = Regs(0x4202);  // to the end: DX:AX is the length
    r.bx = h;
    e = Call(r);
  }
  const uint32_t length = r.dx << 16 | r.ax;
  CloseHandle(h);
  if (e != 0) return Outcome(e);
  out->exists = true;
  out->size = length;
  out->lastWriteTime = stamp;
  return Outcome(0);
}

bool TargetChanged(const Replacement& p) {
  return g_guard.TargetChanged([&p](HostFileState* now) { return StateOf(p.target, now); });
}

struct ErrorText {
  uint8_t code;
  const char* text;
};

// DOS's names for the errors these programs can meet.
const ErrorText ErrorTexts[] = {
    {FileNotFound, "File not found"},
    {PathNotFound, "Path not found"},
    {TooManyOpenFiles, "Too many open files"},
    {AccessDenied, "Access denied"},
    {InvalidHandle, "Invalid handle"},
    {InvalidDrive, "Invalid drive"},
    {WriteProtected, "Disk write-protected"},
    {DriveNotReady, "Drive not ready"},
    {WriteFault, "Write fault"},
    {ReadFault, "Read fault"},
    {GeneralFailure, "General failure"},
    {SharingViolation, "Sharing violation"},
    {SeekError, "Seek error"},
    {DiskFull, "Disk full"},
};

}  // namespace

uint16_t DosOpen(const Str& path, HostCreate create, uint8_t mode, HostHandle* out) {
  *out = NoHostHandle;
  if (!ToName(path, g_name)) return Outcome(PathNotFound);
  if (create == HostCreate::CreateNew) {
    uint16_t e = Create(g_name, 0x5B, 0, out);
    uint32_t attr;
    if (e == FileExists && Attributes(g_name, &attr) == 0 && (attr & ReadOnlyAttribute) != 0)
      return Outcome(AccessDenied);
    return Outcome(e);
  }
  DosRegs r = Regs(0x3D00 | mode);
  r.dx = Offset(g_name);
  uint16_t e = Call(r);
  if (e != 0) return e;
  const uint32_t h = r.ax;
  // A device (CON, AUX, a printer) is no board file: reading one may wait
  // for ever. Function 4400h sets bit 7 of DX for a device.
  r = Regs(0x4400);
  r.bx = h;
  if (Call(r) != 0 || (r.dx & 0x80) != 0) {
    CloseHandle(h);
    return Outcome(AccessDenied);
  }
  *out = static_cast<HostHandle>(h);
  return 0;
}

uint16_t DosRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got) {
  *got = 0;
  DosRegs r = Regs(0x3F00);
  r.bx = static_cast<uint32_t>(h);
  r.cx = want < ChunkSize ? want : ChunkSize;
  r.dx = Offset(buf);
  uint16_t e = Call(r);
  if (e == 0) *got = r.ax;
  return e;
}

uint16_t DosWrite(HostHandle h, const uint8_t* buf, uint32_t n) {
  Replacement* p = PendingFor(h);
  // A new log may not grow past what DOS can address: no byte of a write
  // that would carry it there is written.
  if (p != nullptr && n > static_cast<uint32_t>(MaxPosition) - p->at) return Outcome(DiskFull);
  // A write of 0 bytes would cut the file at the position: nothing to do.
  while (n > 0) {
    DosRegs r = Regs(0x4000);
    r.bx = static_cast<uint32_t>(h);
    r.cx = n < ChunkSize ? n : ChunkSize;
    r.dx = Offset(buf);
    uint16_t e = Call(r);
    // DOS writes fewer bytes than asked only when the disk is full.
    if (e == 0 && r.ax < r.cx) e = Outcome(DiskFull);
    if (e != 0) return e;
    buf += r.ax;
    n -= r.ax;
    if (p != nullptr) {
      p->at += r.ax;
      if (p->at > p->end) p->end = p->at;
    }
  }
  return Outcome(0);
}

uint16_t DosSeek(HostHandle h, uint64_t pos) {
  // DOS counts positions in 32 bits (CX:DX): a later one cannot be reached.
  if (pos > MaxPosition) return Outcome(SeekError);
  DosRegs r = Regs(0x4200);
  r.bx = static_cast<uint32_t>(h);
  r.cx = static_cast<uint32_t>(pos >> 16);
  r.dx = static_cast<uint32_t>(pos & 0xFFFF);
  uint16_t e = Call(r);
  Replacement* p = PendingFor(h);
  if (e == 0 && p != nullptr) p->at = static_cast<uint32_t>(pos);
  return e;
}

uint16_t DosClose(HostHandle h) {
  Replacement* p = PendingFor(h);
  if (p != nullptr) {  // never committed: abandoned
    Drop(*p);
    return Outcome(0);
  }
  if (g_scratch.open && static_cast<uint32_t>(h) == g_scratch.handle) {
    DropScratch();
    return Outcome(0);
  }
  return CloseHandle(static_cast<uint32_t>(h));
}

// DOS cannot put one file in place of another in one step. The new log is
// written to NAME.$$$ beside the old one; the commit closes it, deletes the
// old log and renames the new one, so that at every moment a complete log
// exists under one of the two names. Should the run end between the delete
// and the rename (a power cut), NAME.$$$ is the complete new log.
uint16_t DosReplaceBegin(const Str& path, HostHandle* out) {
  *out = NoHostHandle;
  if (g_replacement.pending) return Outcome(TooManyOpenFiles);  // one at a time
  Replacement& p = g_replacement;
  if (!ToName(path, p.target) || !ShortReplacementName(p.target, p.temp, PathCapacity))
    return Outcome(PathNotFound);

  uint32_t attr = 0;
  uint16_t e = Attributes(p.target, &attr);
  if (e == 0) {
    const FoundFile found{true, (attr & DirectoryAttribute) != 0, false, (attr & ReadOnlyAttribute) != 0};
    if (RefuseReplacement(found) != OpenRefusal::None) return Outcome(AccessDenied);
    // The old file must be one this program may write: a file on a
    // write-protected disk or a network drive without write rights fails
    // here, before anything is written.
    DosRegs r = Regs(0x3D01);
    r.dx = Offset(p.target);
    e = Call(r);
    if (e != 0) return e;
    CloseHandle(r.ax);
  } else if (e == FileNotFound) {
    attr = 0;  // no old file: the new one is simply put in place
  } else {
    return e;
  }

  // A NAME.$$$ left from an earlier run is overwritten: the old log exists,
  // so that file is not the only complete log.
  HostHandle h;
  e = Create(p.temp, 0x3C, attr & KeptAttributes, &h);
  if (e != 0) return e;
  p.pending = true;
  p.handle = static_cast<uint32_t>(h);
  g_guard.on = false;
  p.at = p.end = 0;
  *out = h;
  return Outcome(0);
}

uint16_t DosReplaceCommit(HostHandle h) {
  Replacement* p = PendingFor(h);
  if (p == nullptr) return Outcome(InvalidHandle);
  // Function 68h writes the file's buffers to the disk (DOS 3.3 on; older
  // versions answer InvalidFunction, and their close below writes them too).
  DosRegs r = Regs(0x6800);
  r.bx = p->handle;
  uint16_t e = Call(r);
  if (e != 0 && e != InvalidFunction) {
    Drop(*p);
    return Outcome(e);
  }
  // Another program may have written to the old file or put another in its
  // place while the new one was written: then the new file stays pending.
  if (TargetChanged(*p)) return HostFileChanged;
  e = CloseHandle(p->handle);
  if (e != 0) {
    Delete(p->temp);
    p->pending = false;
    return Outcome(e);
  }
  p->pending = false;
  // A drive may take bytes that never reach the disk (DOSBox's directory
  // drives buffer them on the host and lose them silently when its disk is
  // full): the new file must hold every byte written, else the old log stays.
  e = CheckLength(p->temp, p->end);
  if (e != 0) {
    Delete(p->temp);
    return Outcome(e);
  }
  // From here on the new file is complete on the disk.
  e = Delete(p->target);
  if (e != 0 && e != FileNotFound) {  // the old log stays; the new one goes
    Delete(p->temp);
    return Outcome(e);
  }
  r = Regs(0x5600);
  r.dx = Offset(p->temp);
  r.di = Offset(p->target);  // ES:DI, ES being the program's segment
  // Should the rename fail, NAME.$$$ stays: it is now the only complete log.
  return Call(r);
}

uint16_t DosFileState(const Str& path, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  if (!ToName(path, g_name)) return Outcome(0);  // no name DOS can follow: no file
  return StateOf(g_name, out);
}

uint16_t DosReplaceGuard(HostHandle h, const HostFileState& unchanged) {
  if (PendingFor(h) == nullptr) return Outcome(InvalidHandle);
  g_guard.Set(unchanged);
  return Outcome(0);
}

void DosReplaceAbort(HostHandle h) {
  Replacement* p = PendingFor(h);
  if (p != nullptr) {
    Drop(*p);
  } else {
    CloseHandle(static_cast<uint32_t>(h));
  }
}

void DosAbandonUnfinishedFiles() {
  if (g_replacement.pending) Drop(g_replacement);
  if (g_scratch.open) DropScratch();
}

// The scratch file goes where DOS keeps temporary files: the directory that
// TEMP names (or TMP), never the board's. Function 5Ah makes a file of a
// name no other file has there, and puts that name after the directory.
uint16_t DosScratchFile(HostHandle* out) {
  *out = NoHostHandle;
  if (g_scratch.open) return Outcome(TooManyOpenFiles);
  char* name = g_scratch.name;
  int n = EnvironmentValue("TEMP", name, PathCapacity - 14);
  if (n == 0) n = EnvironmentValue("TMP", name, PathCapacity - 14);
  if (n == 0) return Outcome(PathNotFound);
  if (name[n - 1] != '\\' && name[n - 1] != ':') name[n++] = '\\';
  name[n] = 0;
  DosRegs r = Regs(0x5A00);
  r.cx = 0;
  r.dx = Offset(name);
  const uint16_t e = Call(r);
  if (e != 0) return e;
  g_scratch.handle = r.ax;
  g_scratch.open = true;
  *out = static_cast<HostHandle>(r.ax);
  return 0;
}

Str DosLastErrorDetail() {
  Str s;
  s.len = 0;
  for (const ErrorText& t : ErrorTexts) {
    if (t.code != g_lastError) continue;
    for (const char* c = t.text; *c != 0; ++c) s.ch[s.len++] = static_cast<uint8_t>(*c);
  }
  return s;
}

// DOS finds a name whatever its case by itself and has no links: no failure
// here hides whether a file is there.
bool DosLastFailureStops() { return false; }
