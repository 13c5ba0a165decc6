// LASTON.DAT: the record layout, the path, and the file operations over the
// in-memory file layer: only the first 1288 bytes are read and written, and a
// slot keeps its old bytes past a shorter new text.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "last_callers.h"
#include "memory_files.h"
#include "test_host.h"

namespace {

// The raw bytes of all eight slots, length bytes and unused tails included, for comparison with
// the file.
std::string Bytes(const LastCallersRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// n bytes that tell their positions apart.
std::string Pattern(size_t n) {
  std::string p;
  // Begins 11, 48, 85. As 251 is prime, the values repeat only after 251 bytes, so data moved by a
  // slot of 161 bytes cannot match.
  for (size_t i = 0; i < n; ++i) p.push_back(static_cast<char>((i * 37 + 11) % 251));
  return p;
}

const std::string kPath = "C:\\BBS\\laston.dat";

TEST(LastCallersRecord, EightSlotsOf161BytesBackToBack) {
  EXPECT_EQ(sizeof(LastCallersRecord), 1288u);
  LastCallersRecord r;
  const char* base = reinterpret_cast<const char*>(&r);
  for (int k = 1; k <= 8; ++k) {
    // Measured from real addresses, so padding would show: slot 3 must start at 322, and its text
    // at 323, after the length byte.
    EXPECT_EQ(reinterpret_cast<const char*>(&r.slots[k - 1]) - base, 161 * (k - 1)) << "slot " << k;
    EXPECT_EQ(reinterpret_cast<const char*>(&r.slots[k - 1].ch[0]) - base, 161 * (k - 1) + 1) << "slot " << k;
  }
}

TEST(LastCallersPath, OneBackslashThenTheLowerCaseName) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\BBS", "C:\\BBS\\laston.dat"}, {"C:\\BBS\\", "C:\\BBS\\laston.dat"}, {"", "\\laston.dat"},
      {"C:\\", "C:\\laston.dat"},         {"DATA", "DATA\\laston.dat"},
  };
  for (const auto& [dir, want] : cases) EXPECT_EQ(Of(LastCallersPath(S(dir))), want) << dir;
}

TEST(BoardPaths, CallerLogAndStatusLikeLastCallers) {
  // The second text is only the directory part; the checks append the file name.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\BBS", "C:\\BBS\\"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"", "\\"},
      {"DATA", "DATA\\"},
  };
  for (const auto& [dir, want] : cases) {
    EXPECT_EQ(Of(CallerLogPath(S(dir))), std::string(want) + "callers.log") << dir;
    EXPECT_EQ(Of(StatusPath(S(dir))), std::string(want) + "status.dat") << dir;
  }
}

class LastCallersFile : public MemoryFilesTest {};

TEST_F(LastCallersFile, CreateLeavesExactly1288ZeroBytesAndClosesTheFile) {
  CreateLastCallers(S(kPath));
  // All zero means eight slots of length 0, that is, eight empty texts.
  EXPECT_EQ(MemoryFiles()[kPath], std::string(1288, '\0'));
  EXPECT_EQ(MemoryOpenHandles(), 0);
  // Over an existing file it stops instead: posix/create_new_test.cpp.
}

TEST_F(LastCallersFile, OpenUsesReadWriteDenyNone) {
  MemoryFiles()[kPath] = Pattern(1288);
  RecordFile f;
  EXPECT_EQ(OpenLastCallers(f, S(kPath)), 0);
  EXPECT_EQ(RecordOpenMode, ReadWriteDenyNone);
  EXPECT_EQ(MemoryLastOpenMode(), 0x42);
  CloseFile(f);
}

