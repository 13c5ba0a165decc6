// Text and record files over the host table (files.h): the board's DOS text
// rules, the record files' open mode, and the automatic stop, which turns a
// failed host call into the run-time error report, or keeps its code for
// TakeIoError. A text file moves through a buffer of its own, so that a log
// of millions of lines costs few host calls.
#include "files.h"

#include "system.h"
#include "text_helpers.h"

uint8_t RecordOpenMode = 2;

namespace {

bool g_automaticStop = true;
uint16_t g_ioError = 0;

// Takes a failure (code not 0): under the automatic stop, or when it must
// stop, it ends the program here; otherwise it is kept for TakeIoError.
// Returns true.
bool Stop(uint16_t code, const char* operation, const Str& name, const Str& detail, bool mustStop) {
  if (g_automaticStop || mustStop) RuntimeError(code, operation, name, detail);
  if (g_ioError == 0) g_ioError = code;
  return true;
}

// Takes the outcome of one host call: true when it failed. A failure that
// the host says no caller may take for a missing file (lastFailureStops)
// stops the program even with the stop off: a caller that switched it off
// only ever learns of the failures it foresees.
bool StopIfFailed(uint16_t code, const char* operation, const Str& name) {
  return code != 0 && Stop(code, operation, name, g_host.lastErrorDetail(), g_host.lastFailureStops());
}

// StopIfFailed, for a write's failure whose host detail was taken before other
// calls.
bool StopIfFailed(uint16_t code, const char* operation, const Str& name, const Str& detail) {
  return code != 0 && Stop(code, operation, name, detail, false);
}

// A failure of the files' own rules (a short record, no number), no host
// call's.
void OwnFailure(uint16_t code, const char* operation, const Str& name) {
  Stop(code, operation, name, g_host.lastErrorDetail(), false);
}

Str Digits3(uint16_t n) {
  Str t;
  t.len = 3;
  t.ch[0] = static_cast<uint8_t>('0' + n / 100 % 10);
  t.ch[1] = static_cast<uint8_t>('0' + n / 10 % 10);
  t.ch[2] = static_cast<uint8_t>('0' + n % 10);
  return t;
}

void ResetText(TextFile& f, const Str& path) {
  f.handle = NoHostHandle;
  f.isOpen = false;
  f.writing = false;
  f.replacing = false;
  f.lfLines = false;
  f.writeError = 0;
  f.pos = 0;
  f.count = 0;
  f.textEndAt = -1;
  f.filePos = 0;
  f.name = path;
}

// Makes at least k + 1 unread bytes available when the file has them.
// Returns the byte k places ahead, or -1 past the end.
int Peek(TextFile& f, int k) {
  if (!f.isOpen || f.writing) return -1;
  while (f.count - f.pos <= k) {
    if (f.pos > 0) {  // keep what is unread at the front
      int n = f.count - f.pos;
      for (int i = 0; i < n; ++i) f.buf[i] = f.buf[f.pos + i];
      f.pos = 0;
      f.count = n;
    }
    f.textEndAt = -1;
    uint32_t got = 0;
    uint16_t code =
        g_host.read(f.handle, f.buf + f.count, static_cast<uint32_t>(TextBufferSize - f.count), &got);
    if (StopIfFailed(code, "ReadText", f.name) || got == 0) return -1;
    f.count += static_cast<int>(got);
    f.filePos += got;
  }
  return f.buf[f.pos + k];
}

// Length of the line end at the read position, 0 when there is none.
int LineEndHere(TextFile& f) {
  int c = Peek(f, 0);
  if (f.lfLines) {
    if (c == 10) return 1;
    if (c == 13 && Peek(f, 1) == 10) return 2;
    return 0;
  }
  if (c != 13) return 0;
  return Peek(f, 1) == 10 ? 2 : 1;
}

// How many bytes from the read position on, up to end, come before the
// first that ends the text (26) or may be, or begin, a line end: CR, and in a
// file with LF line ends LF too. One search per such byte, not a test per
// byte; the one for byte 26 runs once over what the buffer holds, not once
// per line.
int RunLength(TextFile& f, int end) {
  const uint8_t* from = f.buf + f.pos;
  if (f.textEndAt < f.pos) f.textEndAt = f.pos + CountBefore(from, f.count - f.pos, 26);
  int n = CountBefore(from, (f.textEndAt < end ? f.textEndAt : end) - f.pos, 13);
  if (f.lfLines) n = CountBefore(from, n, 10);
  return n;
}

// Looks for the file's first line end: a lone LF makes it a Unix text file.
// Reads ahead as far as the first line goes, then starts over at byte 0.
void DetectLineEnds(TextFile& f) {
  bool rewind = false;
  for (;;) {
    for (int i = f.pos; i < f.count; ++i) {
      uint8_t c = f.buf[i];
      if (c == 10 || c == 13 || c == 26) {
        f.lfLines = c == 10;
        f.pos = 0;
        if (rewind) {
          f.count = 0;
          f.filePos = 0;
          StopIfFailed(g_host.seek(f.handle, 0), "ReadText", f.name);
        }
        return;
      }
    }
    if (f.count == TextBufferSize) {  // the first line is longer than the buffer
      rewind = true;
      f.pos = f.count = 0;
    }
    f.pos = f.count;
    uint32_t got = 0;
    uint16_t code =
        g_host.read(f.handle, f.buf + f.count, static_cast<uint32_t>(TextBufferSize - f.count), &got);
    if (StopIfFailed(code, "ReadText", f.name) || got == 0) break;
    f.count += static_cast<int>(got);
    f.filePos += got;
  }
  // One line without an end: either rule reads it the same way.
  f.pos = 0;
  if (rewind) {
    f.count = 0;
    f.filePos = 0;
    StopIfFailed(g_host.seek(f.handle, 0), "ReadText", f.name);
  }
}

void FlushText(TextFile& f) {
  if (f.count == 0) return;
  uint16_t code = g_host.write(f.handle, f.buf, static_cast<uint32_t>(f.count));
  f.filePos += static_cast<uint64_t>(f.count);
  f.count = 0;
  if (f.writeError == 0) f.writeError = code;
  StopIfFailed(code, "WriteText", f.name);
}

// Puts a replacement in place, but only one whose every byte was written:
// one with a failed write is thrown away, the old file staying as it was,
// and the commit fails with that write's error.
uint16_t CommitReplacement(TextFile& f) {
  if (f.writeError == 0) return g_host.replaceCommit(f.handle);
  g_host.replaceAbort(f.handle);
  return f.writeError;
}

void PutByte(TextFile& f, uint8_t b) {
  if (f.count == TextBufferSize) FlushText(f);
  f.buf[f.count++] = b;
}

void ResetRecord(RecordFile& f, const Str& path, uint16_t recordSize) {
  f.handle = NoHostHandle;
  f.isOpen = false;
  f.size = recordSize;
  f.name = path;
}

// Takes step with the automatic stop off, and its outcome.
template <typename Step>
uint16_t WithoutStop(Step step) {
  g_automaticStop = false;
  step();
  g_automaticStop = true;
  return TakeIoError();
}

}  // namespace

