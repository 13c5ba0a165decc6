// The DOS console: the board's colour text screen through the video BIOS
// (INT 10h) and the keyboard through the keyboard BIOS (INT 16h).
//
// The screen is written cell by cell with its attribute byte (function 09h),
// so colours, blink (bit 7) and every byte's glyph show as the board shows
// them, and the console controls act as DOS's own output does: 7 rings, 8
// moves one column left (not past the first), 13 to the first column, 10 one
// line down in the same column, scrolling at the bottom, and after the last
// column comes the next line.
//
// When standard output is not the console (a nightly event batch runs
// "HIDER > EVENT.LOG"), the text goes to that file through DOS instead, one
// line per screen line as the screen would show it, trailing blanks left
// out, each line ended by CR LF and no control byte in it; colours are lost
// there. Likewise the wait for a key reads one byte of standard input when
// that is not the console ("COLORIZ < NUL" does not wait).
#include "dos_calls.h"
#include "host_dos.h"

namespace {

constexpr uint8_t Bell = 7;
constexpr uint8_t Backspace = 8;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CarriageReturn = 13;
constexpr int Width = 80;

struct Console {
  bool started;
  bool plain;          // standard output is a file or a device other than the console
  uint8_t page;        // screen: the video page shown
  uint8_t rows;        // screen: rows on the screen
  uint8_t row, column; // where the next glyph lands
  bool rowTouched;     // plain: a glyph was put in the current row
  uint8_t line[Width + 2];  // plain: the row being built, room for CR LF
};

Console g_console;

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

void PutScreen(uint8_t byte, uint8_t attr) {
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
    case LineFeed:
      NextLine(attr);
      return;
    default:
      break;
  }
  SetCursor();
  DosRegs r = Regs(0x0900u | byte);
  r.bx = static_cast<uint32_t>(g_console.page) << 8 | attr;
  r.cx = 1;
  Video(r);
  if (++g_console.column >= Width) {
    g_console.column = 0;
    NextLine(attr);
  }
}

void WriteOut(const uint8_t* bytes, uint32_t n) {
  // A console that cannot take output loses it: it never fails the program.
  DosRegs r = Regs(0x4000);
  r.bx = 1;
  r.cx = n;
  r.dx = Offset(bytes);
  Dos(r);
}

void BlankLine() {
  for (int i = 0; i < Width; ++i) g_console.line[i] = ' ';
  g_console.rowTouched = false;
}

// Plain: the row as the screen shows it, trailing blanks left out, CR LF.
void EmitLine() {
  int end = Width;
  while (end > 0 && g_console.line[end - 1] == ' ') --end;
  g_console.line[end] = CarriageReturn;
  g_console.line[end + 1] = LineFeed;
  WriteOut(g_console.line, static_cast<uint32_t>(end + 2));
  BlankLine();
}

void PutPlain(uint8_t byte) {
  switch (byte) {
    case Bell:
      return;
    case Backspace:
      if (g_console.column > 0) --g_console.column;
      return;
    case CarriageReturn:
      g_console.column = 0;
      return;
    case LineFeed:
      EmitLine();
      return;
    default:
      break;
  }
  // Other control bytes would act on whatever shows the file later; the
  // screen shows their glyphs, the file a blank.
  g_console.line[g_console.column] = byte < 32 ? ' ' : byte;
  g_console.rowTouched = true;
  if (++g_console.column >= Width) {
    EmitLine();
    g_console.column = 0;
  }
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
  DosRegs r = Regs(0x0F00);  // video mode: BH the page shown
  Video(r);
  g_console.page = static_cast<uint8_t>(r.bx >> 8);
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
  for (uint32_t i = 0; i < n; ++i) {
    if (g_console.plain) {
      PutPlain(bytes[i]);
    } else {
      PutScreen(bytes[i], attr);
    }
  }
  if (!g_console.plain) SetCursor();
}

void DosConsoleWaitForKey() {
  Start();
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
}

// The report (ASCII with its CR LF): on the screen in light grey; in a file
// on a line of its own, unwrapped, so that it stays one line of the log.
void DosReport(const Str& text) {
  Start();
  uint32_t n = static_cast<uint32_t>(Length(text));
  if (!g_console.plain) {
    DosConsoleWrite(text.ch, n, 7);
    return;
  }
  if (g_console.rowTouched) EmitLine();
  g_console.column = 0;
  WriteOut(text.ch, n);
}
