// StrToInt and ReadNumber on any text of up to 255 bytes: the value and the
// fault position agree with the reference reading, StrToInt agrees with the
// reference retry on the text before the fault, the results depend on the
// text alone, and ReadNumber reads none of the bytes past the text's length.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_host.h"
#include "reference.h"
#include "text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);

  // The bytes past the length carry no meaning: poisoned, so a read of
  // them stops the run.
  Str* s = new Str;
  *s = S(text);
  uint8_t* unused = s->ch + s->len;
  const size_t unusedSize = sizeof(Str) - 1 - s->len;
  ASAN_POISON_MEMORY_REGION(unused, unusedSize);
  int32_t value = 12345;
  int error = -1;
  ReadNumber(*s, &value, &error);
  int32_t again = 0;
  int againError = 0;
  ReadNumber(*s, &again, &againError);
  ASAN_UNPOISON_MEMORY_REGION(unused, unusedSize);

  const ref::Number expected = ref::ReadNumber(text);
  FUZZ_CHECK(value == expected.value);
  FUZZ_CHECK(error == expected.error);
  FUZZ_CHECK(again == value && againError == error);
  FUZZ_CHECK(error >= 0 && error <= static_cast<int>(text.size()) + 1);
  FUZZ_CHECK(error == 0 || value == 0);

  const int16_t n = StrToInt(*s);
  FUZZ_CHECK(n == ref::StrToInt(text));
  FUZZ_CHECK(StrToInt(*s) == n);
  // The decimal text of the result reads back as the result.
  FUZZ_CHECK(StrToInt(IntToStr(n)) == n);
  // Blanks in front change nothing, as long as the text still fits.
  if (text.size() < 255) FUZZ_CHECK(StrToInt(S(" " + text)) == n);
  delete s;
  return 0;
}
