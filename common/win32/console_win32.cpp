// The Win32 console: the board's colour text screen in a Windows console
// window (or in a file or pipe when standard output is redirected, as in a
// nightly event batch) and the keyboard on standard input.
//
// The console's own colour attributes are the DOS ones, bit for bit
// (foreground bits 0-3, background 4-6), so they are set as they are. Bit 7,
// blink on DOS, is the bright-background bit of a Windows console: a blinking
// text shows steadily on the bright form of its background. Every byte is
// shown as its code page 437 glyph, control bytes included, written as UTF-16
// so that the console's own code page does not matter; the four console
// controls (7 rings, 8 back one column, 13 to the first column, 10 one line
// down in the same column) move the cursor as on DOS. Lines are 80 columns
// wide whatever the width of the window.
//
// Redirected, the console is the same plain UTF-8 text as on POSIX hosts, one
// line per screen line, through the same pure screen model.
#include <stdlib.h>

#include "../board_bytes.h"
#include "../cp437.h"
#include "../screen/screen_render.h"
#include "host_win32.h"

namespace {

bool g_started;
bool g_isConsole;  // standard output is a console window
HANDLE g_out = INVALID_HANDLE_VALUE;

// A console: its colours and mode at the start, put back at the end.
WORD g_originalAttr = 7;
DWORD g_originalMode;
bool g_attrSet;  // the console's attribute was set to g_shownAttr
WORD g_shownAttr;
int g_column;  // 0-79: where the next glyph lands on the 80-column screen

// Glyphs waiting to be written in one call, all in one attribute.
wchar_t g_run[ScreenWidth];
int g_runLength;
uint8_t g_runAttr;

// Redirected: the plain screen model.
ScreenModel g_screen;

// Writes every byte to the redirected standard output. Output that cannot
// be written (a closed pipe) is lost: console output never fails the program.
void WriteAll(const uint8_t* p, uint32_t n) {
  if (g_out == nullptr || g_out == INVALID_HANDLE_VALUE) return;
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(g_out, p, n, &w, nullptr) || w == 0) return;
    ScreenNoteWritten(g_screen, p, w);
    p += w;
    n -= w;
  }
}

void FlushPlain() {
  if (g_screen.outLen > 0) WriteAll(g_screen.out, g_screen.outLen);
  g_screen.outLen = 0;
}

void SetAttribute(WORD attr) {
  if (g_attrSet && g_shownAttr == attr) return;
  SetConsoleTextAttribute(g_out, attr);
  g_attrSet = true;
  g_shownAttr = attr;
}

void FlushRun() {
  if (g_runLength == 0) return;
  SetAttribute(g_runAttr);
  DWORD written = 0;
  WriteConsoleW(g_out, g_run, static_cast<DWORD>(g_runLength), &written, nullptr);
  g_runLength = 0;
}

bool Cursor(CONSOLE_SCREEN_BUFFER_INFO* info) { return GetConsoleScreenBufferInfo(g_out, info) != 0; }

void MoveTo(SHORT x, SHORT y) {
  COORD at;
  at.X = x;
  at.Y = y;
  SetConsoleCursorPosition(g_out, at);
}

// One line down, to column x: at the last line of the buffer the buffer
// scrolls up by one line first.
void LineDown(SHORT x) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Cursor(&info)) return;
  if (info.dwCursorPosition.Y + 1 < info.dwSize.Y) {
    MoveTo(x, static_cast<SHORT>(info.dwCursorPosition.Y + 1));
    return;
  }
  DWORD written = 0;
  WriteConsoleW(g_out, L"\n", 1, &written, nullptr);
  MoveTo(x, static_cast<SHORT>(info.dwSize.Y - 1));
}

// After the 80th column comes the next line. A console exactly 80 columns
// wide has gone there by itself.
void EndOfScreenLine() {
  FlushRun();
  g_column = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (Cursor(&info) && info.dwCursorPosition.X == 0) return;
  LineDown(0);
}

void PutConsole(uint8_t byte, uint8_t attr) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  switch (byte) {
    case Bell: {
      FlushRun();
      DWORD written = 0;
      WriteConsoleW(g_out, L"\a", 1, &written, nullptr);
      return;
    }
    case Backspace:
      FlushRun();
      if (g_column > 0 && Cursor(&info) && info.dwCursorPosition.X > 0) {
        MoveTo(static_cast<SHORT>(info.dwCursorPosition.X - 1), info.dwCursorPosition.Y);
        --g_column;
      }
      return;
    case CarriageReturn:
      FlushRun();
      if (Cursor(&info)) MoveTo(0, info.dwCursorPosition.Y);
      g_column = 0;
      return;
    case LineFeed:
      FlushRun();
      if (Cursor(&info)) LineDown(info.dwCursorPosition.X);
      return;
    default:
      break;
  }
  if (g_runLength > 0 && g_runAttr != attr) FlushRun();
  g_runAttr = attr;
  g_run[g_runLength++] = static_cast<wchar_t>(Cp437Glyphs[byte]);
  if (++g_column >= ScreenWidth) EndOfScreenLine();
}

