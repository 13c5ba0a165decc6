// The colour console: the DOS attribute setters and the writer that shows the
// board's colour codes, seen through a console that records every byte with
// its attribute. A shown byte is written here as glyph:foreground/background,
// with "*" when it blinks; bytes outside 33-126 as #value.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "color_writer.h"
#include "console.h"
#include "test_host.h"

namespace {

// An attribute byte taken apart: fg 0-15, bg 0-7, and blink apart from both.
struct Color {
  int fg, bg;
  bool blink;
  bool operator==(const Color&) const = default;
};

Color Decode(uint8_t attr) { return Color{attr & 15, (attr >> 4) & 7, (attr >> 7) != 0}; }
// Nothing is masked here: a bg of 8 would spill into the blink bit. Color{12, 5, true} gives 12 +
// 80 + 128 = 220.
uint8_t Encode(Color c) { return static_cast<uint8_t>(c.fg | c.bg << 4 | (c.blink ? 0x80 : 0)); }

// Lets a failed EXPECT_EQ on two Colors print them in the notation of the cells, such as 12/0*.
std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << c.fg << "/" << c.bg << (c.blink ? "*" : "");
}

std::string Cell(const RecordedByte& r) {
  Color c = Decode(r.attr);
  // The blank (32) is written as a number too, so it can't be mistaken for the space that Cells
  // puts between two cells.
  std::string glyph = r.byte > 32 && r.byte < 127 ? std::string(1, static_cast<char>(r.byte))
                                                  : std::string("#").append(std::to_string(r.byte));
  return glyph + ":" + std::to_string(c.fg) + "/" + std::to_string(c.bg) + (c.blink ? "*" : "");
}

// Takes the half-open range from..to of the record; the index is unchecked, so to must not exceed
// the record's size.
std::string Cells(size_t from, size_t to) {
  std::string all;
  for (size_t i = from; i < to; ++i) {
    if (!all.empty()) all += ' ';
    all += Cell(RecordedConsole()[i]);
  }
  return all;
}

// The dot that the writer shows and erases at once, on background bg.
std::string Dots(int bg) {
  // Four cells, dot, backspace, blank, backspace, each in foreground 7 without blinking.
  // ShowColored relies on that count when it cuts off the first and last four.
  std::string on = ":7/" + std::to_string(bg);
  return "." + on + " #8" + on + " #32" + on + " #8" + on;
}

struct Shown {
  std::string opening, middle, closing;
};

// Runs WriteColored(text) and splits what it showed into the two dot
// sequences and the cells between them.
Shown ShowColored(const Str& text) {
  ClearRecordedConsole();
  WriteColored(text);
  size_t n = RecordedConsole().size();
  EXPECT_GE(n, 8u);
  // EXPECT_GE lets the function go on, so short output has to leave here: below 4 cells n - 4
  // would wrap around, and from 4 to 7 the two dot sequences would overlap.
  if (n < 8) return Shown{Cells(0, n), "", ""};
  return Shown{Cells(0, 4), Cells(4, n - 4), Cells(n - 4, n)};
}

class ColorConsole : public HostPatchTest {
 protected:
  void SetUp() override {
    // Comes before StartConsole, so that anything this asks of the console reaches the recorder.
    InstallRecordingConsole();
    StartConsole();
  }
};

struct ColoredCase {
  std::string text;
  const char* shown;
  // The background of the closing dots, which is the one in force after the last character: 3
  // after selector 6, else 0 in these cases.
  int closingBg;
};

TEST_F(ColorConsole, WriteColoredShowsEachCharacterInTheColourOfTheCodeBeforeIt) {
  // The literals are split after \x03 because a hex escape takes in every hex digit that follows:
  // "\x032Hi" would begin with the single byte 0x32. X is no hex digit, so "\x03X" needs no split.
  const ColoredCase cases[] = {
      {"\x03"
       "2Hi",
       "H:15/0 i:15/0", 0},
      {"\x03"
       "8X",
       "X:12/0*", 0},
      {"\x03"
       "6X",
       "X:0/3", 3},
      {"\x03"
       "12X",
       "2:7/0 X:7/0", 0},  // one selector; the second digit is shown
      {"\x03"
       "AX",
       "X:7/0", 0},  // no such selector: the starting colour
      {"\x03\x03X", "X:11/0", 0},
      {"X\x03", "X:7/0", 0},
      {"\x03\x01X", "X:7/0", 0},
      {"", "", 0},
      {"plain", "p:7/0 l:7/0 a:7/0 i:7/0 n:7/0", 0},
      {"\x03"
       "5\x03"
       "4X",
       "X:2/0", 0},  // a code after a code
      {"\x03"
       "2A\x03",
       "A:15/0", 0},
      {"\x03"
       "6A\x03"
       "2B",
       "A:0/3 B:15/0", 0},
      {"\x03"
       "8A\x03"
       "1B",
       "A:12/0* B:7/0", 0},
      {"\x03"
       "Z\x03"
       "9X",
       "X:9/0", 0},
      {"\x03"
       "9\x07\x08\x0d\x0a\xc4",
       "#7:9/0 #8:9/0 #13:9/0 #10:9/0 #196:9/0", 0},  // control bytes are written too
  };
  for (const ColoredCase& k : cases) {
    SCOPED_TRACE(k.shown);
    // The case before may have left another background, which the opening dots would show.
    TextAttr = 7;
    Shown s = ShowColored(S(k.text));
    EXPECT_EQ(s.opening, Dots(0));
    EXPECT_EQ(s.middle, k.shown);
    EXPECT_EQ(s.closing, Dots(k.closingBg));
  }
}

