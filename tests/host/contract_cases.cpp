// The cases of the host contract: what every host's file entries do, as
// host.h states it, the board's files (LASTON.DAT, CALLERS.LOG) standing for
// any. Each case sets its files up through its place, acts through g_host
// and looks at the result through g_host (the bytes) and its place (the
// names).
#include "contract.h"

namespace {

constexpr HostCreate Existing = HostCreate::OpenExisting;
constexpr HostCreate New = HostCreate::CreateNew;

// What a check needs that a host may lack.
enum class Needs : uint8_t { Nothing, Directories, ReadOnlyFiles, FoldedCase, ReadOnlyFileInOtherCapitals };

// Whether the host of the run has what a check needs; when it has not, the
// case states so (once), instead of leaving the check out unsaid.
bool Has(bool has, const char* otherwise) {
  if (!has) ContractNote(otherwise);
  return has;
}

bool Has(Needs what) {
  const ContractHost& host = g_contractHost;
  const char* const noDirectories = "no directories: the checks of directories are not tried";
  const char* const noReadOnly =
      "no file can be made read-only here: the checks of read-only files are not tried";
  const char* const asWritten =
      "paths are taken as written: the checks of names in other capitals are not tried";
  switch (what) {
    case Needs::Nothing:
      return true;
    case Needs::Directories:
      return Has(host.directories, noDirectories);
    case Needs::ReadOnlyFiles:
      return Has(host.readOnlyFiles, noReadOnly);
    case Needs::FoldedCase:
      return Has(host.foldsCase, asWritten);
    case Needs::ReadOnlyFileInOtherCapitals:
      return Has(host.readOnlyFiles, noReadOnly) && Has(host.foldsCase, asWritten);
  }
  return false;
}

// The answer expected of the host of the run: want, or dos (when not 0) from
// a host that passes on DOS's own answer for an odd name.
uint16_t Expected(uint16_t want, uint16_t dos) {
  if (dos == 0 || !g_contractHost.dosAnswersOddNames) return want;
  ContractNote(
      "DOS gives its own error for an odd name (none, one ending in \"\\\", a directory created over)");
  return dos;
}

// A name or path as the programs pass it.
Str P(const char* text) {
  Str s;
  s.len = 0;
  while (*text != 0 && s.len < 255) s.ch[s.len++] = static_cast<uint8_t>(*text++);
  return s;
}

uint32_t LengthOf(const char* text) {
  uint32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

void Put(const char* name, const char* content, bool readOnly = false) {
  PlacePut(name, Bytes(content), LengthOf(content), readOnly);
}

uint16_t Write(HostHandle h, const char* text) { return g_host.write(h, Bytes(text), LengthOf(text)); }

// Whether the handle reads exactly text from where it is to the end, in
// small reads, so that reading takes several calls.
bool ReadsToTheEnd(HostHandle h, const char* text) {
  uint8_t buf[7];
  uint32_t got = 0, at = 0;
  const uint32_t n = LengthOf(text);
  do {
    if (g_host.read(h, buf, sizeof buf, &got) != 0) return false;
    for (uint32_t i = 0; i < got; ++i, ++at)
      if (at >= n || buf[i] != static_cast<uint8_t>(text[at])) return false;
  } while (got > 0);
  return at == n;
}

// Whether the file at name holds exactly text, read through the host.
bool Holds(const char* name, const char* text) {
  HostHandle h = NoHostHandle;
  if (g_host.open(P(name), Existing, 0, &h) != 0) return false;
  const bool same = ReadsToTheEnd(h, text);
  return g_host.close(h) == 0 && same;
}

// Appends text to the file at name, as the board writes its log beside a
// run: through a handle of its own that lets every other opener in.
void Append(const char* name, const char* text) {
  HostFileState s;
  CONTRACT_EQ(g_host.fileState(P(name), &s), 0);
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.open(P(name), Existing, 0x42, &h), 0);
  CONTRACT_EQ(g_host.seek(h, s.size), 0);
  CONTRACT_EQ(Write(h, text), 0);
  CONTRACT_EQ(g_host.close(h), 0);
}

HostFileState StateOf(const char* name) {
  HostFileState s;
  CONTRACT_EQ(g_host.fileState(P(name), &s), 0);
  return s;
}

// Begins the replacement of name, writes body into it and guards it with the
// state the file has now.
HostHandle BeginGuardedReplacement(const char* name, const char* body) {
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.replaceBegin(P(name), &h), 0);
  CONTRACT_EQ(Write(h, body), 0);
  CONTRACT_EQ(g_host.replaceGuard(h, StateOf(name)), 0);
  return h;
}

