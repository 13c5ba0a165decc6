#include "calendar.h"
#include "color_writer.h"
#include "console.h"
#include "files.h"
#include "hider.h"
#include "text_helpers.h"

namespace {

// The column heading and the rule of the board's caller log, lined up with
// the columns of a caller line: call number 1-5, a flag at 7, the name
// 9-52, baud 54-58, calls today 60-62, the new-user marker 64-70.
const char CallerLogHeading[] =
    "Call#   Name/User Number                             Baud  Tdy   New?";

Str CallerLogRule() {
  // Byte 196 is the horizontal line of code page 437.
  static const int dashes[] = {5, 1, 44, 5, 3, 7};
  Str t;
  t.len = 0;
  for (int part = 0; part < 6; ++part) {
    if (part > 0) t.ch[t.len++] = ' ';
    for (int i = 0; i < dashes[part]; ++i) t.ch[t.len++] = 196;
  }
  return t;
}

constexpr uint8_t EndMarker = 17;

// How many times the rewrite is made when another program keeps replacing or
// changing the log under it, and how many times one rewrite takes in lines
// appended meanwhile before it gives up on the log ever holding still.
constexpr int CallerLogAttempts = 4;
constexpr int CallerLogGrowthRounds = 100;

TextFile g_oldLog;
TextFile g_newLog;

// The board's colour code for a configured colour: byte 3 and its number.
Str ColorCodeOf(int16_t n) { return Char(3) + IntToStr(n); }

// Fills the table with the next lines of the old log (at most a table full),
// each cut to 100 characters and stripped of its colour codes.
void ReadCallerLogLines(TextFile& f) {
  g_hider.CallerLogFirstLine += g_hider.CallerLogLineCount;
  g_hider.CallerLogLineCount = 0;
  while (g_hider.CallerLogLineCount < CallerLogMaxLines && !AtFileEnd(f)) {
    ShortString<CallerLogLineLength>& line = g_hider.CallerLogLines[g_hider.CallerLogLineCount++];
    Store(line, ReadText(f, CallerLogLineLength));
    SkipLine(f);
    // A code is byte 3 and the one character after it.
    for (int p = Pos(Char(3), line); p > 0; p = Pos(Char(3), line)) Delete(line, p, 2);
  }
}

// Puts the colour codes in front of the columns and rewrites the baud texts.
// The insertions go from right to left, so each lands before the column of
// the old line that it names.
void ColorCallerLine(ShortString<CallerLogLineLength>& line, const HiderConfig& c) {
  if (Equal(Copy(line, 64, 10), Text("<New User>"))) Insert(ColorCodeOf(c.NewUserColor), line, 64);
  if (Equal(Copy(line, 54, 5), Text("KB   "))) {
    Delete(line, 54, 5);
    Insert(Text("2400 "), line, 54);
  }
  if (Equal(Copy(line, 54, 4), Text("9600"))) {
    Delete(line, 54, 5);
    Insert(Text("14400"), line, 54);
  }
  Insert(ColorCodeOf(c.BaudColor), line, 54);
  Insert(ColorCodeOf(c.NameColor), line, 9);
  Insert(ColorCodeOf(c.Column7Color), line, 7);
  Insert(ColorCodeOf(c.CallNumberColor), line, 1);
}

void WriteFileLine(TextFile& f, const Str& text) {
  WriteText(f, text);
  EndLine(f);
}

void ShowColoredLine(const Str& text) {
  WriteColored(text);
  EndLine();
}

}  // namespace

// A line stays when it names none of the hidden people (exact case) and holds
// neither a rule character nor the end marker, so that a log this program
// wrote reads back as its caller lines alone. The filter looks at the line
// with its colour codes in place.
bool RewriteCallerLine(ShortString<CallerLogLineLength>& line, const HiderConfig& c) {
  ColorCallerLine(line, c);
  for (const Str& name : c.HiddenNames)
    if (Pos(name, line) > 0) return false;
  return Pos(Char(EndMarker), line) == 0 && Pos(Char(196), line) == 0;
}

