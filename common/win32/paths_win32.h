// How the board's DOS paths reach the Windows file system (internal to the
// Win32 host).
//
// On Windows the board's paths are native: a drive letter, "\" (or "/")
// between the names, no regard to case. The programs' texts are bytes of
// code page 437, so a name is turned into the system's UTF-16 through the
// code page 437 table, and the system's names back into code page 437 (a
// character outside it shows as "?"). A path is taken whole, not cut at 79
// characters as on DOS; a long one is passed on in the system's extended
// form (\\?\), so that it is not cut at 260 characters either.
#pragma once

#include "../short_string.h"
#include "win32_api.h"

/// Capacity of a native path buffer, in UTF-16 units with the terminating NUL.
constexpr DWORD Win32PathCapacity = 1024;

/// The UTF-16 character of a byte of code page 437 in a name: ASCII as it is,
/// bytes 128-255 as their glyphs. Control bytes stay control bytes (which no
/// Windows name may hold, so such a path fails as an invalid name).
wchar_t Win32CharOf(uint8_t byte);

/// The code page 437 byte of a UTF-16 character; "?" for one it lacks.
uint8_t Win32ByteOf(wchar_t c);

/// Turns the DOS path into the full native path in out (Win32PathCapacity
/// units): relative to the current directory of its drive, "/" as "\", in the
/// extended form when long. Returns 0 or the Win32 error: an empty path is
/// ERROR_FILE_NOT_FOUND, a NUL byte inside ERROR_INVALID_NAME.
DWORD Win32FullPath(const Str& path, wchar_t* out);

/// Length of a NUL-terminated UTF-16 text.
DWORD Win32Length(const wchar_t* s);

/// Appends the NUL-terminated text add to s (Win32PathCapacity units); false
/// when it does not fit, s unchanged.
bool Win32Append(wchar_t* s, const wchar_t* add);
