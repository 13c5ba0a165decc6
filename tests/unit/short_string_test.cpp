// Short strings: the capacity rules of storing and joining, part, insert,
// delete, search and compare, the binary layout, and damaged length bytes
// (a record read from disk may hold any length byte) that must never make a
// reader leave the string's own bytes.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "short_string.h"
#include "str_testing.h"

namespace {

// n characters, none repeated within 200, so that a shifted or dropped
// character shows.
std::string Sample(int n, int seed = 0) {
  std::string t;
  // Values run from 40 to 239 and then start over, so longer samples also hold bytes above 127. A
  // seed of 7 starts at 47, so a piece joined behind an unseeded sample can be told from a second
  // copy of that sample.
  for (int i = 0; i < n; ++i) t.push_back(static_cast<char>(40 + (i + seed) % 200));
  return t;
}

TEST(ShortString, LayoutIsTheLengthByteThenNCharacters) {
  EXPECT_EQ(sizeof(ShortString<1>), 2u);
  EXPECT_EQ(sizeof(ShortString<42>), 43u);
  EXPECT_EQ(sizeof(ShortString<100>), 101u);
  EXPECT_EQ(sizeof(ShortString<160>), 161u);
  // 255 characters are the most one length byte can count, so Str takes 1 + 255 bytes.
  EXPECT_EQ(sizeof(Str), 256u);
  EXPECT_EQ(alignof(ShortString<160>), 1u);
  EXPECT_EQ(offsetof(ShortString<160>, len), 0u);
  EXPECT_EQ(offsetof(ShortString<160>, ch), 1u);
}

TEST(ShortString, TextCutsALiteralAt255) {
  std::string lit(300, 'q');
  EXPECT_EQ(Of(Text(lit.c_str())), std::string(255, 'q'));
  EXPECT_EQ(Of(Text("")), "");
  EXPECT_EQ(Of(Text("abc")), "abc");
}

TEST(ShortString, CharIsOneByteOfAnyValue) {
  // 0 is a character like the others here: the length byte ends a string, not a terminator.
  for (int b : {0, 3, 200, 255}) {
    Str c = Char(static_cast<uint8_t>(b));
    ASSERT_EQ(c.len, 1);
    EXPECT_EQ(c.ch[0], b);
  }
}

TEST(ShortString, StoreKeepsTheFirstNCharactersAndLeavesTheRestOfTheBytes) {
  ShortString<5> d = S<5>("vwxyz");
  Store(d, S("abcdefg"));
  EXPECT_EQ(Of(d), "abcde");
  // Only the two new characters and the length are written over "abcde", so "cde" from the store
  // before is still in place. Storing the empty string then changes the length alone, which leaves
  // 'a' in ch[0].
  Store(d, S("ab"));
  EXPECT_EQ(Of(d), "ab");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.ch) + 2, 3), "cde");  // bytes past the length kept
  Store(d, S(""));
  EXPECT_EQ(d.len, 0);
  EXPECT_EQ(d.ch[0], 'a');
}

TEST(ShortString, JoinKeepsTheFirst255) {
  EXPECT_EQ(Of(S("ab") + S("cd")), "abcd");
  EXPECT_EQ(Of(S("") + S("")), "");
  // 200 + 100 is 45 too many, so the first 55 characters of the second operand are kept.
  EXPECT_EQ(Of(S(Sample(200)) + S(Sample(100, 7))), (Sample(200) + Sample(100, 7)).substr(0, 255));
  EXPECT_EQ(Of(S(Sample(255)) + S("x")), Sample(255));
}

TEST(ShortString, AppendIsJoinInPlace) {
  // The pairs sit around the limit: 254 + 1 and 100 + 155 fill it exactly, 255 + 1 has no room
  // left, and 200 + 100 takes only part of the second text.
  const std::pair<int, int> lengths[] = {{0, 0}, {2, 2}, {0, 255}, {200, 100}, {254, 1}, {255, 1}, {100, 155}};
  for (const auto& [la, lb] : lengths) {
    Str t = S(Sample(la));
    Append(t, S(Sample(lb, 7)));
    EXPECT_EQ(Of(t), Of(S(Sample(la)) + S(Sample(lb, 7)))) << la << " + " << lb;
  }
  // Source and target are the same object, so the length to copy must not be reread once the
  // target's length has changed. Of the second 150 characters, 105 fit.
  Str self = S(Sample(150));
  Append(self, self);  // its own characters, behind themselves
  EXPECT_EQ(Of(self), (Sample(150) + Sample(150)).substr(0, 255));
  Str literal = S("ab");
  Append(literal, "cd");
  EXPECT_EQ(Of(literal), "abcd");
}

