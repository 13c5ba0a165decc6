// The colour writer: the board's texts with colour codes (byte 3 and one
// selector) shown in the palette's colours as the board's own viewer shows
// them, its erased dots included. A coloured line goes to the host as runs of
// bytes, each in its attribute, in as few console calls as it takes: both
// programs echo every line they write to the log, thousands in a long log.
#include "color_writer.h"

#include "board_bytes.h"
#include "console.h"
#include "text_helpers.h"

constexpr PaletteEntry ColorPalette[10] = {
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

// The n bytes at bytes in attr.
[[gnu::always_inline]] inline void Add(Runs& runs, const uint8_t* bytes, int n, uint8_t attr) {
  if (runs.count == RunsAtOnce) {
    WriteRuns(runs.run, runs.count);
    runs.count = 0;
  }
  runs.run[runs.count++] = {bytes, static_cast<uint32_t>(n), attr};
}

// The attribute of a palette entry: what SetBackground(background), then
// SetForeground(foreground, with 128 for the blink) make of any attribute.
[[gnu::always_inline]] constexpr uint8_t AttributeOf(const PaletteEntry& entry) {
  return static_cast<uint8_t>((entry.blink ? 0x80 : 0) | (entry.background & 0x07) << 4 |
                              (entry.foreground & 0x0F));
}

// AttributeOf each entry of the palette.
struct Attributes {
  uint8_t of[10];
};

constexpr Attributes AttributesOfPalette() {
  Attributes a{};
  for (int k = 0; k < 10; ++k) a.of[k] = AttributeOf(ColorPalette[k]);
  return a;
}

constexpr Attributes PaletteAttributes = AttributesOfPalette();

// The palette index a selector chooses, or -1.
constexpr int PaletteIndex(uint8_t selector) {
  if (selector >= '0' && selector <= '9') return selector - '0';
  if (selector <= 9) return selector;
  return -1;
}

// The attribute each selector byte chooses (PaletteIndex, then its
// attribute), 0 for a selector that keeps the colour: no entry of the palette
// is black on black.
struct SelectorAttributes {
  uint8_t of[256];
};

constexpr SelectorAttributes SelectorAttributesOfPalette() {
  SelectorAttributes a{};
  for (int b = 0; b < 256; ++b) {
    const int k = PaletteIndex(static_cast<uint8_t>(b));
    a.of[b] = k >= 0 ? PaletteAttributes.of[k] : 0;
  }
  return a;
}

constexpr SelectorAttributes AttributeOfSelector = SelectorAttributesOfPalette();
static_assert([] {
  for (uint8_t attribute : PaletteAttributes.of)
    if (attribute == 0) return false;
  return true;
}());

// A dot that the board's own viewer leaves behind and at once erases: dot,
// backspace, blank, backspace, all four in light grey (SetForeground(7)) on
// the background in force.
void AddErasedDot(Runs& runs, uint8_t& attr) {
  attr = static_cast<uint8_t>((attr & 0x70) | 7);
  Add(runs, ErasedDot, 4, attr);
}

// Shows the n characters at run in colour (AttributeOf a palette entry). An
// empty run sets no colour.
[[gnu::always_inline]] inline void AddRun(Runs& runs, uint8_t& attr, uint8_t colour, const uint8_t* run,
                                          int n) {
  if (n == 0) return;
  attr = colour;
  Add(runs, run, n, attr);
}

// Where the codes of a text start: found by looking for byte 3, or given by
// a caller that put them there. Next(i) is the first at or after i, l when
// there is none.
struct ScannedCodes {
  const uint8_t* text;
  int l;
  int Next(int i) const { return i + CountBefore(text + i, l - i, ColorCodeByte); }
};

struct KnownCodes {
  const uint8_t* at;
  int count;
  int l;
  int k;
  int Next(int i) {
    while (k < count && at[k] < i) ++k;
    return k < count && at[k] < l ? at[k] : l;
  }
};

// The characters between the codes are shown in runs straight from the text,
// one run for each stretch between two codes; every character keeps the
// attribute it would have shown one by one with. attr is the attribute in
// force, before and after.
template <typename Codes>
void AddColored(Runs& runs, uint8_t& attr, const uint8_t* text, int l, Codes codes) {
  uint8_t state = AttributeOf({0, 7, false});
  AddErasedDot(runs, attr);
  int from = 0;  // the first character not shown yet
  int i = 0;
  while (i < l) {
    i = codes.Next(i);
    if (i == l) break;
    AddRun(runs, attr, state, text + from, i - from);
    if (i + 1 == l) {  // a code cut off at the end ends the text
      from = l;
      break;
    }
    int k = PaletteIndex(text[i + 1]);
    if (k >= 0) state = PaletteAttributes.of[k];
    i += 2;
    from = i;
  }
  if (from < l) AddRun(runs, attr, state, text + from, l - from);
  AddErasedDot(runs, attr);
}

template <typename Codes>
void ShowColored(const uint8_t* text, int l, bool endLine, Codes codes) {
  static const uint8_t crlf[2] = {CarriageReturn, LineFeed};
  Runs runs;
  runs.count = 0;
  uint8_t attr = TextAttr;
  AddColored(runs, attr, text, l, codes);
  TextAttr = attr;  // the colours stay as the text left them, before the line ends
  if (endLine) Add(runs, crlf, 2, attr);
  WriteRuns(runs.run, runs.count);
}

void ShowColored(const uint8_t* text, int l, bool endLine) {
  ShowColored(text, l, endLine, ScannedCodes{text, l});
}

}  // namespace

void WriteColored(const Str& text) { WriteColored(text.ch, Length(text)); }

void WriteColored(const uint8_t* text, int l) { ShowColored(text, l, false); }

void WriteColoredLine(const Str& text) { WriteColoredLine(text.ch, Length(text)); }

void WriteColoredLine(const uint8_t* text, int l) { ShowColored(text, l, true); }

void WriteColoredLine(const uint8_t* text, int l, const uint8_t* codesAt, int codes) {
  // A text of few codes, each of which starts a stretch of the line, takes
  // its runs in one pass over the places: the two erased dots, a run before
  // each code and one after the last, and the line end fit in one write.
  if (codes > RunsAtOnce - 4) {
    ShowColored(text, l, true, KnownCodes{codesAt, codes, l, 0});
    return;
  }
  static const uint8_t crlf[2] = {CarriageReturn, LineFeed};
  Runs runs;
  runs.count = 0;
  auto add = [&runs](const uint8_t* bytes, int n, uint8_t attr) {
    runs.run[runs.count++] = {bytes, static_cast<uint32_t>(n), attr};
  };
  uint8_t state = AttributeOf({0, 7, false});
  uint8_t attr = static_cast<uint8_t>((TextAttr & 0x70) | 7);
  add(ErasedDot, 4, attr);
  int from = 0;  // the first character not shown yet
  for (int k = 0; k < codes; ++k) {
    const int i = codesAt[k];
    if (i >= l) break;
    if (i < from) continue;  // inside the code before: not a code of the text
    if (i > from) {
      attr = state;
      add(text + from, i - from, attr);
    }
    if (i + 1 == l) {  // a code cut off at the end ends the text
      from = l;
      break;
    }
    if (const uint8_t chosen = AttributeOfSelector.of[text[i + 1]]) state = chosen;
    from = i + 2;
  }
  if (from < l) {
    attr = state;
    add(text + from, l - from, attr);
  }
  attr = static_cast<uint8_t>((attr & 0x70) | 7);
  add(ErasedDot, 4, attr);
  TextAttr = attr;
  add(crlf, 2, attr);
  WriteRuns(runs.run, runs.count);
}
