// Test seams over the host table: a console that records every shown cell,
// a fixed clock and a pause that returns at once. Each installer keeps the
// entries it replaces; RestoreHost puts them all back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"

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

/// Puts back every entry an installer replaced.
void RestoreHost();