void SetAutomaticStop(bool on) { g_automaticStop = on; }

uint16_t TakeIoError() {
  uint16_t code = g_ioError;
  g_ioError = 0;
  return code;
}

void RuntimeError(uint16_t code, const char* operation, const Str& name) {
  RuntimeError(code, operation, name, g_host.lastErrorDetail());
}

void RuntimeError(uint16_t code, const char* operation, const Str& name, const Str& detail) {
  Str report = Text("Runtime error ") + Digits3(code) + Text(" at ") + Text(operation);
  if (Length(name) > 0) report = report + Char(' ') + name;
  if (code != DiskReadError && Length(detail) > 0) report = report + Text(" (") + detail + Char(')');
  if (Length(report) > 252) report.len = 252;  // room for the end of the report
  report = report + Char('.') + Char(13) + Char(10);
  g_host.report(report);
  ExitProgram(static_cast<uint8_t>(code));
}

void OpenTextForReading(TextFile& f, const Str& path) {
  ResetText(f, path);
  if (StopIfFailed(g_host.open(path, HostCreate::OpenExisting, 0, &f.handle), "OpenTextForReading", path))
    return;
  f.isOpen = true;
  // A caller switches the stop off to learn whether the file exists; a read
  // that fails here is no missing file, and is stopped at like any read.
  const bool stop = g_automaticStop;
  g_automaticStop = true;
  DetectLineEnds(f);
  f.textEndAt = -1;
  g_automaticStop = stop;
}

