// The 8.3 form of a replacement's new file (replacement_name.h).
#include "replacement_name.h"

bool ShortReplacementName(const char* target, char* out, int capacity) {
  int nameAt = 0;
  int n = 0;
  for (; target[n] != 0; ++n)
    if (target[n] == '\\' || target[n] == ':') nameAt = n + 1;
  int k = 0;
  for (; k < nameAt; ++k) out[k] = target[k];
  for (int i = nameAt; target[i] != 0 && target[i] != '.' && i < nameAt + 8; ++i) out[k++] = target[i];
  // With C:\CALLERS.LOG nameAt is 3 and k is 10, so capacity must be at least 15: the 5 covers the
  // extension's four characters and its NUL.
  if (k == nameAt || k + 5 > capacity) return false;
  const char extension[] = ".$$$";
  for (int i = 0; i < 5; ++i) out[k++] = extension[i];
  return true;
}
