// The text-line reader on any file and any sequence of ReadText, SkipLine,
// ReadInteger and AtFileEnd, then ReadLine and ReadText with SkipLine in turn
// to the end, with the host handing over the bytes in chunks
// of any size. Every result and the read position after every operation
// agree with the reference reader that holds the whole file at once, so the
// buffer refills, the line-end detection and its rewind for a first line
// longer than the buffer change nothing. Checked besides: every host read
// goes inside the file's buffer and asks for at least one byte (a read of
// none would look like the end of the file), ReadText stays within its
// capacity, each SkipLine moves on unless the file is at its end, a drain of
// the rest ends, and a number that is no number stops with error 106 and
// its report.
//
// Input: byte 0 is the read chunk (0: as many bytes as asked for), byte 1
// the count K of operation bytes that follow, then the file's bytes. An
// operation byte b is ReadText((b >> 2) * 5 - 3) when b & 3 is 0 (so counts
// from -3 to 312), SkipLine for 1, ReadInteger for 2, AtFileEnd for 3.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files.h"
#include "fuzz_host.h"
#include "reference.h"

namespace {

struct Run {
  TextFile* file;
  ref::TextReader* model;
  std::string trace;  // every result, to compare runs with different chunks
  uint64_t hostPos;   // the host's read position: bytes handed over since the last seek
  bool expectStop;    // the model found no number where ReadInteger runs
};

Run g_run;  // static: read again after a stop

uint16_t (*g_memoryRead)(HostHandle, uint8_t*, uint32_t, uint32_t*);
uint16_t (*g_memorySeek)(HostHandle, uint64_t);

uint16_t WatchedRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got) {
  const TextFile& f = *g_run.file;
  FUZZ_CHECK(want > 0);
  FUZZ_CHECK(buf >= f.buf && buf + want <= f.buf + TextBufferSize);
  uint16_t error = g_memoryRead(h, buf, want, got);
  FUZZ_CHECK(*got <= want);
  g_run.hostPos += *got;
  return error;
}

uint16_t WatchedSeek(HostHandle h, uint64_t pos) {
  g_run.hostPos = pos;
  return g_memorySeek(h, pos);
}

// The reader's position in the file: what the host handed over, less what
// still waits unread in the buffer.
uint64_t Position() {
  const TextFile& f = *g_run.file;
  FUZZ_CHECK(0 <= f.pos && f.pos <= f.count && f.count <= TextBufferSize);
  FUZZ_CHECK(static_cast<uint64_t>(f.count - f.pos) <= g_run.hostPos);
  return g_run.hostPos - static_cast<uint64_t>(f.count - f.pos);
}

void Step(uint8_t op) {
  TextFile& f = *g_run.file;
  ref::TextReader& model = *g_run.model;
  switch (op & 3) {
    case 0: {
      const int n = (op >> 2) * 5 - 3;
      const Str t = ReadText(f, n);
      const std::string expected = model.ReadText(n);
      FUZZ_CHECK(Length(t) <= (n < 0 ? 0 : n > 255 ? 255 : n));
      FUZZ_CHECK(fuzz::Bytes(t) == expected);
      g_run.trace += "T" + expected;
      break;
    }
    case 1: {
      const bool atEnd = model.AtEnd();
      const uint64_t before = Position();
      SkipLine(f);
      model.SkipLine();
      FUZZ_CHECK(Position() > before || atEnd);
      g_run.trace += "S";
      break;
    }
    case 2: {
      int32_t expected = 0;
      const bool isNumber = model.ReadInteger(&expected);
      g_run.expectStop = !isNumber;
      const int32_t v = ReadInteger(f);
      FUZZ_CHECK(isNumber);
      FUZZ_CHECK(v == expected);
      g_run.trace += "I" + std::to_string(v);
      break;
    }
    default: {
      const bool atEnd = AtFileEnd(f);
      FUZZ_CHECK(atEnd == model.AtEnd());
      g_run.trace += atEnd ? "E" : "e";
      break;
    }
  }
  FUZZ_CHECK(Position() == model.pos);
  g_run.trace += ";";
}

std::string RunOnce(const std::string& content, const uint8_t* ops, size_t opCount, uint32_t chunk) {
  fuzz::InstallFuzzHost();
  g_memoryRead = g_host.read;
  g_memorySeek = g_host.seek;
  g_host.read = WatchedRead;
  g_host.seek = WatchedSeek;
  const Str path = Text("C:\\BBS\\callers.log");
  MemoryFiles()[fuzz::Bytes(path)] = content;
  SetMemoryReadChunk(chunk);

  // On the heap, so that a write past the struct meets a red zone.
  TextFile* const file = new TextFile;
  ref::TextReader* const model = new ref::TextReader(content);
  g_run.file = file;
  g_run.model = model;
  g_run.trace.clear();
  g_run.hostPos = 0;
  g_run.expectStop = false;

  static size_t op;
  if (setjmp(fuzz::g_stopped) == 0) {
    OpenTextForReading(*file, path);
    FUZZ_CHECK(file->lfLines == model->lfLines);
    FUZZ_CHECK(Position() == 0);
    for (op = 0; op < opCount; ++op) Step(ops[op]);
    // The rest of the file, line by line: at most one pass per byte; every
    // other line through ReadLine, which must take what ReadText and
    // SkipLine take.
    for (size_t lines = 0; !AtFileEnd(*file); ++lines) {
      FUZZ_CHECK(lines <= content.size());
      if (lines % 2 == 0) {
        Step(52 << 2);  // ReadText(257), which reads at most 255
        Step(1);        // SkipLine
        continue;
      }
      const int n = lines % 4 == 1 ? 100 : 255;
      uint8_t line[255];
      const uint64_t before = Position();
      const int got = ReadLine(*file, line, n);
      const std::string expected = model->ReadText(n);
      model->SkipLine();
      FUZZ_CHECK(std::string(reinterpret_cast<const char*>(line), static_cast<size_t>(got)) == expected);
      FUZZ_CHECK(Position() == model->pos && Position() > before);
      g_run.trace += "L" + expected + ";";
    }
    FUZZ_CHECK(model->AtEnd());
    CloseFile(*file);
    FUZZ_CHECK(MemoryOpenHandles() == 0);
  } else {
    FUZZ_CHECK(g_run.expectStop);
    FUZZ_CHECK(fuzz::g_exitCode == 106);
    FUZZ_CHECK(fuzz::ReportIs(106));
    g_run.trace += "stop 106";
  }
  delete model;
  delete file;
  return g_run.trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t chunk = data[0];
  size_t opCount = data[1];
  if (opCount > size - 2) opCount = size - 2;
  const uint8_t* ops = data + 2;
  const std::string content(reinterpret_cast<const char*>(data + 2 + opCount), size - 2 - opCount);

  const std::string chunked = RunOnce(content, ops, opCount, chunk);
  const std::string whole = RunOnce(content, ops, opCount, 0);
  FUZZ_CHECK(chunked == whole);
  return 0;
}
