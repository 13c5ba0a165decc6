// The dry run's file layer (dry_run.h): entries over the host table's file
// entries and its exit (the real ones kept in g_below). What the run writes
// is appended to one scratch file, and a table of pieces says which bytes of
// which board file lie where in it; the run's later reads and file states of
// such a file are the pieces laid over what is on the disk. A run writes at
// most LASTON.DAT, CALLERS.LOG and STATUS.DAT, so three files are kept.
#include "dry_run.h"

#include "console.h"
#include "host.h"
#include "host_kit/handle_table.h"
#include "host_kit/replace_guard.h"
#include "text_helpers.h"

namespace {

Host g_below;  // the entries the layer lies over
bool g_started = false;
bool g_exiting = false;  // the summary has been written, or is being written
bool g_ended = false;
bool g_ownFailure = false;

// The one scratch file that holds every byte the run wrote, opened at the
// first write; the bytes of each write are appended to it.
HostHandle g_scratch = NoHostHandle;
uint64_t g_scratchEnd = 0;      // its length
uint64_t g_scratchAt = 0;       // where its handle stands
bool g_scratchAtKnown = false;  // false: seek before the next read or write

// A file the run wrote to, created or put in place of another: which bytes
// of it are kept aside, under its path.
struct KeptFile {
  bool used;
  bool visible;  // found under its path (a replacement only once committed)
  bool whole;    // every byte is kept aside: none of it is on the disk
  DryRunChange change;
  uint64_t size;      // a whole file's length, else the end of what was written
  uint32_t writes;    // the writes so far: the file's time of last writing
  uint32_t identity;  // which file it is, for its state
  Str path;
};

constexpr int KeptFileCount = 3;  // LASTON.DAT, CALLERS.LOG, STATUS.DAT
KeptFile g_kept[KeptFileCount];
uint32_t g_nextIdentity = 1;

// A run of bytes written: n bytes at byte at of a kept file, lying at byte
// kept of the scratch file. The pieces are in the order they were written,
// and a later one lies over an earlier one.
struct Piece {
  int8_t file;  // index in g_kept
  uint64_t at;
  uint64_t n;
  uint64_t kept;
};

constexpr int PieceCount = 24;
Piece g_pieces[PieceCount];
int g_pieceCount = 0;

// The handles the program holds: each a handle of the host below (a file on
// the disk), or one of a whole kept file. They are numbered from 0x100 on.
struct DryHandle {
  bool canRead;
  bool canWrite;
  bool replacing;      // from replaceBegin, not committed yet
  HostHandle real;     // NoHostHandle for a whole kept file
  int8_t file;         // its kept file, -1 while nothing is kept of it
  uint64_t pos;        // where the next read or write goes
  uint64_t realPos;    // where the handle below stands
  ReplaceGuard guard;  // a replacement put in place only while the old file is as it says
};

HandleTable<DryHandle, 8, 0x100> g_handles;

uint8_t Folded(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  return c == '/' ? '\\' : c;
}

// The same file as the board's names go: letters in either case, either
// separator.
bool SamePath(const Str& a, const Str& b) {
  if (Length(a) != Length(b)) return false;
  for (int i = 0; i < Length(a); ++i)
    if (Folded(a.ch[i]) != Folded(b.ch[i])) return false;
  return true;
}

// A failure of the dry run's own scratch file: reported as that, never as a
// failure of the board's file the program was working on, and the end.
[[noreturn]] void OwnFailure(uint16_t code) {
  g_ownFailure = true;
  Str report = Text("Dry run stopped: error ") + IntToStr(static_cast<int16_t>(code)) +
               Text(" in its own temporary file");
  const Str detail = g_below.lastErrorDetail();
  if (Length(detail) > 0) report = report + Text(" (") + detail + Char(')');
  if (Length(report) > 252) report.len = 252;
  g_below.report(report + Char('.') + Char(13) + Char(10));
  EndDryRun(static_cast<uint8_t>(code));
}

void ScratchSeek(uint64_t at) {
  if (g_scratchAtKnown && g_scratchAt == at) return;
  g_scratchAtKnown = false;
  if (uint16_t e = g_below.seek(g_scratch, at)) OwnFailure(e);
  g_scratchAt = at;
  g_scratchAtKnown = true;
}

// Appends n bytes to the scratch file (opened by the first); returns where
// they lie in it.
uint64_t Keep(const uint8_t* bytes, uint32_t n) {
  if (g_scratch == NoHostHandle) {
    if (uint16_t e = g_below.scratchFile(&g_scratch)) {
      g_scratch = NoHostHandle;
      OwnFailure(e);
    }
    g_scratchAt = 0;
    g_scratchAtKnown = true;
  }
  const uint64_t at = g_scratchEnd;
  ScratchSeek(at);
  g_scratchAtKnown = false;
  if (uint16_t e = g_below.write(g_scratch, bytes, n)) OwnFailure(e);
  g_scratchEnd += n;
  g_scratchAt = g_scratchEnd;
  g_scratchAtKnown = true;
  return at;
}

// Reads n bytes kept at byte at of the scratch file into to.
void Fetch(uint64_t at, uint8_t* to, uint32_t n) {
  while (n > 0) {
    ScratchSeek(at);
    uint32_t got = 0;
    g_scratchAtKnown = false;
    if (uint16_t e = g_below.read(g_scratch, to, n, &got)) OwnFailure(e);
    if (got == 0) OwnFailure(DiskReadError);  // shorter than what was written to it
    at += got;
    to += got;
    n -= got;
    g_scratchAt = at;
    g_scratchAtKnown = true;
  }
}

int VisibleFile(const Str& path) {
  for (int i = 0; i < KeptFileCount; ++i)
    if (g_kept[i].used && g_kept[i].visible && SamePath(g_kept[i].path, path)) return i;
  return -1;
}

void DropPieces(int file) {
  int kept = 0;
  for (int i = 0; i < g_pieceCount; ++i)
    if (g_pieces[i].file != file) g_pieces[kept++] = g_pieces[i];
  g_pieceCount = kept;
}

bool HeldByHandle(int file) {
  for (int i = 0; i < g_handles.MaxHandles; ++i)
    if (g_handles.Taken(i) && g_handles[i].file == file) return true;
  return false;
}

void DropFile(int file) {
  DropPieces(file);
  g_kept[file].used = false;
}

// A new kept file for path. A table that is full is the dry run's own
// limit: it stops there.
int NewFile(const Str& path, bool whole, DryRunChange change) {
  for (int i = 0; i < KeptFileCount; ++i) {
    if (g_kept[i].used) continue;
    KeptFile& k = g_kept[i];
    k.used = true;
    k.visible = !whole;  // a replacement only once committed
    k.whole = whole;
    k.change = change;
    k.size = 0;
    k.writes = 0;
    k.identity = g_nextIdentity++;
    k.path = path;
    return i;
  }
  OwnFailure(TooManyOpenFiles);
}

// A new handle; the caller has made sure that the table has room.
HostHandle NewHandle(HostHandle real, int file, uint8_t access, bool replacing) {
  const int slot = g_handles.FreeSlot();
  g_handles[slot] = DryHandle{access != 1, access != 0, replacing, real, static_cast<int8_t>(file), 0, 0, {}};
  return g_handles.Take(slot);
}

// Lays the pieces of file over the n bytes at byte pos that buf holds.
void Overlay(int file, uint64_t pos, uint8_t* buf, uint32_t n) {
  for (int i = 0; i < g_pieceCount; ++i) {
    const Piece& p = g_pieces[i];
    if (p.file != file) continue;
    const uint64_t from = p.at > pos ? p.at : pos;
    const uint64_t end = p.at + p.n < pos + n ? p.at + p.n : pos + n;
    if (from < end) Fetch(p.kept + (from - p.at), buf + (from - pos), static_cast<uint32_t>(end - from));
  }
}

// Puts the pieces of a whole file into one: its bytes written anew at the
// end of the scratch file (when the run has written into it many times).
void Compact(int file) {
  KeptFile& k = g_kept[file];
  uint8_t chunk[512];
  const uint64_t start = g_scratchEnd;
  for (uint64_t pos = 0; pos < k.size;) {
    const uint32_t n =
        k.size - pos < sizeof chunk ? static_cast<uint32_t>(k.size - pos) : static_cast<uint32_t>(sizeof chunk);
    for (uint32_t i = 0; i < n; ++i) chunk[i] = 0;
    Overlay(file, pos, chunk, n);
    Keep(chunk, n);
    pos += n;
  }
  DropPieces(file);
  if (k.size > 0) g_pieces[g_pieceCount++] = Piece{static_cast<int8_t>(file), 0, k.size, start};
}

// Keeps n bytes written at byte pos of file.
void Record(int file, uint64_t pos, const uint8_t* bytes, uint32_t n) {
  KeptFile& k = g_kept[file];
  const uint64_t kept = Keep(bytes, n);
  Piece* last = g_pieceCount > 0 ? &g_pieces[g_pieceCount - 1] : nullptr;
  // A write right after the last one, in the file and in the scratch file,
  // makes its piece longer.
  if (last != nullptr && last->file == file && last->at + last->n == pos && last->kept + last->n == kept) {
    last->n += n;
  } else {
    if (g_pieceCount == PieceCount) {
      // The whole files are put together, each into one piece.
      for (int i = 0; i < KeptFileCount; ++i)
        if (g_kept[i].used && g_kept[i].whole) Compact(i);
      if (g_pieceCount == PieceCount) OwnFailure(TooManyOpenFiles);
    }
    g_pieces[g_pieceCount++] = Piece{static_cast<int8_t>(file), pos, n, kept};
  }
  if (pos + n > k.size) k.size = pos + n;
  ++k.writes;
}

// Whether the file at path opens for writing: AccessDenied for a read-only
// one, as the host would refuse to write or replace it. The look changes
// nothing; a file that is missing or held by another program is no answer.
uint16_t ReadOnlyCheck(const Str& path) {
  HostHandle h;
  const uint16_t e = g_below.open(path, HostCreate::OpenExisting, 0x41, &h);
  if (e == 0) g_below.close(h);
  return e == AccessDenied ? AccessDenied : 0;
}

// What a create on the disk would answer, learnt without creating anything:
// FileExists (or AccessDenied for a read-only file) where a file is; the
// open's own failure where none can be reached; 0 where a new one would go.
uint16_t CreateCheck(const Str& path) {
  HostHandle h;
  const uint16_t e = g_below.open(path, HostCreate::OpenExisting, 0x40, &h);
  if (e == 0) {
    g_below.close(h);
    return ReadOnlyCheck(path) == AccessDenied ? AccessDenied : FileExists;
  }
  return e == FileNotFound ? 0 : e;
}

uint16_t DryOpen(const Str& path, HostCreate create, uint8_t mode, HostHandle* out) {
  *out = NoHostHandle;
  const uint8_t access = mode & 7;
  int file = VisibleFile(path);
  if (g_handles.FreeSlot() < 0) return TooManyOpenFiles;
  if (create == HostCreate::OpenExisting && (file < 0 || !g_kept[file].whole)) {
    HostHandle real;
    if (uint16_t e = g_below.open(path, create, mode, &real)) return e;
    if (file < 0 && access != 0) file = NewFile(path, false, DryRunChange::None);
    *out = NewHandle(real, file, access, false);
    return 0;
  }
  if (create == HostCreate::CreateNew) {
    if (file >= 0) return FileExists;
    if (uint16_t e = CreateCheck(path)) return e;
    file = NewFile(path, true, DryRunChange::Created);
    g_kept[file].visible = true;
  }
  *out = NewHandle(NoHostHandle, file, create == HostCreate::OpenExisting ? access : 2, false);
  return 0;
}

uint16_t DryRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got) {
  *got = 0;
  DryHandle* d = g_handles.Lookup(h);
  if (d == nullptr) return InvalidHandle;
  if (!d->canRead) return AccessDenied;
  const KeptFile* k = d->file >= 0 ? &g_kept[d->file] : nullptr;
  uint32_t n = 0;
  if (d->real != NoHostHandle) {
    if (d->realPos != d->pos) {
      if (uint16_t e = g_below.seek(d->real, d->pos)) return e;
      d->realPos = d->pos;
    }
    if (uint16_t e = g_below.read(d->real, buf, want, &n)) return e;
    d->realPos += n;
  }
  // Past the end of what the disk holds lie the bytes written there.
  if (n == 0 && k != nullptr && d->pos < k->size) {
    n = k->size - d->pos < want ? static_cast<uint32_t>(k->size - d->pos) : want;
    for (uint32_t i = 0; i < n; ++i) buf[i] = 0;
  }
  if (k != nullptr) Overlay(d->file, d->pos, buf, n);
  d->pos += n;
  *got = n;
  return 0;
}

