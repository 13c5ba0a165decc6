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
