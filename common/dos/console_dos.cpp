// The DOS console: the board's colour text screen, written straight into the
// text video memory as the DOS programs of the board's era do, with the
// cursor and scrolling through the video BIOS (INT 10h), and the keyboard
// through the keyboard BIOS (INT 16h).
//
// Each glyph goes into its cell with its attribute byte, so colours, blink
// (bit 7) and every byte's glyph show as the board shows them, and the
// console controls act as DOS's own output does: 7 rings, 8 moves one column
// left (not past the first), 13 to the first column, 10 one line down in the
// same column, scrolling at the bottom, and after the last column comes the
// next line. The BIOS cursor is put where the next glyph goes at the end of
// every write. A screen in a mode other than text (where the cells are
// pixels) gets its glyphs from the BIOS instead, one call each.
//
// When standard output is not the console (a nightly event batch runs
// "HIDER > EVENT.LOG"), the text goes to that file through DOS instead, one
// line per screen line as the screen would show it, trailing blanks left
// out, each line ended by CR LF and no control byte in it; colours are lost
// there. The lines are gathered in a buffer and written a buffer full at a
// time, and before a pause, a wait for a key, a report and the end. Likewise
// the wait for a key reads one byte of standard input when that is not the
// console ("COLORIZ < NUL" does not wait).
#include "../board_bytes.h"
#include "dos_calls.h"
#include "host_dos.h"

namespace {

constexpr int Width = 80;
constexpr int OutSize = 8192;

struct Console {
  bool started;
  bool plain;           // standard output is a file or a device other than the console
  bool textMode;        // screen: the cells are characters and attributes in video memory
  uint8_t page;         // screen: the video page shown
  uint8_t rows;         // screen: rows on the screen
  uint8_t row, column;  // where the next glyph lands
  uint16_t segment;     // screen: the video memory, B800h (colour) or B000h (monochrome)
  uint16_t pageStart;   // screen: offset of the page's first cell
  uint16_t rowBytes;    // screen: bytes from one row to the next
  bool rowTouched;      // plain: a glyph was put in the current row
  bool outMidLine;      // plain: what reached standard output ends inside a line
  int outLen;           // plain: bytes waiting in g_out
};

Console g_console;
// plain: the lines waiting to be written, and after them the row being
// built (Row), which is then put out where it stands. Only what outLen
// counts and the row are ever read, so the start code need not zero it
// (com.ld's .noinit).
[[gnu::section(".noinit")]] uint8_t g_out[OutSize];
// The room the row takes after the lines waiting: its columns and a line end.
constexpr int RowRoom = Width + 2;

// Plain: the row being built, after the lines waiting in g_out.
uint8_t* Row() { return g_out + g_console.outLen; }

// Function 4400h: the device word of a handle; 0 when it is a file.
uint32_t DeviceInfo(uint32_t handle) {
  DosRegs r = Regs(0x4400);
  r.bx = handle;
  if (Dos(r)) return 0;
  return r.dx;
}

void SetCursor() {
  DosRegs r = Regs(0x0200);
  r.bx = static_cast<uint32_t>(g_console.page) << 8;
  r.dx = static_cast<uint32_t>(g_console.row) << 8 | g_console.column;
  Video(r);
}

// Moves up the lines from top to the last row by one, blanking the last
// row in attr.
void ScrollUp(uint8_t attr) {
  DosRegs r = Regs(0x0601);
  r.bx = static_cast<uint32_t>(attr) << 8;
  r.dx = static_cast<uint32_t>(g_console.rows - 1) << 8 | (Width - 1);
  Video(r);
}

void NextLine(uint8_t attr) {
  if (g_console.row + 1 < g_console.rows) {
    ++g_console.row;
  } else {
    ScrollUp(attr);
  }
}

// Puts the glyphs at bytes, at most n (at least one) and up to the first
// console control, in attr into the cells from the cursor on, in the current
// row; returns how many. A string load, a test and a string store per cell.
uint32_t PutCells(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  uint32_t cell =
      g_console.pageStart + g_console.row * static_cast<uint32_t>(g_console.rowBytes) + g_console.column * 2u;
  uint32_t start = Offset(bytes);
  uint32_t from = start;
  uint32_t word = static_cast<uint32_t>(attr) << 8;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n"
      "1:\n\t"
      "lodsb\n\t"
      "cmpb $13, %%al\n\t"
      "jbe 3f\n"
      "2:\n\t"
      "stosw\n\t"
      "loop 1b\n\t"
      "jmp 5f\n"
      "3:\n\t"  // 13 or below: of those, 7, 8, 10 and 13 are the controls
      "cmpb $7, %%al\n\t"
      "jb 2b\n\t"
      "cmpb $9, %%al\n\t"
      "jb 4f\n\t"
      "je 2b\n\t"
      "cmpb $10, %%al\n\t"
      "je 4f\n\t"
      "cmpb $13, %%al\n\t"
      "jne 2b\n"
      "4:\n\t"  // the control is left for the caller
      "decl %%esi\n"
      "5:\n\t"
      "popw %%es"
      : "+S"(from), "+D"(cell), "+c"(n), "+a"(word)
      : [segment] "d"(static_cast<uint32_t>(g_console.segment))
      : "memory", "cc");
  return from - start;
}

