// The host's services beyond the console and the files: the date, a pause,
// the current directory and the end of the program.
#pragma once

#include <cstdint>

#include "host.h"
#include "short_string.h"

/// Waits ms milliseconds.
void Pause(uint32_t ms);
/// Today's date, year with all its digits.
HostDate Today();
/// Drive letter, ":", "\" and path; no trailing backslash but at the root.
Str CurrentDirectory();
/// Ends the program at once with code.
[[noreturn]] void ExitProgram(uint8_t code);
