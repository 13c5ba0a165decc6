// The board's DOS paths as native Windows paths (see paths_win32.h).
#include "paths_win32.h"

#include "../cp437.h"

namespace {

// A full path longer than this is passed on in the extended form, leaving
// room for the name of a replacement's temporary file beside it.
constexpr DWORD LongPath = 200;

bool StartsWith(const wchar_t* s, const wchar_t* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (*s != *prefix) return false;
  return true;
}

}  // namespace

wchar_t Win32CharOf(uint8_t byte) {
  if (byte < 0x80) return static_cast<wchar_t>(byte);
  return static_cast<wchar_t>(Cp437Glyphs[byte]);
}

uint8_t Win32ByteOf(wchar_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  for (int b = 0x80; b < 0x100; ++b)
    if (Cp437Glyphs[b] == c) return static_cast<uint8_t>(b);
  return '?';
}

DWORD Win32Length(const wchar_t* s) {
  DWORD n = 0;
  while (s[n] != 0) ++n;
  return n;
}

bool Win32Append(wchar_t* s, const wchar_t* add) {
  DWORD at = Win32Length(s);
  DWORD n = Win32Length(add);
  if (at + n >= Win32PathCapacity) return false;
  for (DWORD i = 0; i <= n; ++i) s[at + i] = add[i];
  return true;
}

DWORD Win32FullPath(const Str& path, wchar_t* out) {
  out[0] = 0;
  const int n = Length(path);
  if (n == 0) return ERROR_FILE_NOT_FOUND;
  wchar_t given[256];
  for (int i = 0; i < n; ++i) {
    const uint8_t b = path.ch[i];
    if (b == 0) return ERROR_INVALID_NAME;
    given[i] = b == '/' ? L'\\' : Win32CharOf(b);
  }
  given[n] = 0;

  wchar_t full[Win32PathCapacity];
  const DWORD len = GetFullPathNameW(given, Win32PathCapacity, full, nullptr);
  if (len == 0) return GetLastError();
  if (len >= Win32PathCapacity) return ERROR_FILENAME_EXCED_RANGE;

  // Devices (\\.\NUL) and paths already in the extended form stay as they
  // are; a long drive path becomes \\?\C:\..., a long network path
  // \\?\UNC\server\share\...
  const wchar_t* prefix = L"";
  const wchar_t* rest = full;
  if (len > LongPath && !StartsWith(full, L"\\\\?\\") && !StartsWith(full, L"\\\\.\\")) {
    if (StartsWith(full, L"\\\\")) {
      prefix = L"\\\\?\\UNC\\";
      rest = full + 2;
    } else {
      prefix = L"\\\\?\\";
    }
  }
  if (!Win32Append(out, prefix) || !Win32Append(out, rest)) {
    out[0] = 0;
    return ERROR_FILENAME_EXCED_RANGE;
  }
  return 0;
}
