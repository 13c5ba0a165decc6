// The short strings' operations of more than a line (short_string.h): a text
// from a C literal, one character as a text, and two texts joined; a text is
// cut at 255 characters, the most that the board's length byte can count.
#include "short_string.h"

Str Text(const char* literal) {
  Str t;
  int n = 0;
  while (n < 255 && literal[n] != 0) {
    t.ch[n] = static_cast<uint8_t>(literal[n]);
    ++n;
  }
  t.len = static_cast<uint8_t>(n);
  return t;
}

Str Char(uint8_t byte) {
  Str t;
  t.len = 1;
  t.ch[0] = byte;
  return t;
}

Str Join(const Str& a, const Str& b) {
  Str t = Widen(a);
  int n = Length(t);
  int lb = Length(b);
  // With 250 characters in a and 10 in b, five of b are copied.
  for (int i = 0; i < lb && n < 255; ++i) t.ch[n++] = b.ch[i];
  t.len = static_cast<uint8_t>(n);
  return t;
}
