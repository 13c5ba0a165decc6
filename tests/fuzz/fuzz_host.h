// The host the fuzz targets run on: the in-memory file layer, a console that
// shows nothing, a fixed clock, and an automatic stop that hands control back
// to the target instead of ending the process, so that a run-time error is a
// result the target can check rather than the end of the fuzzing.
//
// Use: InstallFuzzHost(); then
//   if (setjmp(g_stopped) == 0) { ...code that may stop... } else { ...g_exitCode, g_report... }
// Only the library's own frames lie between the setjmp and the longjmp, and
// they hold plain structs, so nothing is left undestroyed. State the target
// changes after the setjmp and reads after a stop lives in static storage.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files.h"
#include "host.h"
#include "memory_files.h"
#include "short_string.h"
#include "str_testing.h"

namespace fuzz {

inline std::jmp_buf g_stopped;
inline int g_exitCode = -1;   // the code of the last stop, -1 when none
inline std::string g_report;  // the last run-time error report

/// A property does not hold: libFuzzer takes the abort as a crash and keeps
/// the input.
[[noreturn]] inline void Violated(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\nproperty violated: %s (%s:%d)\n", what, file, line);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Violated(#condition, __FILE__, __LINE__))

[[noreturn]] inline void StopHere(uint8_t code) {
  g_exitCode = code;
  std::longjmp(g_stopped, 1);
}

inline void CaptureReport(const Str& text) {
  g_report.assign(reinterpret_cast<const char*>(text.ch), static_cast<size_t>(Length(text)));
}

inline uint8_t QuietStart() { return 7; }
inline void QuietClear(uint8_t) {}
inline void QuietWrite(const uint8_t*, uint32_t, uint8_t) {}
inline void QuietWriteRuns(const ConsoleRun*, uint32_t) {}
inline void QuietWaitForKey() {}
inline HostDate FixedToday() { return HostDate{2026, 12, 21}; }
inline void NoPause(uint32_t) {}
inline Str BoardDirectory() { return Text("C:\\BBS"); }

/// A fresh host for one input: no files, no open handles, the stop on.
inline void InstallFuzzHost() {
  InstallMemoryFiles();
  g_host.exit = StopHere;
  g_host.report = CaptureReport;
  g_host.consoleStart = QuietStart;
  g_host.consoleClear = QuietClear;
  g_host.consoleWrite = QuietWrite;
  g_host.consoleWriteRuns = QuietWriteRuns;
  g_host.consoleWaitForKey = QuietWaitForKey;
  g_host.today = FixedToday;
  g_host.pause = NoPause;
  g_host.currentDirectory = BoardDirectory;
  g_exitCode = -1;
  g_report.clear();
  SetAutomaticStop(true);
  TakeIoError();
}

/// The report of a stop begins "Runtime error NNN at ".
inline bool ReportIs(int code) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
  return g_report.rfind(prefix, 0) == 0;
}

/// Texts as byte strings, for comparing with the reference models.
template <int N>
std::string Bytes(const ShortString<N>& s) {
  return std::string(reinterpret_cast<const char*>(s.ch), static_cast<size_t>(Length(s)));
}

/// A little-endian 16-bit value from two bytes.
inline int16_t Int16At(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace fuzz