// The first of the bytes from p to end that is below low (at most 128), or
// end: four bytes to a test while none of them is.
const uint8_t* SkipNotBelow(const uint8_t* p, const uint8_t* end, uint32_t low) {
  const uint32_t ones = 0x01010101u;
  while (end - p >= 4) {
    uint32_t x;
    __builtin_memcpy(&x, p, 4);
    if ((x - ones * low) & ~x & 0x80808080u) break;
    p += 4;
  }
  while (p < end && *p >= low) ++p;
  return p;
}

// Copies the bytes from src to dst up to the first that is below 32, at
// most n of them, and returns how many it copied: four bytes to a test and
// a string move while none of them is, then one at a time.
uint32_t CopyPrintable(uint8_t* dst, const uint8_t* src, uint32_t n) {
  const uint8_t* from = src;
  uint32_t words = n >> 2;
  uint32_t t;
  asm volatile(
      "jcxz 3f\n"
      "1:\n\t"
      "movl (%%si), %%edx\n\t"
      "leal -0x20202020(%%edx), %[t]\n\t"
      "notl %%edx\n\t"
      "andl %%edx, %[t]\n\t"
      "testl $0x80808080, %[t]\n\t"
      "jnz 2f\n\t"
      "movsl\n\t"
      "loop 1b\n"
      "3:\n\t"
      "movl %[n], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "jz 6f\n\t"
      "jmp 4f\n"
      "2:\n\t"  // a byte below 32 among these four: find it one at a time
      "movl $4, %%ecx\n"
      "4:\n\t"
      "lodsb\n\t"
      "cmpb $32, %%al\n\t"
      "jb 5f\n\t"
      "stosb\n\t"
      "loop 4b\n\t"
      "jmp 6f\n"
      "5:\n\t"
      "decl %%esi\n"
      "6:"
      : "+S"(src), "+D"(dst), "+c"(words), [t] "=&r"(t)
      : [n] "m"(n)
      : "eax", "edx", "memory", "cc");
  return static_cast<uint32_t>(src - from);
}

// How many of the n bytes at bytes come before the first console control.
uint32_t GlyphRun(const uint8_t* bytes, uint32_t n) {
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + n;
  for (;;) {
    p = SkipNotBelow(p, end, CarriageReturn + 1);
    if (p == end || IsControl(*p)) return static_cast<uint32_t>(p - bytes);
    ++p;
  }
}

// One glyph through the BIOS: a screen that is not in a text mode.
void PutBiosGlyph(uint8_t byte, uint8_t attr) {
  SetCursor();
  DosRegs r = Regs(0x0900u | byte);
  r.bx = static_cast<uint32_t>(g_console.page) << 8 | attr;
  r.cx = 1;
  Video(r);
}