// ---- handles ---------------------------------------------------------------

// Every call on a handle that is not open answers 6 and does nothing: no
// handle at all, one closed, and numbers no open ever gave.
void BadHandlesGiveSix() {
  Put("FILE.DAT", "x");
  HostHandle closed = NoHostHandle;
  CONTRACT_EQ(g_host.open(P("FILE.DAT"), Existing, 0, &closed), 0);
  CONTRACT_EQ(g_host.close(closed), 0);
  const HostHandle bad[] = {NoHostHandle, closed, 16, 1000, -7};
  for (HostHandle h : bad) {
    uint8_t buf[4];
    uint32_t got = 99;
    CONTRACT_EQ(g_host.read(h, buf, sizeof buf, &got), InvalidHandle);
    CONTRACT_EQ(got, 0);
    CONTRACT_EQ(g_host.write(h, buf, 1), InvalidHandle);
    CONTRACT_EQ(g_host.seek(h, 0), InvalidHandle);
    CONTRACT_EQ(g_host.close(h), InvalidHandle);
    CONTRACT_EQ(g_host.replaceCommit(h), InvalidHandle);
    CONTRACT_EQ(g_host.replaceGuard(h, StateOf("FILE.DAT")), InvalidHandle);
    g_host.replaceAbort(h);
  }
  CONTRACT_CHECK(Holds("FILE.DAT", "x"));
  CONTRACT_EQ(PlaceCount(), 1);
}

// A plain handle is no replacement to commit or guard (6), and stays usable
// after each try; replaceAbort closes it as close does. The file is as it
// was.
void APlainHandleIsNoReplacement() {
  Put("CALLERS.LOG", "old\r\n");
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.open(P("CALLERS.LOG"), Existing, 2, &h), 0);
  CONTRACT_EQ(g_host.replaceCommit(h), InvalidHandle);
  CONTRACT_EQ(g_host.replaceGuard(h, StateOf("CALLERS.LOG")), InvalidHandle);
  CONTRACT_CHECK(ReadsToTheEnd(h, "old\r\n"));
  g_host.replaceAbort(h);
  CONTRACT_EQ(g_host.close(h), InvalidHandle);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "old\r\n"));
  CONTRACT_EQ(PlaceCount(), 1);
}

// Access "read" refuses writing and access "write" reading, with 5.
void AccessModeLimitsReadAndWrite() {
  Put("FILE.DAT", "abc");
  HostHandle r = NoHostHandle, w = NoHostHandle;
  CONTRACT_EQ(g_host.open(P("FILE.DAT"), Existing, 0x40, &r), 0);
  CONTRACT_EQ(g_host.open(P("FILE.DAT"), Existing, 0x41, &w), 0);
  uint8_t buf[4];
  uint32_t got = 0;
  CONTRACT_EQ(g_host.write(r, buf, 1), AccessDenied);
  CONTRACT_EQ(g_host.read(w, buf, sizeof buf, &got), AccessDenied);
  CONTRACT_EQ(got, 0);
  CONTRACT_EQ(g_host.close(r), 0);
  CONTRACT_EQ(g_host.close(w), 0);
  CONTRACT_CHECK(Holds("FILE.DAT", "abc"));
}

