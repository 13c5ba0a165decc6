// LASTON.DAT: the board's record of its eight most recent callers. One record
// of 1288 bytes, no header: eight slots of a length byte and 160 characters.
// Bytes after the first record are neither read nor changed.
#pragma once

#include <cstdint>

#include "files.h"
#include "short_string.h"

constexpr int CallerSlotCount = 8;
constexpr int CallerSlotLength = 160;
constexpr int LastCallersRecordSize = 1288;

struct LastCallersRecord {
  ShortString<CallerSlotLength> slots[CallerSlotCount];  // slot k is slots[k - 1]
};

static_assert(sizeof(LastCallersRecord) == LastCallersRecordSize, "LASTON.DAT record layout");
static_assert(alignof(LastCallersRecord) == 1, "slots lie back to back");

// Where the board keeps its files: the directory, one backslash and the
// name in lower case (a host whose names have case finds it in any case).

/// AddBackslash(directory) + "laston.dat".
Str LastCallersPath(const Str& directory);
/// AddBackslash(directory) + "callers.log".
Str CallerLogPath(const Str& directory);
/// AddBackslash(directory) + "status.dat".
Str StatusPath(const Str& directory);

/// Opens the existing file read/write, deny-none (the board may hold it
/// open); 0, or the error number of the failed open. Never stops.
uint16_t OpenLastCallers(RecordFile& f, const Str& path);
/// Reads record 0; a file shorter than a record stops with 100.
void ReadLastCallers(RecordFile& f, LastCallersRecord& r);
/// Writes r back as record 0 over was, the record as read: a write that
/// fails leaves was in the file (see WriteRecordPart), then stops as ever.
void WriteLastCallers(RecordFile& f, const LastCallersRecord& r, const LastCallersRecord& was);
/// Creates the missing file with eight empty slots and closes it. A file that
/// exists (one that could not be opened for another reason) is left as it is
/// and the program stops with FileExists, or AccessDenied when it is
/// read-only; a stop before the close leaves no file.
void CreateLastCallers(const Str& path);
