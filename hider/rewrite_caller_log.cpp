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
  SetAutomaticStop(false);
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

  // Lines 1-3 of the old log are its title, empty line and heading.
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
  CloseFile(g_oldLog);

  WriteFileLine(g_newLog, rule);
  WriteColored(rule);
  WriteFileLine(g_newLog, Char(EndMarker));
  CloseFile(g_newLog);
  EndLine();

  SetColor(10);
  WriteText(Text("All done with CALLERS.LOG"));
  EndLine();
  EndLine();
}