void OpenTextForReadingAt(TextFile& f, const Str& path, uint64_t pos, bool lfLines) {
  ResetText(f, path);
  if (StopIfFailed(g_host.open(path, HostCreate::OpenExisting, 0, &f.handle), "OpenTextForReading", path))
    return;
  f.isOpen = true;
  f.lfLines = lfLines;
  const bool stop = g_automaticStop;
  g_automaticStop = true;
  StopIfFailed(g_host.seek(f.handle, pos), "ReadText", f.name);
  f.filePos = pos;
  g_automaticStop = stop;
}

void RewindText(TextFile& f) {
  if (!f.isOpen || f.writing) return;
  f.pos = f.count = 0;
  f.filePos = 0;
  StopIfFailed(g_host.seek(f.handle, 0), "ReadText", f.name);
  DetectLineEnds(f);
  f.textEndAt = -1;
}

void ReplaceTextFile(TextFile& f, const Str& path) {
  ResetText(f, path);
  if (StopIfFailed(g_host.replaceBegin(path, &f.handle), "ReplaceTextFile", path)) return;
  f.isOpen = true;
  f.writing = true;
  f.replacing = true;
}

// ReadText and SkipLine take the bytes of a line in runs straight from the
// buffer: only a byte that may end the line or the file stops a run, and only
// there do they look closer (through Peek and LineEndHere, so the buffer is
// refilled at the same bytes, with the same reads, as one byte at a time).
Str ReadText(TextFile& f, int n) {
  Str t;
  t.len = static_cast<uint8_t>(ReadText(f, t.ch, n));
  return t;
}

int ReadText(TextFile& f, uint8_t* to, int n) {
  int len = 0;
  if (n > 255) n = 255;
  while (len < n && Peek(f, 0) >= 0) {
    int end = f.pos + (n - len);
    if (end > f.count) end = f.count;
    const int i = f.pos + RunLength(f, end);
    __builtin_memcpy(to + len, f.buf + f.pos, static_cast<size_t>(i - f.pos));
    len += i - f.pos;
    f.pos = i;
    if (i == end) continue;  // the text is full, or the buffer is to be refilled
    if (f.buf[i] == 26 || LineEndHere(f) > 0) break;
    to[len++] = 13;  // a CR without an LF, in a file with LF line ends
    ++f.pos;
  }
  return len;
}

void SkipLine(TextFile& f) {
  while (Peek(f, 0) >= 0) {
    const int i = f.pos + RunLength(f, f.count);
    f.pos = i;
    if (i == f.count) continue;  // refill
    if (f.buf[i] == 26) return;
    int end = LineEndHere(f);
    if (end > 0) {
      f.pos += end;
      return;
    }
    ++f.pos;  // a CR without an LF, in a file with LF line ends
  }
}