// When no more files can be open, open and replaceBegin answer 4 and make
// nothing; a handle given back makes room for one more. The programs hold a
// few files at once: at least 8 must fit.
void AFullTableGivesFour() {
  Put("FILE.DAT", "x");
  HostHandle open[64];
  int n = 0;
  uint16_t e = 0;
  while (n < 64) {
    HostHandle h = NoHostHandle;
    e = g_host.open(P("FILE.DAT"), Existing, 0, &h);
    if (e != 0) {
      CONTRACT_EQ(h, NoHostHandle);
      break;
    }
    open[n++] = h;
  }
  CONTRACT_EQ(e, TooManyOpenFiles);
  CONTRACT_CHECK(n >= 8);
  HostHandle h = 12345;
  CONTRACT_EQ(g_host.replaceBegin(P("NEW.LOG"), &h), TooManyOpenFiles);
  CONTRACT_EQ(h, NoHostHandle);
  h = 12345;
  CONTRACT_EQ(g_host.open(P("NEW.DAT"), New, 2, &h), TooManyOpenFiles);
  CONTRACT_EQ(h, NoHostHandle);
  CONTRACT_EQ(PlaceCount(), 1);
  if (n > 0) {
    CONTRACT_EQ(g_host.close(open[n - 1]), 0);
    CONTRACT_EQ(g_host.open(P("FILE.DAT"), Existing, 0, &open[n - 1]), 0);
  }
  for (int i = 0; i < n; ++i) CONTRACT_EQ(g_host.close(open[i]), 0);
}

// ---- reading, writing, seeking ---------------------------------------------

// A new file is read back, written over in place and read to its end; a read
// at the end gets 0 bytes and no error, as does one past it.
void ReadWriteAndSeek() {
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.open(P("DATA.DAT"), New, 2, &h), 0);
  CONTRACT_EQ(Write(h, "hello world"), 0);
  CONTRACT_EQ(g_host.seek(h, 6), 0);
  CONTRACT_CHECK(ReadsToTheEnd(h, "world"));
  CONTRACT_EQ(g_host.seek(h, 0), 0);
  CONTRACT_EQ(Write(h, "J"), 0);
  CONTRACT_CHECK(ReadsToTheEnd(h, "ello world"));
  CONTRACT_EQ(g_host.seek(h, 100), 0);
  uint8_t buf[4];
  uint32_t got = 99;
  CONTRACT_EQ(g_host.read(h, buf, sizeof buf, &got), 0);
  CONTRACT_EQ(got, 0);
  CONTRACT_EQ(g_host.close(h), 0);
  CONTRACT_CHECK(Holds("DATA.DAT", "Jello world"));
  CONTRACT_EQ(g_host.open(P("DATA.DAT"), Existing, 2, &h), 0);
  CONTRACT_EQ(g_host.seek(h, 11), 0);
  CONTRACT_EQ(Write(h, "!"), 0);  // at the end: the file grows
  CONTRACT_EQ(g_host.close(h), 0);
  CONTRACT_CHECK(Holds("DATA.DAT", "Jello world!"));
  CONTRACT_EQ(StateOf("DATA.DAT").size, 12);
  CONTRACT_EQ(PlaceCount(), 1);
  CONTRACT_CHECK(PlaceHas("DATA.DAT"));
}

// ---- opening ---------------------------------------------------------------