void PutControl(uint8_t byte, uint8_t attr) {
  switch (byte) {
    case Bell: {
      DosRegs r = Regs(0x0E07);  // teletype output of 7: the BIOS beeps
      r.bx = static_cast<uint32_t>(g_console.page) << 8;
      Video(r);
      return;
    }
    case Backspace:
      if (g_console.column > 0) --g_console.column;
      return;
    case CarriageReturn:
      g_console.column = 0;
      return;
    default:  // LineFeed
      NextLine(attr);
      return;
  }
}

void WriteScreen(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  uint32_t i = 0;
  while (i < n) {
    if (IsControl(bytes[i])) {
      PutControl(bytes[i++], attr);
      continue;
    }
    // The glyphs up to the next control or the end of the row.
    uint32_t room = static_cast<uint32_t>(Width - g_console.column);
    uint32_t most = n - i < room ? n - i : room;
    if (g_console.textMode) {
      uint32_t k = PutCells(bytes + i, most, attr);
      g_console.column = static_cast<uint8_t>(g_console.column + k);
      i += k;
    } else {
      uint32_t end = i + GlyphRun(bytes + i, most);
      for (; i < end; ++i) {
        PutBiosGlyph(bytes[i], attr);
        ++g_console.column;
      }
    }
    if (g_console.column >= Width) {
      g_console.column = 0;
      NextLine(attr);
    }
  }
}

// The run loops below read a run's fields at these offsets.
static_assert(sizeof(ConsoleRun) == 12 && __builtin_offsetof(ConsoleRun, n) == 4 &&
              __builtin_offsetof(ConsoleRun, attr) == 8);

// Puts the runs from run on (up to end) into the cells of the current row
// from the cursor on, each in its attribute, as long as each ends before the
// row does: their glyphs, backspaces and CRs, and the board's erased dot as
// the blank it leaves. Returns 0 when all are done; else what is left of the
// run it stopped in (the one before run), at bytes: all of a run that
// reaches the row's end, or the rest from a bell or line feed on. One pass
// of string loads and stores over all of them, the cursor's column kept as
// the cell's offset: a few instructions a run instead of a call of
// PutCells and its setting up for each. A run's glyphs go four at a time
// (a test of the four, then a load and a store per cell) while none of the
// four is below 14.
uint32_t PutRowRuns(const ConsoleRun*& run, const ConsoleRun* end, const uint8_t*& bytes) {
  const uint32_t rowStart = g_console.pageStart + g_console.row * static_cast<uint32_t>(g_console.rowBytes);
  const uint32_t rowEnd = rowStart + 2 * Width;
  const uint16_t segment = g_console.segment;
  uint32_t cell = rowStart + g_console.column * 2u;
  const ConsoleRun* r = run;
  const uint8_t* from;
  uint32_t n, word, t, rest;
  asm volatile(
      "movw %[segment], %%es\n"
      "1:\n\t"  // the next run
      "xorl %%ecx, %%ecx\n\t"
      "cmpl %[end], %%ebx\n\t"
      "je 9f\n\t"
      "movl (%%bx), %%esi\n\t"
      "movl 4(%%bx), %%ecx\n\t"
      "movb 8(%%bx), %%ah\n\t"
      "addl $12, %%ebx\n\t"
      "movl %[rowEnd], %%edx\n\t"
      "subl %%edi, %%edx\n\t"
      "shrl $1, %%edx\n\t"
      "cmpl %%edx, %%ecx\n\t"
      "jae 9f\n\t"  // it reaches the row's end
      "jcxz 1b\n\t"
      "cmpl $4, %%ecx\n\t"
      "jb 2f\n\t"
      "jne 10f\n\t"
      "cmpl %[dot], (%%si)\n\t"
      "jne 10f\n\t"
      "movb $32, %%al\n\t"  // the blank in the dot's cell; the column stays
      "movw %%ax, %%es:(%%di)\n\t"
      "jmp 1b\n"
      "10:\n\t"  // four at a time while none of the four is below 14
      "movl %%ecx, %[rest]\n\t"
      "shrl $2, %%ecx\n"
      "11:\n\t"
      "movl (%%si), %%edx\n\t"
      "subl $0x0E0E0E0E, %%edx\n\t"
      "orl (%%si), %%edx\n\t"
      "xorl (%%si), %%edx\n\t"
      "testl $0x80808080, %%edx\n\t"
      "jnz 12f\n\t"
      "lodsb\n\t"
      "stosw\n\t"
      "lodsb\n\t"
      "stosw\n\t"
      "lodsb\n\t"
      "stosw\n\t"
      "lodsb\n\t"
      "stosw\n\t"
      "loop 11b\n\t"
      "movl %[rest], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "jnz 2f\n\t"
      "jmp 1b\n"
      "12:\n\t"  // a byte below 14 among these four: the rest one at a time
      "shll $2, %%ecx\n\t"
      "movl %[rest], %%edx\n\t"
      "andl $3, %%edx\n\t"
      "addl %%edx, %%ecx\n"
      "2:\n\t"
      "lodsb\n\t"
      "cmpb $13, %%al\n\t"
      "jbe 4f\n"
      "3:\n\t"
      "stosw\n\t"
      "loop 2b\n\t"
      "jmp 1b\n"
      "4:\n\t"  // 13 or below: of those, 7, 8, 10 and 13 are the controls
      "je 5f\n\t"
      "cmpb $8, %%al\n\t"
      "je 6f\n\t"
      "cmpb $7, %%al\n\t"
      "je 8f\n\t"
      "cmpb $10, %%al\n\t"
      "jne 3b\n"
      "8:\n\t"  // a bell or a line feed: left for the caller
      "decl %%esi\n\t"
      "jmp 9f\n"
      "5:\n\t"  // CR: the row's first cell
      "movl %[rowStart], %%edi\n\t"
      "decl %%ecx\n\t"  // (too far back for LOOP)
      "jnz 2b\n\t"
      "jmp 1b\n"
      "6:\n\t"  // backspace: one cell left, not past the first
      "cmpl %[rowStart], %%edi\n\t"
      "je 7f\n\t"
      "subl $2, %%edi\n"
      "7:\n\t"
      "decl %%ecx\n\t"
      "jnz 2b\n\t"
      "jmp 1b\n"
      "9:\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : "+b"(r), "=&S"(from), "=&c"(n), "+D"(cell), "=&a"(word), "=&d"(t), [rest] "=m"(rest)
      : [end] "m"(end), [rowEnd] "m"(rowEnd), [rowStart] "m"(rowStart), [segment] "m"(segment),
        [dot] "i"(ErasedDotWord)
      : "memory", "cc");
  g_console.column = static_cast<uint8_t>((cell - rowStart) / 2);
  run = r;
  bytes = from;
  return n;
}

