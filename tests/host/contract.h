// The contract of the host table's file entries (host.h), as one set of
// cases that every host runs: the POSIX host on real files, the in-memory
// files of the unit tests, the Win32 host under Wine and the DOS host in
// DOSBox. The cases go through g_host only, so that the same source builds
// into a Linux test program, a Windows .exe and a DOS .COM; the harness is
// freestanding for that reason (no heap, no library, its output through the
// host's own writeLine).
//
// A host that differs from the others where it may (DOS keeps no file
// identity, the in-memory files have no directories) says so in its
// ContractHost below, and the case that meets the difference states it in the
// run's output ("note: ...") instead of leaving the check out unsaid.
#pragma once

#include <cstdint>

#include "host.h"

/// How the host of the run may differ from the others, and its name in the
/// output; each place defines it.
struct ContractHost {
  const char* name;         // "POSIX", "in-memory", "Win32", "DOS"
  bool directories;         // there are directories (the in-memory files have none)
  bool foldsCase;           // "laston.dat" finds "LASTON.DAT" (the in-memory files take a path as written)
  bool readOnlyFiles;       // the place can make a file read-only (DOSBox's drive keeps no attributes)
  bool fileIdentity;        // fileState tells one file from another of the same size and time (DOS cannot)
  bool dosAnswersOddNames;  // DOS's own error for "", "SUB\" or a directory created over (see Expected)
  uint32_t writeTimeMs;     // how long to wait for a later write to get a later write time (DOS: 2 s)
};
extern const ContractHost g_contractHost;

// Where the host's files are for the run, and what the suite needs beyond
// the host table: setting files up and looking at the names in the place,
// without the host under test. Names are plain file names in the place (the
// current directory of the run; the in-memory files' paths as written).
// Each place defines these (plain functions, so that the DOS build's check
// of its stack depth sees every call).

/// Removes everything in the place, read-only files too.
void PlaceEmpty();
/// Puts a file of n bytes there, read-only when asked.
void PlacePut(const char* name, const uint8_t* bytes, uint32_t n, bool readOnly);
/// Makes a directory (only where there are directories).
void PlaceMakeDirectory(const char* name);
/// How many names the place holds (files and directories).
uint32_t PlaceCount();
/// Whether the place holds that name, spelt exactly so.
bool PlaceHas(const char* name);

/// Records a failed check unless ok (what: the check's text).
void ContractCheck(bool ok, const char* what, int line);
/// Records a failed check unless got == want, showing both.
void ContractCheckEqual(uint64_t got, uint64_t want, const char* what, int line);
/// States in the output how this host legitimately differs in the running
/// case (each text once a case).
void ContractNote(const char* text);

#define CONTRACT_CHECK(cond) ContractCheck((cond), #cond, __LINE__)
#define CONTRACT_EQ(got, want) \
  ContractCheckEqual(static_cast<uint64_t>(got), static_cast<uint64_t>(want), #got " == " #want, __LINE__)

/// Runs every case against the host table as it is, in the place, printing
/// one line a case ("ok", "FAILED" with each failed check, "note") and a
/// summary; returns the number of failed cases. only, when not null, runs
/// just the case of that name.
int RunContract(const char* only = nullptr);

/// The cases, run one after the other by RunContract (contract_cases.cpp):
/// each as CONTRACT_CASE(name), which calls the function name.
void RunContractCases();
/// Whether the case name is to run now; it starts when so (an empty place).
bool ContractCaseBegins(const char* name);
/// Ends the running case: its line of output, the place emptied.
void ContractCaseEnds();
#define CONTRACT_CASE(name)        \
  if (ContractCaseBegins(#name)) { \
    name();                        \
    ContractCaseEnds();            \
  }