TEST(ShortString, AChainIsJoinedFromTheLeftThenStored) {
  // The first join already cuts 250 + 7 to 255, dropping "gh", so nothing of "Z" fits.
  Str chain = S(Sample(250)) + S("bcdefgh") + S("Z");
  EXPECT_EQ(Of(chain), Sample(250) + "bcdef");
  ShortString<100> d;
  d.len = 0;
  // The chain is built at the full 255 capacity, 152 characters here, and only Store cuts it to
  // 100: the x and 99 of the sample.
  Store(d, S("x") + S(Sample(150)) + S("y"));
  EXPECT_EQ(Of(d), std::string("x").append(Sample(150)).substr(0, 100));
}

struct CopyCase {
  const char* s;
  int i, c;
  const char* want;
};

TEST(ShortString, CopyRules) {
  // A start below 1 counts as 1 without shortening the count, so -5 with count 2 gives "ab", not
  // an empty string. A start past the end or a count below 1 gives an empty string, and a count
  // past the end stops there.
  const CopyCase cases[] = {
      {"abcdef", 1, 3, "abc"}, {"abcdef", 0, 3, "abc"},      {"abcdef", -5, 2, "ab"}, {"abcdef", 4, 10, "def"},
      {"abcdef", 6, 1, "f"},   {"abcdef", 7, 1, ""},         {"abcdef", 300, 1, ""},  {"abcdef", 2, 0, ""},
      {"abcdef", 2, -1, ""},   {"abcdef", 1, 255, "abcdef"}, {"abcdef", 3, 2, "cd"},  {"", 1, 1, ""},
      {"", 0, 5, ""},
  };
  for (const CopyCase& k : cases)
    EXPECT_EQ(Of(Copy(S(k.s), k.i, k.c)), k.want) << k.s << " from " << k.i << " count " << k.c;
  EXPECT_EQ(Of(Copy(S<8>("narrow"), 2, 3)), "arr");
}

struct InsertCase {
  const char* t;
  const char* s;
  int i;
  const char* want;
};

TEST(ShortString, InsertRulesWithCapacity) {
  // The start is clamped at both ends: below 1 it inserts in front, past the end it appends. With
  // capacity 10, "XY" at 5 pushes "89" out, and at 11 it finds no room. Twelve characters into
  // "ab" at 2 leave the a and nine of the new ones, and the b is lost.
  const InsertCase cases[] = {
      {"XY", "abc", 1, "XYabc"},
      {"XY", "abc", 0, "XYabc"},
      {"XY", "abc", -3, "XYabc"},
      {"XY", "abc", 2, "aXYbc"},
      {"XY", "abc", 3, "abXYc"},
      {"XY", "abc", 4, "abcXY"},
      {"XY", "abc", 50, "abcXY"},
      {"", "abc", 2, "abc"},
      {"XY", "", 1, "XY"},
      {"XY", "0123456789", 5, "0123XY4567"},
      {"XY", "0123456789", 11, "0123456789"},
      {"XYZWVUTSRQPO", "ab", 2, "aXYZWVUTSR"},
  };
  for (const InsertCase& k : cases) {
    ShortString<10> s = S<10>(k.s);
    Insert(S(k.t), s, k.i);
    EXPECT_EQ(Of(s), k.want) << k.t << " into " << k.s << " at " << k.i;
  }
}

TEST(ShortString, InsertIntoAFullTextLetsItsEndFallOff) {
  std::string old = Sample(100);
  ShortString<100> s = S<100>(old);
  Insert(S("++++"), s, 64);
  // 63 old characters, 4 new and 33 old make 100, so the last four old ones drop out.
  EXPECT_EQ(Of(s), (old.substr(0, 63) + "++++" + old.substr(63)).substr(0, 100));

  Str w = S(Sample(250));
  Insert(S("0123456789"), w, 1);
  EXPECT_EQ(Of(w), ("0123456789" + Sample(250)).substr(0, 255));
}

struct DeleteCase {
  const char* s;
  int i, c;
  const char* want;
};

TEST(ShortString, DeleteRules) {
  // Unlike Copy and Insert, Delete does not clamp a start below 1: it leaves the text alone, as it
  // does for a start past the end or a count below 1.
  const DeleteCase cases[] = {
      {"abcdef", 2, 3, "aef"},
      {"abcdef", 1, 6, ""},
      {"abcdef", 4, 100, "abc"},
      {"abcdef", 6, 1, "abcde"},
      {"abcdef", 1, 1, "bcdef"},
      {"abcdef", 7, 1, "abcdef"},
      {"abcdef", 0, 2, "abcdef"},
      {"abcdef", -1, 2, "abcdef"},
      {"abcdef", 2, 0, "abcdef"},
      {"abcdef", 2, -3, "abcdef"},
      {"", 1, 1, ""},
  };
  for (const DeleteCase& k : cases) {
    Str s = S(k.s);
    Delete(s, k.i, k.c);
    EXPECT_EQ(Of(s), k.want) << k.s << " at " << k.i << " count " << k.c;
  }
}