void WriteOut(const uint8_t* bytes, uint32_t n) {
  // A console that cannot take output loses it: it never fails the program.
  // A write cut short (a full disk) can leave the file ending inside a line.
  DosRegs r = Regs(0x4000);
  r.bx = 1;
  r.cx = n;
  r.dx = Offset(bytes);
  if (Dos(r)) return;
  uint32_t written = r.ax & 0xFFFF;
  if (written > 0 && written <= n) g_console.outMidLine = bytes[written - 1] != LineFeed;
}

// Writes out the lines waiting; the row being built moves to the start.
void FlushOut() {
  if (g_console.outLen == 0) return;
  WriteOut(g_out, static_cast<uint32_t>(g_console.outLen));
  __builtin_memmove(g_out, Row(), Width);
  g_console.outLen = 0;
}

// Blanks the row being built: a string store of four blanks at a time.
void BlankLine() {
  static_assert(Width % 4 == 0);
  uint8_t* row = Row();
  uint32_t words = Width / 4;
  asm volatile("rep stosl" : "+D"(row), "+c"(words) : "a"(0x20202020u) : "memory");
  g_console.rowTouched = false;
}

// Plain: the row as the screen shows it, trailing blanks left out, CR LF,
// where it stands; the next row is begun after it.
void EmitLine() {
  // A string scan down from the last column over the blanks.
  uint32_t count = Width;
  uint8_t* row = Row();
  const uint8_t* last = row + Width - 1;
  bool blank;
  asm volatile("std\n\trepe scasb\n\tcld"
               : "=@ccz"(blank), "+D"(last), "+c"(count)
               : "a"(static_cast<uint32_t>(' '))
               : "memory");
  int end = static_cast<int>(count) + (blank ? 0 : 1);
  row[end] = CarriageReturn;
  row[end + 1] = LineFeed;
  g_console.outLen += end + 2;
  if (g_console.outLen + RowRoom > OutSize) FlushOut();
  BlankLine();
}

