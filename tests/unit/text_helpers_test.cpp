// Text helpers: numbers to and from text as the board's tools read them,
// directory names, letter case and the removal of colour codes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "text_helpers.h"

namespace {

struct NumberCase {
  const char* text;
  int32_t value;
};

TEST(StrToInt, TakesTheNumberAtTheStart) {
  const NumberCase cases[] = {
      {"", 0},     {"12", 12},       {"  12", 12},       {"12 ", 12},       {"12abc", 12}, {"1x2", 1},
      {"abc", 0},  {" abc", 0},      {"-", 0},           {"+7", 7},         {"-7", -7},    {"$1F", 31},
      {"$1f", 31}, {"32767", 32767}, {"-32768", -32768}, {"2147483648", 0}, {"0012", 12},  {"$FFFFFFFF", -1},
      {"7-", 7},   {"+", 0},         {"$", 0},           {"$1FG", 31},
  };
  for (const NumberCase& k : cases) EXPECT_EQ(StrToInt(S(k.text)), k.value) << '"' << k.text << '"';
}

TEST(StrToInt, KeepsTheLow16BitsOfALargerNumber) {
  // 32768 is $8000, which is -32768 as a signed 16-bit number; 65539 is 65536 + 3, which leaves 3.
  EXPECT_EQ(StrToInt(S("32768")), -32768);
  EXPECT_EQ(StrToInt(S("65539")), 3);
  EXPECT_EQ(StrToInt(S("-32769")), 32767);
}

struct ReadCase {
  const char* text;
  int32_t value;
  int error;
};

TEST(ReadNumber, ValueOrThePositionOfTheFault) {
  const ReadCase cases[] = {
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"$", 0, 2},
      {"+$", 0, 3},
      {"12", 12, 0},
      {" 12", 12, 0},
      {"12 ", 0, 3},
      {"1x2", 0, 2},
      {"abc", 0, 1},
      {" abc", 0, 2},
      {"- 7", 0, 2},
      {"--7", 0, 2},
      {"+-7", 0, 2},
      {"$1g", 0, 3},
      {"$0E", 14, 0},
      {"$FFFFFFFF", -1, 0},
      {"$0FFFFFFFF", -1, 0},  // a leading zero takes no bit
      {"$100000000", 0, 10},  // the ninth digit would pass 32 bits
      {"2147483647", 2147483647, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 11},
      {"-2147483649", 0, 12},
      {"2684354550", 0, 11},  // all digits taken, then out of range
      {"2684354560", 0, 10},  // a digit arrives at 2^28
      {"21474836470", 0, 11},
      {"00000000000012", 12, 0},
  };
  for (const ReadCase& k : cases) {
    int32_t value = 99;
    int error = 99;
    ReadNumber(S(k.text), &value, &error);
    EXPECT_EQ(value, k.value) << '"' << k.text << '"';
    EXPECT_EQ(error, k.error) << '"' << k.text << '"';
  }
}

TEST(IntToStr, DecimalWithoutBlanksOrZeros) {
  // The magnitude of -32768 does not fit in int16_t, so negating it in that width would go wrong.
  const std::pair<int16_t, const char*> cases[] = {
      {0, "0"}, {-32768, "-32768"}, {1985, "1985"}, {32767, "32767"}, {-1, "-1"}, {7, "7"}, {10, "10"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(Of(IntToStr(n)), want);
}

TEST(ZeroPad2, AtLeastTwoDigits) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {12, "12"}, {99, "99"}, {100, "100"}, {65535, "65535"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(Of(ZeroPad2(n)), want);
}

TEST(AddBackslash, ExactlyOneBackslashAtTheEnd) {
  // Only the last character decides: a doubled backslash stays, and an empty name becomes a lone
  // one. A full name of 255 characters comes back without any.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\BBS", "C:\\BBS\\"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"C:\\", "C:\\"},
      {"", "\\"},
      {"\\", "\\"},
      {"C:\\BBS\\\\", "C:\\BBS\\\\"},
      {"BBS", "BBS\\"},
      {std::string(254, 'd'), std::string(254, 'd') + "\\"},
      {std::string(255, 'd'), std::string(255, 'd')},  // the join is capped
      {std::string(254, 'd') + "\\", std::string(254, 'd') + "\\"},
  };
  for (const auto& [dir, want] : cases) EXPECT_EQ(Of(AddBackslash(S(dir))), want) << dir;
}

TEST(UpperCase, OnlyAToZChange) {
  const std::pair<std::string, std::string> cases[] = {
      {"abcxyz", "ABCXYZ"},
      {"AZaz09", "AZAZ09"},
      {"`{@[", "`{@["},  // the neighbours of both letter ranges
      {"\x81\xe1\xa4", "\x81\xe1\xa4"},
      {"", ""},
      {"Hello, World!", "HELLO, WORLD!"},
      {std::string(255, 'q'), std::string(255, 'Q')},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(Of(UpperCase(S(s))), want) << s;
}

TEST(StripColorCodes, EachCodeAndCaretTakesTheNextCharacterWithIt) {
  // The character after a code goes whatever it is, even another code: "^^A" loses both carets and
  // keeps the "A". A code at the very end goes alone. The literals are split after \x03 because a
  // digit following it would be read as part of the escape.
  const std::pair<std::string, std::string> cases[] = {
      {"\x03"
       "5Hello",
       "Hello"},
      {"^^A", "A"},
      {"abc\x03", "abc"},
      {"\x03\x03x", "x"},
      {"^", ""},
      {"a^bc", "ac"},
      {"\x03"
       "12X",
       "2X"},  // only one selector
      {"^\x03x", "x"},
      {"plain", "plain"},
      {"", ""},
      {"\x03"
       "1a\x03"
       "2b^Xc",
       "abc"},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(Of(StripColorCodes(S(s))), want) << s;
}

}  // namespace
