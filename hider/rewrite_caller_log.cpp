// hider's second step: CALLERS.LOG written anew in the coloured layout. The
// old log is read a block at a time; each caller line is cut to 100
// characters, loses its colour codes and gets the configured ones before its
// columns, and lines that name a hidden person (in the exact case), rules
// and end markers are left out. The new log takes the old one's place only
// while that is still the file read, lines the board appended meanwhile
// taken in.
#include "board_bytes.h"
#include "calendar.h"
#include "caller_log.h"
#include "color_writer.h"
#include "console.h"
#include "files.h"
#include "hider.h"
#include "system.h"
#include "text_helpers.h"

namespace {

// The column heading and the rule of the board's caller log, lined up with
// the columns of a caller line: call number 1-5, column 7, the name
// 9-52, baud 54-58, calls today 60-62, the new-user marker 64-70.
const char CallerLogHeading[] = "Call#   Name/User Number                             Baud  Tdy   New?";

Str CallerLogRule() {
  static const int dashes[] = {5, 1, 44, 5, 3, 7};
  Str t;
  t.len = 0;
  for (int part = 0; part < 6; ++part) {
    if (part > 0) t.ch[t.len++] = ' ';
    for (int i = 0; i < dashes[part]; ++i) t.ch[t.len++] = RuleByte;
  }
  return t;
}

// How many times one rewrite takes in lines appended meanwhile before it gives
// up on the log ever holding still (a log replaced or changed otherwise makes
// the rewrite start again, CallerLogAttempts times at most).
constexpr int CallerLogGrowthRounds = 100;

TextFile g_oldLog;
TextFile g_newLog;

// Fills the table with the next lines of the old log (at most a table full),
// each cut to 100 characters and stripped of its colour codes.
void ReadCallerLogLines(TextFile& f) {
  g_hider.CallerLogFirstLine += g_hider.CallerLogLineCount;
  g_hider.CallerLogLineCount = 0;
  while (g_hider.CallerLogLineCount < CallerLogBlockLines && !AtFileEnd(f)) {
    ShortString<CallerLogLineLength>& line = g_hider.CallerLogLines[g_hider.CallerLogLineCount++];
    const int l = ReadLine(f, line.ch, CallerLogLineLength);
    // A code is byte 3 and the one character after it, whatever that is
    // (another byte 3 included): the line is closed up over each code in turn.
    int n = CountBefore(line.ch, l, ColorCodeByte);
    for (int i = n; i < l;) {
      if (line.ch[i] == ColorCodeByte) {
        i += 2;
      } else {
        line.ch[n++] = line.ch[i++];
      }
    }
    line.len = static_cast<uint8_t>(n);
  }
}

// A colour code as it goes into a caller line: byte 3 and up to six
// characters of the number.
struct LineCode {
  uint8_t len;
  uint8_t ch[8];  // one byte to spare, so that a code is copied in one step
};

// The codes that go into every caller line, for the colours configured.
struct LineCodes {
  LineCode newUser, baud, name, column7, callNumber;
};

LineCode LineCodeOf(int16_t n) {
  Str t = ColorCodeOf(n);
  LineCode code;
  code.len = t.len;
  for (int i = 0; i < 8; ++i) code.ch[i] = i < t.len ? t.ch[i] : 0;
  return code;
}

LineCodes LineCodesOf(const HiderConfig& c) {
  return {LineCodeOf(c.NewUserColor), LineCodeOf(c.BaudColor), LineCodeOf(c.NameColor),
          LineCodeOf(c.Column7Color), LineCodeOf(c.CallNumberColor)};
}

// Where a caller line's codes start once they are in, for the colour writer,
// which then need not look for them: count -1 when they are not known.
struct CodePlaces {
  uint8_t at[5];
  int count;
};

// A caller line with its codes in, as it goes to the new log and the console:
// its first len bytes (at most 100), with room past them for the pieces it is
// built of, which are cut to the 100 characters at the end.
struct ColoredLine {
  int len;
  uint8_t ch[CallerLogLineLength + 48];
};

Str Widen(const LineCode& code) {
  Str t;
  t.len = code.len;
  for (int i = 0; i < code.len; ++i) t.ch[i] = code.ch[i];
  return t;
}

// The four bytes at p as one word, in the same order for the text and the line.
[[gnu::always_inline]] inline uint32_t Word(const void* p) {
  uint32_t w;
  __builtin_memcpy(&w, p, 4);
  return w;
}

// Whether the line's bytes at s start with the Length characters of text,
// compared a word at a time with the text's words known when it is built (the
// library's memcmp would be a call for each on DOS).
template <int Length>
[[gnu::always_inline]] inline bool StartsWith(const uint8_t* s, const char (&text)[Length + 1]) {
  bool same = true;
  int i = 0;
  for (; i + 4 <= Length; i += 4) same = same && Word(s + i) == Word(text + i);
  for (; i < Length; ++i) same = same && s[i] == static_cast<uint8_t>(text[i]);
  return same;
}

// Puts the colour codes in front of the columns and rewrites the baud texts,
// as if the codes went in one by one from right to left (64, 54, 9, 7, 1),
// each landing before the column of the old line that it names, and the line
// were cut to its 100 characters after each.
//
// A line that reaches column 53 takes every code at its place: the result is
// then the first 100 characters of the pieces in order, built in one pass.
// A shorter line gets codes appended at its end, each after the ones before
// it, and goes through the insertions one by one. True when a baud text was
// rewritten. The result goes to colored (a short line is also changed in
// place); places gets where the codes start (the line holds no other byte 3:
// its own codes were taken out as it was read), for a long line.
bool ColorCallerLine(ShortString<CallerLogLineLength>& line, const LineCodes& k, ColoredLine& colored,
                     CodePlaces& places) {
  places.count = -1;
  const int l = Length(line);
  const uint8_t* s = line.ch;
  const bool newUser = l >= 73 && StartsWith<10>(s + 63, "<New User>");
  const bool kb = l >= 58 && StartsWith<5>(s + 53, "KB   ");
  if (l < 53) {
    if (Equal(Copy(line, 64, 10), Text("<New User>"))) Insert(Widen(k.newUser), line, 64);
    if (Equal(Copy(line, 54, 5), Text("KB   "))) {
      Delete(line, 54, 5);
      Insert(Text("2400 "), line, 54);
    }
    if (Equal(Copy(line, 54, 4), Text("9600"))) {
      Delete(line, 54, 5);
      Insert(Text("14400"), line, 54);
    }
    Insert(Widen(k.baud), line, 54);
    Insert(Widen(k.name), line, 9);
    Insert(Widen(k.column7), line, 7);
    Insert(Widen(k.callNumber), line, 1);
    colored.len = Length(line);
    __builtin_memcpy(colored.ch, line.ch, CallerLogLineLength);
    return false;  // too short to reach the baud column
  }
  // The pieces go into out whole, the fixed ones in fixed sizes (bytes past a
  // piece are written over by the next), and the line is cut to its 100
  // characters at the end, which gives what cutting it after each piece does.
  uint8_t* out = colored.ch;
  int n = 0;
  places.count = 0;
  auto code = [&](const LineCode& c) {
    places.at[places.count++] = static_cast<uint8_t>(n);
    __builtin_memcpy(out + n, c.ch, sizeof c.ch);
    n += c.len;
  };
  auto put = [&](const uint8_t* from, int count) {
    __builtin_memcpy(out + n, from, static_cast<size_t>(count));
    n += count;
  };
  code(k.callNumber);
  __builtin_memcpy(out + n, s, 8);
  n += 6;
  code(k.column7);
  __builtin_memcpy(out + n, s + 6, 2);
  n += 2;
  code(k.name);
  __builtin_memcpy(out + n, s + 8, 45);
  n += 45;
  code(k.baud);
  // "9600" and the character after it become "14400", also when the line
  // ends after the four digits.
  int rest = 53;
  if (kb) {
    __builtin_memcpy(out + n, "2400 ", 5);
    n += 5;
    rest = 58;
  } else if (l >= 57 && StartsWith<4>(s + 53, "9600")) {
    __builtin_memcpy(out + n, "14400", 5);
    n += 5;
    rest = l < 58 ? l : 58;
  }
  const bool baudRewritten = rest != 53;
  if (newUser) {
    put(s + rest, 63 - rest);
    code(k.newUser);
    rest = 63;
  }
  put(s + rest, l - rest);
  colored.len = n < CallerLogLineLength ? n : CallerLogLineLength;
  return baudRewritten;
}

// The filter of a caller line with its codes in place: it stays when it names
// none of the hidden people (exact case) and holds neither a rule character
// nor the end marker. A line left out is counted for the first reason.
bool KeepCallerLine(const ColoredLine& line, const HiderConfig& c) {
  const int l = line.len;
  if (FindByte(line.ch, l, EndMarkerByte) || FindByte(line.ch, l, RuleByte)) {
    ++g_hider.LogTableLinesLeftOut;
    return false;
  }
  for (int n = 0; n < 3; ++n) {
    const Str& name = c.HiddenNames[n];
    if (!HoldsBytes(line.ch, l, name.ch, Length(name))) continue;
    ++g_hider.LogLinesLeftOutFor[n];
    return false;
  }
  return true;
}

// Keeps what a reader of the new log needs to start at its end-marker line.
// The file's first line end decides how it reads (a lone LF first: LF line
// ends); that end is in the title or is the title's own CR. Every line before
// the marker ends in CR LF, so the marker starts a line under either rule,
// and no byte 26 stands before it: the caller lines come from ReadText, which
// stops at 26, the codes are digits and the heading and rule are fixed; the
// title is looked at.
void NoteNewLogTail(const Str& title, uint64_t endMarkerAt) {
  g_hider.NewLogTailKnown = false;
  bool lfLines = false;
  bool lineEndSeen = false;
  for (int i = 0; i < Length(title); ++i) {
    const uint8_t b = title.ch[i];
    if (b == 26) return;
    if (!lineEndSeen && (b == 10 || b == 13)) {
      lfLines = b == 10;
      lineEndSeen = true;
    }
  }
  g_hider.NewLogTailKnown = true;
  g_hider.NewLogLfLines = lfLines;
  g_hider.NewLogEndMarkerAt = endMarkerAt;
}

// A line stays when it names none of the hidden people (exact case) and holds
// neither a rule character nor the end marker, so that a log this program
// wrote reads back as its caller lines alone. The filter looks at the line
// with its colour codes in place. The codes are made once per run.
bool RewriteCallerLine(ShortString<CallerLogLineLength>& line, const LineCodes& codes, const HiderConfig& c,
                       ColoredLine& colored, CodePlaces& places) {
  const bool baudRewritten = ColorCallerLine(line, codes, colored, places);
  if (!KeepCallerLine(colored, c)) return false;
  if (baudRewritten) ++g_hider.LogBaudTexts;
  return true;
}

}  // namespace