// The line controls of a redirected console: a backspace moves back, a CR
// to the line's start, an LF puts the line out. False for any other byte.
bool TakeLineControl(uint8_t byte, uint32_t& column) {
  if (byte == Backspace) {
    if (column > 0) --column;
  } else if (byte == CarriageReturn) {
    column = 0;
  } else if (byte == LineFeed) {
    EmitLine();
  } else {
    return false;
  }
  return true;
}

void WritePlain(const uint8_t* bytes, uint32_t n) {
  uint32_t column = g_console.column;
  while (n > 0) {
    uint8_t byte = *bytes;
    if (byte < 32) {
      ++bytes;
      --n;
      if (!TakeLineControl(byte, column) && byte != Bell) {  // no bell in a file
        // Other control bytes would act on whatever shows the file later;
        // the screen shows their glyphs, the file a blank.
        Row()[column++] = ' ';
        g_console.rowTouched = true;
        if (column >= Width) {
          EmitLine();
          column = 0;
        }
      }
      continue;
    }
    // The printable bytes up to the next lower one go in as they are.
    uint32_t room = Width - column;
    uint32_t k = CopyPrintable(Row() + column, bytes, n < room ? n : room);
    column += k;
    bytes += k;
    n -= k;
    g_console.rowTouched = true;
    if (column >= Width) {
      EmitLine();
      column = 0;
    }
  }
  g_console.column = static_cast<uint8_t>(column);
}

// Plain: puts the runs from run on (up to end) into the row being built
// from the column on, as long as each ends before the row does: their
// glyphs, backspaces and CRs, and the board's erased dot as the blank it
// leaves. Returns 0 when all are done; else what is left of the run it
// stopped in (the one before run), at bytes: all of a run that reaches the
// row's end, or the rest from a byte below 32 other than those on. The
// glyphs between two such bytes go four to a test and a string move while
// none of the four is below 32.
uint32_t PutLineRuns(const ConsoleRun*& run, const ConsoleRun* end, const uint8_t*& bytes) {
  const uint32_t lineStart = Offset(Row());
  const uint32_t lineEnd = lineStart + Width;
  uint32_t at = lineStart + g_console.column;
  const ConsoleRun* r = run;
  const uint8_t* from;
  uint32_t n, rest, t, u;
  asm volatile(
      "1:\n\t"  // the next run
      "xorl %%ecx, %%ecx\n\t"
      "cmpl %[end], %%ebx\n\t"
      "je 9f\n\t"
      "movl (%%bx), %%esi\n\t"
      "movl 4(%%bx), %%ecx\n\t"
      "addl $12, %%ebx\n\t"
      "movl %[lineEnd], %[t]\n\t"
      "subl %%edi, %[t]\n\t"
      "cmpl %[t], %%ecx\n\t"
      "jae 9f\n\t"  // it reaches the row's end
      "jcxz 1b\n\t"
      "cmpl $4, %%ecx\n\t"
      "jne 2f\n\t"
      "cmpl %[dot], (%%si)\n\t"
      "jne 2f\n\t"
      "movb $32, (%%di)\n\t"  // the blank in the dot's place; the column stays
      "movb $1, %[touched]\n\t"
      "jmp 1b\n"
      "2:\n\t"  // the rest of the run: CX bytes, at least one
      "movb (%%si), %%al\n\t"
      "cmpb $32, %%al\n\t"
      "jb 5f\n\t"
      "movb $1, %[touched]\n\t"
      "movl %%ecx, %[rest]\n\t"
      "shrl $2, %%ecx\n\t"
      "jcxz 4f\n"
      "3:\n\t"
      "movl (%%si), %[t]\n\t"
      "leal -0x20202020(%[t]), %[u]\n\t"
      "notl %[t]\n\t"
      "andl %[t], %[u]\n\t"
      "testl $0x80808080, %[u]\n\t"
      "jnz 31f\n\t"
      "movsl\n\t"
      "loop 3b\n"
      "4:\n\t"
      "movl %[rest], %%ecx\n\t"
      "andl $3, %%ecx\n\t"
      "jnz 32f\n\t"
      "jmp 1b\n"
      "31:\n\t"  // a byte below 32 among these four: one at a time
      "shll $2, %%ecx\n\t"
      "movl %[rest], %[t]\n\t"
      "andl $3, %[t]\n\t"
      "addl %[t], %%ecx\n"
      "32:\n\t"
      "lodsb\n\t"
      "cmpb $32, %%al\n\t"
      "jb 33f\n\t"
      "stosb\n\t"
      "loop 32b\n\t"
      "jmp 1b\n"
      "33:\n\t"
      "decl %%esi\n\t"
      "jmp 2b\n"
      "5:\n\t"  // below 32: a CR or a backspace here, any other the caller's
      "cmpb $13, %%al\n\t"
      "je 6f\n\t"
      "cmpb $8, %%al\n\t"
      "jne 9f\n\t"
      "cmpl %[lineStart], %%edi\n\t"  // backspace: one column left, not past the first
      "je 7f\n\t"
      "decl %%edi\n\t"
      "jmp 7f\n"
      "6:\n\t"
      "movl %[lineStart], %%edi\n"
      "7:\n\t"
      "incl %%esi\n\t"
      "decl %%ecx\n\t"  // (too far back for LOOP)
      "jnz 2b\n\t"
      "jmp 1b\n"
      "9:"
      : "+b"(r), "=&S"(from), "=&c"(n),
        "+D"(at), [t] "=&a"(t), [u] "=&d"(u), [rest] "=m"(rest), [touched] "+m"(g_console.rowTouched)
      : [end] "m"(end), [lineEnd] "m"(lineEnd), [lineStart] "m"(lineStart), [dot] "i"(ErasedDotWord)
      : "memory", "cc");
  g_console.column = static_cast<uint8_t>(at - lineStart);
  run = r;
  bytes = from;
  return n;
}

