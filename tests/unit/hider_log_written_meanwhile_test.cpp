// hider's caller-log rewrite while another program writes to the log, over
// the in-memory files: the other program acts at a chosen file call (right
// before the first look after reading, or right before the commit), so that
// each case happens at exactly the moment it names. Lines appended go into
// the new log before its closing lines; a log ended by byte 26 whose end the
// board writes over gives its new lines too, bytes after a byte 26 are no
// text; a log replaced or written over makes the rewrite start again, and one
// that keeps changing stops the run with error 32, the log as the other
// program left it.
#include <string>

#include <gtest/gtest.h>

#include "board_bytes.h"
#include "files.h"
#include "hider.h"
#include "memory_files.h"
#include "str_testing.h"
#include "test_host.h"

namespace {

const std::string kConfig = "vezi_zu.cfg";
const std::string kLog = "C:\\BBS\\callers.log";
const std::string kAgain = "CALLERS.LOG was changed by another program, starting again.";

std::string Crlf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A caller line in the board's columns: number 1-5, name 9-52, baud 54-58.
std::string Caller(int number, const std::string& name) {
  std::string n = std::to_string(number);
  std::string line = std::string(5 - n.size(), ' ') + n + "   " + name;
  line.resize(53, ' ');
  return line + "2400    1";
}

std::string Byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }

std::string Code(int n) { return Byte(ColorCodeByte) + std::to_string(n); }

// The line as hider writes it with the colours of kConfigLines: codes before
// columns 1, 7, 9 and 54.
std::string Rewritten(const std::string& line) {
  return Code(4) + line.substr(0, 6) + Code(0) + line.substr(6, 2) + Code(1) + line.substr(8, 45) + Code(9) +
         line.substr(53);
}

std::string Rule() {
  std::string r;
  const int dashes[] = {5, 1, 44, 5, 3, 7};
  for (int part = 0; part < 6; ++part) {
    if (part > 0) r += ' ';
    r += std::string(dashes[part], static_cast<char>(RuleByte));
  }
  return r;
}

std::string NewLog(std::initializer_list<std::string> callers) {
  std::string out = Crlf({Code(5) + "My Board callers for Monday December 21, 2026", "",
                          Code(2) + "Call#   Name/User Number                             Baud  Tdy   New?",
                          Code(3) + Rule()});
  for (const std::string& c : callers) out += Rewritten(c) + "\r\n";
  return out + Crlf({Code(3) + Rule(), Byte(EndMarkerByte)});
}

const std::string kOld = Crlf({"Old Board callers", "", "Call#   Name", Caller(1, "Ada Quill"),
                               Caller(2, "Sysop"), Caller(3, "Bram Ostler")});

class LogWrittenMeanwhile : public MemoryRunTest {
 protected:
  void SetUp() override {
    MemoryRunTest::SetUp();
    Reset();
  }

  // A fresh board: no call counted, nothing shown, the old log in place.
  void Reset() {
    InstallMemoryFiles();
    SetAutomaticStop(true);
    TakeIoError();
    ClearRecordedConsole();
    g_hider = HiderState{};
    MemoryFiles()[kConfig] = Crlf({"C:\\BBS", "Sysop", "Ghost Rider", "bob", "My Board", "5", "2", "3", "8",
                                   "9", "1", "0", "4", "C:\\BBS", "C:\\BBS"});
    MemoryFiles()[kLog] = kOld;
  }

  // Runs the rewrite; the exit code when it stopped, -1 when it returned.
  int Rewrite() { return RunCatchingStop(RewriteCallerLog); }

  static std::string& Log() { return MemoryFiles()[kLog]; }
};

TEST_F(LogWrittenMeanwhile, LinesAppendedGoInBeforeTheClosingLines) {
  // At the first look after the last block, and again at the commit.
  BeforeMemoryCall(MemoryCall::FileState, 2, [] { Log() += Caller(4, "Cyd Marrow") + "\r\n"; });
  BeforeMemoryCall(MemoryCall::ReplaceCommit, 1,
                   [] { Log() += Caller(5, "Sysop") + "\r\n" + Caller(6, "Dot Pellam") + "\r\n"; });
  EXPECT_EQ(Rewrite(), -1) << CaughtReport();
  EXPECT_EQ(Log(), NewLog({Caller(1, "Ada Quill"), Caller(3, "Bram Ostler"), Caller(4, "Cyd Marrow"),
                           Caller(6, "Dot Pellam")}));
  EXPECT_EQ(MemoryCallCount(MemoryCall::ReplaceCommit), 2);
  EXPECT_EQ(MemoryOpenHandles(), 0);
  // The console shows each line once, in the order of the file.
  const std::string shown = RecordedBytes();
  EXPECT_EQ(CountOf(shown, "Dot Pellam"), 1);
  EXPECT_LT(shown.find("Cyd Marrow"), shown.find("Dot Pellam"));
  EXPECT_EQ(CountOf(shown, kAgain), 0);
}

