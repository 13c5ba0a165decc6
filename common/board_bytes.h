// The bytes that mean something in the board's texts (code page 437), named
// once for every file that writes, reads or shows them.
#pragma once

#include <cstdint>

/// Starts a colour code: this byte and the one selector character after it.
constexpr uint8_t ColorCodeByte = 3;
/// The caller log's end marker: a line of this byte alone closes the log;
/// a caller line holding it is no caller line.
constexpr uint8_t EndMarkerByte = 17;
/// The horizontal line of code page 437, that the logs' rules are drawn with.
constexpr uint8_t RuleByte = 196;
/// The small square between the pieces of a banner.
constexpr uint8_t BannerSquareByte = 254;

// The console's controls: the four bytes below 32 that act on the screen (as
// DOS's own output does) instead of showing a glyph. Every other byte, byte 3
// and byte 17 included, shows its code page 437 glyph.
/// Rings the bell.
constexpr uint8_t Bell = 7;
/// Moves the cursor one column left, never past the first.
constexpr uint8_t Backspace = 8;
/// Moves the cursor one line down in the same column (scrolling at the bottom).
constexpr uint8_t LineFeed = 10;
/// Moves the cursor to the first column.
constexpr uint8_t CarriageReturn = 13;

/// Whether byte is one of the console's controls (7, 8, 10 or 13).
constexpr bool IsControl(uint8_t byte) {
  return byte <= CarriageReturn &&
         (byte == Bell || byte == Backspace || byte == LineFeed || byte == CarriageReturn);
}

/// The dot that the board's viewer shows around a coloured line and at once
/// erases (dot, backspace, blank, backspace): it leaves a blank where it
/// stood. The colour writer sends it; the screens take it whole.
inline constexpr uint8_t ErasedDot[4] = {'.', Backspace, ' ', Backspace};
/// The erased dot as one little-endian word, the way the screens load it.
constexpr uint32_t ErasedDotWord =
    ErasedDot[0] | ErasedDot[1] << 8 | ErasedDot[2] << 16 | static_cast<uint32_t>(ErasedDot[3]) << 24;