// The video memory of the page shown, when the screen is in a text mode:
// modes 0-3 are colour text (B800h), 7 monochrome text (B000h).
void FindVideoMemory(uint8_t mode) {
  g_console.textMode = mode <= 3 || mode == 7;
  g_console.segment = mode == 7 ? 0xB000 : 0xB800;
  uint16_t columns = BiosWord(0x4A);
  g_console.rowBytes = static_cast<uint16_t>((columns == 0 ? Width : columns) * 2);
  g_console.pageStart = static_cast<uint16_t>(BiosWord(0x4C) * g_console.page);
}

void Start() {
  if (g_console.started) return;
  g_console.started = true;
  uint32_t info = DeviceInfo(1);
  // Bit 7: a device; bit 1: the console's output.
  g_console.plain = (info & 0x82) != 0x82;
  if (g_console.plain) {
    BlankLine();
    return;
  }
  DosRegs r = Regs(0x0F00);  // video mode: AL the mode, BH the page shown
  Video(r);
  g_console.page = static_cast<uint8_t>(r.bx >> 8);
  FindVideoMemory(static_cast<uint8_t>(r.ax & 0x7F));
  // Rows less one, kept by EGA and later BIOSes; older ones have 25.
  uint8_t lastRow = BiosByte(0x84);
  g_console.rows = static_cast<uint8_t>(lastRow >= 24 && lastRow < 100 ? lastRow + 1 : 25);
  r = Regs(0x0300);  // cursor position
  r.bx = static_cast<uint32_t>(g_console.page) << 8;
  Video(r);
  g_console.row = static_cast<uint8_t>(r.dx >> 8);
  g_console.column = static_cast<uint8_t>(r.dx & 0xFF);
  if (g_console.row >= g_console.rows) g_console.row = static_cast<uint8_t>(g_console.rows - 1);
  if (g_console.column >= Width) g_console.column = Width - 1;
  r = Regs(0x1003);  // bit 7 of an attribute is blink, not bright background
  r.bx = 1;
  Video(r);
}

}  // namespace

