// Test seams over the host table: a console that records every shown cell,
// a fixed clock and a pause that returns at once, an exit that is caught.
// The installers replace entries of g_host; a HostPatch (host_patch.h) puts
// them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"
#include "host_patch.h"
#include "memory_files.h"

struct RecordedByte {
  uint8_t byte;
  uint8_t attr;  // bits 0-3 foreground, 4-6 background, 7 blink
};

/// Replaces the console with one that records bytes and their attributes.
void InstallRecordingConsole();
/// Everything written to the recording console since it was installed.
const std::vector<RecordedByte>& RecordedConsole();
/// The recorded bytes alone.
std::string RecordedBytes();
/// Forgets what was recorded.
void ClearRecordedConsole();

/// Today is the given date; pauses return at once.
void InstallFixedClock(uint16_t year, uint16_t month, uint16_t day);

/// Replaces the exit and the run-time error report, so that a run which
/// stops can be caught by RunCatchingStop; the report is kept.
void InstallStopCatcher();
/// Runs run(): the exit code it stopped with, or -1 when it returned. The
/// code in between must hold nothing that needs destroying (the programs'
/// steps hold none).
int RunCatchingStop(void (*run)());
/// The last report written since the catcher was installed or last run.
const std::string& CaughtReport();

/// A run of a program's steps over the in-memory files: the recording
/// console, the fixed clock of Monday December 21, 2026, and the stop catcher,
/// installed for each test on top of MemoryFilesTest's files.
class MemoryRunTest : public MemoryFilesTest {
 protected:
  void SetUp() override {
    MemoryFilesTest::SetUp();
    InstallRecordingConsole();
    InstallFixedClock(2026, 12, 21);
    InstallStopCatcher();
  }
};
