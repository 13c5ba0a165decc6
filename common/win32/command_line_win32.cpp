// The command line of the Win32 build, and plain lines on standard output.
//
// Windows hands a program its command line as one text; CommandLineToArgvW
// splits it by the system's own rules (quotes, backslashes), the program's
// name first. The arguments come to the programs in code page 437, as every
// text they hold, a character outside it as "?".
#include "host_win32.h"
#include "paths_win32.h"
#include "win32_api.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace {

LPWSTR* g_argv;
int g_argc;
bool g_split;

void Split() {
  if (g_split) return;
  g_split = true;
  g_argv = CommandLineToArgvW(GetCommandLineW(), &g_argc);
  if (g_argv == nullptr) g_argc = 0;
}

}  // namespace

uint8_t Win32ArgumentCount() {
  Split();
  if (g_argc < 2) return 0;
  return static_cast<uint8_t>(g_argc - 1 > 255 ? 255 : g_argc - 1);
}

Str Win32Argument(uint8_t index) {
  Str s;
  s.len = 0;
  if (index >= Win32ArgumentCount()) return s;
  for (const wchar_t* p = g_argv[index + 1]; *p != 0 && s.len < 255; ++p) s.ch[s.len++] = Win32ByteOf(*p);
  return s;
}

// A console shows the line's glyphs; a file or pipe gets them in UTF-8, as
// the redirected console's text. Lines end with CR LF, as Windows' text
// files do. Output that nobody takes is lost: it never fails the program.
uint16_t Win32WriteLine(const Str& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return 0;  // no standard output to take it
  wchar_t wide[258];
  int n = Length(line);
  for (int i = 0; i < n; ++i) wide[i] = Win32CharOf(line.ch[i]);
  wide[n] = L'\r';
  wide[n + 1] = L'\n';
  DWORD mode;
  DWORD written;
  if (GetConsoleMode(out, &mode)) {
    if (!WriteConsoleW(out, wide, static_cast<DWORD>(n + 2), &written, nullptr))
      return Win32FailLast(Win32Step::Write);
    return 0;
  }
  char utf8[258 * 3];
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, n + 2, utf8, sizeof utf8, nullptr, nullptr);
  if (bytes <= 0) return 0;
  if (!WriteFile(out, utf8, static_cast<DWORD>(bytes), &written, nullptr))
    return Win32FailLast(Win32Step::Write);
  // A write that takes fewer bytes than it was given: the disk is full.
  if (written < static_cast<DWORD>(bytes)) return Win32Fail(ERROR_DISK_FULL, Win32Step::Write);
  return 0;
}