uint8_t DosConsoleStart() {
  Start();
  if (g_console.plain) return 7;
  DosRegs r = Regs(0x0800);  // the character and attribute under the cursor
  r.bx = static_cast<uint32_t>(g_console.page) << 8;
  Video(r);
  return static_cast<uint8_t>(r.ax >> 8);
}

void DosConsoleClear(uint8_t attr) {
  Start();
  g_console.column = 0;
  if (g_console.plain) {
    BlankLine();
    return;
  }
  DosRegs r = Regs(0x0600);  // AL = 0: blank the whole window
  r.bx = static_cast<uint32_t>(attr) << 8;
  r.dx = static_cast<uint32_t>(g_console.rows - 1) << 8 | (Width - 1);
  Video(r);
  g_console.row = 0;
  SetCursor();
}

void DosConsoleWrite(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  Start();
  if (g_console.plain) {
    WritePlain(bytes, n);
  } else {
    WriteScreen(bytes, n, attr);
    SetCursor();
  }
}

// The cursor is set once, after the last run.
void DosConsoleWriteRuns(const ConsoleRun* runs, uint32_t count) {
  Start();
  const ConsoleRun* run = runs;
  const ConsoleRun* end = runs + count;
  if (g_console.plain) {
    // Runs that end before the row does go straight in: their glyphs, the
    // backspaces and CRs among them and the board's erased dots; WritePlain
    // takes a run that reaches the row's end, and the rest of one from its
    // first other byte below 32 on (a line feed puts the line out).
    while (run != end) {
      const uint8_t* bytes;
      uint32_t n = PutLineRuns(run, end, bytes);
      if (n == 0) break;
      if (n == 1 && *bytes == LineFeed) {  // a line's end, the commonest stop
        EmitLine();
        continue;
      }
      WritePlain(bytes, n);
    }
    return;
  }
  while (run != end) {
    // Likewise on a text screen: what ends before the row does goes
    // straight into its cells; WriteScreen takes the rest of a run from a
    // bell or line feed on, and a run that reaches the row's end.
    const uint8_t* bytes;
    uint32_t n;
    if (g_console.textMode) {
      n = PutRowRuns(run, end, bytes);
      if (n == 0) break;
      if (n == 1 && *bytes == LineFeed) {  // a line's end, the commonest stop
        NextLine(run[-1].attr);
        continue;
      }
    } else {
      bytes = run->bytes;
      n = run->n;
      ++run;
    }
    WriteScreen(bytes, n, run[-1].attr);
  }
  SetCursor();
}

void DosConsoleFlush() {
  if (g_console.started && g_console.plain) FlushOut();
}

void DosConsoleWaitForKey() {
  Start();
  DosConsoleFlush();
  uint32_t info = DeviceInfo(0);
  if ((info & 0x81) == 0x81) {  // standard input is the console's keyboard
    DosRegs r = Regs(0x0000);
    Keyboard(r);
    return;
  }
  uint8_t b;
  DosRegs r = Regs(0x3F00);
  r.bx = 0;
  r.cx = 1;
  r.dx = Offset(&b);
  Dos(r);
}

void DosConsoleFinish() {
  if (g_console.started && g_console.plain && g_console.rowTouched) EmitLine();
  DosConsoleFlush();
}

// The report (ASCII with its CR LF) on a line of its own, which schedules
// search for: on the screen in light grey, after a line end when the cursor
// is not in the first column; in a file unwrapped, so that it stays one line
// of the log, after the row being written and after a line end when the file
// ends inside a line.
void DosReport(const Str& text) {
  static const uint8_t lineEnd[2] = {CarriageReturn, LineFeed};
  Start();
  uint32_t n = static_cast<uint32_t>(Length(text));
  if (!g_console.plain) {
    if (g_console.column != 0) DosConsoleWrite(lineEnd, 2, 7);
    DosConsoleWrite(text.ch, n, 7);
    return;
  }
  if (g_console.rowTouched) EmitLine();
  g_console.column = 0;
  FlushOut();
  if (g_console.outMidLine) WriteOut(lineEnd, 2);
  WriteOut(text.ch, n);
}