namespace {

// Writes the lines in the table, then reads and writes the rest of the old
// log block by block. Lines 1-3 of the old log are its title, empty line and
// heading.
void WriteCallerLogLines(const HiderConfig& c) {
  for (;;) {
    for (int i = 0; i < g_hider.CallerLogLineCount; ++i) {
      if (g_hider.CallerLogFirstLine + i < 4) continue;
      ShortString<CallerLogLineLength>& line = g_hider.CallerLogLines[i];
      if (!RewriteCallerLine(line, c)) continue;
      WriteFileLine(g_newLog, Widen(line));
      ShowColoredLine(Widen(line));
    }
    if (AtFileEnd(g_oldLog)) break;
    ReadCallerLogLines(g_oldLog);
  }
}

// What became of the old log between two looks at it (seen, then now), the
// reader standing at the end of its text.
enum class LogChange { None, Grown, Replaced };

LogChange ChangeOfLog(const HostFileState& seen, const HostFileState& now) {
  const uint32_t end = TextFilePosition(g_oldLog);
  if (!now.exists || now.volume != seen.volume || now.file != seen.file || now.size < end)
    return LogChange::Replaced;
  // Bytes written over without the length changing are no lines appended.
  if (now.size == seen.size) return now.written == seen.written ? LogChange::None : LogChange::Replaced;
  // Longer: lines appended, unless they have all been read already.
  return now.size == end ? LogChange::None : LogChange::Grown;
}

// Makes the old log ready to read on from byte at: opened again when it has
// been closed for a commit. False when it cannot be opened any more.
bool ReadOnFrom(const Str& path, uint32_t at) {
  if (!g_oldLog.isOpen) {
    SetAutomaticStop(false);
    OpenTextForReading(g_oldLog, path);
    SetAutomaticStop(true);
    if (TakeIoError() != 0) return false;
  }
  SeekTextFile(g_oldLog, at);
  return true;
}

// One rewrite of the log: false when another program replaced or changed it
// meanwhile (other than by appending lines, which are taken in), the new log
// then thrown away and the old one left as that program left it.
bool RewriteCallerLogOnce(const Str& path, const HiderConfig& c) {
  // The state is taken before the open, so that a file put in the log's place
  // at any moment after it is noticed.
  SetAutomaticStop(false);
  HostFileState seen = FileStateOf(path);
  OpenTextForReading(g_oldLog, path);
  SetAutomaticStop(true);
  if (TakeIoError() != 0) {
    WriteText(c.CallersDir + Text("CALLERS.LOG was not found, exiting."));
    EndLine();
    EndLine();
    ExitProgram(0);
  }
  g_hider.CallerLogFirstLine = 1;
  g_hider.CallerLogLineCount = 0;
  ReadCallerLogLines(g_oldLog);

  Pause(1000);
  SetColor(13);
  EndLine();
  WriteText(Text("Writing the following to CALLERS.LOG....."));
  EndLine();
  EndLine();

  // The new log is written beside the old one and takes its place only when
  // it is complete: a full disk or a write error leaves the old log as it was.
  ReplaceTextFile(g_newLog, path);
  Str title = ColorCodeOf(c.TitleColor) + c.BoardName + Text(" callers for ") + g_hider.RunDateLine;
  Str heading = ColorCodeOf(c.HeadingColor) + Text(CallerLogHeading);
  Str rule = ColorCodeOf(c.RuleColor) + CallerLogRule();
  WriteColored(title);
  EndLine();
  EndLine();
  ShowColoredLine(heading);
  ShowColoredLine(rule);
  WriteFileLine(g_newLog, title);
  EndLine(g_newLog);
  WriteFileLine(g_newLog, heading);
  WriteFileLine(g_newLog, rule);
  WriteCallerLogLines(c);

  // Lines the board appends meanwhile go in before the closing lines; the
  // commit looks at the old log once more right before it puts the new one
  // in place, and when lines came in the meantime the closing lines are
  // written anew after them.
  for (int round = 0; round < CallerLogGrowthRounds; ++round) {
    HostFileState now = FileStateOf(path);
    const LogChange change = ChangeOfLog(seen, now);
    if (change == LogChange::Replaced) break;
    seen = now;
    if (change == LogChange::Grown) {
      // Reads on from the end of the text (a byte 26 there may have been
      // written over by the lines added).
      if (!ReadOnFrom(path, TextFilePosition(g_oldLog))) break;
      ReadCallerLogLines(g_oldLog);
      WriteCallerLogLines(c);
      continue;
    }
    const uint32_t closingAt = TextFilePosition(g_newLog);
    WriteFileLine(g_newLog, rule);
    WriteFileLine(g_newLog, Char(EndMarker));
    // Windows and DOS put no file in the place of one that is open.
    CloseFile(g_oldLog);
    if (CloseFileUnchanged(g_newLog, seen)) {
      WriteColored(rule);
      EndLine();
      return true;
    }
    SeekTextFile(g_newLog, closingAt);
  }
  AbandonFile(g_newLog);
  CloseFile(g_oldLog);
  return false;
}

}  // namespace

void RewriteCallerLog() {
  g_hider.RunDateLine = LongDateLine();
  LoadHiderConfig();
  const HiderConfig& c = g_hider.Config;

  EndLine();
  SetColor(14);
  WriteText(Text("Checking callers, sorting list and colorizing CALLERS.LOG :"));
  EndLine();
  EndLine();
  SetColor(13);
  WriteText(Text("Removing the following people from CALLERS.LOG:"));
  EndLine();
  EndLine();
  SetColor(14);
  for (int n = 0; n < 3; ++n) {
    WriteText(c.HiddenNames[n]);
    if (n < 2) WriteText(Text("     "));
  }
  EndLine();
  SetColor(15);

  RecordOpenMode = 0x42;
  Str path = AddBackslash(c.CallersDir) + Text("callers.log");
  // The board may write to its log while it is rewritten; the new log takes
  // the old one's place only while that is still the file that was read.
  for (int attempt = 1; !RewriteCallerLogOnce(path, c); ++attempt) {
    if (attempt == CallerLogAttempts)
      RuntimeError(32, "CloseFile", path, Text("another program changed the file"));
    SetColor(12);
    EndLine();
    WriteText(Text("CALLERS.LOG was changed by another program, starting again."));
    EndLine();
    SetColor(15);
  }

  SetColor(10);
  WriteText(Text("All done with CALLERS.LOG"));
  EndLine();
  EndLine();
}