// What an open that fails answers, and that it makes, empties and changes
// nothing on the way; reading a read-only file is fine.
void OpenFailuresGiveDosErrorNumbers() {
  Put("FILE.DAT", "plain");
  Put("RO.DAT", "read-only", true);
  struct Case {
    const char* path;
    uint8_t mode;
    uint16_t error;
    Needs needs;
  };
  const Case cases[] = {
      {"MISSING.DAT", 0, FileNotFound, Needs::Nothing},
      {"MISSING.DAT", 0x42, FileNotFound, Needs::Nothing},
      {"NODIR\\X.DAT", 0, PathNotFound, Needs::Directories},
      {"FILE.DAT\\X.DAT", 0, PathNotFound, Needs::Directories},
      {"RO.DAT", 1, AccessDenied, Needs::ReadOnlyFiles},
      {"RO.DAT", 2, AccessDenied, Needs::ReadOnlyFiles},
      {"RO.DAT", 0x42, AccessDenied, Needs::ReadOnlyFiles},
      {"RO.DAT", 0x22, AccessDenied, Needs::ReadOnlyFiles},
      {"ro.dat", 2, AccessDenied, Needs::ReadOnlyFileInOtherCapitals},
      {"SUB", 0, AccessDenied, Needs::Directories},
      {"SUB", 2, AccessDenied, Needs::Directories},
      {"RO.DAT", 0, 0, Needs::Nothing},
      {"FILE.DAT", 0x22, 0, Needs::Nothing},
  };
  if (g_contractHost.directories) PlaceMakeDirectory("SUB");
  for (const Case& c : cases) {
    if (!Has(c.needs)) continue;
    HostHandle h = 12345;
    const uint16_t e = g_host.open(P(c.path), Existing, c.mode, &h);
    ContractCheckEqual(e, c.error, c.path, __LINE__);
    if (e == 0) {
      CONTRACT_CHECK(h != NoHostHandle);
      CONTRACT_EQ(g_host.close(h), 0);
    } else {
      CONTRACT_EQ(h, NoHostHandle);
    }
  }
  CONTRACT_EQ(PlaceCount(), g_contractHost.directories ? 3 : 2);
  CONTRACT_CHECK(Holds("FILE.DAT", "plain"));
  CONTRACT_CHECK(Holds("RO.DAT", "read-only"));
  HostHandle h = NoHostHandle;
  if (Has(Needs::ReadOnlyFiles)) CONTRACT_EQ(g_host.open(P("RO.DAT"), Existing, 2, &h), AccessDenied);  // still
}

// Names are DOS names: the case of their letters does not matter.
void NamesIgnoreCase() {
  if (!Has(Needs::FoldedCase)) return;
  Put("LASTON.DAT", "board");
  CONTRACT_CHECK(Holds("laston.dat", "board"));
  CONTRACT_CHECK(Holds("Laston.Dat", "board"));
  CONTRACT_CHECK(Holds("LASTON.DAT", "board"));
}

// CreateNew makes a file only where there is none: an existing one answers
// 80 (5 when it is read-only) and keeps its bytes; the new file is there at
// once under its own name.
void CreateNewOnlyWhereNoFileIs() {
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.open(P("LASTON.DAT"), New, 2, &h), 0);
  CONTRACT_CHECK(PlaceHas("LASTON.DAT"));
  CONTRACT_EQ(Write(h, "new"), 0);
  CONTRACT_EQ(g_host.close(h), 0);
  CONTRACT_CHECK(Holds("LASTON.DAT", "new"));

  Put("EXISTS.DAT", "board");
  Put("RO.DAT", "board", true);
  struct Case {
    const char* path;
    uint16_t error;
    Needs needs;
  };
  const Case cases[] = {{"EXISTS.DAT", FileExists, Needs::Nothing},
                        {"RO.DAT", AccessDenied, Needs::ReadOnlyFiles},
                        {"exists.dat", FileExists, Needs::FoldedCase},
                        {"", FileNotFound, Needs::Nothing}};
  for (const Case& c : cases) {
    if (!Has(c.needs)) continue;
    h = 12345;
    const uint16_t e = g_host.open(P(c.path), New, 2, &h);
    ContractCheckEqual(e, c.error, c.path, __LINE__);
    CONTRACT_EQ(h, NoHostHandle);
    if (e == 0) g_host.close(h);
  }
  CONTRACT_CHECK(Holds("EXISTS.DAT", "board"));
  CONTRACT_CHECK(Holds("RO.DAT", "board"));
  if (g_contractHost.directories) {
    PlaceMakeDirectory("SUB");
    CONTRACT_EQ(g_host.open(P("SUB"), New, 2, &h),
                Expected(AccessDenied, FileNotFound));  // a directory is there
    CONTRACT_EQ(g_host.open(P("NODIR\\LASTON.DAT"), New, 2, &h), PathNotFound);
    CONTRACT_EQ(PlaceCount(), 4);
  } else {
    CONTRACT_EQ(PlaceCount(), 3);
  }
}