uint16_t DryWrite(HostHandle h, const uint8_t* buf, uint32_t n) {
  DryHandle* d = g_handles.Lookup(h);
  if (d == nullptr) return InvalidHandle;
  if (!d->canWrite) return AccessDenied;
  if (n == 0) return 0;
  KeptFile& k = g_kept[d->file];
  if (k.change == DryRunChange::None) k.change = DryRunChange::Written;
  Record(d->file, d->pos, buf, n);
  d->pos += n;
  return 0;
}

uint16_t DrySeek(HostHandle h, uint64_t pos) {
  DryHandle* d = g_handles.Lookup(h);
  if (d == nullptr) return InvalidHandle;
  d->pos = pos;
  return 0;
}

// A handle let go of: its kept file goes too when nothing was written into
// it, or when it was a replacement never committed.
void Release(HostHandle h, int file, bool abandon) {
  g_handles.Release(g_handles.SlotOf(h));
  if (file < 0 || HeldByHandle(file)) return;
  if (abandon || g_kept[file].change == DryRunChange::None) DropFile(file);
}

uint16_t DryClose(HostHandle h) {
  DryHandle* d = g_handles.Lookup(h);
  if (d == nullptr) return InvalidHandle;
  const uint16_t e = d->real != NoHostHandle ? g_below.close(d->real) : 0;
  Release(h, d->file, d->replacing);
  return e;
}

