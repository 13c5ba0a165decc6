// colorizer's main step: CALLERS.LOG made anew from LASTON.DAT's eight
// slots as a coloured table (a title with the date, the heading, a rule, a
// line per caller, a closing rule), each line shown on the screen as it is
// written. A slot's text is split at its first ":", "," and "#" into the
// call number, the name and the network or user number.
#include "board_bytes.h"
#include "calendar.h"
#include "caller_log.h"
#include "color_writer.h"
#include "colorizer.h"
#include "console.h"
#include "files.h"
#include "text_helpers.h"

namespace {

const char CallerLogHeading[] = "Call#   Username/BBS Name                     User/Network Number";

BOARD_NOT_ZEROED TextFile g_log;

// A rule of count characters.
Str Rule(int count) {
  Str t;
  t.len = static_cast<uint8_t>(count);
  __builtin_memset(t.ch, RuleByte, static_cast<size_t>(count));
  return t;
}

Str Blanks(int count) {
  Str t;
  t.len = static_cast<uint8_t>(count > 0 ? count : 0);
  __builtin_memset(t.ch, ' ', t.len);
  return t;
}

}  // namespace

// A slot reads "812: Caller One, Sample Net" (network form) or
// "77: Caller Two #12" (number form). Only the first ":", "," and "#" count,
// and the character after the ":" and after the "," is passed over unseen.
// A text with neither "," nor "#" is all name after the ":" and its blank.
Str CallerLine(const Str& s, const ColorizerConfig& c) {
  const int l = Length(s);
  const int colon = Pos(Char(':'), s);
  Str number = Copy(s, 1, colon - 1);
  Str name = Copy(s, colon + 2, l);
  Str rest;
  rest.len = 0;
  const int comma = Pos(Char(','), s);
  if (comma > 0) {
    name = Copy(s, colon + 2, comma - colon - 2);
    rest = Copy(s, comma + 2, l);
  }
  const int hash = Pos(Char('#'), s);
  if (hash > 0) {  // decides over the ",": "Name, Net #9" is a number form
    name = Copy(s, colon + 2, hash - colon - 2);
    rest = Copy(s, hash, l);
  }
  Str namePiece = ColorCodeOf(c.NameColor);
  Append(namePiece, name);
  Append(namePiece, Blanks(40 - Length(namePiece)));
  Str line = ColorCodeOf(c.CallNumberColor);
  Append(line, Blanks(5 - Length(number)));
  Append(line, number);
  Append(line, ColorCodeOf(c.SeparatorColor));
  Append(line, " : ");
  Append(line, namePiece);
  Append(line, ColorCodeOf(c.NetworkColor));
  Append(line, rest);
  return line;
}

namespace {

// Writes the new log; false when another program changed the old one since
// LogBefore, the new one then thrown away.
bool WriteCallerLog(const Str& dateLine) {
  const ColorizerConfig& c = g_colorizer.Config;
  SetColor(14);
  WriteMessage("Colorizing CALLERS.LOG");
  EndLine();
  // The new log is written beside the old one and takes its place only when
  // it is complete: a full disk or a write error leaves the old log as it was.
  ReplaceTextFile(g_log, CallerLogPath(c.DataDir));
  ShortString<CallerSlotLength> plainSlots[CallerSlotCount];
  for (int k = 0; k < CallerSlotCount; ++k)
    Store(plainSlots[k], StripColorCodes(Widen(g_colorizer.LastCallers.slots[k])));
  SetColor(14);
  WriteMessage("Rewriting the CALLERS.LOG.....");
  EndLine();
  EndLine();

  Str title = ColorCodeOf(c.TitleColor);
  Append(title, "\"");
  Append(title, c.BoardName);
  Append(title, "\" callers for ");
  Append(title, dateLine);
  WriteColoredLine(title);
  WriteFileLine(g_log, title);
  EndLine(g_log);
  EndLine();
  Str heading = ColorCodeOf(c.HeadingColor);
  Append(heading, CallerLogHeading);
  WriteColoredLine(heading);
  WriteFileLine(g_log, heading);
  Str rule = ColorCodeOf(c.RuleColor);
  Append(rule, Rule(65));
  WriteColoredLine(rule);
  WriteFileLine(g_log, rule);

  g_colorizer.LogCallerLines = 0;
  for (const ShortString<CallerSlotLength>& slot : plainSlots) {
    if (Length(slot) == 0) continue;
    ++g_colorizer.LogCallerLines;
    Str line = CallerLine(Widen(slot), c);
    WriteFileLine(g_log, line);
    WriteColoredLine(line);
  }

  Str closing = rule;  // the same rule, one character shorter
  --closing.len;
  WriteColoredLine(closing);
  WriteFileLine(g_log, closing);
  if (CloseFileUnchanged(g_log, g_colorizer.LogBefore)) return true;
  AbandonFile(g_log);
  return false;
}

}  // namespace

void GenerateCallerLog() {
  const ColorizerConfig& c = g_colorizer.Config;
  Str dateLine = ShortDateLine();
  // What the log held is not kept, but a log written meanwhile by another
  // program may come from a LASTON.DAT newer than the one read here (hider
  // cleans it before it rewrites the log): put in its place, this one would
  // show the people hider has just hidden. So LASTON.DAT is read again and
  // the log made anew.
  for (int attempt = 1; !WriteCallerLog(dateLine); ++attempt) {
    NoteCallerLogChanged(attempt, CallerLogPath(c.DataDir), /*endLineFirst=*/false);
    LoadLastCallers();
  }

  EndLine();
  SetColor(10);
  WriteMessage("All done with CALLERS.LOG");
  EndLine();
  EndLine();
  WaitForKey();
}
