// The rewrite of one old caller line (hider) on any line of up to 100
// characters and any colours and hidden names. Checked: the line stays
// within its 100 characters; the result is the reference's, which redoes the
// column codes, the baud texts and the filter on std::string; a kept line
// holds no hidden name, no rule character (196) and no end marker (17); and
// the same input gives the same line and the same verdict again.
//
// Input: 16 bytes of colours (eight little-endian 16-bit numbers in the
// order of the configuration: title, heading, rule, new user, baud, name,
// column 7, call number), then the three hidden names, each a length byte and
// that many bytes, then the line; missing bytes count as 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board_bytes.h"
#include "fuzz_host.h"
#include "hider.h"
#include "reference.h"

namespace {

constexpr size_t Capacity = CallerLogLineLength;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  std::string Take(size_t n) {
    if (n > size - at) n = size - at;
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

bool ExpectRewrite(std::string& l, const HiderConfig& c, const std::string names[3]) {
  if (ref::Part(l, 64, 10) == "<New User>") ref::InsertAt(l, ref::ColorCode(c.NewUserColor), 64, Capacity);
  if (ref::Part(l, 54, 5) == "KB   ") {
    ref::DeleteAt(l, 54, 5);
    ref::InsertAt(l, "2400 ", 54, Capacity);
  }
  if (ref::Part(l, 54, 4) == "9600") {
    ref::DeleteAt(l, 54, 5);
    ref::InsertAt(l, "14400", 54, Capacity);
  }
  ref::InsertAt(l, ref::ColorCode(c.BaudColor), 54, Capacity);
  ref::InsertAt(l, ref::ColorCode(c.NameColor), 9, Capacity);
  ref::InsertAt(l, ref::ColorCode(c.Column7Color), 7, Capacity);
  ref::InsertAt(l, ref::ColorCode(c.CallNumberColor), 1, Capacity);
  for (int i = 0; i < 3; ++i)
    if (ref::Find(names[i], l) > 0) return false;
  return l.find('\x11') == std::string::npos && l.find('\xC4') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  HiderConfig c{};
  int16_t* const colors[8] = {&c.TitleColor, &c.HeadingColor, &c.RuleColor,    &c.NewUserColor,
                              &c.BaudColor,  &c.NameColor,    &c.Column7Color, &c.CallNumberColor};
  for (int16_t* color : colors) {
    const uint8_t low = in.Byte();
    const uint8_t high = in.Byte();
    *color = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }
  std::string names[3];
  for (int i = 0; i < 3; ++i) {
    names[i] = in.Take(in.Byte());
    c.HiddenNames[i] = S(names[i]);
  }
  const std::string old = in.Take(Capacity);

  // Exactly the line's own bytes on the heap: a read past them meets a red zone.
  auto* line = new ShortString<CallerLogLineLength>;
  Store(*line, S(old));
  const bool kept = RewriteCallerLine(*line, c);
  const std::string result = fuzz::Bytes(*line);

  FUZZ_CHECK(line->len <= Capacity);
  std::string expected = old;
  const bool expectKept = ExpectRewrite(expected, c, names);
  FUZZ_CHECK(result == expected);
  FUZZ_CHECK(kept == expectKept);
  if (kept) {
    for (const std::string& name : names) FUZZ_CHECK(name.empty() || result.find(name) == std::string::npos);
    FUZZ_CHECK(result.find(static_cast<char>(RuleByte)) == std::string::npos);
    FUZZ_CHECK(result.find(static_cast<char>(EndMarkerByte)) == std::string::npos);
  }

  Store(*line, S(old));
  FUZZ_CHECK(RewriteCallerLine(*line, c) == kept);
  FUZZ_CHECK(fuzz::Bytes(*line) == result);
  delete line;
  return 0;
}