uint16_t DryReplaceBegin(const Str& path, HostHandle* out) {
  *out = NoHostHandle;
  if (g_handles.FreeSlot() < 0) return TooManyOpenFiles;
  if (VisibleFile(path) < 0) {
    if (uint16_t e = ReadOnlyCheck(path)) return e;
  }
  const int file = NewFile(path, true, DryRunChange::Replaced);
  *out = NewHandle(NoHostHandle, file, 1, true);
  return 0;
}

uint16_t DryFileState(const Str& path, HostFileState* out) {
  const int file = VisibleFile(path);
  if (file < 0) return g_below.fileState(path, out);
  const KeptFile& k = g_kept[file];
  if (k.whole) {
    // A file of its own: no file on the disk has this identity.
    *out = HostFileState{true, ~uint64_t{0}, k.identity, k.size, k.writes};
    return 0;
  }
  if (uint16_t e = g_below.fileState(path, out)) return e;
  if (k.size > out->size) out->size = k.size;
  out->lastWriteTime += k.writes;
  return 0;
}

uint16_t DryReplaceCommit(HostHandle h) {
  DryHandle* d = g_handles.Lookup(h);
  if (d == nullptr || !d->replacing) return InvalidHandle;
  KeptFile& k = g_kept[d->file];
  if (d->guard.TargetChanged([&k](HostFileState* now) { return DryFileState(k.path, now); }))
    return HostFileChanged;
  const int old = VisibleFile(k.path);
  if (old >= 0) DropFile(old);
  k.visible = true;
  d->replacing = false;
  Release(h, d->file, false);
  return 0;
}