bool RewriteCallerLine(ShortString<CallerLogLineLength>& line, const HiderConfig& c) {
  ColoredLine colored;
  CodePlaces places;
  const bool kept = RewriteCallerLine(line, LineCodesOf(c), c, colored, places);
  __builtin_memcpy(line.ch, colored.ch, CallerLogLineLength);
  line.len = static_cast<uint8_t>(colored.len);
  return kept;
}

namespace {

// Writes the lines in the table, then reads and writes the rest of the old
// log block by block. Lines 1-3 of the old log are its title, empty line and
// heading.
void WriteCallerLogLines(const HiderConfig& c) {
  const LineCodes codes = LineCodesOf(c);
  for (;;) {
    for (int i = 0; i < g_hider.CallerLogLineCount; ++i) {
      if (g_hider.CallerLogFirstLine + i < 4) continue;
      ShortString<CallerLogLineLength>& line = g_hider.CallerLogLines[i];
      ColoredLine colored;
      CodePlaces places;
      if (!RewriteCallerLine(line, codes, c, colored, places)) continue;
      ++g_hider.LogCallerLines;
      // The line and its CR LF go to the new log in one write.
      colored.ch[colored.len] = 13;
      colored.ch[colored.len + 1] = 10;
      WriteText(g_newLog, colored.ch, colored.len + 2);
      if (places.count >= 0) {
        WriteColoredLine(colored.ch, colored.len, places.at, places.count);
      } else {
        WriteColoredLine(colored.ch, colored.len);
      }
    }
    if (AtFileEnd(g_oldLog)) break;
    ReadCallerLogLines(g_oldLog);
  }
}

// What became of the old log between two looks at it (seen, then now), the
// reader standing at the end of its text.
enum class LogChange { None, Grown, Replaced };

LogChange ChangeOfLog(const HostFileState& seen, const HostFileState& now) {
  const uint64_t end = TextFilePosition(g_oldLog);
  if (!now.exists || now.volume != seen.volume || now.fileId != seen.fileId || now.size < end)
    return LogChange::Replaced;
  // Bytes written over without the length changing are no lines appended.
  if (now.size == seen.size)
    return now.lastWriteTime == seen.lastWriteTime ? LogChange::None : LogChange::Replaced;
  // Longer: lines appended, unless they have all been read already.
  return now.size == end ? LogChange::None : LogChange::Grown;
}

// Makes the old log ready to read on from byte at: opened again when it has
// been closed for a commit. False when it cannot be opened any more.
bool ReadOnFrom(const Str& path, uint64_t at) {
  if (!g_oldLog.isOpen && TryOpenTextForReading(g_oldLog, path) != 0) return false;
  SeekTextFile(g_oldLog, at);
  return true;
}

// One rewrite of the log: false when another program replaced or changed it
// meanwhile (other than by appending lines, which are taken in), the new log
// then thrown away and the old one left as that program left it.
bool RewriteCallerLogOnce(const Str& path, const HiderConfig& c) {
  HostFileState seen;
  if (TryOpenTextForReading(g_oldLog, path, seen) != 0) {
    WriteText(c.CallersDir + Text("CALLERS.LOG was not found, exiting."));
    EndLine();
    EndLine();
    ExitProgram(0);
  }
  g_hider.CallerLogFirstLine = 1;
  g_hider.CallerLogLineCount = 0;
  g_hider.LogCallerLines = 0;
  g_hider.LogTableLinesLeftOut = 0;
  g_hider.LogBaudTexts = 0;
  for (int32_t& n : g_hider.LogLinesLeftOutFor) n = 0;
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
  WriteColoredLine(heading);
  WriteColoredLine(rule);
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
    const uint64_t closingAt = TextFilePosition(g_newLog);
    WriteFileLine(g_newLog, rule);
    const uint64_t endMarkerAt = TextFilePosition(g_newLog);
    WriteFileLine(g_newLog, Char(EndMarkerByte));
    // Windows and DOS put no file in the place of one that is open.
    CloseFile(g_oldLog);
    if (CloseFileUnchanged(g_newLog, seen)) {
      WriteColoredLine(rule);
      NoteNewLogTail(title, endMarkerAt);
      // The title, the empty line, the heading and the rule; the caller
      // lines; the closing rule and the end marker.
      g_hider.NewLogLines = 4 + g_hider.LogCallerLines + 2;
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
  LoadHiderConfig();  // the run's second read of the settings (see hider.h)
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

  RecordOpenMode = ReadWriteDenyNone;
  Str path = CallerLogPath(c.CallersDir);
  // The board may write to its log while it is rewritten; the new log takes
  // the old one's place only while that is still the file that was read.
  for (int attempt = 1; !RewriteCallerLogOnce(path, c); ++attempt) {
    NoteCallerLogChanged(attempt, path, /*endLineFirst=*/true);
    SetColor(15);
  }

  SetColor(10);
  WriteText(Text("All done with CALLERS.LOG"));
  EndLine();
  EndLine();
}
