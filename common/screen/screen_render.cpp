// The board's text screen turned into terminal or plain output (see
// screen_render.h).
#include "screen_render.h"

#include <cstddef>

#include "../board_bytes.h"
#include "../cp437.h"
#include "../host.h"

namespace {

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

// Which byte of w (not 0) is the lowest that is not zero. A 32-bit machine
// counts in the word's two halves: a 64-bit count would be a call into the
// compiler's support library (libgcc_s on ARM), which the programs do not
// otherwise need.
int LowestNonZeroByte(uint64_t w) {
  if constexpr (sizeof(void*) >= 8) {
    return __builtin_ctzll(w) / 8;
  } else {
    const auto lowHalf = static_cast<uint32_t>(w);
    if (lowHalf != 0) return __builtin_ctz(lowHalf) / 8;
    return 4 + __builtin_ctz(static_cast<uint32_t>(w >> 32)) / 8;
  }
}

// Flags the bytes of x that are not printable ASCII (below 32, 127 and up),
// and maybe bytes above them.
uint64_t NotPrintableAscii(uint64_t x) { return Below(x, 0x20) | ((x | (x + Ones)) & Highs); }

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
  uint8_t sequence[ScreenAttributeSequenceMax];
  const uint32_t n = ScreenAttributeSequence(attr, sequence);
  for (uint32_t i = 0; i < n; ++i) Emit(s, sequence[i]);
  s.sgrSent = true;
  s.attrKnown = true;
  s.shownAttr = attr;
}

}  // namespace

uint32_t ScreenAttributeSequence(uint8_t attr, uint8_t* out) {
  uint32_t n = 0;
  auto put = [&](const char* text) {
    for (; *text; ++text) out[n++] = static_cast<uint8_t>(*text);
  };
  auto number = [&](unsigned code) {  // the codes have two digits
    out[n++] = static_cast<uint8_t>('0' + code / 10);
    out[n++] = static_cast<uint8_t>('0' + code % 10);
  };
  put("\x1b[0");
  if (attr & 0x80) put(";5");
  put(";");
  number(ForegroundCode(attr));
  put(";");
  number(BackgroundCode(attr));
  put("m");
  return n;
}

