// The colorizer's caller lines from any LASTON.DAT record: slot texts of any
// bytes, with any ":", "," and "#" and any length byte (above 160 too, which
// counts as 160), taken as the step takes them: widened, stripped of colour
// codes, stored into a slot-sized text, then parsed into the line. Each slot
// lies on the heap in exactly its 161 bytes, so a read past it meets a red
// zone. Checked: the widened and stripped texts and the line are the
// reference's (the parse at the first ":", "," and "#", the pieces padded to
// 5 and 40 columns, the whole cut at 255); the same slot gives the same line
// again. The unstripped text, codes and carets in place, is parsed as well:
// every text gives a line.
//
// Input: 14 bytes of colours (seven little-endian 16-bit numbers in the
// order of the configuration: title, heading, rule, call number, name,
// network, separator), then the 1288-byte record; missing bytes count as 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "colorizer.h"
#include "fuzz_host.h"
#include "reference.h"
#include "text_helpers.h"

namespace {

constexpr size_t ColorBytes = 14;
constexpr size_t SlotBytes = sizeof(ShortString<CallerSlotLength>);

std::string ExpectLine(const std::string& s, const ColorizerConfig& c) {
  const int l = static_cast<int>(s.size());
  const int colon = ref::Find(":", s);
  const std::string number = ref::Part(s, 1, colon - 1);
  std::string name = ref::Part(s, colon + 2, l);  // neither "," nor "#": all of it is the name
  std::string rest;
  const int comma = ref::Find(",", s);
  if (comma > 0) {
    name = ref::Part(s, colon + 2, comma - colon - 2);
    rest = ref::Part(s, comma + 2, l);
  }
  const int hash = ref::Find("#", s);
  if (hash > 0) {
    name = ref::Part(s, colon + 2, hash - colon - 2);
    rest = ref::Part(s, hash, l);
  }
  std::string numberPiece = ref::ColorCode(c.CallNumberColor);
  if (number.size() < 5) numberPiece += std::string(5 - number.size(), ' ');
  numberPiece += number;
  std::string namePiece = ref::ColorCode(c.NameColor) + name;
  if (namePiece.size() < 40) namePiece.resize(40, ' ');
  std::string line = numberPiece + ref::ColorCode(c.SeparatorColor) + " : " + namePiece +
                     ref::ColorCode(c.NetworkColor) + rest;
  if (line.size() > 255) line.resize(255);
  return line;
}

void CheckLine(const Str& text, const ColorizerConfig& c) {
  const Str line = CallerLine(text, c);
  const std::string expected = ExpectLine(fuzz::Bytes(text), c);
  FUZZ_CHECK(expected.size() <= 255);
  FUZZ_CHECK(fuzz::Bytes(line) == expected);
  FUZZ_CHECK(Equal(CallerLine(text, c), line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t bytes[ColorBytes + LastCallersRecordSize] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);

  ColorizerConfig c{};
  int16_t* const colors[7] = {&c.TitleColor, &c.HeadingColor, &c.RuleColor,     &c.CallNumberColor,
                              &c.NameColor,  &c.NetworkColor, &c.SeparatorColor};
  for (int i = 0; i < 7; ++i) *colors[i] = fuzz::Int16At(bytes + 2 * i);

  for (int k = 0; k < CallerSlotCount; ++k) {
    const uint8_t* raw = bytes + ColorBytes + SlotBytes * static_cast<size_t>(k);
    auto* slot = new ShortString<CallerSlotLength>;
    std::memcpy(static_cast<void*>(slot), raw, SlotBytes);

    const Str wide = Widen(*slot);
    const size_t length = raw[0] < CallerSlotLength ? raw[0] : CallerSlotLength;
    const std::string text(reinterpret_cast<const char*>(raw + 1), length);
    FUZZ_CHECK(fuzz::Bytes(wide) == text);

    const Str stripped = StripColorCodes(wide);
    FUZZ_CHECK(fuzz::Bytes(stripped) == ref::StripColorCodes(text));
    auto* plain = new ShortString<CallerSlotLength>;
    Store(*plain, stripped);
    FUZZ_CHECK(Equal(*plain, stripped));

    if (Length(*plain) > 0) CheckLine(Widen(*plain), c);
    CheckLine(wide, c);
    delete plain;
    delete slot;
  }
  return 0;
}