// ---- the replacement -------------------------------------------------------

// The file at the path stays as it was while the new one is written and
// takes its place, whole, at the commit; no other name is left.
void ReplaceCommitPutsTheNewFileInPlace() {
  Put("CALLERS.LOG", "old log\r\n");
  const HostFileState before = StateOf("CALLERS.LOG");
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.replaceBegin(P("CALLERS.LOG"), &h), 0);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "old log\r\n"));
  CONTRACT_EQ(Write(h, "new log\r\n"), 0);
  CONTRACT_EQ(Write(h, "second line\r\n"), 0);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "old log\r\n"));
  CONTRACT_EQ(g_host.replaceCommit(h), 0);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "new log\r\nsecond line\r\n"));
  CONTRACT_EQ(PlaceCount(), 1);
  CONTRACT_CHECK(PlaceHas("CALLERS.LOG"));
  CONTRACT_CHECK(!SameFileState(StateOf("CALLERS.LOG"), before));
  CONTRACT_EQ(g_host.close(h), InvalidHandle);  // the commit gave the handle back
}

// A replacement of a name that has no file yet makes it.
void ReplaceCreatesAMissingFile() {
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.replaceBegin(P("CALLERS.LOG"), &h), 0);
  CONTRACT_EQ(Write(h, "first\r\n"), 0);
  CONTRACT_EQ(g_host.replaceCommit(h), 0);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "first\r\n"));
  CONTRACT_EQ(PlaceCount(), 1);
  CONTRACT_CHECK(PlaceHas("CALLERS.LOG"));
}

// What replaceBegin refuses, and that it touches nothing then: a read-only
// file (5), a directory (5), a missing directory (3), a name ending in "\"
// (3) and no name (2).
void ReplaceRefusals() {
  Put("RO.LOG", "read-only", true);
  Put("FILE.DAT", "x");
  struct Case {
    const char* path;
    uint16_t error;
    Needs needs;
    uint16_t dos;  // DOS's own answer, where it differs
  };
  const Case cases[] = {
      {"RO.LOG", AccessDenied, Needs::ReadOnlyFiles, 0},
      {"ro.log", AccessDenied, Needs::ReadOnlyFileInOtherCapitals, 0},
      {"SUB", AccessDenied, Needs::Directories, 0},
      {"SUB\\", AccessDenied, Needs::Directories, PathNotFound},
      {"NODIR\\X.LOG", PathNotFound, Needs::Directories, 0},
      {"FILE.DAT\\X", PathNotFound, Needs::Directories, 0},
      {"NEW\\", PathNotFound, Needs::Directories, 0},
      {"FILE.DAT\\", PathNotFound, Needs::Directories, 0},
      {"", FileNotFound, Needs::Nothing, PathNotFound},
  };
  if (g_contractHost.directories) PlaceMakeDirectory("SUB");
  for (const Case& c : cases) {
    if (!Has(c.needs)) continue;
    HostHandle h = 12345;
    const uint16_t e = g_host.replaceBegin(P(c.path), &h);
    ContractCheckEqual(e, Expected(c.error, c.dos), c.path, __LINE__);
    CONTRACT_EQ(h, NoHostHandle);
    if (e == 0) g_host.replaceAbort(h);
  }
  CONTRACT_EQ(PlaceCount(), g_contractHost.directories ? 3 : 2);
  CONTRACT_CHECK(Holds("RO.LOG", "read-only"));
  HostHandle h = NoHostHandle;
  if (Has(Needs::ReadOnlyFiles)) CONTRACT_EQ(g_host.open(P("RO.LOG"), Existing, 2, &h), AccessDenied);  // still
}

