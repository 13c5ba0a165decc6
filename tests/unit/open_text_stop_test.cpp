// A text file opened with the automatic stop off, as the programs open their
// configuration and CALLERS.LOG to learn whether the file is there: only the
// open itself reports to TakeIoError. The reads that the open makes to find
// the file's line ends stop the program when they fail, as every read does; a
// failing read is no missing file, and must not end a run with exit code 0 as
// "not found".
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "files.h"
#include "memory_files.h"

namespace {

const std::string kPath = "C:\\BBS\\callers.log";

void ReportToStderr(const Str& text) {
  fwrite(text.ch, 1, static_cast<size_t>(Length(text)), stderr);
  fflush(stderr);
}
void ExitAtOnce(uint8_t code) { _exit(code); }

class OpenTextStop : public MemoryFilesTest {};

// The open's outcome, with the stop off as the programs run it.
uint16_t OpenQuietly(TextFile& f) { return TryOpenTextForReading(f, S(kPath)); }

TEST_F(OpenTextStop, AFailingOpenIsStillTakenAndTheStopStaysAsTheCallerSetIt) {
  TextFile f;
  EXPECT_EQ(OpenQuietly(f), 2);
  MemoryFiles()[kPath] = "line one\r\nline two\r\n";
  FailMemoryCall(MemoryCall::Open, 2, 5);
  EXPECT_EQ(OpenQuietly(f), 5);
  // The stop is still off after an open that read the file.
  SetAutomaticStop(false);
  OpenTextForReading(f, S(kPath));
  EXPECT_EQ(TakeIoError(), 0);
  FailMemoryCall(MemoryCall::Open, 4, 30);
  TextFile g;
  OpenTextForReading(g, S(kPath));
  EXPECT_EQ(TakeIoError(), 30);
  SetAutomaticStop(true);
  EXPECT_EQ(Of(ReadText(f, 255)), "line one");
  CloseFile(f);
}

using OpenTextStopDeathTest = OpenTextStop;

TEST_F(OpenTextStopDeathTest, AFailingReadOrSeekInTheOpenStops) {
  // Longer than the buffer: read twice, then rewound.
  const std::string longFirstLine = std::string(TextBufferSize + TextBufferSize / 2, 't') + "\r\nnext\r\n";
  const struct {
    const char* what;
    std::string content;
    MemoryCall kind;
    int nth;
    uint16_t error;
    const char* report;
  } cases[] = {
      {"first read", "line one\r\n", MemoryCall::Read, 1, 30, "^Runtime error 030 at ReadText "},
      {"second read", longFirstLine, MemoryCall::Read, 2, 30, "^Runtime error 030 at ReadText "},
      {"rewind", longFirstLine, MemoryCall::Seek, 1, 29, "^Runtime error 029 at ReadText "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallMemoryFiles();
    MemoryFiles()[kPath] = c.content;
    FailMemoryCall(c.kind, c.nth, c.error);
    EXPECT_EXIT(
        {
          g_host.report = ReportToStderr;
          g_host.exit = ExitAtOnce;
          TextFile f;
          if (OpenQuietly(f) != 0) _exit(200);  // taken as a file that is not there
        },
        ::testing::ExitedWithCode(c.error), c.report);
  }
}

}  // namespace
