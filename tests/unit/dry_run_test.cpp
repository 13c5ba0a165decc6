// The dry run's file layer over the in-memory files: what the run writes
// never reaches a file, and the run reads back what it wrote.
#include "dry_run.h"

#include <string>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "test_host.h"

namespace {

void NoSummary(uint8_t) {}

class DryRunTest : public MemoryRunTest {
 protected:
  // The base sets up first, so that the dry run's layer goes on top of the in-memory files. From
  // then on g_host calls pass through the layer, while MemoryFiles() still shows what lies beneath
  // it; the tests compare the two views.
  void SetUp() override {
    MemoryRunTest::SetUp();
    StartDryRun(DryRunExit<NoSummary>);
  }

  // Returns a value, so it can only use EXPECT: after a failed open the test goes on with whatever
  // h holds, NoHostHandle unless the open set it.
  static HostHandle Open(const char* path, HostCreate create, uint8_t mode) {
    HostHandle h = NoHostHandle;
    EXPECT_EQ(g_host.open(S(path), create, mode, &h), 0);
    return h;
  }

  // Seeks before each write, so the order of calls need not follow the order of positions. A
  // failed ASSERT leaves this helper only, not the test that called it.
  static void Write(HostHandle h, uint32_t at, const std::string& bytes) {
    ASSERT_EQ(g_host.seek(h, at), 0);
    ASSERT_EQ(
        g_host.write(h, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())),
        0);
  }

  // Everything the path reads as through the layer, from its first byte.
  static std::string ReadAll(const char* path) {
    HostHandle h = Open(path, HostCreate::OpenExisting, 0);
    std::string all;
    uint8_t buf[7];  // reads in small pieces, across the written runs
    // got starts at 1 just to enter the loop; a read that succeeds with 0 bytes is the end of the
    // file.
    for (uint32_t got = 1; got > 0;) {
      EXPECT_EQ(g_host.read(h, buf, sizeof buf, &got), 0);
      all.append(reinterpret_cast<const char*>(buf), got);
    }
    EXPECT_EQ(g_host.close(h), 0);
    return all;
  }
};

TEST_F(DryRunTest, WritesInPlaceAreReadBackAndNeverReachTheFile) {
  MemoryFiles()["C:\\BBS\\LASTON.DAT"] = "0123456789";
  HostHandle h = Open("C:\\BBS\\LASTON.DAT", HostCreate::OpenExisting, 0x42);
  Write(h, 2, "ab");
  Write(h, 3, "XY");  // over the last write
  Write(h, 12, "z");  // past the end: a gap of zero bytes
  EXPECT_EQ(g_host.close(h), 0);
  // "ab" at 2 gives 01ab456789, "XY" at 3 makes it 01aXY56789, and "z" at 12 leaves bytes 10 and
  // 11 zero. The length 13 is spelled out because a plain literal would stop at the first zero
  // byte.
  EXPECT_EQ(ReadAll("C:\\BBS\\LASTON.DAT"), std::string("01aXY56789\0\0z", 13));
  EXPECT_EQ(MemoryFiles()["C:\\BBS\\LASTON.DAT"], "0123456789");
  EXPECT_EQ(DryRunChangeOf(S("C:\\BBS\\LASTON.DAT")), DryRunChange::Written);
  HostFileState state;
  ASSERT_EQ(g_host.fileState(S("C:\\BBS\\LASTON.DAT"), &state), 0);
  EXPECT_EQ(state.size, 13u);
}

TEST_F(DryRunTest, AFileOnlyReadIsNoChange) {
  MemoryFiles()["LASTON.DAT"] = "0123";
  EXPECT_EQ(ReadAll("LASTON.DAT"), "0123");
  // Opened in the mode the writing tests use, but closed without a write: the open alone must not
  // count as a change.
  HostHandle h = Open("LASTON.DAT", HostCreate::OpenExisting, 0x42);
  EXPECT_EQ(g_host.close(h), 0);
  EXPECT_EQ(DryRunChangeOf(S("LASTON.DAT")), DryRunChange::None);
}

TEST_F(DryRunTest, ACommittedReplacementTakesThePathForTheRunOnly) {
  MemoryFiles()["CALLERS.LOG"] = "old log";
  HostFileState before;
  ASSERT_EQ(g_host.fileState(S("CALLERS.LOG"), &before), 0);
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(S("CALLERS.LOG"), &h), 0);
  Write(h, 0, "the new log, longer");
  ASSERT_EQ(g_host.replaceGuard(h, before), 0);
  EXPECT_EQ(ReadAll("CALLERS.LOG"), "old log");  // not in place before its commit
  // Another program appends meanwhile: the commit sees it and keeps the new file pending.
  MemoryFiles()["CALLERS.LOG"] += " and a line";
  EXPECT_EQ(g_host.replaceCommit(h), HostFileChanged);
  EXPECT_EQ(DryRunChangeOf(S("CALLERS.LOG")), DryRunChange::None);
  // The handle outlives the refused commit, so the pending text can still be edited: "log" starts
  // at byte 8. The guard then needs the file's present state, or the next commit would be refused
  // again.
  Write(h, 8, "LOG");
  ASSERT_EQ(g_host.fileState(S("CALLERS.LOG"), &before), 0);
  ASSERT_EQ(g_host.replaceGuard(h, before), 0);
  EXPECT_EQ(g_host.replaceCommit(h), 0);
  EXPECT_EQ(ReadAll("CALLERS.LOG"), "the new LOG, longer");
  EXPECT_EQ(MemoryFiles()["CALLERS.LOG"], "old log and a line");
  EXPECT_EQ(DryRunChangeOf(S("CALLERS.LOG")), DryRunChange::Replaced);
  HostFileState after;
  ASSERT_EQ(g_host.fileState(S("CALLERS.LOG"), &after), 0);
  // before now describes the longer old log of 18 bytes, after the 19 bytes of the replacement, so
  // the state too comes from the layer.
  EXPECT_FALSE(SameFileState(after, before));
}