// A replacement given up, by replaceAbort or by closing its handle, leaves
// the old file as it was, the same file, and nothing beside it.
void AbortAndCloseKeepTheOldFile() {
  for (int how = 0; how < 2; ++how) {
    PlaceEmpty();
    Put("CALLERS.LOG", "old log\r\n");
    const HostFileState before = StateOf("CALLERS.LOG");
    HostHandle h = NoHostHandle;
    CONTRACT_EQ(g_host.replaceBegin(P("CALLERS.LOG"), &h), 0);
    CONTRACT_EQ(Write(h, "never seen"), 0);
    if (how == 0)
      g_host.replaceAbort(h);
    else
      CONTRACT_EQ(g_host.close(h), 0);
    CONTRACT_EQ(PlaceCount(), 1);
    CONTRACT_CHECK(Holds("CALLERS.LOG", "old log\r\n"));
    CONTRACT_CHECK(SameFileState(StateOf("CALLERS.LOG"), before));
    CONTRACT_EQ(g_host.close(h), InvalidHandle);  // the handle is gone
  }
}

// ---- the state of a file and the guard -------------------------------------

// fileState tells a missing file (no failure), a file appended to, one
// written over at the same length and one put in another's place.
void FileStateTellsEachChange() {
  CONTRACT_CHECK(!StateOf("CALLERS.LOG").exists);
  if (g_contractHost.directories) {
    CONTRACT_CHECK(!StateOf("NODIR\\CALLERS.LOG").exists);
  }
  Put("CALLERS.LOG", "line one\r\n");
  const HostFileState first = StateOf("CALLERS.LOG");
  CONTRACT_CHECK(first.exists);
  CONTRACT_EQ(first.size, 10);
  CONTRACT_CHECK(SameFileState(StateOf("CALLERS.LOG"), first));
  if (g_contractHost.foldsCase) CONTRACT_CHECK(SameFileState(StateOf("callers.log"), first));

  g_host.pause(g_contractHost.writeTimeMs);
  Append("CALLERS.LOG", "line two\r\n");
  const HostFileState appended = StateOf("CALLERS.LOG");
  CONTRACT_EQ(appended.size, 20);
  CONTRACT_EQ(appended.fileId, first.fileId);
  CONTRACT_EQ(appended.volume, first.volume);
  CONTRACT_CHECK(!SameFileState(appended, first));

  g_host.pause(g_contractHost.writeTimeMs);
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.open(P("CALLERS.LOG"), Existing, 0x42, &h), 0);
  CONTRACT_EQ(Write(h, "LINE ONE"), 0);  // written over, the length kept
  CONTRACT_EQ(g_host.close(h), 0);
  const HostFileState over = StateOf("CALLERS.LOG");
  CONTRACT_EQ(over.size, appended.size);
  CONTRACT_CHECK(over.lastWriteTime != appended.lastWriteTime);

  // Another file of the same bytes in its place, at once.
  CONTRACT_EQ(g_host.replaceBegin(P("CALLERS.LOG"), &h), 0);
  CONTRACT_EQ(Write(h, "LINE ONE\r\nline two\r\n"), 0);
  CONTRACT_EQ(g_host.replaceCommit(h), 0);
  const HostFileState other = StateOf("CALLERS.LOG");
  CONTRACT_EQ(other.size, over.size);
  if (g_contractHost.fileIdentity) {
    CONTRACT_CHECK(other.fileId != over.fileId);
    CONTRACT_CHECK(!SameFileState(other, over));
  } else {
    ContractNote("no file identity: another file of the same size and time is not told apart");
    CONTRACT_EQ(other.fileId, 0);
    CONTRACT_EQ(other.volume, 0);
  }
}

// A guarded commit keeps the new file pending while the old one is not as
// guarded (HostFileChanged, the old file untouched); written on and guarded
// again, it is put in place.
void AGuardedCommitWaitsForTheOldFileToHoldStill() {
  Put("CALLERS.LOG", "old\r\n");
  HostHandle h = BeginGuardedReplacement("CALLERS.LOG", "new\r\n");
  g_host.pause(g_contractHost.writeTimeMs);
  Append("CALLERS.LOG", "a board line\r\n");
  CONTRACT_EQ(g_host.replaceCommit(h), HostFileChanged);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "old\r\na board line\r\n"));
  CONTRACT_CHECK(PlaceHas("CALLERS.LOG"));
  CONTRACT_EQ(Write(h, "a board line, rewritten\r\n"), 0);
  CONTRACT_EQ(g_host.replaceGuard(h, StateOf("CALLERS.LOG")), 0);
  CONTRACT_EQ(g_host.replaceCommit(h), 0);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "new\r\na board line, rewritten\r\n"));
  CONTRACT_EQ(PlaceCount(), 1);
}