// Most lines lie whole in the buffer with their line end: those are taken in
// one step, where ReadText and SkipLine would take the same bytes (and make
// no read call either). Any other line goes through the two.
int ReadLine(TextFile& f, uint8_t* to, int n) {
  if (f.isOpen && !f.writing && n <= 255) {
    const uint8_t* from = f.buf + f.pos;
    const int k = RunLength(f, f.count);
    if (k <= n && k + 1 < f.count - f.pos) {
      const uint8_t c = from[k];
      int end = 0;
      if (c == 13) {
        end = from[k + 1] == 10 ? 2 : f.lfLines ? 0 : 1;  // a lone CR is part of an LF line
      } else if (c == 10) {
        end = 1;  // only an LF line end stops a run at an LF
      }
      if (end > 0) {
        __builtin_memcpy(to, from, static_cast<size_t>(k));
        f.pos += k + end;
        return k;
      }
    }
  }
  const int len = ReadText(f, to, n);
  SkipLine(f);
  return len;
}

int32_t ReadInteger(TextFile& f) {
  int c = Peek(f, 0);
  while (c >= 0 && c <= 32 && c != 26) {
    ++f.pos;
    c = Peek(f, 0);
  }
  Str t;
  t.len = 0;
  while (c > 32 && t.len < 32) {
    t.ch[t.len++] = static_cast<uint8_t>(c);
    ++f.pos;
    c = Peek(f, 0);
  }
  if (t.len == 0) return 0;
  int32_t value;
  int error;
  ReadNumber(t, &value, &error);
  if (error != 0) {
    OwnFailure(InvalidNumber, "ReadInteger", f.name);
    return 0;
  }
  return value;
}

bool AtFileEnd(TextFile& f) {
  int c = Peek(f, 0);
  return c < 0 || c == 26;
}

void WriteText(TextFile& f, const Str& s) { WriteText(f, s.ch, Length(s)); }

void WriteText(TextFile& f, const uint8_t* bytes, int n) {
  if (!f.isOpen || !f.writing) return;
  int done = 0;
  while (done < n) {
    if (f.count == TextBufferSize) FlushText(f);
    int room = TextBufferSize - f.count;
    int k = n - done < room ? n - done : room;
    __builtin_memcpy(f.buf + f.count, bytes + done, static_cast<size_t>(k));
    f.count += k;
    done += k;
  }
}

void EndLine(TextFile& f) {
  if (!f.isOpen || !f.writing) return;
  PutByte(f, 13);
  PutByte(f, 10);
}

void CloseFile(TextFile& f) {
  if (!f.isOpen) return;
  if (f.writing) FlushText(f);
  f.isOpen = false;
  uint16_t code = f.replacing ? CommitReplacement(f) : g_host.close(f.handle);
  f.handle = NoHostHandle;
  StopIfFailed(code, "CloseFile", f.name);
}

uint64_t TextFilePosition(const TextFile& f) {
  return f.writing ? f.filePos + static_cast<uint64_t>(f.count)
                   : f.filePos - static_cast<uint64_t>(f.count - f.pos);
}

void SeekTextFile(TextFile& f, uint64_t pos) {
  if (!f.isOpen) return;
  if (f.writing) FlushText(f);
  f.pos = f.count = 0;
  f.textEndAt = -1;
  f.filePos = pos;
  StopIfFailed(g_host.seek(f.handle, pos), f.writing ? "WriteText" : "ReadText", f.name);
}

HostFileState FileStateOf(const Str& path) {
  HostFileState s{false, 0, 0, 0, 0};
  if (StopIfFailed(g_host.fileState(path, &s), "FileState", path)) s = HostFileState{false, 0, 0, 0, 0};
  return s;
}

bool CloseFileUnchanged(TextFile& f, const HostFileState& state) {
  if (!f.isOpen || !f.replacing) return true;
  FlushText(f);
  if (StopIfFailed(g_host.replaceGuard(f.handle, state), "CloseFile", f.name)) return true;
  uint16_t code = CommitReplacement(f);
  if (code == HostFileChanged) return false;
  f.isOpen = false;
  f.handle = NoHostHandle;
  StopIfFailed(code, "CloseFile", f.name);
  return true;
}