TEST_F(ColorConsole, EverySelectorAsADigitAndAsAByte) {
  // Indexed by selector. For k = 6 both the digit '6' (byte 54) and the byte 6 must give 0/3.
  const char* const palette[10] = {"10/0", "7/0", "15/0", "11/0", "2/0", "14/0", "0/3", "4/0", "12/0*", "9/0"};
  for (int k = 0; k < 10; ++k) {
    for (char selector : {static_cast<char>('0' + k), static_cast<char>(k)}) {
      TextAttr = 7;
      // Joining std::string and char keeps the selector byte 0, at which a C string would end.
      // With byte 3 the selector equals the code's own lead byte and still selects 11/0.
      Shown s = ShowColored(S(std::string("\x03") + selector + "X"));
      EXPECT_EQ(s.middle, std::string("X:") + palette[k]) << "selector " << int(selector);
    }
  }
}

TEST_F(ColorConsole, ACodeCutOffAtTheEndReadsNothingPastTheText) {
  Str t =
      S("X\x03"
        "2Y");
  t.len = 2;  // "2Y" lies past the length
  EXPECT_EQ(ShowColored(t).middle, "X:7/0");
}

TEST_F(ColorConsole, TheDotsKeepTheBackgroundInForceAndTheCallEndsIn7) {
  const struct {
    std::string text;
    int openingBg, closingBg;
    Color after;
  } cases[] = {
      {"", 5, 5, {7, 5, false}},
      {"\x03"
       "6X",
       5,
       3,
       {7, 3, false}},
      {"\x03"
       "8X",
       5,
       0,
       {7, 0, false}},
      {"ab", 2, 0, {7, 0, false}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    TextAttr = Encode(Color{12, k.openingBg, true});
    Shown s = ShowColored(S(k.text));
    EXPECT_EQ(s.opening, Dots(k.openingBg));
    EXPECT_EQ(s.closing, Dots(k.closingBg));
    EXPECT_EQ(Decode(TextAttr), k.after);
  }
}

TEST_F(ColorConsole, EachCallStartsAgainFrom7On0) {
  ShowColored(
      S("\x03"
        "6A"));
  Shown second = ShowColored(S("Y"));
  EXPECT_EQ(second.opening, Dots(3));  // the background the first call left
  EXPECT_EQ(second.middle, "Y:7/0");
  EXPECT_EQ(second.closing, Dots(0));
}

// The console calls a coloured line takes: runs of text and single writes.
int g_runCalls;
int g_writeCalls;
// The recorder's own entries, kept so that the counting versions can pass each call on and the
// cells are still recorded.
void (*g_recordRuns)(const ConsoleRun*, uint32_t);
void (*g_recordWrite)(const uint8_t*, uint32_t, uint8_t);
void CountedRuns(const ConsoleRun* runs, uint32_t count) {
  ++g_runCalls;
  g_recordRuns(runs, count);
}
void CountedWrite(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  ++g_writeCalls;
  g_recordWrite(bytes, n, attr);
}

TEST_F(ColorConsole, AColoredLineShowsWhatWriteColoredAndEndLineShowInOneConsoleCall) {
  std::string manyCodes;
  for (int i = 0; i < 40; ++i) manyCodes += std::string("\x03") + static_cast<char>('0' + i % 10) + "ab";
  const struct {
    std::string text;
    int calls;  // console calls for the whole line
  } cases[] = {
      {"", 1},
      {"\x03"
       "11    \x03"
       "2 \x03"
       "3 Ann Example                                 \x03"
       "4 2400 \x03"
       "5  1",
       1},
      {"\x03"
       "6X\x03",
       1},
      {manyCodes, 4},  // 43 runs with the dots and the line end, twelve to a call
  };
  g_recordRuns = g_host.consoleWriteRuns;
  g_recordWrite = g_host.consoleWrite;
  g_host.consoleWriteRuns = CountedRuns;
  g_host.consoleWrite = CountedWrite;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    TextAttr = Encode(Color{12, 5, true});
    ClearRecordedConsole();
    WriteColored(S(k.text));
    EndLine();
    const std::string apart = Cells(0, RecordedConsole().size());
    const uint8_t attrApart = TextAttr;
    TextAttr = Encode(Color{12, 5, true});
    ClearRecordedConsole();
    g_runCalls = 0;
    g_writeCalls = 0;
    WriteColoredLine(S(k.text));
    EXPECT_EQ(Cells(0, RecordedConsole().size()), apart);
    EXPECT_EQ(TextAttr, attrApart);
    EXPECT_EQ(g_runCalls, k.calls);
    EXPECT_EQ(g_writeCalls, 0);
  }
}

