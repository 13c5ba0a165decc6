// The board's text screen turned into terminal or plain output (see
// screen_render.h).
#include "screen_render.h"

namespace {

// The glyph of every byte on the PC text screen, as Unicode code points.
// 0x01-0x1F and 0x7F are the PC's graphic glyphs for the control bytes; byte 0
// shows as a blank.
constexpr uint16_t Cp437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20-27
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28-2F
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30-37
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38-3F
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40-47
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48-4F
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50-57
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58-5F
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60-67
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68-6F
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70-77
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78-7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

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

void EmitGlyph(ScreenModel& s, uint8_t byte) {
  unsigned c = Cp437Glyphs[byte];
  if (c < 0x80) {
    Emit(s, static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    Emit(s, static_cast<uint8_t>(0xC0 | (c >> 6)));
    Emit(s, static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else {
    Emit(s, static_cast<uint8_t>(0xE0 | (c >> 12)));
    Emit(s, static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    Emit(s, static_cast<uint8_t>(0x80 | (c & 0x3F)));
  }
}

// The DOS colour bits are 1 blue, 2 green, 4 red; the ANSI ones 1 red, 2 green,
// 4 blue: swap bits 0 and 2.
unsigned AnsiColour(unsigned dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

// One complete SGR for attr, starting from a reset so that nothing of an
// earlier attribute stays: ESC [ 0 ; 5 (blink) ; fg ; bg m.
void EmitAttribute(ScreenModel& s, uint8_t attr) {
  unsigned fg = attr & 0x0F;
  unsigned bg = (attr >> 4) & 0x07;
  EmitText(s, "\x1b[0");
  if (attr & 0x80) EmitText(s, ";5");
  Emit(s, ';');
  EmitNumber(s, (fg >= 8 ? 90 : 30) + AnsiColour(fg & 7));
  Emit(s, ';');
  EmitNumber(s, 40 + AnsiColour(bg));
  Emit(s, 'm');
  s.sgrSent = true;
  s.attrKnown = true;
  s.shownAttr = attr;
}

void BlankRow(ScreenModel& s) {
  for (int i = 0; i < ScreenWidth; ++i) s.row[i] = ' ';
  s.rowTouched = false;
}

// Plain: the current row as the screen shows it, trailing blanks left out,
// then "\n"; the next row starts blank.
void EmitRow(ScreenModel& s) {
  int end = ScreenWidth;
  while (end > 0 && Cp437Glyphs[s.row[end - 1]] == ' ') --end;
  for (int i = 0; i < end; ++i) EmitGlyph(s, s.row[i]);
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
  if (!s.attrKnown || s.shownAttr != attr) EmitAttribute(s, attr);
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
