/*
 * Backs the entries of g_host with functions that write to variables of this file, which the
 * accessors then give to the tests. Console output is gathered byte by byte in one vector, while a
 * stop leaves its exit code and report behind. Each installer sets up its own state and replaces
 * its own entries alone, so they combine in any order.
 */
#include "test_host.h"

#include <csetjmp>

namespace {

std::vector<RecordedByte> g_recorded;
HostDate g_fixedDate{2026, 12, 21};

uint8_t RecordingStart() { return 7; }
void RecordingClear(uint8_t) {}
void RecordingWrite(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  for (uint32_t i = 0; i < n; ++i) g_recorded.push_back({bytes[i], attr});
}
void RecordingWriteRuns(const ConsoleRun* runs, uint32_t count) {
  // Runs are flattened into single bytes, so the record is the same however the text was divided
  // among calls.
  for (uint32_t r = 0; r < count; ++r) RecordingWrite(runs[r].bytes, runs[r].n, runs[r].attr);
}
void RecordingWaitForKey() {}

std::jmp_buf g_stopped;
int g_exitCode = -1;
std::string g_report;

[[noreturn]] void StopHere(uint8_t code) {
  g_exitCode = code;
  // The jump needs a RunCatchingStop still active, since only its setjmp fills g_stopped.
  std::longjmp(g_stopped, 1);
}

void CaptureReport(const Str& text) {
  g_report.assign(reinterpret_cast<const char*>(text.ch), static_cast<size_t>(text.len));
}

HostDate FixedToday() { return g_fixedDate; }
void NoPause(uint32_t) {}

}  // namespace

void InstallRecordingConsole() {
  g_recorded.clear();
  g_host.consoleStart = RecordingStart;
  g_host.consoleClear = RecordingClear;
  g_host.consoleWrite = RecordingWrite;
  g_host.consoleWriteRuns = RecordingWriteRuns;
  g_host.consoleWaitForKey = RecordingWaitForKey;
}

const std::vector<RecordedByte>& RecordedConsole() { return g_recorded; }

std::string RecordedBytes() {
  std::string s;
  for (const RecordedByte& r : g_recorded) s.push_back(static_cast<char>(r.byte));
  return s;
}

void ClearRecordedConsole() { g_recorded.clear(); }

void InstallFixedClock(uint16_t year, uint16_t month, uint16_t day) {
  g_fixedDate = HostDate{year, month, day};
  g_host.today = FixedToday;
  g_host.pause = NoPause;
}

void InstallStopCatcher() {
  g_report.clear();
  g_host.exit = StopHere;
  g_host.report = CaptureReport;
}

int RunCatchingStop(void (*run)()) {
  // -1 lies outside uint8_t, so a return differs from exit(0).
  g_exitCode = -1;
  g_report.clear();
  if (setjmp(g_stopped) == 0) run();
  return g_exitCode;
}

const std::string& CaughtReport() { return g_report; }
