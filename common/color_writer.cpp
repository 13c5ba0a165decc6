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

}  // namespace

void WriteColored(const Str& text) {
  PaletteEntry state = {0, 7, false};
  const int l = Length(text);
  WriteErasedDot();
  int i = 1;
  while (i <= l) {
    uint8_t c = text.ch[i - 1];
    if (c == 3) {
      if (i == l) break;  // a code cut off at the end ends the text
      int k = PaletteIndex(text.ch[i]);
      if (k >= 0) state = ColorPalette[k];
      i += 2;
    } else {
      SetBackground(state.background);
      ColorWrite(static_cast<uint8_t>(state.foreground + (state.blink ? 128 : 0)), Char(c));
      i += 1;
    }
  }
  WriteErasedDot();
}
