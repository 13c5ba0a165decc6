// Text helpers shared by both programs: numbers to and from text, directory
// names, letter case and the board's colour codes.
#pragma once

#include <cstdint>

#include "short_string.h"

/// Decimal text of n: "-" for a negative n, no blanks, no leading zeros.
Str IntToStr(int16_t n);

/// Reads the number of t by the board's number rules: blanks (byte 32)
/// at the start, an optional "+" or "-", then decimal digits or "$" and
/// hexadecimal digits, ending exactly at the end of t. On success *error is 0;
/// otherwise *value is 0 and *error is the position of the fault (1-based).
void ReadNumber(const Str& t, int32_t* value, int* error);

/// The number at the start of s, 0 if none: a failed read is retried on the
/// text before the fault, so "12abc" gives 12. Values outside the 16-bit range
/// keep their low 16 bits.
int16_t StrToInt(const Str& s);

/// n in at least two digits, a leading zero below 10.
Str ZeroPad2(uint16_t n);

/// The directory with exactly one "\" at its end (an empty text gives "\").
Str AddBackslash(const Str& directory);

/// s with a-z made A-Z; every other byte unchanged.
Str UpperCase(const Str& s);

/// s without colour codes and caret pairs: byte 3 and "^" each remove
/// themselves and the character after them, whatever it is.
Str StripColorCodes(const Str& s);