// A failed open comes back as its number; the program goes on (a stop would
// end this test program).
TEST_F(LastCallersFile, AFailedOpenIsReturnedNotStopped) {
  RecordFile f;
  EXPECT_EQ(OpenLastCallers(f, S(kPath)), 2);
  EXPECT_EQ(TakeIoError(), 0);  // already taken
  MemoryFiles()[kPath] = Pattern(1288);
  SetMemoryReadOnly(kPath);
  // Error 5 because the file is opened for writing as well as reading.
  EXPECT_EQ(OpenLastCallers(f, S(kPath)), 5);
  // The third open of this test; the two that failed above count too.
  FailMemoryCall(MemoryCall::Open, 3, 3);
  EXPECT_EQ(OpenLastCallers(f, S(kPath)), 3);
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

TEST_F(LastCallersFile, OnlyTheFirst1288BytesAreReadAndWritten) {
  const std::string old = Pattern(1300);
  MemoryFiles()[kPath] = old;
  RecordFile f;
  ASSERT_EQ(OpenLastCallers(f, S(kPath)), 0);
  LastCallersRecord r;
  ReadLastCallers(f, r);
  EXPECT_EQ(Bytes(r), old.substr(0, 1288));
  const LastCallersRecord was = r;
  Store(r.slots[0], S("New caller"));
  WriteLastCallers(f, r, was);
  CloseFile(f);
  const std::string& now = MemoryFiles()[kPath];
  EXPECT_EQ(now.size(), 1300u);
  EXPECT_EQ(now.substr(0, 1288), Bytes(r));
  EXPECT_EQ(now.substr(1288), old.substr(1288));
}

TEST_F(LastCallersFile, AShorterTextKeepsTheSlotsOldBytesPastIt) {
  std::string old = Pattern(1288);
  old[322] = 10;  // slot 3: "ABCDEFGHIJ"
  old.replace(323, 10, "ABCDEFGHIJ");
  MemoryFiles()[kPath] = old;
  RecordFile f;
  ASSERT_EQ(OpenLastCallers(f, S(kPath)), 0);
  LastCallersRecord r;
  ReadLastCallers(f, r);
  const LastCallersRecord was = r;
  Store(r.slots[2], S("xyz"));
  WriteLastCallers(f, r, was);
  CloseFile(f);
  std::string want = old;
  want[322] = 3;
  want.replace(323, 3, "xyz");
  EXPECT_EQ(MemoryFiles()[kPath], want);  // "DEFGHIJ" and the rest of slot 3 unchanged
}

void ReportToStderr(const Str& text) {
  fwrite(text.ch, 1, static_cast<size_t>(Length(text)), stderr);
  fflush(stderr);
}
void ExitAtOnce(uint8_t code) { _exit(code); }

using LastCallersFileDeathTest = LastCallersFile;

TEST_F(LastCallersFileDeathTest, AFileOfOneByteTooFewStopsWith100) {
  // One byte short of a record: the open still returns 0, and the read is what stops.
  MemoryFiles()[kPath] = Pattern(1287);
  EXPECT_EXIT(
      {
        g_host.report = ReportToStderr;
        g_host.exit = ExitAtOnce;
        RecordFile f;
        if (OpenLastCallers(f, S(kPath)) == 0) {
          LastCallersRecord r;
          ReadLastCallers(f, r);
        }
      },
      ::testing::ExitedWithCode(100), "^Runtime error 100 at ");
}

// A write cut short at a file-size limit puts its first bytes in and then
// fails (EFBIG): the record as read goes back over them, and the run stops
// with the write's own error and words, also when putting it back fails.
uint32_t g_cutAt;  // the bytes the first write puts in before it fails; 0: the second fails too
int g_writes;
HostWriteEntry* g_memoryWrite;

uint16_t WriteCutShort(HostHandle h, const uint8_t* buf, uint32_t n) {
  if (++g_writes == 1) {
    g_memoryWrite(h, buf, g_cutAt);
    return DiskFull;
  }
  if (g_cutAt == 0) return WriteFault;
  return g_memoryWrite(h, buf, n);
}

void WriteEveryoneOver() {
  RecordFile f;
  if (OpenLastCallers(f, S(kPath)) != 0) return;
  LastCallersRecord r;
  ReadLastCallers(f, r);
  const LastCallersRecord was = r;
  for (auto& slot : r.slots) Store(slot, S("Bram Ostler"));
  WriteLastCallers(f, r, was);
}

class LastCallersCutShort : public MemoryRunTest {};

TEST_F(LastCallersCutShort, LeavesTheRecordAsRead) {
  const std::string old = Pattern(1300);
  g_memoryWrite = g_host.write;
  g_host.write = WriteCutShort;
  g_host.lastErrorDetail = [] { return g_writes == 1 ? S("File too large") : S("Other words"); };
  for (uint32_t cut : {290u, 0u}) {
    MemoryFiles()[kPath] = old;
    g_cutAt = cut;
    g_writes = 0;
    EXPECT_EQ(RunCatchingStop(WriteEveryoneOver), 101) << cut;
    EXPECT_EQ(CaughtReport(), "Runtime error 101 at WriteRecord C:\\BBS\\laston.dat (File too large).\r\n");
    EXPECT_EQ(MemoryFiles()[kPath], old) << cut;
    EXPECT_EQ(g_writes, 2);
  }
}

// The stop is off for the open alone: what follows stops again.
TEST_F(LastCallersFileDeathTest, TheStopIsBackOnAfterTheOpen) {
  // Both opens meet the same missing file. The first returns its 2, which is ignored here; the
  // second must stop the program. If the stop had stayed off, the block would run to its end and
  // the test would fail.
  EXPECT_EXIT(
      {
        g_host.report = ReportToStderr;
        g_host.exit = ExitAtOnce;
        RecordFile f;
        OpenLastCallers(f, S(kPath));
        OpenRecordFile(f, S(kPath), LastCallersRecordSize);
      },
      ::testing::ExitedWithCode(2), "^Runtime error 002 at ");
}

}  // namespace