TEST_F(DryRunTest, AnAbandonedReplacementLeavesNothing) {
  MemoryFiles()["CALLERS.LOG"] = "old log";
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(S("CALLERS.LOG"), &h), 0);
  Write(h, 0, "new");
  g_host.replaceAbort(h);
  EXPECT_EQ(ReadAll("CALLERS.LOG"), "old log");
  EXPECT_EQ(DryRunChangeOf(S("CALLERS.LOG")), DryRunChange::None);
}

TEST_F(DryRunTest, CreatesAndReplacementsAreRefusedWhereTheHostWouldRefuseThem) {
  MemoryFiles()["THERE.DAT"] = "x";
  MemoryFiles()["LOCKED.LOG"] = "y";
  SetMemoryReadOnly("LOCKED.LOG");
  HostHandle h = NoHostHandle;
  EXPECT_EQ(g_host.open(S("THERE.DAT"), HostCreate::CreateNew, 0x42, &h), FileExists);
  EXPECT_EQ(g_host.open(S("LOCKED.LOG"), HostCreate::CreateNew, 0x42, &h), AccessDenied);
  EXPECT_EQ(g_host.replaceBegin(S("LOCKED.LOG"), &h), AccessDenied);
  EXPECT_EQ(g_host.open(S("LOCKED.LOG"), HostCreate::OpenExisting, 0x42, &h), AccessDenied);

  h = Open("NEW.DAT", HostCreate::CreateNew, 0x42);
  Write(h, 0, "eight empty slots");
  EXPECT_EQ(g_host.close(h), 0);
  EXPECT_EQ(ReadAll("NEW.DAT"), "eight empty slots");
  // Uses count, since looking the name up with [] would itself add an empty file.
  EXPECT_EQ(MemoryFiles().count("NEW.DAT"), 0u);
  EXPECT_EQ(DryRunChangeOf(S("NEW.DAT")), DryRunChange::Created);
  // The name exists only within the run, yet a second create is refused as for a real file.
  EXPECT_EQ(g_host.open(S("NEW.DAT"), HostCreate::CreateNew, 0x42, &h), FileExists);
}

TEST_F(DryRunTest, ManyScatteredWritesAreKeptWhole) {
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(S("CALLERS.LOG"), &h), 0);
  std::string want(300, '.');
  for (uint32_t i = 0; i < 300; i += 3) {  // every third byte, backwards: a piece each
    // Goes 297, 294, down to 0, which makes 100 separate one-byte pieces.
    const uint32_t at = 297 - i;
    Write(h, at, std::string(1, static_cast<char>('a' + at % 26)));
    want[at] = static_cast<char>('a' + at % 26);
  }
  // Sets the length to 300; without it the file would end after byte 297.
  Write(h, 299, ".");
  // Bytes never written read back as zero. The letters run from a to z, so a dot marks only a gap,
  // except the last one, which was really written and is put back below.
  for (char& c : want)
    if (c == '.') c = '\0';
  want[299] = '.';
  EXPECT_EQ(g_host.replaceCommit(h), 0);
  EXPECT_EQ(ReadAll("CALLERS.LOG"), want);
}

TEST_F(DryRunTest, AFailingScratchFileIsTheDryRunsOwnFailure) {
  MemoryFiles()["LASTON.DAT"] = "0123";
  FailMemoryCall(MemoryCall::Write, 1, DiskFull, "No space left on device");
  HostHandle h = Open("LASTON.DAT", HostCreate::OpenExisting, 0x42);
  // Static, so that the lambda can use the handle without a capture.
  static HostHandle s_handle;
  s_handle = h;
  const int code = RunCatchingStop([] {
    const uint8_t b = 'x';
    g_host.write(s_handle, &b, 1);
  });
  EXPECT_EQ(code, DiskFull);
  EXPECT_EQ(CaughtReport(),
            "Dry run stopped: error 101 in its own temporary file (No space left on device).\r\n");
  EXPECT_EQ(MemoryFiles()["LASTON.DAT"], "0123");
  EXPECT_NE(RecordedBytes().find("Dry run: nothing was changed."), std::string::npos);
  EXPECT_EQ(MemoryOpenHandles(), 1);  // the scratch file is gone; the board's file the exit closes
}

}  // namespace
