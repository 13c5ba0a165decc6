// The name a replacement's new file has beside the file it is to replace
// (CALLERS.LOG while the programs rewrite it), and how a leftover of one is
// told from every other file: the one home of that rule for every host.
//
// On a host with long names (POSIX, Windows) the new file is "<name>.~rewrite-<pid>~.tmp", or
// "<name>.~rewrite-<pid>-<attempt>~.tmp" when that name is taken, the pid being
// the writing process's id (no leading zero) and the attempt 1 to 99. A run
// killed in the instant before its rename can leave such a file; a later run
// removes it once its process is gone. Only a name of exactly this form
// counts: the tag "~rewrite-" is no name a person gives a file, whereas a
// sysop's own "CALLERS.LOG.20261221.tmp" is, and stays.
//
// On a host of 8.3 names (DOS) it is the first part of the name and the
// extension "$$$": CALLERS.LOG is replaced through CALLERS.$$$.
#pragma once

#include <cstddef>
#include <cstdint>

/// Room for the longest suffix and its NUL.
constexpr int ReplacementSuffixCapacity = 32;
/// Attempts 1 to this many follow a taken name.
constexpr int ReplacementAttempts = 99;

namespace replacement_name {

constexpr char Tag[] = ".~rewrite-";
constexpr char End[] = "~.tmp";

constexpr int PutNumber(char* out, int at, uint32_t v) {
  char digits[10] = {};
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) out[at++] = digits[--n];
  return at;
}

// Reads a number of at most maxDigits digits without a leading zero at *p;
// false when there is none. Moves *p past it.
constexpr bool TakeNumber(const char** p, int maxDigits, uint64_t* value) {
  const char* s = *p;
  if (*s < '1' || *s > '9') return false;
  uint64_t v = 0;
  int n = 0;
  for (; *s >= '0' && *s <= '9'; ++s, ++n) {
    if (n == maxDigits) return false;
    v = v * 10 + static_cast<uint64_t>(*s - '0');
  }
  *p = s;
  *value = v;
  return true;
}

}  // namespace replacement_name

/// Writes the suffix of the new file of process pid at attempt (0 for the
/// first name, then 1 to ReplacementAttempts) into out
/// (ReplacementSuffixCapacity bytes) with a NUL; returns its length.
constexpr int ReplacementSuffix(uint32_t pid, int attempt, char* out) {
  using namespace replacement_name;
  int at = 0;
  for (const char* t = Tag; *t != 0; ++t) out[at++] = *t;
  at = PutNumber(out, at, pid);
  if (attempt > 0) {
    out[at++] = '-';
    at = PutNumber(out, at, static_cast<uint32_t>(attempt));
  }
  for (const char* t = End; *t != 0; ++t) out[at++] = *t;
  out[at] = 0;
  return at;
}

/// The process id in entry when entry is a new file of the file called name
/// (both NUL-terminated, compared byte for byte): name followed by exactly a
/// suffix that ReplacementSuffix writes. 0 for every other name.
constexpr uint32_t ReplacementOwner(const char* entry, const char* name) {
  using namespace replacement_name;
  const char* p = entry;
  for (; *name != 0; ++name, ++p)
    if (*p != *name) return 0;
  for (const char* t = Tag; *t != 0; ++t, ++p)
    if (*p != *t) return 0;
  uint64_t pid = 0;
  if (!TakeNumber(&p, 10, &pid) || pid > 0xFFFFFFFFu) return 0;
  if (*p == '-') {
    ++p;
    uint64_t attempt = 0;
    if (!TakeNumber(&p, 2, &attempt)) return 0;
  }
  for (const char* t = End; *t != 0; ++t, ++p)
    if (*p != *t) return 0;
  return *p == 0 ? static_cast<uint32_t>(pid) : 0;
}

/// The path of the new file that replaces target (both NUL-terminated, in
/// the host's characters): target followed by the suffix of process pid at
/// attempt, into out, which holds capacity characters with the NUL. false
/// when the name does not fit.
template <typename Char>
bool ReplacementName(const Char* target, uint32_t pid, int attempt, Char* out, size_t capacity) {
  char suffix[ReplacementSuffixCapacity];
  const int n = ReplacementSuffix(pid, attempt, suffix);
  size_t length = 0;
  while (target[length] != 0) ++length;
  if (length + static_cast<size_t>(n) >= capacity) return false;
  for (size_t i = 0; i < length; ++i) out[i] = target[i];
  for (int i = 0; i <= n; ++i) out[length + static_cast<size_t>(i)] = static_cast<Char>(suffix[i]);  // ASCII
  return true;
}

/// The 8.3 form: the path of the new file that replaces target (its
/// directory, the first part of its name up to 8 characters, ".$$$") into
/// out, which holds capacity bytes with the NUL, as target does. false when
/// target names no file (it ends in "\" or ":", or its name starts
/// with ".") or the name does not fit.
bool ShortReplacementName(const char* target, char* out, int capacity);
