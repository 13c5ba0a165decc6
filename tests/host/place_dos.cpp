// The host contract on the DOS host, in DOSBox or on DOS: CONTRACT.COM, a
// .COM program of its own with the DOS build's start code, in which the
// place is a directory HOSTCASE made in the current one for the run and
// removed after it. Set-up and listing go straight to DOS (INT 21h), past
// the host under test.
//
//   CONTRACT.COM > OUT.TXT    (exit code 0: every case passed)
#include "contract.h"
#include "dos/dos_calls.h"

namespace {

constexpr char PlaceName[] = "HOSTCASE";
constexpr uint32_t ReadOnlyAttribute = 0x01, DirectoryAttribute = 0x10;

// The disk transfer area that function 4Eh/4Fh fill: the attribute at 15h,
// the name (ASCIIZ, in capitals) at 1Eh.
uint8_t g_found[43];

uint32_t Call(DosRegs r) { return Dos(r) ? (r.ax == 0 ? 0xFFFF : r.ax) : 0; }

[[noreturn]] void SetUpFailed(const char* what) {
  Str s;
  s.len = 0;
  for (const char* p = "CONTRACT: cannot "; *p != 0; ++p) s.ch[s.len++] = static_cast<uint8_t>(*p);
  while (*what != 0 && s.len < 255) s.ch[s.len++] = static_cast<uint8_t>(*what++);
  g_host.writeLine(s);
  g_host.exit(2);
  for (;;) {
  }
}

DosRegs WithName(uint32_t ax, const char* name) {
  DosRegs r = Regs(ax);
  r.dx = Offset(name);
  return r;
}

const char* FoundName() { return reinterpret_cast<const char*>(g_found + 0x1E); }

bool IsDotEntry() { return FoundName()[0] == '.'; }

// Finds the first entry, or the next with next; false when there is none.
bool Find(bool next) {
  DosRegs dta = Regs(0x1A00);
  dta.dx = Offset(g_found);
  Call(dta);
  if (next) return Call(Regs(0x4F00)) == 0;
  DosRegs r = WithName(0x4E00, "*.*");
  r.cx = 0x17;  // read-only, hidden, system files and directories too
  return Call(r) == 0;
}

bool SameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

void PlaceEmpty() {
  // From the first entry again after each removal: the search does not
  // survive a change of the directory.
  bool removed = true;
  while (removed) {
    removed = false;
    for (bool more = Find(false); more; more = Find(true)) {
      if (IsDotEntry()) continue;
      const char* name = FoundName();
      uint32_t e;
      if ((g_found[0x15] & DirectoryAttribute) != 0) {
        e = Call(WithName(0x3A00, name));
      } else {
        DosRegs plain = WithName(0x4301, name);
        plain.cx = 0;
        Call(plain);
        e = Call(WithName(0x4100, name));
      }
      if (e != 0) SetUpFailed(name);
      removed = true;
      break;
    }
  }
}

void PlacePut(const char* name, const uint8_t* bytes, uint32_t n, bool readOnly) {
  DosRegs r = WithName(0x3C00, name);
  r.cx = readOnly ? ReadOnlyAttribute : 0;  // the handle writes all the same
  if (Dos(r)) SetUpFailed(name);
  const uint32_t h = r.ax;
  DosRegs w = Regs(0x4000);
  w.bx = h;
  w.cx = n;
  w.dx = Offset(bytes);
  if (Dos(w) || w.ax != n) SetUpFailed(name);
  DosRegs c = Regs(0x3E00);
  c.bx = h;
  if (Dos(c)) SetUpFailed(name);
}

void PlaceMakeDirectory(const char* name) {
  if (Call(WithName(0x3900, name)) != 0) SetUpFailed(name);
}

uint32_t PlaceCount() {
  uint32_t n = 0;
  for (bool more = Find(false); more; more = Find(true))
    if (!IsDotEntry()) ++n;
  return n;
}

bool PlaceHas(const char* name) {
  for (bool more = Find(false); more; more = Find(true))
    if (SameName(FoundName(), name)) return true;
  return false;
}

const ContractHost g_contractHost = {
    .name = "DOS",
    .directories = true,
    .foldsCase = true,
    .readOnlyFiles = false,  // DOSBox keeps no attributes on its drive (DOS itself would)
    .fileIdentity = false,
    .dosAnswersOddNames = true,
    .writeTimeMs = 2100,
};

int main() {
  if (Call(WithName(0x3900, PlaceName)) != 0 || Call(WithName(0x3B00, PlaceName)) != 0) SetUpFailed(PlaceName);
  const int failed = RunContract();
  PlaceEmpty();
  if (Call(WithName(0x3B00, "..")) != 0 || Call(WithName(0x3A00, PlaceName)) != 0) SetUpFailed(PlaceName);
  return failed == 0 ? 0 : 1;
}
