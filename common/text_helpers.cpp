// The board's text rules that both programs share (text_helpers.h): numbers
// to and from text as the board reads them (blanks, a sign, decimal digits
// or "$" and hexadecimal ones, 16 bits kept), a directory's backslash, letter
// case (a-z only, as names are compared) and colour codes taken out.
#include "text_helpers.h"

#include "board_bytes.h"

Str IntToStr(int16_t n) {
  uint8_t digits[6];
  int count = 0;
  // Widened first, because 32768, the magnitude of -32768, does not fit in a signed 16-bit value.
  int32_t v = n;
  bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[count++] = static_cast<uint8_t>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  Str t;
  t.len = 0;
  if (negative) t.ch[t.len++] = '-';
  while (count > 0) t.ch[t.len++] = digits[--count];
  return t;
}

namespace {

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void ReadNumber(const Str& t, int32_t* value, int* error) {
  const int l = Length(t);
  int i = 1;  // position of the next character
  *value = 0;
  *error = 0;
  while (i <= l && t.ch[i - 1] == ' ') ++i;
  bool negative = false;
  if (i <= l && (t.ch[i - 1] == '+' || t.ch[i - 1] == '-')) {
    negative = t.ch[i - 1] == '-';
    ++i;
  }
  bool hex = false;
  if (i <= l && t.ch[i - 1] == '$') {
    hex = true;
    ++i;
  }
  if (i > l) {  // nothing after the blanks, the sign or the "$"
    *error = l + 1;
    return;
  }
  uint32_t v = 0;
  const int first = i;
  for (; i <= l; ++i) {
    uint8_t c = t.ch[i - 1];
    if (hex) {
      int d = HexDigit(c);
      if (d < 0) break;
      if (v > 0x0FFFFFFFu) {  // a fifth hex digit past 32 bits
        *error = i;
        return;
      }
      v = (v << 4) | static_cast<uint32_t>(d);
    } else {
      if (c < '0' || c > '9') break;
      // The largest value let through, 268435455, becomes at most 2684354559, which still fits;
      // the exact signed limit is checked after the loop.
      if (v >= 268435456u) {  // one more digit could pass 32 bits
        *error = i;
        return;
      }
      v = v * 10 + (c - '0');
    }
  }
  if (i == first) {  // not a single digit of the kind taken
    *error = i;
    return;
  }
  if (!hex) {
    // The magnitude may reach 2147483648 only with a minus sign, so "2147483648" alone faults at
    // position 11.
    if (negative ? v > 2147483648u : v > 2147483647u) {
      *error = i;  // the character after the last digit
      return;
    }
  }
  if (i <= l) {
    *error = i;
    return;
  }
  // Two's complement throughout: "$FFFFFFFF" is -1, "-2147483648" fits.
  uint32_t bits = negative ? 0u - v : v;
  *value = static_cast<int32_t>(bits);
}

int16_t StrToInt(const Str& s) {
  Str t = s;
  int32_t v;
  int p;
  ReadNumber(t, &v, &p);
  if (p != 0) {
    // For "12abc" p is 3, so "12" is read again; a fault at 1 leaves an empty text.
    t = Copy(t, 1, p - 1);
    int ignored;
    ReadNumber(t, &v, &ignored);
  }
  if (Length(t) == 0) return 0;
  // 40000 comes back as -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

Str ZeroPad2(uint16_t n) {
  uint8_t digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + n % 10);
    n = static_cast<uint16_t>(n / 10);
  } while (n > 0);
  Str t;
  t.len = 0;
  if (count == 1) t.ch[t.len++] = '0';
  while (count > 0) t.ch[t.len++] = digits[--count];
  return t;
}

Str AddBackslash(const Str& directory) {
  Str t = Widen(directory);
  int l = Length(t);
  // Dropping one present backslash first makes "C:\BBS" and "C:\BBS\" give the same result.
  if (l > 0 && t.ch[l - 1] == '\\') t.len = static_cast<uint8_t>(l - 1);
  return Join(t, Char('\\'));
}

Str UpperCase(const Str& s) {
  Str t = Widen(s);
  for (int i = 0; i < Length(t); ++i)
    if (t.ch[i] >= 'a' && t.ch[i] <= 'z') t.ch[i] = static_cast<uint8_t>(t.ch[i] - 32);
  return t;
}

Str StripColorCodes(const Str& s) {
  Str t;
  t.len = 0;
  bool skip = false;
  for (int i = 0; i < Length(s); ++i) {
    uint8_t c = s.ch[i];
    if (skip) {
      // The byte after a code is dropped unexamined, so "^^" removes both carets and starts no new
      // pair.
      skip = false;
    } else if (c == ColorCodeByte || c == '^') {
      skip = true;
    } else {
      t.ch[t.len++] = c;
    }
  }
  return t;
}
