#include "color_writer.h"

#include "console.h"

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

namespace {

// The palette index a selector chooses, or -1.
int PaletteIndex(uint8_t selector) {
  if (selector >= '0' && selector <= '9') return selector - '0';
  if (selector <= 9) return selector;
  return -1;
}

// A dot that the board's own viewer leaves behind and at once erases: dot,
// backspace, blank, backspace.
void WriteErasedDot() {
  static const uint8_t erase[3] = {8, 32, 8};
  ColorWrite(7, Char('.'));
  Str e;
  e.len = 3;
  for (int i = 0; i < 3; ++i) e.ch[i] = erase[i];
  WriteText(e);
}

bool SameColour(const PaletteEntry& a, const PaletteEntry& b) {
  return a.background == b.background && a.foreground == b.foreground && a.blink == b.blink;
}

// Shows the first n characters of run in the colour of entry.
void WriteRun(const PaletteEntry& entry, Str& run, int n) {
  if (n == 0) return;
  run.len = static_cast<uint8_t>(n);
  SetBackground(entry.background);
  ColorWrite(static_cast<uint8_t>(entry.foreground + (entry.blink ? 128 : 0)), run);
}

}  // namespace

// The characters between the codes are shown in runs, one console write for
// each run of characters in the same colour; a code that changes the colour
// writes out the run before it. Each run is shown as the characters would be
// one by one: the background of the entry in force, then its foreground with
// the blink as colour 16 and up.
void WriteColored(const Str& text) {
  PaletteEntry state = {0, 7, false};
  Str run;  // the characters not shown yet, all in the colour of state
  int waiting = 0;
  const int l = Length(text);
  WriteErasedDot();
  int i = 1;
  while (i <= l) {
    uint8_t c = text.ch[i - 1];
    if (c == 3) {
      if (i == l) break;  // a code cut off at the end ends the text
      int k = PaletteIndex(text.ch[i]);
      if (k >= 0 && !SameColour(state, ColorPalette[k])) {
        WriteRun(state, run, waiting);
        waiting = 0;
        state = ColorPalette[k];
      }
      i += 2;
    } else {
      run.ch[waiting++] = c;
      i += 1;
    }
  }
  WriteRun(state, run, waiting);
  WriteErasedDot();
}
