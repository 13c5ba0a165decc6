// Reference models of the board's reading and line rules, written a second
// time on std::string with 64-bit arithmetic and no buffers, so that the fuzz
// targets can hold the fixed-buffer library code against them byte for byte.
// They follow the rules as the board's tools state them, not the library's
// code: where the two disagree, one of them is wrong.
#pragma once

#include <cstdint>
#include <string>

namespace ref {

inline uint8_t At(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

struct Number {
  int32_t value;
  int error;  // 0, or the 1-based position of the fault
};

// Reading the number of a text by the board's rules: leading blanks (byte 32 only),
// an optional sign, then decimal digits or "$" and hexadecimal digits, and
// nothing after them.
inline Number ReadNumber(const std::string& t) {
  const int length = static_cast<int>(t.size());
  int i = 0;  // 0-based index of the next character; its position is i + 1
  while (i < length && t[static_cast<size_t>(i)] == ' ') ++i;
  bool negative = false;
  if (i < length && (t[static_cast<size_t>(i)] == '+' || t[static_cast<size_t>(i)] == '-')) {
    negative = t[static_cast<size_t>(i)] == '-';
    ++i;
  }
  const bool hex = i < length && t[static_cast<size_t>(i)] == '$';
  if (hex) ++i;
  if (i == length) return {0, length + 1};  // nothing after the blanks, sign or "$"
  uint64_t value = 0;
  int digits = 0;
  for (; i < length; ++i) {
    const uint8_t c = At(t, static_cast<size_t>(i));
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) break;
    if (hex) {
      if (value * 16 + static_cast<uint64_t>(d) > 0xFFFFFFFFull) return {0, i + 1};  // past 32 bits
      value = value * 16 + static_cast<uint64_t>(d);
    } else {
      if (value >= (1ull << 28)) return {0, i + 1};  // a digit arriving at 2^28 or more
      value = value * 10 + static_cast<uint64_t>(d);
    }
    ++digits;
  }
  if (digits == 0) return {0, i + 1};  // no digit of the kind taken
  const int64_t signedValue = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  if (!hex && (signedValue < INT32_MIN || signedValue > INT32_MAX)) return {0, i + 1};
  if (i < length) return {0, i + 1};  // the number stops before the end of the text
  // Hexadecimal values take all 32 bits: "$FFFFFFFF" is -1.
  return {static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(signedValue))), 0};
}

// The number at the start of a text: a failed read is read again on the
// text before its fault. The result keeps the low 16 bits.
inline int16_t StrToInt(const std::string& s) {
  std::string t = s;
  Number n = ReadNumber(t);
  if (n.error != 0) {
    t = t.substr(0, static_cast<size_t>(n.error - 1));
    n = ReadNumber(t);
  }
  if (t.empty()) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(n.value)));
}

// Byte 3 and "^" each take themselves and the character after them away.
inline std::string StripColorCodes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x03' || s[i] == '^')
      ++i;
    else
      out += s[i];
  }
  return out;
}

// Text-file reading over the whole file held at once. A line ends at CR with
// an optional LF; byte 26 ends the file. A file whose first line end is a
// lone LF has LF line ends (a CR right before the LF is part of them).
struct TextReader {
  std::string data;
  size_t pos = 0;
  bool lfLines = false;

  explicit TextReader(const std::string& file) : data(file) {
    for (size_t i = 0; i < data.size(); ++i) {
      if (data[i] == '\r' || data[i] == '\x1a') break;
      if (data[i] == '\n') {
        lfLines = true;
        break;
      }
    }
  }

  int Byte(size_t k) const { return pos + k < data.size() ? At(data, pos + k) : -1; }

  bool AtEnd() const { return Byte(0) < 0 || Byte(0) == 26; }

  size_t LineEnd() const {
    if (lfLines) {
      if (Byte(0) == '\n') return 1;
      return Byte(0) == '\r' && Byte(1) == '\n' ? 2 : 0;
    }
    if (Byte(0) != '\r') return 0;
    return Byte(1) == '\n' ? 2 : 1;
  }

  std::string ReadText(int n) {
    if (n > 255) n = 255;
    std::string t;
    while (static_cast<int>(t.size()) < n && !AtEnd() && LineEnd() == 0) t += data[pos++];
    return t;
  }

  void SkipLine() {
    while (!AtEnd()) {
      if (size_t end = LineEnd()) {
        pos += end;
        return;
      }
      ++pos;
    }
  }

  // false: the text read is no number (error 106).
  bool ReadInteger(int32_t* value) {
    while (Byte(0) >= 0 && Byte(0) <= 32 && Byte(0) != 26) ++pos;
    std::string token;
    while (Byte(0) > 32 && token.size() < 32) token += data[pos++];
    *value = 0;
    if (token.empty()) return true;
    Number n = ReadNumber(token);
    if (n.error != 0) return false;
    *value = n.value;
    return true;
  }
};

// Texts as the board's ShortStrings behave: the part from position i (from
// 1), at most c characters; insertion cut to a capacity; deletion.
inline std::string Part(const std::string& s, int i, int c) {
  if (i < 1) i = 1;
  if (c < 0) c = 0;
  if (i > static_cast<int>(s.size())) return "";
  return s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(c));
}

inline void InsertAt(std::string& s, const std::string& t, int i, size_t capacity) {
  if (i < 1) i = 1;
  size_t at = static_cast<size_t>(i - 1) < s.size() ? static_cast<size_t>(i - 1) : s.size();
  s.insert(at, t);
  if (s.size() > capacity) s.resize(capacity);
}

inline void DeleteAt(std::string& s, int i, int c) {
  if (c < 1 || i < 1 || i > static_cast<int>(s.size())) return;
  s.erase(static_cast<size_t>(i - 1), static_cast<size_t>(c));
}

inline int Find(const std::string& needle, const std::string& s) {
  if (needle.empty()) return 0;
  size_t at = s.find(needle);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// The board's colour code: byte 3 and the number in decimal.
inline std::string ColorCode(int16_t n) { return "\x03" + std::to_string(n); }

}  // namespace ref