TEST_F(LogWrittenMeanwhile, AByte26WrittenOverByTheBoardGivesItsLines) {
  // A board that appends as DOS text files do overwrites the byte 26 that
  // ended the file.
  Log() = kOld + "\x1a";
  BeforeMemoryCall(MemoryCall::ReplaceCommit, 1, [] {
    Log().pop_back();
    Log() += Caller(4, "Cyd Marrow") + "\r\n\x1a";
  });
  EXPECT_EQ(Rewrite(), -1) << CaughtReport();
  EXPECT_EQ(Log(), NewLog({Caller(1, "Ada Quill"), Caller(3, "Bram Ostler"), Caller(4, "Cyd Marrow")}));
}

TEST_F(LogWrittenMeanwhile, BytesAfterAByte26AreNoText) {
  Log() = kOld + "\x1a";
  BeforeMemoryCall(MemoryCall::ReplaceCommit, 1, [] { Log() += Caller(4, "Cyd Marrow") + "\r\n"; });
  EXPECT_EQ(Rewrite(), -1) << CaughtReport();
  EXPECT_EQ(Log(), NewLog({Caller(1, "Ada Quill"), Caller(3, "Bram Ostler")}));
  EXPECT_EQ(MemoryCallCount(MemoryCall::ReplaceCommit), 2);
}

TEST_F(LogWrittenMeanwhile, ALogChangedOtherwiseIsRewrittenAnew) {
  std::string writtenOver = kOld;
  writtenOver[writtenOver.find("Ada")] = 'E';
  const std::string cut = kOld.substr(0, kOld.size() - 10);
  struct Case {
    const char* what;
    std::string log;    // what the other program leaves
    std::string after;  // the new log made from it
  } cases[] = {
      {"replaced", Crlf({"Other", "", "Call#", Caller(7, "Fern Alder")}), NewLog({Caller(7, "Fern Alder")})},
      {"written over, the length kept", writtenOver,
       NewLog({Caller(1, "Eda Quill"), Caller(3, "Bram Ostler")})},
      {"cut shorter", cut, NewLog({Caller(1, "Ada Quill"), Caller(3, "Bram Ostler").substr(0, 54)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    const std::string log = c.log;
    BeforeMemoryCall(MemoryCall::ReplaceCommit, 1, [log] { Log() = log; });
    EXPECT_EQ(Rewrite(), -1) << CaughtReport();
    EXPECT_EQ(Log(), c.after);
    EXPECT_EQ(CountOf(RecordedBytes(), kAgain), 1);
    EXPECT_EQ(MemoryCallCount(MemoryCall::ReplaceCommit), 2);
    EXPECT_EQ(MemoryOpenHandles(), 0);
  }
}

TEST_F(LogWrittenMeanwhile, ALogThatKeepsChangingStopsTheRunWith32) {
  for (int n = 1; n <= 4; ++n)
    BeforeMemoryCall(MemoryCall::ReplaceCommit, n, [n] { Log() = Crlf({"Other " + std::to_string(n)}); });
  EXPECT_EQ(Rewrite(), 32);
  EXPECT_EQ(CaughtReport(),
            "Runtime error 032 at CloseFile C:\\BBS\\callers.log (another program changed the file).\r\n");
  EXPECT_EQ(Log(), Crlf({"Other 4"}));
  EXPECT_EQ(CountOf(RecordedBytes(), kAgain), 3);
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

TEST_F(LogWrittenMeanwhile, ALogRemovedMeanwhileEndsAsAMissingLog) {
  BeforeMemoryCall(MemoryCall::ReplaceCommit, 1, [] { MemoryFiles().erase(kLog); });
  EXPECT_EQ(Rewrite(), 0);
  EXPECT_EQ(MemoryFiles().count(kLog), 0u);
  EXPECT_NE(RecordedBytes().find("C:\\BBSCALLERS.LOG was not found, exiting."), std::string::npos);
}

TEST_F(LogWrittenMeanwhile, ALogThatNeverHoldsStillStopsTheRunToo) {
  // A line before every look: the rewrite takes them in a hundred times,
  // then starts again, four times.
  for (int n = 2; n <= 500; ++n)
    BeforeMemoryCall(MemoryCall::FileState, n, [n] { Log() += Caller(n, "Gil Hawthorn") + "\r\n"; });
  EXPECT_EQ(Rewrite(), 32);
  EXPECT_EQ(CountOf(RecordedBytes(), kAgain), 3);
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

}  // namespace