void AbandonFile(TextFile& f) {
  if (!f.isOpen) return;
  f.isOpen = false;
  if (f.replacing) {
    g_host.replaceAbort(f.handle);
  } else {
    g_host.close(f.handle);
  }
  f.handle = NoHostHandle;
}

void OpenRecordFile(RecordFile& f, const Str& path, uint16_t recordSize) {
  ResetRecord(f, path, recordSize);
  if (StopIfFailed(g_host.open(path, HostCreate::OpenExisting, RecordOpenMode, &f.handle), "OpenRecordFile",
                   path))
    return;
  f.isOpen = true;
}

void CreateNewRecordFile(RecordFile& f, const Str& path, uint16_t recordSize) {
  ResetRecord(f, path, recordSize);
  if (StopIfFailed(g_host.open(path, HostCreate::CreateNew, 2, &f.handle), "CreateNewRecordFile", path)) return;
  f.isOpen = true;
}

void ReadRecord(RecordFile& f, void* record) {
  uint8_t* p = static_cast<uint8_t*>(record);
  uint32_t done = 0;
  while (done < f.size) {
    uint32_t got = 0;
    if (StopIfFailed(g_host.read(f.handle, p + done, f.size - done, &got), "ReadRecord", f.name)) return;
    if (got == 0) break;
    done += got;
  }
  if (done < f.size) OwnFailure(DiskReadError, "ReadRecord", f.name);
}

void WriteRecord(RecordFile& f, const void* record) {
  StopIfFailed(g_host.write(f.handle, static_cast<const uint8_t*>(record), f.size), "WriteRecord", f.name);
}

void SeekRecord(RecordFile& f, uint32_t n) {
  StopIfFailed(g_host.seek(f.handle, n * f.size), "SeekRecord", f.name);
}

void WriteRecordPart(RecordFile& f, uint32_t n, uint16_t offset, const void* bytes, const void* was,
                     uint16_t count) {
  const uint32_t at = n * f.size + offset;
  if (StopIfFailed(g_host.seek(f.handle, at), "SeekRecord", f.name)) return;
  const uint16_t code = g_host.write(f.handle, static_cast<const uint8_t*>(bytes), count);
  if (code == 0) return;
  // The write may have put its first bytes in before it failed: the old ones
  // go back over them. Whatever that gives, the failure is the write's.
  const Str detail = g_host.lastErrorDetail();
  if (g_host.seek(f.handle, at) == 0) g_host.write(f.handle, static_cast<const uint8_t*>(was), count);
  StopIfFailed(code, "WriteRecord", f.name, detail);
}

void CloseFile(RecordFile& f) {
  if (!f.isOpen) return;
  f.isOpen = false;
  uint16_t code = g_host.close(f.handle);
  f.handle = NoHostHandle;
  StopIfFailed(code, "CloseFile", f.name);
}

uint16_t TryOpenTextForReading(TextFile& f, const Str& path) {
  return WithoutStop([&] { OpenTextForReading(f, path); });
}

uint16_t TryOpenTextForReading(TextFile& f, const Str& path, HostFileState& before) {
  return WithoutStop([&] {
    before = FileStateOf(path);
    OpenTextForReading(f, path);
  });
}

uint16_t TryOpenTextForReadingAt(TextFile& f, const Str& path, uint64_t pos, bool lfLines) {
  return WithoutStop([&] { OpenTextForReadingAt(f, path, pos, lfLines); });
}

uint16_t TryOpenRecordFile(RecordFile& f, const Str& path, uint16_t recordSize) {
  return WithoutStop([&] { OpenRecordFile(f, path, recordSize); });
}

void CloseQuietly(TextFile& f) {
  WithoutStop([&] { CloseFile(f); });
}

void CloseQuietly(RecordFile& f) {
  WithoutStop([&] { CloseFile(f); });
}
