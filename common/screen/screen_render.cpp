// The board's text screen turned into terminal or plain output (see
// screen_render.h).
#include "screen_render.h"

#include <cstddef>

#include "../cp437.h"

namespace {

constexpr uint8_t Bell = 7;
constexpr uint8_t Backspace = 8;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t Escape = 27;

// Appends one byte; never past the buffer (the caller keeps room for a step,
// so nothing is lost in practice).
void Emit(ScreenModel& s, uint8_t b) {
  if (s.outLen < ScreenOutputSize) s.out[s.outLen++] = b;
}

void EmitText(ScreenModel& s, const char* text) {
  for (; *text; ++text) Emit(s, static_cast<uint8_t>(*text));
}

void EmitNumber(ScreenModel& s, unsigned n) {
  char digits[10];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 10);
  while (k > 0) Emit(s, static_cast<uint8_t>(digits[--k]));
}

// The UTF-8 form of every glyph: up to three bytes, and the count in the
// fourth. Filled from the code page table at the first start.
uint8_t g_utf8[256][4];

void FillUtf8() {
  if (g_utf8[0x20][3] != 0) return;  // filled already
  for (int b = 0; b < 256; ++b) {
    unsigned c = Cp437Glyphs[b];
    uint8_t* u = g_utf8[b];
    if (c < 0x80) {
      u[0] = static_cast<uint8_t>(c);
      u[3] = 1;
    } else if (c < 0x800) {
      u[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
      u[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      u[3] = 2;
    } else {
      u[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
      u[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      u[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      u[3] = 3;
    }
  }
}

// Eight bytes at a time: a word's bytes are tested at once, each flagged in
// its high bit. (A flagged word is looked at byte by byte; a word without a
// flag has none of the bytes looked for.)
constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Highs = 0x8080808080808080ull;

uint64_t Word(const uint8_t* p) {
  uint64_t x;
  __builtin_memcpy(&x, p, 8);
  return x;
}

// Flags, in the high bit of its byte, every byte of x below n (n at most
// 128); a flag may also stand on a byte above a flagged one.
uint64_t Below(uint64_t x, uint64_t n) { return (x - Ones * n) & ~x & Highs; }

// Copies the n bytes at p to to, up to the first console control; returns
// how many were copied. Eight bytes at a time while no control is among
// them, in the same pass as the search.
uint32_t CopyBeforeControl(uint8_t* to, const uint8_t* p, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t x = Word(p + i);
    if (Below(x, 14)) break;
    __builtin_memcpy(to + i, &x, 8);
  }
  for (; i < n; ++i) {
    const uint8_t b = p[i];
    if (b == 7 || b == 8 || b == 10 || b == 13) return i;
    to[i] = b;
  }
  return n;
}

// Never past the buffer, like Emit.
void EmitGlyph(ScreenModel& s, uint8_t byte) {
  if (s.outLen + 3 > ScreenOutputSize) return;
  const uint8_t* u = g_utf8[byte];
  uint8_t* out = s.out + s.outLen;
  out[0] = u[0];
  out[1] = u[1];
  out[2] = u[2];
  s.outLen += u[3];
}

// The DOS colour bits are 1 blue, 2 green, 4 red; the ANSI ones 1 red, 2 green,
// 4 blue: swap bits 0 and 2.
unsigned AnsiColour(unsigned dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

unsigned ForegroundCode(unsigned attr) {
  unsigned fg = attr & 0x0F;
  return (fg >= 8 ? 90 : 30) + AnsiColour(fg & 7);
}

unsigned BackgroundCode(unsigned attr) { return 40 + AnsiColour((attr >> 4) & 0x07); }

// One complete SGR for attr, starting from a reset so that nothing of an
// earlier attribute stays: ESC [ 0 ; 5 (blink) ; fg ; bg m.
void EmitAttribute(ScreenModel& s, uint8_t attr) {
  EmitText(s, "\x1b[0");
  if (attr & 0x80) EmitText(s, ";5");
  Emit(s, ';');
  EmitNumber(s, ForegroundCode(attr));
  Emit(s, ';');
  EmitNumber(s, BackgroundCode(attr));
  Emit(s, 'm');
  s.sgrSent = true;
  s.attrKnown = true;
  s.shownAttr = attr;
}

// Goes from the attribute the terminal shows to attr with an SGR of only what
// differs: blink on (5) or off (25), the foreground, the background. No
// other attribute is ever set, so nothing else needs a reset.
void EmitAttributeChange(ScreenModel& s, uint8_t attr) {
  if (!s.attrKnown) {
    EmitAttribute(s, attr);
    return;
  }
  const uint8_t was = s.shownAttr;
  EmitText(s, "\x1b[");
  bool first = true;
  auto part = [&](unsigned code) {
    if (!first) Emit(s, ';');
    first = false;
    EmitNumber(s, code);
  };
  if ((was ^ attr) & 0x80) part(attr & 0x80 ? 5 : 25);
  if ((was ^ attr) & 0x0F) {
    // A bright foreground (90-97) is bold to some terminals: a dim one after
    // it takes normal intensity (22) first, as the reset did.
    if ((was & 0x08) && !(attr & 0x08)) part(22);
    part(ForegroundCode(attr));
  }
  if ((was ^ attr) & 0x70) part(BackgroundCode(attr));
  Emit(s, 'm');
  s.sgrSent = true;
  s.shownAttr = attr;
}

void BlankRow(ScreenModel& s) {
  __builtin_memset(s.row, ' ', ScreenWidth);
  s.rowTouched = false;
}

// Plain: the current row as the screen shows it, trailing blanks left out,
// then "\n"; the next row starts blank.
void EmitRow(ScreenModel& s) {
  int end = ScreenWidth;
  while (end > 0 && Cp437Glyphs[s.row[end - 1]] == ' ') --end;
  if (s.outLen + 3u * static_cast<uint32_t>(end) + 8 > ScreenOutputSize) {
    for (int i = 0; i < end; ++i) EmitGlyph(s, s.row[i]);
  } else {
    uint8_t* out = s.out + s.outLen;
    int i = 0;
    // Words of printable ASCII go out as they are; the last one may carry
    // bytes past the end, which the next output writes over.
    for (; i < end; i += 8) {
      const uint64_t x = Word(s.row + i);
      if (Below(x, 0x20) | ((x | (x + Ones)) & Highs)) break;
      __builtin_memcpy(out, &x, 8);
      out += end - i < 8 ? end - i : 8;
    }
    for (; i < end; ++i) {
      const uint8_t b = s.row[i];
      if (b >= 0x20 && b < 0x7F) {  // ASCII: the byte is its own glyph
        *out++ = b;
        continue;
      }
      const uint8_t* u = g_utf8[b];
      out[0] = u[0];
      out[1] = u[1];
      out[2] = u[2];
      out += u[3];
    }
    s.outLen = static_cast<uint32_t>(out - s.out);
  }
  Emit(s, '\n');
  BlankRow(s);
}

void PutTerminal(ScreenModel& s, uint8_t byte, uint8_t attr) {
  switch (byte) {
    case Bell:
      Emit(s, Bell);
      return;
    case Backspace:
      if (s.column > 0) {
        Emit(s, Backspace);
        --s.column;
      }
      return;
    case CarriageReturn:
      Emit(s, CarriageReturn);
      s.column = 0;
      return;
    case LineFeed:
      // A tty that turns LF into CR LF (ONLCR) loses the column: put it back.
      Emit(s, LineFeed);
      if (s.column > 0) {
        EmitText(s, "\x1b[");
        EmitNumber(s, s.column + 1u);
        Emit(s, 'G');
      }
      return;
    default:
      break;
  }
  if (!s.attrKnown || s.shownAttr != attr) EmitAttributeChange(s, attr);
  EmitGlyph(s, byte);
  if (++s.column >= ScreenWidth) {
    Emit(s, CarriageReturn);
    Emit(s, LineFeed);
    s.column = 0;
  }
}

void PutPlain(ScreenModel& s, uint8_t byte) {
  switch (byte) {
    case Bell:
      return;
    case Backspace:
      if (s.column > 0) --s.column;
      return;
    case CarriageReturn:
      s.column = 0;
      return;
    case LineFeed:
      EmitRow(s);
      return;
    default:
      break;
  }
  s.row[s.column] = byte;
  s.rowTouched = true;
  if (++s.column >= ScreenWidth) {
    EmitRow(s);
    s.column = 0;
  }
}

}  // namespace

void ScreenStart(ScreenModel& s, ScreenMode mode) {
  FillUtf8();
  s.mode = mode;
  s.column = 0;
  s.sgrSent = false;
  s.attrKnown = false;
  s.shownAttr = 0;
  BlankRow(s);
  s.outLen = 0;
}

bool ScreenHasRoom(const ScreenModel& s) {
  return s.outLen <= ScreenOutputSize - ScreenStepMax;
}

void ScreenPut(ScreenModel& s, uint8_t byte, uint8_t attr) {
  if (s.mode == ScreenMode::Terminal)
    PutTerminal(s, byte, attr);
  else
    PutPlain(s, byte);
}

uint32_t ScreenWrite(ScreenModel& s, const uint8_t* bytes, uint32_t n, uint8_t attr) {
  uint32_t i = 0;
  if (s.mode == ScreenMode::Plain) {
    // Glyphs only go into the row; only a row's end outputs anything.
    while (i < n && ScreenHasRoom(s)) {
      uint8_t b = bytes[i];
      if (b <= CarriageReturn && (b == Bell || b == Backspace || b == LineFeed || b == CarriageReturn)) {
        PutPlain(s, b);
        ++i;
        continue;
      }
      int column = s.column;
      uint32_t room = static_cast<uint32_t>(ScreenWidth - column);
      uint32_t end = n - i < room ? n : i + room;
      const uint32_t from = i;
      i += CopyBeforeControl(s.row + column, bytes + i, end - i);
      column += static_cast<int>(i - from);
      if (column > s.column) s.rowTouched = true;
      if (column >= ScreenWidth) {
        EmitRow(s);
        column = 0;
      }
      s.column = static_cast<uint8_t>(column);
    }
    return i;
  }
  while (i < n && ScreenHasRoom(s)) PutTerminal(s, bytes[i++], attr);
  return i;
}

void ScreenClear(ScreenModel& s, uint8_t attr) {
  s.column = 0;
  if (s.mode == ScreenMode::Plain) {
    BlankRow(s);
    return;
  }
  // The erase blanks the cells in the colours in force, so set them first.
  EmitAttribute(s, attr);
  Emit(s, Escape);
  EmitText(s, "[2J");
  Emit(s, Escape);
  EmitText(s, "[H");
}

void ScreenFinish(ScreenModel& s) {
  if (s.mode == ScreenMode::Plain) {
    if (s.rowTouched) {
      EmitRow(s);
      s.column = 0;
    }
    return;
  }
  if (s.sgrSent) EmitText(s, "\x1b[0m");
  s.sgrSent = false;
  s.attrKnown = false;
}

void ScreenForgetAttribute(ScreenModel& s) { s.attrKnown = false; }

void ScreenPutUnwrappedLine(ScreenModel& s, const uint8_t* text, uint32_t n) {
  if (s.rowTouched) EmitRow(s);
  for (uint32_t i = 0; i < n && i < 255; ++i) {
    if (text[i] == CarriageReturn) continue;
    if (text[i] == LineFeed) {
      Emit(s, '\n');
    } else {
      EmitGlyph(s, text[i]);
    }
  }
  BlankRow(s);
  s.column = 0;
}
