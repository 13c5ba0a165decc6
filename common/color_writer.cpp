#include "color_writer.h"

#include "board_bytes.h"
#include "console.h"
#include "text_helpers.h"

const PaletteEntry ColorPalette[10] = {
    {0, 10, false},  // "0"
    {0, 7, false},   // "1"
    {0, 15, false},  // "2"
    {0, 11, false},  // "3"
    {0, 2, false},   // "4"
    {0, 14, false},  // "5"
    {3, 0, false},   // "6"
    {0, 4, false},   // "7"
    {0, 12, true},   // "8"
    {0, 9, false},   // "9"
};

void ColorWrite(uint8_t colour, const Str& text) {
  SetForeground(colour);
  WriteText(text);
}

Str ColorCodeOf(int16_t n) { return Char(ColorCodeByte) + IntToStr(n); }

namespace {

// The pieces of a coloured line, gathered so that the console gets them in
// one write; a line of many codes goes out in several.
constexpr int RunsAtOnce = 12;

struct Runs {
  ConsoleRun run[RunsAtOnce];
  int count;
};

// The n bytes at bytes in the attribute in force.
[[gnu::always_inline]] inline void Add(Runs& runs, const uint8_t* bytes, int n) {
  if (runs.count == RunsAtOnce) {
    WriteRuns(runs.run, runs.count);
    runs.count = 0;
  }
  runs.run[runs.count++] = {bytes, static_cast<uint32_t>(n), TextAttr};
}

// The palette index a selector chooses, or -1.
int PaletteIndex(uint8_t selector) {
  if (selector >= '0' && selector <= '9') return selector - '0';
  if (selector <= 9) return selector;
  return -1;
}

// A dot that the board's own viewer leaves behind and at once erases: dot,
// backspace, blank, backspace, all four in light grey on the background in
// force.
void AddErasedDot(Runs& runs) {
  static const uint8_t dot[4] = {'.', 8, 32, 8};
  SetForeground(7);
  Add(runs, dot, 4);
}

// Shows the n characters at run in the colour of entry: its background, then
// its foreground with the blink as colour 16 and up.
[[gnu::always_inline]] inline void AddRun(Runs& runs, const PaletteEntry& entry, const uint8_t* run, int n) {
  if (n == 0) return;
  SetBackground(entry.background);
  SetForeground(static_cast<uint8_t>(entry.foreground + (entry.blink ? 128 : 0)));
  Add(runs, run, n);
}

// The characters between the codes are shown in runs straight from the text,
// one run for each stretch between two codes; every character keeps the
// attribute it would have shown one by one with.
void AddColored(Runs& runs, const uint8_t* text, int l) {
  PaletteEntry state = {0, 7, false};
  AddErasedDot(runs);
  int from = 0;  // the first character not shown yet
  int i = 0;
  while (i < l) {
    i += CountBefore(text + i, l - i, ColorCodeByte);
    if (i == l) break;
    AddRun(runs, state, text + from, i - from);
    if (i + 1 == l) {  // a code cut off at the end ends the text
      from = l;
      break;
    }
    int k = PaletteIndex(text[i + 1]);
    if (k >= 0) state = ColorPalette[k];
    i += 2;
    from = i;
  }
  if (from < l) AddRun(runs, state, text + from, l - from);
  AddErasedDot(runs);
}

void ShowColored(const uint8_t* text, int l, bool endLine) {
  static const uint8_t crlf[2] = {13, 10};
  Runs runs;
  runs.count = 0;
  AddColored(runs, text, l);
  if (endLine) Add(runs, crlf, 2);
  WriteRuns(runs.run, runs.count);
}

}  // namespace

void WriteColored(const Str& text) { WriteColored(text.ch, Length(text)); }

void WriteColored(const uint8_t* text, int l) { ShowColored(text, l, false); }

void WriteColoredLine(const Str& text) { WriteColoredLine(text.ch, Length(text)); }

void WriteColoredLine(const uint8_t* text, int l) { ShowColored(text, l, true); }
