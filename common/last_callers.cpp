// Where the board keeps its three files, and LASTON.DAT's one record read,
// written and created (last_callers.h). The record goes back over the one
// read (WriteRecordPart), so that a write that fails leaves the board's last
// callers as they were.
#include "last_callers.h"

#include "text_helpers.h"

Str LastCallersPath(const Str& directory) { return AddBackslash(directory) + Text("laston.dat"); }

Str CallerLogPath(const Str& directory) { return AddBackslash(directory) + Text("callers.log"); }

Str StatusPath(const Str& directory) { return AddBackslash(directory) + Text("status.dat"); }

uint16_t OpenLastCallers(RecordFile& f, const Str& path) {
  RecordOpenMode = ReadWriteDenyNone;
  return TryOpenRecordFile(f, path, LastCallersRecordSize);
}

void ReadLastCallers(RecordFile& f, LastCallersRecord& r) { ReadRecord(f, &r); }

void WriteLastCallers(RecordFile& f, const LastCallersRecord& r, const LastCallersRecord& was) {
  WriteRecordPart(f, 0, 0, &r, &was, LastCallersRecordSize);
}

void CreateLastCallers(const Str& path) {
  static const LastCallersRecord empty = {};
  RecordFile f;
  // Never over an existing file: the board's last callers are kept when the
  // open failed for a reason other than a missing file (a read error, a
  // sharing conflict).
  CreateNewRecordFile(f, path, LastCallersRecordSize);
  WriteRecord(f, &empty);
  CloseFile(f);
}