void DryReplaceAbort(HostHandle h) {
  DryHandle* d = g_handles.Lookup(h);
  if (d != nullptr) Release(h, d->file, true);
}

uint16_t DryReplaceGuard(HostHandle h, const HostFileState& unchanged) {
  return GuardReplacement(g_handles, h, unchanged) ? 0 : InvalidHandle;
}

}  // namespace

bool DryRunSummaryDue() {
  const bool due = !g_exiting && !g_ownFailure;
  g_exiting = true;
  return due;
}

void EndDryRun(uint8_t code) {
  if (!g_ended) {
    g_ended = true;
    WriteDryRunEnd();
    if (g_scratch != NoHostHandle) g_below.close(g_scratch);
    g_scratch = NoHostHandle;
  }
  g_below.exit(code);
  __builtin_unreachable();
}

void StartDryRun(HostExitEntry* exit) {
  g_below = g_host;
  g_exiting = g_ended = g_ownFailure = false;
  g_scratch = NoHostHandle;
  g_scratchEnd = g_scratchAt = 0;
  g_scratchAtKnown = false;
  for (KeptFile& k : g_kept) k.used = false;
  g_handles.ReleaseAll();
  g_pieceCount = 0;
  g_started = true;
  g_host.open = DryOpen;
  g_host.read = DryRead;
  g_host.write = DryWrite;
  g_host.seek = DrySeek;
  g_host.close = DryClose;
  g_host.replaceBegin = DryReplaceBegin;
  g_host.replaceCommit = DryReplaceCommit;
  g_host.replaceAbort = DryReplaceAbort;
  g_host.fileState = DryFileState;
  g_host.replaceGuard = DryReplaceGuard;
  g_host.exit = exit;
}

bool DryRunStarted() { return g_started; }

DryRunChange DryRunChangeOf(const Str& path) {
  const int file = VisibleFile(path);
  return file < 0 ? DryRunChange::None : g_kept[file].change;
}

void WriteSummaryText(const char* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  WriteText(reinterpret_cast<const uint8_t*>(text), n);
}

void WriteSummaryBytes(const uint8_t* bytes, int n) { WriteText(bytes, n); }

void WriteSummaryCount(uint32_t n, const char* one, const char* many) {
  uint8_t digits[10];
  int at = sizeof digits;
  const uint32_t count = n;
  do {
    digits[--at] = static_cast<uint8_t>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  WriteText(digits + at, static_cast<int>(sizeof digits) - at);
  if (one == nullptr) return;
  WriteSummaryText(" ");
  WriteSummaryText(count == 1 ? one : many);
}

void WriteDryRunEnd() {
  SetColor(7);
  WriteText(Text("Dry run: nothing was changed."));
  EndLine();
}
