// The Win32 clock, current directory, run-time error report and process exit.
#include "host_win32.h"
#include "paths_win32.h"

HostDate Win32Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return HostDate{now.wYear, now.wMonth, now.wDay};
}

void Win32Pause(uint32_t ms) {
  Win32ConsoleFlush();  // what was written shows before the wait
  Sleep(ms);
}

// The current directory is a DOS path on Windows already: its drive, as
// Z:\tmp\board, or a network path (\\server\share\board), in code page 437.
// One that cannot be told, or is longer than a text holds, shows as the root
// of the current drive.
Str Win32CurrentDirectory() {
  wchar_t path[Win32PathCapacity];
  Str dir;
  dir.len = 0;
  DWORD n = GetCurrentDirectoryW(Win32PathCapacity, path);
  const wchar_t* p = path;
  if (n >= 4 && p[0] == L'\\' && p[1] == L'\\' && p[2] == L'?' && p[3] == L'\\') {
    p += 4;  // the extended form of a long path
    n -= 4;
  }
  if (n == 0 || n > 255 || n >= Win32PathCapacity) {
    dir.ch[0] = '\\';
    dir.len = 1;
    return dir;
  }
  for (DWORD i = 0; i < n; ++i) dir.ch[dir.len++] = Win32ByteOf(p[i]);
  return dir;
}

// The report is ASCII with its CR LF, but may quote a configured path holding
// any byte: through the console it shows those as glyphs, never as controls.
void Win32Report(const Str& text) { Win32ConsoleReport(text); }

void Win32Exit(uint8_t code) {
  Win32AbandonUnfinishedFiles(/*closeHandles=*/true);
  Win32ConsoleFinish();
  ExitProcess(code);
}
