// Text and record files over the in-memory file layer: DOS line ends (and the
// Unix-edited files read by their LF), byte 26, reading past the end, number
// reading, buffered writing, record positions, and the automatic stop with its
// run-time error report.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "files.h"
#include "memory_files.h"

namespace {

// The constant is both the key into MemoryFiles() and, through S(), the name handed to the open
// calls, so the bytes a test lays out are the ones the file layer finds.
const std::string kText = "C:\\BBS\\callers.log";
const std::string kRecords = "C:\\BBS\\laston.dat";

class Files : public MemoryFilesTest {
 protected:
  // Content and chunk must be in place before the open, because the open itself already reads
  // ahead to find out which line ends the file uses. The chunk is set on each call, so a
  // short-read setting from an earlier round does not linger.
  void Open(TextFile& f, const std::string& content, uint32_t chunk = 0) {
    MemoryFiles()[kText] = content;
    SetMemoryReadChunk(chunk);
    OpenTextForReading(f, S(kText));
  }
};

// Every line of the file, as a reader takes them: ReadText and SkipLine until
// AtFileEnd, each line shown in brackets.
std::string Lines(TextFile& f) {
  std::string all;
  // The bound of 1000 lines turns a reader that never reaches the end into a failed comparison
  // instead of a hang.
  for (int n = 0; !AtFileEnd(f) && n < 1000; ++n) {
    // A line longer than 255 bytes shows only its first 255; SkipLine then drops the rest together
    // with the line end.
    all.append("[").append(Of(ReadText(f, 255))).append("]");
    SkipLine(f);
  }
  return all;
}

TEST_F(Files, LineEnds) {
  // Pairs of file content and the result of Lines. In "ab\r\r\nc" the first CR ends "ab", the CR
  // LF after it ends an empty line, and "c" is a last line without an end.
  const std::pair<std::string, std::string> cases[] = {
      {"abc\r\ndef\r\n", "[abc][def]"},
      {"abc\rdef\r", "[abc][def]"},
      {"abc\r\ndef", "[abc][def]"},
      {"abc", "[abc]"},
      {"", ""},
      {"\r\n", "[]"},
      {"ab\r\r\nc", "[ab][][c]"},
      {"abc\r\n\ndef", "[abc][\ndef]"},  // a lone LF in a CR file is an ordinary byte
      {"a\rb\nc\r", "[a][b\nc]"},
      // The first line end is a lone LF: the file is read by its LF, and a CR
      // right before an LF belongs to the line end.
      {"a\nb\rc", "[a][b\rc]"},
      {"a\nb\r\nc\n", "[a][b][c]"},
      {"a\n\r\nb", "[a][][b]"},
      {"\nabc", "[][abc]"},
      {"abc\n\r", "[abc][\r]"},
      {"\r\nabc\n", "[][abc\n]"},
      // Byte 26 ends the file.
      {"ab\x1a"
       "cd\r\n",
       "[ab]"},
      {"\x1a"
       "abc",
       ""},
      {"ab\r\n\x1a"
       "cd",
       "[ab]"},
      {"ab\r\x1a\r\n", "[ab]"},
      {"a\x1a\nb\nc", "[a]"},
  };
  // With chunk 1 a CR and the LF after it arrive in separate reads, so the pair must be recognised
  // across a refill of the buffer as well as inside it.
  for (uint32_t chunk : {0u, 1u}) {
    for (const auto& [content, want] : cases) {
      TextFile f;
      Open(f, content, chunk);
      EXPECT_EQ(Lines(f), want) << "content " << ::testing::PrintToString(content) << " chunk " << chunk;
      CloseFile(f);
    }
  }
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

TEST_F(Files, ReadTextLeavesTheRestOfTheLineUnread) {
  TextFile f;
  Open(f, "abc\r\ndef\r\n");
  EXPECT_EQ(Of(ReadText(f, 2)), "ab");
  // Drops the unread "c" along with the line end, so the next read starts at "def".
  SkipLine(f);
  EXPECT_EQ(Of(ReadText(f, 255)), "def");
  CloseFile(f);

  Open(f, "abc\r\ndef\r\n");
  EXPECT_EQ(Of(ReadText(f, 2)), "ab");
  EXPECT_EQ(Of(ReadText(f, 255)), "c");
  EXPECT_EQ(Of(ReadText(f, 255)), "");  // at the line end, which ReadText does not pass
  SkipLine(f);
  EXPECT_EQ(Of(ReadText(f, 255)), "def");
  CloseFile(f);

  // A text holds at most 255 bytes, so asking for 1000 gives 255 of the 300, and the next call
  // goes on with the remaining 45.
  Open(f, std::string(300, 'x') + "\r\n");
  EXPECT_EQ(Of(ReadText(f, 1000)), std::string(255, 'x'));
  EXPECT_EQ(Of(ReadText(f, 1000)), std::string(45, 'x'));
  CloseFile(f);
}

TEST_F(Files, AFirstLineLongerThanTheBufferStillDecidesTheLineEnds) {
  // The lengths move the first line end around the edge of the buffer: at TextBufferSize - 1 it is
  // the last byte of the first bufferful, at TextBufferSize the first byte beyond it. The open has
  // to look on until it finds one, then start reading from the beginning again.
  for (int length : {TextBufferSize - 1, TextBufferSize, TextBufferSize + 1, 2 * TextBufferSize, 3000}) {
    for (uint32_t chunk : {0u, 7u}) {
      SCOPED_TRACE(::testing::Message() << "first line " << length << " chunk " << chunk);
      const std::string first(static_cast<size_t>(length), 'x');
      TextFile f;
      Open(f, first + "\n" + "y\rz\n", chunk);
      std::string line;
      // Collects the first line piece by piece. ReadText does not pass a line end, so an empty
      // piece means that the line is used up.
      for (Str piece; (piece = ReadText(f, 255)).len > 0;) line += Of(piece);
      EXPECT_EQ(line, first);
      SkipLine(f);
      // The CR stays inside the line because the LF after the long first line has already decided
      // the line ends.
      EXPECT_EQ(Lines(f), "[y\rz]");
      CloseFile(f);

      Open(f, first + "\r" + "a\nb\r", chunk);
      EXPECT_EQ(Lines(f), "[" + std::string(255, 'x') + "][a\nb]");
      CloseFile(f);
    }
  }
}

TEST_F(Files, Byte26EndsTheFile) {
  SetAutomaticStop(false);
  TextFile f;
  Open(f,
       "ab\x1a"
       "cd\r\nef\r\n");
  EXPECT_EQ(Of(ReadText(f, 255)), "ab");
  EXPECT_TRUE(AtFileEnd(f));
  EXPECT_EQ(Of(ReadText(f, 255)), "");
  SkipLine(f);  // stops before the 26
  EXPECT_TRUE(AtFileEnd(f));
  EXPECT_EQ(Of(ReadText(f, 255)), "");
  EXPECT_EQ(ReadInteger(f), 0);
  EXPECT_EQ(TakeIoError(), 0);
  CloseFile(f);
}

TEST_F(Files, ReadingPastTheEndGivesEmptyTextsAndZero) {
  TextFile f;
  Open(f, "abc");
  EXPECT_FALSE(AtFileEnd(f));
  EXPECT_EQ(Of(ReadText(f, 255)), "abc");
  SkipLine(f);
  EXPECT_TRUE(AtFileEnd(f));
  // These rounds run with the stop still on, so an error in them would end the test program; the
  // reads after SetAutomaticStop(false) check that no error number is left waiting either.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Of(ReadText(f, 255)), "");
    SkipLine(f);
    EXPECT_EQ(ReadInteger(f), 0);
  }
  SetAutomaticStop(false);
  EXPECT_EQ(Of(ReadText(f, 255)), "");
  EXPECT_EQ(TakeIoError(), 0);
  CloseFile(f);
}

TEST_F(Files, TextFilesOpenReadOnlyWhateverTheRecordMode) {
  RecordOpenMode = ReadWriteDenyNone;
  MemoryFiles()[kText] = "abc\r\n";
  SetMemoryReadOnly(kText);
  TextFile f;
  OpenTextForReading(f, S(kText));
  EXPECT_EQ(MemoryLastOpenMode() & 7, 0);
  EXPECT_EQ(Of(ReadText(f, 255)), "abc");
  CloseFile(f);
}

TEST_F(Files, ReadInteger) {
  // The wanted text lists the results of successive reads, an error as "!" and its number. A
  // number must fill the whole run up to the next blank, so "12x" is 106 and not 12. Hexadecimal
  // may use all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is out of range.
  const std::pair<std::string, std::string> cases[] = {
      {"  12 x", "12 !106"},
      {"12x", "!106"},
      {"\r\n\r\n  7\r\n", "7 0"},  // blank lines are passed over
      {"$0E", "14"},
      {"-1", "-1"},
      {"+", "!106"},
      {"\t\x01 5\r\n6", "5 6 0"},
      {"1\r2\n3", "1 2 3 0"},
      {"", "0"},
      {"   \r\n", "0"},
      {"\x1a"
       "5",
       "0 0"},
      {"5\x1a"
       "6",
       "5 0"},
      {"2147483647 -2147483648", "2147483647 -2147483648"},
      {"2147483648", "!106"},
      {"$FFFFFFFF", "-1"},
      {"\xff", "!106"},
      {std::string(31, '0') + "12", "1 2"},  // at most 32 bytes make one number
  };
  SetAutomaticStop(false);
  for (const auto& [content, want] : cases) {
    TextFile f;
    Open(f, content);
    std::string got;
    // One read for each result wanted: "5 6 0" has two blanks, hence three reads, the last of them
    // past the end.
    const auto reads = 1 + std::count(want.begin(), want.end(), ' ');
    for (auto i = 0; i < reads; ++i) {
      int32_t v = ReadInteger(f);
      // Taken after every read, so that an error is charged to the read that made it and does not
      // hide the outcome of the next.
      uint16_t e = TakeIoError();
      if (!got.empty()) got += ' ';
      if (e != 0) got += '!';  // the error instead of the value
      got += std::to_string(e != 0 ? e : v);
    }
    EXPECT_EQ(got, want) << ::testing::PrintToString(content);
    CloseFile(f);
  }
}

TEST_F(Files, ReadIntegerLeavesTheRestOfTheLine) {
  TextFile f;
  Open(f, "12 x\r\nnext\r\n");
  // The number ends at the blank, which stays unread and so opens the text that follows.
  EXPECT_EQ(ReadInteger(f), 12);
  EXPECT_EQ(Of(ReadText(f, 255)), " x");
  SkipLine(f);
  EXPECT_EQ(Of(ReadText(f, 255)), "next");
  CloseFile(f);
}

TEST_F(Files, WrittenLinesEndInCrLfAndCloseWritesOutTheRest) {
  // Far longer than the new content, so old bytes left behind would show.
  MemoryFiles()[kText] = std::string(5000, 'o');  // replaced whole
  TextFile f;
  ReplaceTextFile(f, S(kText));
  WriteText(f, S("abc"));
  EndLine(f);
  WriteText(f, S(""));
  EndLine(f);
  WriteText(f, S("d"));
  CloseFile(f);
  EXPECT_EQ(MemoryFiles()[kText], "abc\r\n\r\nd");
  EXPECT_EQ(MemoryOpenHandles(), 0);

  std::string want;
  ReplaceTextFile(f, S(kText));
  // The 600 lines come to 10,090 bytes, more than the buffer holds, so parts are written out on
  // the way and must join up without loss or repetition.
  for (int i = 0; i < 600; ++i) {
    std::string line = "caller line " + std::to_string(i);
    WriteText(f, S(line));
    EndLine(f);
    want += line + "\r\n";
  }
  CloseFile(f);
  EXPECT_EQ(MemoryFiles()[kText], want);
}

TEST_F(Files, TextFilesIgnoreTheRecordMode) {
  MemoryFiles()[kText] = "line\r\n";
  uint8_t modes[2][2];
  for (int i = 0; i < 2; ++i) {
    RecordOpenMode = i == 0 ? ReadWriteDenyWrite : ReadWriteDenyNone;
    TextFile f;
    OpenTextForReading(f, S(kText));
    modes[0][i] = MemoryLastOpenMode();
    CloseFile(f);
    OpenTextForReadingAt(f, S(kText), 0, false);
    modes[1][i] = MemoryLastOpenMode();
    CloseFile(f);
  }
  EXPECT_EQ(modes[0][0], modes[0][1]);
  EXPECT_EQ(modes[1][0], modes[1][1]);
}

TEST_F(Files, AWriteFailureWithTheStopOffIsTakenOnce) {
  SetAutomaticStop(false);
  for (int lines : {1, 200}) {  // failing at CloseFile, and at a full buffer
    // Starts the count of calls afresh, so that the first write of this round is the one that
    // fails.
    InstallMemoryFiles();
    FailMemoryCall(MemoryCall::Write, 1, 101);
    TextFile f;
    ReplaceTextFile(f, S(kText));
    for (int i = 0; i < lines; ++i) {
      WriteText(f, S("abcdefghij"));
      EndLine(f);
    }
    CloseFile(f);
    EXPECT_EQ(TakeIoError(), 101) << lines;
    EXPECT_EQ(TakeIoError(), 0);
  }
}

TEST_F(Files, TakeIoErrorGivesTheFirstFailure) {
  SetAutomaticStop(false);
  MemoryFiles()[kText] = "x";
  RecordFile r;
  OpenRecordFile(r, S(kRecords), 1288);  // missing: 2
  // Counts the failed open of the record file as the first. Error 5 then arrives while 2 is still
  // waiting, and must not replace it.
  FailMemoryCall(MemoryCall::Open, 2, 5);
  TextFile f;
  OpenTextForReading(f, S(kText));
  EXPECT_EQ(TakeIoError(), 2);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(Files, AReplacementTakesThePlaceOfTheOldFileOnlyAtClose) {
  MemoryFiles()[kText] = "old\r\n";
  TextFile f;
  ReplaceTextFile(f, S(kText));
  WriteText(f, S("new"));
  EndLine(f);
  // The written line is not visible under the file's name yet; the commit made by CloseFile puts
  // it there.
  EXPECT_EQ(MemoryFiles()[kText], "old\r\n");
  CloseFile(f);
  EXPECT_EQ(MemoryFiles()[kText], "new\r\n");

  SetAutomaticStop(false);
  // The second commit of this test, as the close above made the first.
  FailMemoryCall(MemoryCall::ReplaceCommit, 2, 101);
  ReplaceTextFile(f, S(kText));
  WriteText(f, S("lost"));
  CloseFile(f);
  EXPECT_EQ(TakeIoError(), 101);
  EXPECT_EQ(MemoryFiles()[kText], "new\r\n");

  SetMemoryReadOnly(kText);
  ReplaceTextFile(f, S(kText));
  // A read-only target is refused when the replacement is opened, not at the close, so there is
  // nothing to close here.
  EXPECT_EQ(TakeIoError(), 5);
  EXPECT_EQ(MemoryFiles()[kText], "new\r\n");
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

// Positions past 4 GiB, in a log the board has kept for years: each is the
// byte it names, for the host and for the caller alike, never that byte less
// 4 GiB. The host's seek and write are watched rather than carried out (no
// 4 GiB file is made): the file's bytes are the memory layer's.
std::vector<uint64_t> g_seeks;
uint64_t g_written;

class FarPositions : public Files {
 protected:
  void SetUp() override {
    Files::SetUp();
    g_seeks.clear();
    g_written = 0;
    g_host.seek = [](HostHandle, auto pos) -> uint16_t {
      g_seeks.push_back(pos);
      return 0;
    };
    g_host.write = [](HostHandle, const uint8_t*, uint32_t n) -> uint16_t {
      g_written += n;
      return 0;
    };
  }
  static constexpr uint64_t kFar = (uint64_t{5} << 30) + 7;  // 5 GiB and a little
};

TEST_F(FarPositions, AWrittenFileSeeksBackToAPositionItNotedPastFourGiB) {
  // What the caller-log rewrite does at its commit: it notes where its
  // closing lines start, and when lines came in meanwhile writes them there.
  MemoryFiles()[kText] = "old\r\n";
  TextFile f;
  ReplaceTextFile(f, S(kText));
  const uint64_t start = (uint64_t{4} << 30) - 3;  // the closing lines start 3 bytes short of 4 GiB
  SeekTextFile(f, start);
  WriteText(f, S("late line"));
  const uint64_t closingAt = TextFilePosition(f);
  EXPECT_EQ(closingAt, start + 9);
  WriteText(f, S("closing lines"));
  EXPECT_EQ(TextFilePosition(f), start + 22);
  SeekTextFile(f, closingAt);
  EXPECT_EQ(g_seeks, (std::vector<uint64_t>{start, start + 9}));
  EXPECT_EQ(g_written, 22u);
  AbandonFile(f);
}

TEST_F(FarPositions, ReadingStartsAndGoesOnPastFourGiB) {
  // The status step reads the new log from its end-marker line on.
  MemoryFiles()[kText] = "\x11\r\nabc\r\n";
  TextFile f;
  OpenTextForReadingAt(f, S(kText), kFar, false);
  EXPECT_EQ(Of(ReadText(f, 255)), "\x11");
  SkipLine(f);
  EXPECT_EQ(TextFilePosition(f), kFar + 3);
  SkipLine(f);
  EXPECT_EQ(TextFilePosition(f), kFar + 8);
  SeekTextFile(f, TextFilePosition(f));
  EXPECT_EQ(g_seeks, (std::vector<uint64_t>{kFar, kFar + 8}));
  CloseFile(f);
}

// A replacement that lost bytes never takes the old file's place, however it
// is closed, even where the host would commit it: it is thrown away, and the
// close fails with the write's error.
TEST_F(Files, AReplacementWithAFailedWriteIsNeverPutInPlace) {
  const struct {
    const char* name;
    int lines;  // 1: the write fails at the close; 20000: at a full buffer, later ones succeed
    bool guarded;
  } cases[] = {{"at the close", 1, false},
               {"at a full buffer", 20000, false},
               {"guarded, at the close", 1, true},
               {"guarded, at a full buffer", 20000, true}};
  for (const auto& k : cases) {
    InstallMemoryFiles();
    MemoryFiles()[kText] = "old\r\n";
    // Taken before the replacement starts; CloseFileUnchanged compares the file with this state.
    const HostFileState state = FileStateOf(S(kText));
    SetAutomaticStop(false);
    FailMemoryCall(MemoryCall::Write, 1, 101);
    // One object serves all four rounds, so each close must leave it closed and fit to be opened
    // again even after a failure.
    static TextFile f;
    ReplaceTextFile(f, S(kText));
    // 20000 lines of 12 bytes are 240,000 bytes, so many writes succeed after the failed one. The
    // error has to be remembered until the close.
    for (int i = 0; i < k.lines; ++i) {
      WriteText(f, S("a new line"));
      EndLine(f);
    }
    if (k.guarded) {
      // True although the write failed: the result only tells that no other program changed the
      // file, and the error comes through TakeIoError.
      EXPECT_TRUE(CloseFileUnchanged(f, state)) << k.name;
    } else {
      CloseFile(f);
    }
    EXPECT_EQ(TakeIoError(), 101) << k.name;
    EXPECT_EQ(TakeIoError(), 0) << k.name;
    EXPECT_EQ(MemoryFiles()[kText], "old\r\n") << k.name;
    EXPECT_EQ(MemoryCallCount(MemoryCall::ReplaceCommit), 0) << k.name;
    EXPECT_EQ(MemoryOpenHandles(), 0) << k.name;
    EXPECT_FALSE(f.isOpen) << k.name;
  }
}

// The length is passed along because records may contain zero bytes.
std::string Bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST_F(Files, RecordsMoveOnByTheirSize) {
  RecordFile r;
  uint8_t rec[4];
  CreateNewRecordFile(r, S(kRecords), 4);
  WriteRecord(r, "aaaa");
  WriteRecord(r, "bbbb");
  SeekRecord(r, 0);
  WriteRecord(r, "cccc");
  SeekRecord(r, 2);
  WriteRecord(r, "dddd");
  SeekRecord(r, 0);
  ReadRecord(r, rec);
  EXPECT_EQ(Bytes(rec, 4), "cccc");
  ReadRecord(r, rec);
  EXPECT_EQ(Bytes(rec, 4), "bbbb");
  WriteRecordPart(r, 2, 1, "XY", "dd", 2);
  CloseFile(r);
  EXPECT_EQ(MemoryFiles()[kRecords], "ccccbbbbdXYd");
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

TEST_F(Files, ARecordComesWholeThroughShortReads) {
  std::string content;
  // The pattern repeats only after 256 bytes, so a chunk lost, doubled or misplaced shows. At 7
  // bytes a read, the 1288 bytes take 184 reads.
  for (int i = 0; i < 1288; ++i) content.push_back(static_cast<char>(i * 7 % 256));
  MemoryFiles()[kRecords] = content;
  SetMemoryReadChunk(7);
  RecordFile r;
  OpenRecordFile(r, S(kRecords), 1288);
  std::vector<uint8_t> rec(1288);
  ReadRecord(r, rec.data());
  EXPECT_EQ(Bytes(rec.data(), rec.size()), content);
  CloseFile(r);
}

TEST_F(Files, RecordFilesOpenWithTheRecordMode) {
  MemoryFiles()[kRecords] = std::string(6253, '\0');
  for (uint8_t mode : {ReadWriteDenyWrite, ReadWriteDenyNone}) {
    RecordOpenMode = mode;
    RecordFile r;
    OpenRecordFile(r, S(kRecords), 6253);
    EXPECT_EQ(MemoryLastOpenMode(), mode);
    CloseFile(r);
  }
}

TEST_F(Files, AShortRecordReadIsError100) {
  MemoryFiles()[kRecords] = std::string(1000, 'r');
  SetAutomaticStop(false);
  RecordFile r;
  OpenRecordFile(r, S(kRecords), 1288);
  std::vector<uint8_t> rec(1288);
  ReadRecord(r, rec.data());
  // The open accepts a file shorter than one record; the error arises at the read, which gets 1000
  // of 1288 bytes.
  EXPECT_EQ(TakeIoError(), 100);
  CloseFile(r);
}

// The run-time error report goes to the host's report entry; here it is put
// on standard error so that the death test can match it.
void ReportToStderr(const Str& text) {
  fwrite(text.ch, 1, static_cast<size_t>(Length(text)), stderr);
  // _exit does not flush stdio, so the report is pushed out before the exit entry runs.
  fflush(stderr);
}
// Ends the death test's child process without running exit handlers or static destructors, with
// the stop's number as exit code.
void ExitAtOnce(uint8_t code) { _exit(code); }

class FilesDeathTest : public Files {
 protected:
  void SetUp() override {
    // The base set-up goes first, so that the two entries assigned below are the ones left in
    // g_host.
    Files::SetUp();
    g_host.report = ReportToStderr;
    g_host.exit = ExitAtOnce;
  }
};

TEST_F(FilesDeathTest, AShortRecordReadStopsWith100) {
  MemoryFiles()[kRecords] = std::string(1000, 'r');
  std::vector<uint8_t> rec(1288);
  // The block runs in a child process: its stop ends only the child, and the parent checks the
  // exit code and standard error.
  EXPECT_EXIT(
      {
        RecordFile r;
        OpenRecordFile(r, S(kRecords), 1288);
        ReadRecord(r, rec.data());
      },
      ::testing::ExitedWithCode(100), "^Runtime error 100 at ");
}

TEST_F(FilesDeathTest, AMissingFileStopsWith002) {
  EXPECT_EXIT(
      {
        RecordFile r;
        OpenRecordFile(r, S(kRecords), 1288);
      },
      ::testing::ExitedWithCode(2), "^Runtime error 002 at ");
  EXPECT_EXIT(
      {
        TextFile f;
        OpenTextForReading(f, S(kText));
      },
      ::testing::ExitedWithCode(2), "^Runtime error 002 at ");
}

TEST_F(FilesDeathTest, NoNumberStopsWith106) {
  MemoryFiles()[kText] = "12x\r\n";
  EXPECT_EXIT(
      {
        TextFile f;
        OpenTextForReading(f, S(kText));
        ReadInteger(f);
      },
      ::testing::ExitedWithCode(106), "^Runtime error 106 at ");
}

// A failure that the host says hides whether the file is there (a directory
// it could not list, a link root refuses) stops even an open whose failure
// the caller foresees; the same number without that mark is the caller's to
// take.
TEST_F(FilesDeathTest, AFailureThatHidesTheFileStopsAForeseenOpen) {
  MemoryFiles()[kText] = "text\r\n";
  MemoryFiles()[kRecords] = std::string(1288, 'r');
  struct Step {
    MemoryCall call;
    std::function<uint16_t()> open;
  };
  const Step steps[] = {
      {MemoryCall::Open,
       [] {
         static TextFile f;
         return TryOpenTextForReading(f, S(kText));
       }},
      {MemoryCall::FileState,
       [] {
         static TextFile f;
         HostFileState s;
         return TryOpenTextForReading(f, S(kText), s);
       }},
      {MemoryCall::Open,
       [] {
         static TextFile f;
         return TryOpenTextForReadingAt(f, S(kText), 0, false);
       }},
      {MemoryCall::Open,
       [] {
         RecordFile r;
         return TryOpenRecordFile(r, S(kRecords), 1288);
       }},
  };
  for (const Step& step : steps) {
    InstallMemoryFiles();
    MemoryFiles()[kText] = "text\r\n";
    MemoryFiles()[kRecords] = std::string(1288, 'r');
    FailMemoryCall(step.call, 1, 5, "Permission denied");
    EXPECT_EQ(step.open(), 5);
    InstallMemoryFiles();
    MemoryFiles()[kText] = "text\r\n";
    MemoryFiles()[kRecords] = std::string(1288, 'r');
    FailMemoryCall(step.call, 1, 5, "Cannot list the directory: Permission denied", true);
    EXPECT_EXIT(step.open(), ::testing::ExitedWithCode(5),
                "^Runtime error 005 at .*\\(Cannot list the directory: Permission denied\\)\\.");
  }
}

TEST_F(FilesDeathTest, AWriteFailureStopsWithItsNumber) {
  // The three bytes stay in the buffer until CloseFile, so the failure appears there. The text
  // given here must turn up in the report after the error number.
  FailMemoryCall(MemoryCall::Write, 1, 101, "No space left on device");
  EXPECT_EXIT(
      {
        TextFile f;
        ReplaceTextFile(f, S(kText));
        WriteText(f, S("abc"));
        CloseFile(f);
      },
      ::testing::ExitedWithCode(101), "^Runtime error 101 at .*No space left on device");
}

}  // namespace
