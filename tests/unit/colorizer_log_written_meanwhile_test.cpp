// colorizer while another program writes CALLERS.LOG, over the in-memory
// files: a log changed between the reading of LASTON.DAT and the commit
// (hider's, made from a LASTON.DAT it has just cleaned) is not overwritten
// with a log of the older slots; LASTON.DAT is read again and the log made
// anew, and a log that keeps changing stops the run with error 32.
#include <string>

#include <gtest/gtest.h>

#include "colorizer.h"
#include "files.h"
#include "memory_files.h"
#include "str_testing.h"
#include "test_host.h"

namespace {

const std::string kLaston = "C:\\BBS\\laston.dat";
const std::string kLog = "C:\\BBS\\callers.log";
const std::string kAgain = "CALLERS.LOG was changed by another program, starting again.";

std::string Laston(std::initializer_list<std::string> slots) {
  std::string record(1288, '\0');
  size_t at = 0;
  for (const std::string& s : slots) {
    record[at] = static_cast<char>(s.size());
    record.replace(at + 1, s.size(), s);
    at += 161;
  }
  return record;
}

class ColorizerLogWrittenMeanwhile : public MemoryRunTest {
 protected:
  void SetUp() override {
    MemoryRunTest::SetUp();
    g_colorizer = ColorizerState{};
    ColorizerConfig& c = g_colorizer.Config;
    c.BoardName = S("My Board");
    c.TitleColor = 1;
    c.HeadingColor = 2;
    c.RuleColor = 3;
    c.CallNumberColor = 4;
    c.NameColor = 5;
    c.NetworkColor = 6;
    c.SeparatorColor = 7;
    c.DataDir = S("C:\\BBS");
    MemoryFiles()[kLaston] = Laston({"812: Caller One, Sample Net", "77: Sysop #1"});
  }
  int Colorize() {
    return RunCatchingStop([] {
      LoadLastCallers();
      GenerateCallerLog();
    });
  }
};

TEST_F(ColorizerLogWrittenMeanwhile, ALogWrittenMeanwhileMakesItReadTheSlotsAgain) {
  // hider cleans LASTON.DAT, then puts its log in place while colorizer
  // writes its own: with the log there before or not.
  for (bool logBefore : {true, false}) {
    SCOPED_TRACE(logBefore ? "a log before" : "no log before");
    SetUp();
    if (logBefore) MemoryFiles()[kLog] = "the board's old log\r\n";
    BeforeMemoryCall(MemoryCall::ReplaceCommit, 1, [] {
      MemoryFiles()[kLaston] = Laston({"812: Caller One, Sample Net"});
      MemoryFiles()[kLog] = "hider's log\r\n";
    });
    EXPECT_EQ(Colorize(), -1) << CaughtReport();
    const std::string& log = MemoryFiles()[kLog];
    EXPECT_NE(log.find("Caller One"), std::string::npos);
    EXPECT_EQ(log.find("Sysop"), std::string::npos) << "a log of the slots from before hider's cleaning";
    const std::string shown = RecordedBytes();
    EXPECT_EQ(CountOf(shown, "Reading C:\\BBS\\LASTON.DAT"), 2);
    EXPECT_EQ(CountOf(shown, kAgain), 1);
    EXPECT_EQ(CountOf(shown, "All done with CALLERS.LOG"), 1);
    EXPECT_EQ(MemoryCallCount(MemoryCall::ReplaceCommit), 2);
    EXPECT_EQ(MemoryOpenHandles(), 0);
    TearDown();
  }
  SetUp();
}

TEST_F(ColorizerLogWrittenMeanwhile, ALogThatKeepsChangingStopsTheRunWith32) {
  MemoryFiles()[kLog] = "the board's old log\r\n";
  for (int n = 1; n <= 4; ++n)
    BeforeMemoryCall(MemoryCall::ReplaceCommit, n, [n] { MemoryFiles()[kLog] += std::to_string(n) + "\r\n"; });
  EXPECT_EQ(Colorize(), 32);
  EXPECT_EQ(CaughtReport(),
            "Runtime error 032 at CloseFile C:\\BBS\\callers.log (another program changed the file).\r\n");
  EXPECT_EQ(MemoryFiles()[kLog], "the board's old log\r\n1\r\n2\r\n3\r\n4\r\n");
  EXPECT_EQ(CountOf(RecordedBytes(), kAgain), 3);
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

}  // namespace
