// Short strings: a length byte and up to N single-byte characters, the form in
// which every text lives in memory and in the board's binary files.
#pragma once

#include <cstddef>
#include <cstdint>

/// A text of at most N characters. Positions count from 1; ch[0] is position 1.
/// Laid out as the board stores it: the length byte, then N bytes.
template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "capacity is 1 to 255");
  uint8_t len;
  uint8_t ch[N];
};

using Str = ShortString<255>;

/// The first of the n bytes at s that is b, or nullptr. (The library's
/// memchr: each host's own, a string instruction on DOS.)
[[gnu::always_inline]] inline const uint8_t* FindByte(const uint8_t* s, int n, uint8_t b) {
  return n > 0 ? static_cast<const uint8_t*>(__builtin_memchr(s, b, static_cast<size_t>(n))) : nullptr;
}

/// How many of the n bytes at s come before the first b (n when none is).
[[gnu::always_inline]] inline int CountBefore(const uint8_t* s, int n, uint8_t b) {
  const uint8_t* p = FindByte(s, n, b);
  return p ? static_cast<int>(p - s) : n;
}

/// Whether the n bytes at s hold the lt bytes at t somewhere (never for an
/// empty t).
inline bool HoldsBytes(const uint8_t* s, int n, const uint8_t* t, int lt) {
  if (lt == 0) return false;
  for (int i = 0; i + lt <= n;) {
    const uint8_t* p = FindByte(s + i, n - lt + 1 - i, t[0]);
    if (!p) return false;
    i = static_cast<int>(p - s);
    if (lt == 1 || __builtin_memcmp(p + 1, t + 1, static_cast<size_t>(lt - 1)) == 0) return true;
    ++i;
  }
  return false;
}

static_assert(sizeof(ShortString<1>) == 2);
static_assert(sizeof(ShortString<160>) == 161);
static_assert(sizeof(Str) == 256);

/// The number of characters of s. A length byte above N (a damaged record)
/// counts as N, so no reader ever goes outside the string's own bytes.
template <int N>
constexpr int Length(const ShortString<N>& s) {
  return s.len > N ? N : s.len;
}

/// A NUL-terminated literal as a text; anything past 255 characters is cut.
Str Text(const char* literal);

/// One byte as a text of length 1.
Str Char(uint8_t byte);

/// Copies src into dst: at most N characters. Only the length byte and the
/// stored characters change; dst's bytes past the new length keep what they held.
template <int N, int M>
void Store(ShortString<N>& dst, const ShortString<M>& src) {
  int n = Length(src);
  if (n > N) n = N;
  for (int i = 0; i < n; ++i) dst.ch[i] = src.ch[i];
  dst.len = static_cast<uint8_t>(n);
}

/// s as a ShortString<255>, the form in which texts are passed around.
template <int N>
Str Widen(const ShortString<N>& s) {
  Str t;
  t.len = 0;
  Store(t, s);
  return t;
}

/// Puts the n bytes at bytes behind t, as t + those bytes would (the first
/// 255 characters kept), in one move. bytes may be t's own characters: they
/// end where the new ones start.
inline void Append(Str& t, const uint8_t* bytes, int n) {
  const int at = Length(t);
  if (n > 255 - at) n = 255 - at;
  __builtin_memcpy(t.ch + at, bytes, static_cast<size_t>(n));
  t.len = static_cast<uint8_t>(at + n);
}
/// Puts s behind t, as t + s would.
inline void Append(Str& t, const Str& s) { Append(t, s.ch, Length(s)); }
/// Puts a C literal's characters behind t, as t + Text(literal) would.
template <size_t N>
void Append(Str& t, const char (&literal)[N]) {
  Append(t, reinterpret_cast<const uint8_t*>(literal), static_cast<int>(N - 1));
}

/// a followed by b, keeping the first 255 characters.
Str Join(const Str& a, const Str& b);
inline Str operator+(const Str& a, const Str& b) { return Join(a, b); }

/// The part of s from position i, at most c characters. i below 1 counts as 1,
/// c below 0 as 0; a start past the end gives an empty text.
template <int N>
Str Copy(const ShortString<N>& s, int i, int c) {
  Str t;
  t.len = 0;
  int l = Length(s);
  if (i < 1) i = 1;
  if (c < 0) c = 0;
  if (i > l) return t;
  int n = l - i + 1;
  if (n > c) n = c;
  for (int k = 0; k < n; ++k) t.ch[k] = s.ch[i - 1 + k];
  t.len = static_cast<uint8_t>(n);
  return t;
}

/// Inserts t into s before position i (i below 1 counts as 1; past the end it
/// appends); each join keeps 255 characters, the result keeps the first N.
/// Only the length byte and the characters up to the new length change.
template <int N>
void Insert(const Str& t, ShortString<N>& s, int i) {
  // The joins keep the first 255 characters of the whole, and N is at most
  // 255: the result is the first N characters of head, t and tail. The head
  // stays in place; t and the part of the tail that fits are gathered first
  // (so t may even be s itself), then put behind the head.
  const int l = Length(s);
  const int lt = Length(t);
  const int at = i < 1 ? 0 : i - 1 < l ? i - 1 : l;
  const int total = l + lt < N ? l + lt : N;
  uint8_t rest[N];
  int n = 0;
  for (int k = 0; k < lt && at + n < total; ++k) rest[n++] = t.ch[k];
  for (int k = at; at + n < total; ++k) rest[n++] = s.ch[k];
  for (int k = 0; k < n; ++k) s.ch[at + k] = rest[k];
  s.len = static_cast<uint8_t>(total);
}

/// Removes c characters from position i (to the end when fewer remain);
/// nothing changes when c < 1, i < 1 or i is past the end.
template <int N>
void Delete(ShortString<N>& s, int i, int c) {
  int l = Length(s);
  if (c < 1 || i < 1 || i > l) return;
  if (c > l - i + 1) c = l - i + 1;
  for (int k = i - 1; k + c < l; ++k) s.ch[k] = s.ch[k + c];
  s.len = static_cast<uint8_t>(l - c);
}

/// Position of the leftmost occurrence of t in s; 0 when there is none, when t
/// is empty and when t is longer than s.
template <int N, int M>
int Pos(const ShortString<N>& t, const ShortString<M>& s) {
  int lt = Length(t), ls = Length(s);
  if (lt == 0 || lt > ls) return 0;
  for (int i = 0; i + lt <= ls; ++i) {
    if (s.ch[i] != t.ch[0]) continue;  // most places: not even the first character
    int k = 1;
    while (k < lt && s.ch[i + k] == t.ch[k]) ++k;
    if (k == lt) return i + 1;
  }
  return 0;
}

/// Equal when the lengths and all bytes are equal.
template <int N, int M>
bool Equal(const ShortString<N>& a, const ShortString<M>& b) {
  int la = Length(a);
  if (la != Length(b)) return false;
  for (int i = 0; i < la; ++i)
    if (a.ch[i] != b.ch[i]) return false;
  return true;
}
