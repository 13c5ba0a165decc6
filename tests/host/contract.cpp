// The contract suite's runner: runs each case, collects its failed checks
// and notes, and writes one line a case through the host's writeLine, so
// that it needs nothing but the host table on any host.
#include "contract.h"

namespace {

// The running case's outcome.
int g_failedChecks;
bool g_noted;

struct Line {
  Str s;
  Line() { s.len = 0; }
  Line& operator<<(const char* text) {
    while (*text != 0 && s.len < 255) s.ch[s.len++] = static_cast<uint8_t>(*text++);
    return *this;
  }
  Line& operator<<(uint64_t n) {
    char digits[21];
    int i = 20;
    digits[i] = 0;
    // Counted down without 64-bit division, which the DOS build has no
    // routine for: the numbers here are error numbers, sizes and counts.
    uint32_t low = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
    if (n > 0xFFFFFFFFu) *this << ">";
    do {
      digits[--i] = static_cast<char>('0' + low % 10);
      low /= 10;
    } while (low != 0);
    return *this << digits + i;
  }
  void Print() const { g_host.writeLine(s); }
};

const char* g_case;

void Fail(Line& line) {
  if (g_failedChecks++ == 0) (Line() << g_case << ": FAILED").Print();
  line.Print();
}

bool SameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

void ContractCheck(bool ok, const char* what, int line) {
  if (ok) return;
  Line l;
  l << "  line " << static_cast<uint64_t>(line) << ": " << what;
  Fail(l);
}

void ContractCheckEqual(uint64_t got, uint64_t want, const char* what, int line) {
  if (got == want) return;
  Line l;
  l << "  line " << static_cast<uint64_t>(line) << ": " << what << " (got " << got << ", want " << want << ")";
  Fail(l);
}

void ContractNote(const char* text) {
  (Line() << g_case << ": note: " << text).Print();
  g_noted = true;
}

int RunContract(const ContractPlace& place, const char* only) {
  int failed = 0, ran = 0;
  for (int i = 0; i < ContractCaseCount; ++i) {
    const ContractCase& c = g_contractCases[i];
    if (only != nullptr && !SameName(only, c.name)) continue;
    g_case = c.name;
    g_failedChecks = 0;
    g_noted = false;
    place.empty();
    c.run(place);
    place.empty();
    ++ran;
    if (g_failedChecks != 0)
      ++failed;
    else
      (Line() << c.name << ": ok").Print();
  }
  (Line() << "host contract on " << place.host << ": " << static_cast<uint64_t>(ran - failed) << " of "
          << static_cast<uint64_t>(ran) << " cases passed")
      .Print();
  if (ran == 0) (Line() << "no case of that name").Print();
  return ran == 0 ? 1 : failed;
}