// A guard of no file holds only while there is none: a file made meanwhile
// stays, and the pending new file can still be abandoned.
void AGuardOfNoFileHoldsOnlyWhileThereIsNone() {
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.replaceBegin(P("CALLERS.LOG"), &h), 0);
  CONTRACT_EQ(g_host.replaceGuard(h, StateOf("CALLERS.LOG")), 0);
  Put("CALLERS.LOG", "made meanwhile\r\n");
  CONTRACT_EQ(g_host.replaceCommit(h), HostFileChanged);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "made meanwhile\r\n"));
  g_host.replaceAbort(h);
  CONTRACT_EQ(PlaceCount(), 1);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "made meanwhile\r\n"));
  CONTRACT_EQ(g_host.close(h), InvalidHandle);
}

// A guard that still holds lets the commit through.
void AGuardThatHoldsLetsTheCommitThrough() {
  Put("CALLERS.LOG", "old\r\n");
  HostHandle h = BeginGuardedReplacement("CALLERS.LOG", "new\r\n");
  CONTRACT_EQ(g_host.replaceCommit(h), 0);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "new\r\n"));
  CONTRACT_EQ(PlaceCount(), 1);
}

// ---- the scratch file ------------------------------------------------------

// A scratch file reads back what was written to it, is no file of the
// board's directory and is gone with its handle.
void AScratchFileIsNoFileOfThePlace() {
  Put("CALLERS.LOG", "old\r\n");
  HostHandle h = NoHostHandle;
  CONTRACT_EQ(g_host.scratchFile(&h), 0);
  CONTRACT_EQ(Write(h, "kept aside"), 0);
  CONTRACT_EQ(g_host.seek(h, 5), 0);
  CONTRACT_CHECK(ReadsToTheEnd(h, "aside"));
  CONTRACT_EQ(g_host.replaceCommit(h), InvalidHandle);  // no replacement of any file
  CONTRACT_EQ(g_host.seek(h, 0), 0);
  CONTRACT_CHECK(ReadsToTheEnd(h, "kept aside"));
  CONTRACT_EQ(PlaceCount(), 1);
  CONTRACT_EQ(g_host.close(h), 0);
  CONTRACT_EQ(g_host.close(h), InvalidHandle);
  CONTRACT_EQ(PlaceCount(), 1);
  CONTRACT_CHECK(Holds("CALLERS.LOG", "old\r\n"));
}

}  // namespace

void RunContractCases() {
  CONTRACT_CASE(BadHandlesGiveSix)
  CONTRACT_CASE(APlainHandleIsNoReplacement)
  CONTRACT_CASE(AccessModeLimitsReadAndWrite)
  CONTRACT_CASE(AFullTableGivesFour)
  CONTRACT_CASE(ReadWriteAndSeek)
  CONTRACT_CASE(OpenFailuresGiveDosErrorNumbers)
  CONTRACT_CASE(NamesIgnoreCase)
  CONTRACT_CASE(CreateNewOnlyWhereNoFileIs)
  CONTRACT_CASE(ReplaceCommitPutsTheNewFileInPlace)
  CONTRACT_CASE(ReplaceCreatesAMissingFile)
  CONTRACT_CASE(ReplaceRefusals)
  CONTRACT_CASE(AbortAndCloseKeepTheOldFile)
  CONTRACT_CASE(FileStateTellsEachChange)
  CONTRACT_CASE(AGuardedCommitWaitsForTheOldFileToHoldStill)
  CONTRACT_CASE(AGuardOfNoFileHoldsOnlyWhileThereIsNone)
  CONTRACT_CASE(AGuardThatHoldsLetsTheCommitThrough)
  CONTRACT_CASE(AScratchFileIsNoFileOfThePlace)
}