TEST_F(ColorConsole, ALineWhoseCodesAreGivenShowsWhatOneSearchedForThemShows) {
  // Texts of codes anywhere (one at the very end, cut off; two in a row;
  // selectors of every kind), the places given as the caller-line build
  // gives them, also places cut off past the text's end.
  uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text;
    uint8_t places[40];
    int count = 0;
    const int n = static_cast<int>(next() % 120);
    while (static_cast<int>(text.size()) < n) {
      if (next() % 6 == 0 && count < 38) {
        places[count++] = static_cast<uint8_t>(text.size());
        text += '\x03';
        const uint32_t selector = next() % 4 ? '0' + next() % 12 : next() % 16;
        if (next() % 10) text += static_cast<char>(selector == 3 ? 4 : selector);  // byte 3 only at the places
      } else {
        text += static_cast<char>(next() % 3 ? 'a' + next() % 26 : 4 + next() % 250);
      }
    }
    int l = static_cast<int>(text.size());
    if (l > 0 && next() % 3 == 0) l = static_cast<int>(next() % l);  // cut, codes past the end given
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    TextAttr = Encode(Color{12, 5, true});
    ClearRecordedConsole();
    WriteColoredLine(bytes, l);
    const std::string searched = Cells(0, RecordedConsole().size());
    const uint8_t attrSearched = TextAttr;
    TextAttr = Encode(Color{12, 5, true});
    ClearRecordedConsole();
    WriteColoredLine(bytes, l, places, count);
    ASSERT_EQ(Cells(0, RecordedConsole().size()), searched);
    ASSERT_EQ(TextAttr, attrSearched);
  }
}

TEST_F(ColorConsole, ColorWriteSetsTheForegroundOnly) {
  TextAttr = Encode(Color{1, 2, false});
  ClearRecordedConsole();
  ColorWrite(14, S("ab"));
  // 140 is 128 + 12: foreground 12, blinking. Background 2 outlasts both calls.
  ColorWrite(140, S("c"));
  EXPECT_EQ(Cells(0, RecordedConsole().size()), "a:14/2 b:14/2 c:12/2*");
}

struct SetCase {
  Color before;
  uint8_t c;
  Color after;
};

// The low four bits give the foreground and any value from 16 up sets blink: 135 and 23 both give
// 7 blinking, 16 gives 0 blinking. A value below 16 clears a blink that was on, and the background
// stays.
TEST(Attribute, SetForegroundFrom16Blinks) {
  const SetCase cases[] = {
      {{0, 0, false}, 135, {7, 0, true}}, {{0, 0, false}, 23, {7, 0, true}},
      {{0, 3, false}, 135, {7, 3, true}}, {{7, 0, true}, 7, {7, 0, false}},
      {{15, 3, false}, 16, {0, 3, true}}, {{0, 0, false}, 255, {15, 0, true}},
      {{10, 5, false}, 0, {0, 5, false}}, {{0, 0, false}, 15, {15, 0, false}},
  };
  for (const SetCase& k : cases) {
    TextAttr = Encode(k.before);
    SetForeground(k.c);
    EXPECT_EQ(Decode(TextAttr), k.after) << int(k.c);
    // Set back to the start, so that SetColor is tested on its own and not on what SetForeground
    // left.
    TextAttr = Encode(k.before);
    SetColor(k.c);
    EXPECT_EQ(Decode(TextAttr), k.after) << int(k.c);
  }
}

TEST(Attribute, SetBackgroundTakesTheColourMod8) {
  const SetCase cases[] = {
      {{7, 0, false}, 9, {7, 1, false}},     {{12, 0, true}, 9, {12, 1, true}},
      {{7, 0, false}, 7, {7, 7, false}},     {{7, 7, false}, 8, {7, 0, false}},
      {{15, 0, false}, 255, {15, 7, false}},
  };
  for (const SetCase& k : cases) {
    TextAttr = Encode(k.before);
    SetBackground(k.c);
    EXPECT_EQ(Decode(TextAttr), k.after) << int(k.c);
  }
}

}  // namespace
