// The board's colour codes (byte 3 and one selector) and the writer that shows
// texts carrying them on the console; plain pieces of text in one colour.
#pragma once

#include <cstdint>

#include "short_string.h"

struct PaletteEntry {
  uint8_t background;  // 0-7
  uint8_t foreground;  // 0-15
  bool blink;
};

/// The ten colours a selector picks: index 0 for "0" (or byte 0), 1-9 for
/// "1"-"9" (or bytes 1-9).
extern const PaletteEntry ColorPalette[10];

/// SetForeground(colour), then the text in the attribute in force: a piece of
/// plain console text, such as a piece of a banner.
void ColorWrite(uint8_t colour, const Str& text);

/// The colour code that a configured colour number puts into the board's
/// texts: byte 3 and the number's decimal text, whose first character is the
/// selector (the rest of a longer number shows as text).
Str ColorCodeOf(int16_t n);

/// Shows text in colour, interpreting its colour codes; every call starts
/// from light grey on black. The codes themselves are never shown.
void WriteColored(const Str& text);
/// WriteColored of the n characters at text (n at most 255).
void WriteColored(const uint8_t* text, int n);
/// WriteColored(text), then EndLine, as one console write.
void WriteColoredLine(const Str& text);
/// WriteColoredLine of the n characters at text (n at most 255).
void WriteColoredLine(const uint8_t* text, int n);
/// WriteColoredLine of a text whose colour codes start at codesAt[0..codes)
/// (ascending; those at n or past it are cut off), byte 3 standing nowhere
/// else in it: the same line, the text not searched for its codes.
void WriteColoredLine(const uint8_t* text, int n, const uint8_t* codesAt, int codes);
