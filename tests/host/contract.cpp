// The contract suite's runner: runs each case, collects its failed checks
// and notes, and writes one line a case through the host's writeLine, so
// that it needs nothing but the host table on any host.
#include "contract.h"

namespace {

// The running case's outcome, and the notes it has stated.
int g_failedChecks;
const char* g_notes[4];
int g_noteCount;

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

bool SameText(const char* a, const char* b) {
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
  for (int i = 0; i < g_noteCount; ++i)
    if (SameText(g_notes[i], text)) return;
  if (g_noteCount < 4) g_notes[g_noteCount++] = text;
  (Line() << g_case << ": note: " << text).Print();
}

namespace {
const char* g_only;
int g_ran, g_failed;
}  // namespace

bool ContractCaseBegins(const char* name) {
  if (g_only != nullptr && !SameText(g_only, name)) return false;
  g_case = name;
  g_failedChecks = 0;
  g_noteCount = 0;
  PlaceEmpty();
  return true;
}

void ContractCaseEnds() {
  PlaceEmpty();
  ++g_ran;
  if (g_failedChecks != 0)
    ++g_failed;
  else
    (Line() << g_case << ": ok").Print();
}

int RunContract(const char* only) {
  g_only = only;
  g_ran = g_failed = 0;
  RunContractCases();
  (Line() << "host contract on " << g_contractHost.name << ": " << static_cast<uint64_t>(g_ran - g_failed)
          << " of " << static_cast<uint64_t>(g_ran) << " cases passed")
      .Print();
  if (g_ran == 0) (Line() << "no case of that name").Print();
  return g_ran == 0 ? 1 : g_failed;
}