// Ctrl-C, Ctrl-Break, a closed window, a logoff: the program ends as the
// system says, leaving the console's colours and no temporary file behind.
BOOL WINAPI OnControl(DWORD) {
  Win32AbandonUnfinishedFiles(/*closeHandles=*/false);
  if (g_isConsole) SetConsoleTextAttribute(g_out, g_originalAttr);
  return FALSE;
}

void FinishAtExit() { Win32ConsoleFinish(); }

void EnsureStarted() {
  if (g_started) return;
  g_started = true;
  g_out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  g_isConsole = g_out != nullptr && g_out != INVALID_HANDLE_VALUE && GetConsoleMode(g_out, &mode) != 0;
  if (g_isConsole) {
    g_originalMode = mode;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (Cursor(&info)) {
      g_originalAttr = info.wAttributes;
      g_column = info.dwCursorPosition.X < ScreenWidth ? info.dwCursorPosition.X : ScreenWidth - 1;
    }
    SetConsoleMode(g_out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  } else {
    ScreenStart(g_screen, ScreenMode::Plain);
  }
  SetConsoleCtrlHandler(OnControl, TRUE);
  atexit(FinishAtExit);  // a program that returns from main still flushes
}

bool IsModifierKey(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Win32ConsoleFlush() {
  if (!g_started) return;
  if (g_isConsole)
    FlushRun();
  else
    FlushPlain();
}

uint8_t Win32ConsoleStart() {
  EnsureStarted();
  if (!g_isConsole) return 7;  // light grey on black, as DOS starts
  // The attribute of the cell under the cursor, as DOS starts from.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Cursor(&info)) return 7;
  WORD attr = info.wAttributes;
  DWORD n = 0;
  WORD cell = 0;
  if (ReadConsoleOutputAttribute(g_out, &cell, 1, info.dwCursorPosition, &n) && n == 1) attr = cell;
  return static_cast<uint8_t>(attr & 0x7F);
}

void Win32ConsoleClear(uint8_t attr) {
  EnsureStarted();
  if (!g_isConsole) {
    if (!ScreenHasRoom(g_screen)) FlushPlain();
    ScreenClear(g_screen, attr);
    FlushPlain();
    return;
  }
  FlushRun();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (Cursor(&info)) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD origin;
    origin.X = 0;
    origin.Y = 0;
    DWORD n = 0;
    FillConsoleOutputCharacterW(g_out, L' ', cells, origin, &n);
    FillConsoleOutputAttribute(g_out, attr, cells, origin, &n);
  }
  MoveTo(0, 0);
  SetAttribute(attr);
  g_column = 0;
}

void Win32ConsoleWrite(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  EnsureStarted();
  if (g_isConsole) {
    for (uint32_t i = 0; i < n; ++i) PutConsole(bytes[i], attr);
    FlushRun();
    return;
  }
  bool lineEnd = false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!ScreenHasRoom(g_screen)) FlushPlain();
    ScreenPut(g_screen, bytes[i], attr);
    if (bytes[i] == LineFeed || bytes[i] == CarriageReturn) lineEnd = true;
  }
  if (lineEnd) FlushPlain();
}

void Win32ConsoleWriteRuns(const ConsoleRun* runs, uint32_t count) {
  for (uint32_t r = 0; r < count; ++r) Win32ConsoleWrite(runs[r].bytes, runs[r].n, runs[r].attr);
}

void Win32ConsoleWaitForKey() {
  EnsureStarted();
  Win32ConsoleFlush();
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) {
    // A file or pipe: one byte, or its end at once.
    uint8_t b;
    DWORD got = 0;
    ReadFile(in, &b, 1, &got, nullptr);
    return;
  }
  // A console keyboard: the next key pressed (not a shift key alone, and not
  // a key's release, such as that of the Enter that started the program).
  for (;;) {
    INPUT_RECORD rec;
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &rec, 1, &got) || got == 0) return;
    if (rec.EventType == KEY_EVENT && rec.Event.KeyEvent.bKeyDown &&
        !IsModifierKey(rec.Event.KeyEvent.wVirtualKeyCode))
      return;
  }
}

void Win32ConsoleFinish() {
  if (!g_started) return;
  if (g_isConsole) {
    FlushRun();
    SetConsoleTextAttribute(g_out, g_originalAttr);
    g_attrSet = false;
    SetConsoleMode(g_out, g_originalMode);
    return;
  }
  FlushPlain();
  ScreenFinish(g_screen);
  FlushPlain();
}

void Win32ConsoleReport(const Str& text) {
  EnsureStarted();
  const uint32_t n = static_cast<uint32_t>(Length(text));
  if (g_isConsole) {
    // A line of its own, as the screen model gives the redirected report.
    if (g_column != 0) {
      static const uint8_t lineEnd[2] = {CarriageReturn, LineFeed};
      Win32ConsoleWrite(lineEnd, 2, 7);
    }
    Win32ConsoleWrite(text.ch, n, 7);
    return;
  }
  FlushPlain();
  ScreenPutUnwrappedLine(g_screen, text.ch, n);
  FlushPlain();
}