TEST(ShortString, DeleteAtTheZeroOfAFailedSearchChangesNothing) {
  Str s = S("hello");
  // Pos reports no match as 0, which is no valid position, so its result can go straight into
  // Delete without a check.
  int p = Pos(S("zz"), s);
  ASSERT_EQ(p, 0);
  Delete(s, p, 2);
  EXPECT_EQ(Of(s), "hello");
}

struct PosCase {
  const char* t;
  const char* s;
  int want;
};

TEST(ShortString, PosRules) {
  // The first match counts, and an empty search text is never found, not even in an empty string.
  // "aab" in "aaab" needs the search to resume at the second character after a partial match at
  // the first.
  const PosCase cases[] = {
      {"cd", "abcdef", 3}, {"a", "abca", 1}, {"ca", "abcabca", 3}, {"ef", "abcdef", 5}, {"abc", "abc", 1},
      {"aab", "aaab", 2},  {"x", "abc", 0},  {"A", "abc", 0},      {"", "abc", 0},      {"", "", 0},
      {"abcd", "abc", 0},  {"a", "", 0},     {"fg", "abcdef", 0},
  };
  for (const PosCase& k : cases) EXPECT_EQ(Pos(S(k.t), S(k.s)), k.want) << k.t << " in " << k.s;
  EXPECT_EQ(Pos(Char(200), S("a\xc8z")), 2);  // bytes above 127 match as themselves
}

TEST(ShortString, EqualComparesLengthAndEveryByte) {
  EXPECT_TRUE(Equal(S("abc"), S("abc")));
  EXPECT_TRUE(Equal(S(""), S("")));
  EXPECT_FALSE(Equal(S("abc"), S("abd")));
  EXPECT_FALSE(Equal(S("abc"), S("ab")));
  EXPECT_FALSE(Equal(S("ab"), S("abc")));
  EXPECT_FALSE(Equal(S("a"), S("A")));
  EXPECT_TRUE(Equal(S<5>("abc"), S("abc")));  // across capacities
  ShortString<5> a = S<5>("abxyz"), b = S<5>("abqrs");
  a.len = b.len = 2;
  EXPECT_TRUE(Equal(a, b));  // the bytes past the length do not count
}

// A ShortString<160> whose length byte says 200, alone in a heap block of
// exactly 161 bytes: under AddressSanitizer any read past its last character
// is reported.
std::unique_ptr<ShortString<160>> Damaged() {
  auto s = std::make_unique<ShortString<160>>();
  std::string body = Sample(160);
  for (int i = 0; i < 160; ++i) s->ch[i] = static_cast<uint8_t>(body[i]);
  s->len = 200;
  return s;
}

TEST(ShortString, ALengthByteAboveTheCapacityReadsAsTheCapacity) {
  auto s = Damaged();
  const std::string body = Sample(160);
  EXPECT_EQ(Length(*s), 160);
  EXPECT_EQ(Of(Copy(*s, 1, 255)), body);
  // Position 150 leaves 11 characters up to 160. Trusting the length byte of 200 would read all
  // 50, well past the block.
  EXPECT_EQ(Of(Copy(*s, 150, 50)), body.substr(149));
  EXPECT_EQ(Of(Copy(*s, 161, 5)), "");
  EXPECT_EQ(Of(Widen(*s)), body);

  Str wide;
  wide.len = 0;
  Store(wide, *s);
  EXPECT_EQ(Of(wide), body);
  ShortString<42> narrow;
  Store(narrow, *s);
  EXPECT_EQ(Of(narrow), body.substr(0, 42));

  // Index 155 is position 156, so this match ends exactly on the last character.
  EXPECT_EQ(Pos(S(body.substr(155)), *s), 156);
  EXPECT_EQ(Pos(S(body.substr(155) + "!"), *s), 0);  // would need a 161st character
  // The damaged string is now the text searched for, so its own length has to be capped as well.
  EXPECT_EQ(Pos(*s, S(body)), 1);
  EXPECT_TRUE(Equal(*s, S(body)));
  EXPECT_FALSE(Equal(*s, S(body + "x")));
}

TEST(ShortString, ChangingADamagedTextStaysInsideItsBytes) {
  const std::string body = Sample(160);
  auto d = Damaged();
  Delete(*d, 150, 5);
  // Positions 150 to 154 go and the six characters behind them move up, which leaves 155. Moving a
  // tail counted from 200 would read outside the block.
  EXPECT_EQ(Of(*d), body.substr(0, 149) + body.substr(154));

  auto i = Damaged();
  // Position 161 is just behind a full text, so no character of the insert fits.
  Insert(S("XY"), *i, 161);
  EXPECT_EQ(Of(*i), body);
  auto j = Damaged();
  Insert(S("XY"), *j, 2);
  // One old character, the two new ones and 157 old ones fill the 160, so the last two old ones
  // fall off.
  EXPECT_EQ(Of(*j), (body.substr(0, 1) + "XY" + body.substr(1)).substr(0, 160));
}

}  // namespace
