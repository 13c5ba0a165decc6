// Short strings to and from std::string, for writing test cases as literals.
#pragma once

#include <cstdint>
#include <string>

#include "short_string.h"

/// text as a ShortString<255>, any bytes, NUL included; cut at 255.
inline Str S(const std::string& text) {
  Str s;
  s.len = static_cast<uint8_t>(text.size() < 255 ? text.size() : 255);
  for (int i = 0; i < s.len; ++i) s.ch[i] = static_cast<uint8_t>(text[i]);
  return s;
}

/// The characters of s.
inline std::string Of(const Str& s) { return std::string(reinterpret_cast<const char*>(s.ch), s.len); }