namespace {

// The SGR that goes from attribute was to attr with only what differs: blink
// on (5) or off (25), the foreground, the background. No other attribute is
// ever set, so nothing else needs a reset. Into out; returns its length.
constexpr uint32_t AttributeChangeMax = 16;

uint32_t AttributeChangeSequence(uint8_t was, uint8_t attr, uint8_t* out) {
  uint32_t n = 0;
  out[n++] = Escape;
  out[n++] = '[';
  bool first = true;
  auto part = [&](unsigned code) {  // the codes have one or two digits
    if (!first) out[n++] = ';';
    first = false;
    if (code >= 10) out[n++] = static_cast<uint8_t>('0' + code / 10);
    out[n++] = static_cast<uint8_t>('0' + code % 10);
  };
  if ((was ^ attr) & 0x80) part(attr & 0x80 ? 5 : 25);
  if ((was ^ attr) & 0x0F) {
    // A bright foreground (90-97) is bold to some terminals: a dim one after
    // it takes normal intensity (22) first, as the reset did.
    if ((was & 0x08) && !(attr & 0x08)) part(22);
    part(ForegroundCode(attr));
  }
  if ((was ^ attr) & 0x70) part(BackgroundCode(attr));
  out[n++] = 'm';
  return n;
}

// The changes made lately, each kept by its two attributes: a run of the
// programs goes between a handful of colours, over and over.
struct KnownChange {
  uint32_t key;  // 0x10000 | was << 8 | attr; 0 when the entry is empty
  uint32_t len;
  uint8_t bytes[AttributeChangeMax];
};
KnownChange g_changes[64];

// Goes from the attribute the terminal shows to attr (AttributeChangeSequence).
void EmitAttributeChange(ScreenModel& s, uint8_t attr) {
  if (!s.attrKnown) {
    EmitAttribute(s, attr);
    return;
  }
  const uint8_t was = s.shownAttr;
  const uint32_t key = 0x10000u | static_cast<uint32_t>(was) << 8 | attr;
  KnownChange& change = g_changes[(was * 37u + attr) & 63];
  if (change.key != key) {
    change.len = AttributeChangeSequence(was, attr, change.bytes);
    change.key = key;
  }
  if (s.outLen + AttributeChangeMax <= ScreenOutputSize) {
    __builtin_memcpy(s.out + s.outLen, change.bytes, AttributeChangeMax);
    s.outLen += change.len;
  } else {
    for (uint32_t i = 0; i < change.len; ++i) Emit(s, change.bytes[i]);
  }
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
  while (end >= 8 && Word(s.row + end - 8) == Ones * ' ') end -= 8;
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a row's first byte is the lowest of its word");
  if (end >= 8) {  // the blanks at the end of the last word (the first byte is the lowest)
    const uint64_t others = Word(s.row + end - 8) ^ (Ones * ' ');
    end -= __builtin_clzll(others) / 8;
  }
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
      if (NotPrintableAscii(x)) break;
      __builtin_memcpy(out, &x, 8);
      out += 8;
    }
    if (i > end) {  // the last word went past the end
      out -= i - end;
      i = end;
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
      s.lineEnded = true;
      return;
    case LineFeed:
      // A tty that turns LF into CR LF (ONLCR) loses the column: put it back.
      Emit(s, LineFeed);
      s.lineEnded = true;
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
  s.lineEnded = false;
  BlankRow(s);
  s.outputMidLine = false;
  s.outLen = 0;
}

void ScreenPut(ScreenModel& s, uint8_t byte, uint8_t attr) {
  if (s.mode == ScreenMode::Terminal)
    PutTerminal(s, byte, attr);
  else
    PutPlain(s, byte);
}

namespace {

// Plain: glyphs only go into the row, eight at a time while no control is
// among them; only a row's end outputs anything, so the room is looked at
// only there.
uint32_t WritePlain(ScreenModel& s, const uint8_t* bytes, uint32_t n) {
  uint32_t i = 0;
  uint32_t column = s.column;
  bool touched = s.rowTouched;
  while (i < n) {
    const uint8_t b = bytes[i];
    // The dot that the board's viewer puts and at once erases (dot,
    // backspace, blank, backspace) leaves a blank where it stood.
    if (b == '.' && i + 4 <= n && column < ScreenWidth - 1 && __builtin_memcmp(bytes + i, ErasedDot, 4) == 0) {
      s.row[column] = ' ';
      touched = true;
      i += 4;
      continue;
    }
    if (IsControl(b)) {
      if (b == LineFeed) {
        if (!ScreenHasRoom(s)) break;
        EmitRow(s);
        touched = false;
      } else if (b == Backspace) {
        // The rest of an erased dot whose dot went into the row as a glyph
        // just before (in a column short of the last, or the row would have
        // ended): the blank takes its cell, and the column stays there.
        if (column > 0 && i >= 1 && i + 3 <= n && __builtin_memcmp(bytes + i - 1, ErasedDot, 4) == 0) {
          s.row[column - 1] = ' ';
          --column;
          i += 3;
          continue;
        }
        if (column > 0) --column;
      } else if (b == CarriageReturn) {
        column = 0;
      }
      ++i;
      continue;
    }
    // Glyphs up to a control, short of the row's last column.
    while (i + 8 <= n && column + 8 < ScreenWidth) {
      const uint64_t x = Word(bytes + i);
      const uint64_t low = Below(x, 14);
      if (low) {
        // The bytes before the first below 14 (whose flag is always a true
        // one) are glyphs: they go in, the row's other cells keep theirs.
        const int k = LowestNonZeroByte(low);
        if (k > 0) {
          const uint64_t keep = ~0ull << (8 * k);
          const uint64_t cells = (Word(s.row + column) & keep) | (x & ~keep);
          __builtin_memcpy(s.row + column, &cells, 8);
          column += static_cast<uint32_t>(k);
          i += static_cast<uint32_t>(k);
          touched = true;
        }
        break;
      }
      __builtin_memcpy(s.row + column, &x, 8);
      column += 8;
      i += 8;
      touched = true;
    }
    while (i < n && column < ScreenWidth - 1 && !IsControl(bytes[i])) {
      s.row[column++] = bytes[i++];
      touched = true;
    }
    // A glyph in the last column ends the row.
    if (column == ScreenWidth - 1 && i < n && !IsControl(bytes[i])) {
      if (!ScreenHasRoom(s)) break;
      s.row[column] = bytes[i++];
      EmitRow(s);
      touched = false;
      column = 0;
    }
  }
  s.column = static_cast<uint8_t>(column);
  s.rowTouched = touched;
  return i;
}

// Terminal: a control goes through PutTerminal; the glyphs after it, up to
// the next control or the row's end, go out in one step, the attribute set
// once before them, each glyph's UTF-8 bytes copied whole (the count byte
// behind them is written over by the next).
uint32_t WriteTerminal(ScreenModel& s, const uint8_t* bytes, uint32_t n, uint8_t attr) {
  uint32_t i = 0;
  while (i < n && ScreenHasRoom(s)) {
    if (IsControl(bytes[i])) {
      PutTerminal(s, bytes[i++], attr);
      continue;
    }
    if (!s.attrKnown || s.shownAttr != attr) EmitAttributeChange(s, attr);
    uint32_t end = i + (ScreenWidth - s.column);
    if (end > n) end = n;
    uint8_t* out = s.out + s.outLen;
    const uint32_t from = i;
    for (;;) {
      // Words of printable ASCII are their own glyphs.
      while (i + 8 <= end) {
        const uint64_t x = Word(bytes + i);
        if (NotPrintableAscii(x)) break;
        __builtin_memcpy(out, &x, 8);
        out += 8;
        i += 8;
      }
      if (i == end || IsControl(bytes[i])) break;
      const uint8_t* u = g_utf8[bytes[i++]];
      __builtin_memcpy(out, u, 4);
      out += u[3];
    }
    s.outLen = static_cast<uint32_t>(out - s.out);
    s.column = static_cast<uint8_t>(s.column + (i - from));
    if (s.column >= ScreenWidth) {
      Emit(s, CarriageReturn);
      Emit(s, LineFeed);
      s.column = 0;
    }
  }
  return i;
}

}  // namespace

bool ScreenTakeGlyphs(ScreenModel& s, const uint8_t* bytes, uint32_t n) {
  if (s.mode != ScreenMode::Plain || s.column + n >= ScreenWidth) return false;
  uint8_t* to = s.row + s.column;
  // Words that overlap at the end: every byte looked at, none past the run.
  // A word goes into the row as soon as it is known to hold glyphs only: on
  // a false return the cells written hold what ScreenWrite puts there, as
  // they come before the first byte below 14.
  if (n >= 8) {
    for (uint32_t i = 0; i + 8 < n; i += 8) {
      const uint64_t x = Word(bytes + i);
      if (Below(x, 14)) return false;
      __builtin_memcpy(to + i, &x, 8);
    }
    const uint64_t x = Word(bytes + n - 8);
    if (Below(x, 14)) return false;
    __builtin_memcpy(to + n - 8, &x, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    __builtin_memcpy(&head, bytes, 4);
    __builtin_memcpy(&tail, bytes + n - 4, 4);
    if (n == 4 && head == ErasedDotWord) {
      // An erased dot short of the last column: the blank it leaves.
      *to = ' ';
      s.rowTouched = true;
      return true;
    }
    if (((head - 0x0E0E0E0Eu) & ~head) & 0x80808080u) return false;
    if (((tail - 0x0E0E0E0Eu) & ~tail) & 0x80808080u) return false;
    __builtin_memcpy(to, &head, 4);
    __builtin_memcpy(to + n - 4, &tail, 4);
  } else {
    if (n == 2 && bytes[0] == CarriageReturn && bytes[1] == LineFeed && ScreenHasRoom(s)) {
      EmitRow(s);  // a line end: the row goes out, the next starts blank
      s.column = 0;
      return true;
    }
    for (uint32_t i = 0; i < n; ++i)
      if (bytes[i] < 14) return false;
    for (uint32_t i = 0; i < n; ++i) to[i] = bytes[i];
    if (n == 0) return true;
  }
  s.column = static_cast<uint8_t>(s.column + n);
  s.rowTouched = true;
  return true;
}

bool ScreenTakePrintableLine(ScreenModel& s, const ConsoleRun* runs, uint32_t count) {
  if (s.mode != ScreenMode::Plain || s.column != 0 || s.rowTouched || count == 0 || !ScreenHasRoom(s))
    return false;
  const ConsoleRun& end = runs[count - 1];
  if (end.n != 2 || end.bytes[0] != CarriageReturn || end.bytes[1] != LineFeed) return false;
  // The row goes straight into the output buffer, the runs one after the
  // other, and is then looked at once: every glyph of the runs is in it, so
  // the row holds printable ASCII only when they all do, and those glyphs
  // are their own UTF-8 bytes. An erased dot puts a blank where the next
  // glyph lands, which that glyph writes over; one after the last glyph is a
  // trailing blank, left out of the row. Bytes written past the row are
  // written over by the next output.
  uint8_t* out = s.out + s.outLen;
  uint32_t column = 0;
  for (uint32_t r = 0; r + 1 < count; ++r) {
    const uint8_t* bytes = runs[r].bytes;
    const uint32_t n = runs[r].n;
    uint8_t* to = out + column;
    if (n >= 8) {
      if (column + n >= ScreenWidth) return false;
      // Words that overlap at the end: none read past the run.
      for (uint32_t i = 0; i + 8 < n; i += 8) __builtin_memcpy(to + i, bytes + i, 8);
      __builtin_memcpy(to + n - 8, bytes + n - 8, 8);
    } else if (n >= 4) {
      uint32_t head, tail;
      __builtin_memcpy(&head, bytes, 4);
      if (n == 4 && head == ErasedDotWord) {
        if (column >= ScreenWidth - 1) return false;
        *to = ' ';
        continue;
      }
      if (column + n >= ScreenWidth) return false;
      __builtin_memcpy(&tail, bytes + n - 4, 4);
      __builtin_memcpy(to, &head, 4);
      __builtin_memcpy(to + n - 4, &tail, 4);
    } else {
      if (column + n >= ScreenWidth) return false;
      for (uint32_t i = 0; i < n; ++i) to[i] = bytes[i];
    }
    column += n;
  }
  uint32_t i = 0;
  for (; i + 8 <= column; i += 8)
    if (NotPrintableAscii(Word(out + i))) return false;
  for (; i < column; ++i)
    if (out[i] < 0x20 || out[i] >= 0x7F) return false;
  while (column > 0 && out[column - 1] == ' ') --column;
  out[column] = '\n';
  s.outLen += column + 1;
  return true;
}

uint32_t ScreenWrite(ScreenModel& s, const uint8_t* bytes, uint32_t n, uint8_t attr) {
  if (s.mode == ScreenMode::Plain) return WritePlain(s, bytes, n);
  return WriteTerminal(s, bytes, n, attr);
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

void ScreenNoteWritten(ScreenModel& s, const uint8_t* bytes, uint32_t written) {
  if (written > 0) s.outputMidLine = bytes[written - 1] != LineFeed;
}

void ScreenStartOwnLine(ScreenModel& s) {
  if (s.mode == ScreenMode::Terminal) {
    if (s.column == 0) return;
    PutTerminal(s, CarriageReturn, 7);
    PutTerminal(s, LineFeed, 7);
    return;
  }
  if (s.rowTouched) {
    EmitRow(s);
  } else if (s.outLen > 0 ? s.out[s.outLen - 1] != LineFeed : s.outputMidLine) {
    Emit(s, LineFeed);
  }
}

void ScreenPutUnwrappedLine(ScreenModel& s, const uint8_t* text, uint32_t n) {
  ScreenStartOwnLine(s);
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
