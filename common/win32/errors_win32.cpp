// Win32 error codes as the DOS error numbers that the programs report.
#include "host_win32.h"
#include "paths_win32.h"

// Not in every SDK's headers.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace {

// The Win32 error of the last failing file call, for Win32LastErrorDetail;
// 0 until one fails.
DWORD g_lastError = 0;

}  // namespace

// Many Win32 codes are the DOS numbers themselves (Windows kept them); the
// others fold into the nearest DOS number. ERROR_IO_DEVICE is a write fault
// when writing or flushing and a read fault at every other step, which all
// read the disk.
uint16_t Win32Fail(DWORD err, Win32Step step) {
  g_lastError = err;
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
      return PathNotFound;  // no path to follow
    case ERROR_TOO_MANY_OPEN_FILES:
      return TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_DELETE_PENDING:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
      return AccessDenied;  // also a read-only file and a directory opened as a file
    case ERROR_INVALID_HANDLE:
      return InvalidHandle;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return SharingViolation;  // held by another program in a mode that excludes this open
    case Win32CommitBusy:
      return SharingViolation;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileExists;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
      return DiskFull;
    case ERROR_WRITE_FAULT:
      return WriteFault;
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
      return ReadFault;
    case ERROR_IO_DEVICE:
      return step == Win32Step::Write ? WriteFault : ReadFault;
    default:
      return GeneralFailure;
  }
}

uint16_t Win32FailLast(Win32Step step) { return Win32Fail(GetLastError(), step); }

// The system's own text for the error, in code page 437 for the report,
// without its closing period and line end.
Str Win32LastErrorDetail() {
  Str s;
  s.len = 0;
  if (g_lastError == 0) return s;
  if (g_lastError == Win32CommitBusy) {
    for (const char* p = "Another program is replacing a file here"; *p; ++p)
      s.ch[s.len++] = static_cast<uint8_t>(*p);
    return s;
  }
  wchar_t text[256];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, g_lastError, 0,
                           text, sizeof text / sizeof text[0], nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.'))
    --n;
  if (n == 0) {
    // No text for this code: its number.
    char digits[16];
    int k = 0;
    DWORD v = g_lastError;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && k < 16);
    const char prefix[] = "Windows error ";
    for (const char* p = prefix; *p; ++p) s.ch[s.len++] = static_cast<uint8_t>(*p);
    while (k > 0) s.ch[s.len++] = static_cast<uint8_t>(digits[--k]);
    return s;
  }
  for (DWORD i = 0; i < n && s.len < 255; ++i) {
    // The text is one line in the report: line breaks inside become blanks.
    wchar_t c = text[i] == L'\r' || text[i] == L'\n' ? L' ' : text[i];
    s.ch[s.len++] = Win32ByteOf(c);
  }
  return s;
}

// Windows finds a name whatever its case by itself, and its links are the
// system's to check: no failure here hides whether a file is there.
bool Win32LastFailureStops() { return false; }
