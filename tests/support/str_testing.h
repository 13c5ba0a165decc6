// Short strings to and from std::string, for writing test cases as literals;
// built byte by byte, without the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "short_string.h"

/// text as a ShortString<N> (a Str unless told), any bytes, NUL included;
/// cut at N.
template <int N = 255>
ShortString<N> S(const std::string& text) {
  ShortString<N> s;
  s.len = static_cast<uint8_t>(text.size() < static_cast<size_t>(N) ? text.size() : static_cast<size_t>(N));
  for (int i = 0; i < s.len; ++i) s.ch[i] = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
  return s;
}

/// The characters of s, as many as its length byte says.
template <int N>
std::string Of(const ShortString<N>& s) {
  return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}

/// How many times what stands in text (overlapping ones counted).
inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
