// The name of a replacement's new file: what ReplacementSuffix writes is what
// ReplacementOwner recognises, for every process id and attempt, and nothing
// else counts.
#include "host_kit/replacement_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The name is built from the returned length, so it does not depend on a terminating zero in the
// buffer.
std::string Suffix(uint32_t pid, int attempt) {
  char out[ReplacementSuffixCapacity];
  const int n = ReplacementSuffix(pid, attempt, out);
  EXPECT_LT(n, ReplacementSuffixCapacity);
  return std::string(out, static_cast<size_t>(n));
}

// Attempt 0 is written without a number; later attempts add "-12" and the like after the process
// id.
TEST(ReplacementName, WrittenNamesAreRecognised) {
  EXPECT_EQ(Suffix(4711, 0), ".~rewrite-4711~.tmp");
  EXPECT_EQ(Suffix(4711, 12), ".~rewrite-4711-12~.tmp");
  // Ids from one digit up to ten, ending at the largest 32-bit value.
  for (uint32_t pid : {1u, 9u, 10u, 4194304u, 4294967295u})
    for (int attempt : {0, 1, 10, ReplacementAttempts}) {
      const std::string entry = "CALLERS.LOG" + Suffix(pid, attempt);
      EXPECT_EQ(ReplacementOwner(entry.c_str(), "CALLERS.LOG"), pid) << entry;
      EXPECT_EQ(ReplacementOwner(entry.c_str(), "callers.log"), 0u) << entry;  // the name as on the disk
    }
}

TEST(ReplacementName, OtherNamesAreNoReplacement) {
  // Each entry misses the form by one detail. An id past 32 bits must be refused, not wrapped:
  // 12345678901 cut to 32 bits would be 3755744309, a plausible owner. 4294967296 would wrap to 0,
  // which already means no owner.
  for (const char* entry :
       {"CALLERS.LOG", "CALLERS.LOG.20261221.tmp", "CALLERS.LOG.99999.tmp", "CALLERS.LOG.4711.3.tmp",
        "CALLERS.LOG.~rewrite-~.tmp", "CALLERS.LOG.~rewrite-0~.tmp", "CALLERS.LOG.~rewrite-04711~.tmp",
        "CALLERS.LOG.~rewrite-4711-0~.tmp", "CALLERS.LOG.~rewrite-4711-100~.tmp",
        "CALLERS.LOG.~rewrite-4711-~.tmp", "CALLERS.LOG.~rewrite-4294967296~.tmp",
        "CALLERS.LOG.~rewrite-12345678901~.tmp", "CALLERS.LOG.~rewrite-4711~.tmp.bak",
        "CALLERS.LOG.~rewrite-4711~.TMP", "CALLERS.LOGX.~rewrite-4711~.tmp", "CALLERS.LO.~rewrite-4711~.tmp",
        "CALLERS.LOG.~rewrite-47x1~.tmp"})
    EXPECT_EQ(ReplacementOwner(entry, "CALLERS.LOG"), 0u) << entry;
}

}  // namespace
