// The glyphs of code page 437, the character set of the PC text screen and
// of every text the board writes. The hosts show each byte as its glyph: the
// POSIX console as UTF-8, the Win32 console as UTF-16, and both turn the
// board's single-byte path names into the system's Unicode names with it.
#pragma once

#include <cstdint>

/// The glyph of every byte on the PC text screen, as Unicode code points.
/// 0x01-0x1F and 0x7F are the PC's graphic glyphs for the control bytes; byte
/// 0 shows as a blank.
extern const uint16_t Cp437Glyphs[256];
