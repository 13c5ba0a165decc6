// What an open or a replacement decides from the file found at its path
// before it touches any file, the same on every host: a directory, or a pipe
// or device, is no board file; a read-only file is never written, emptied or
// replaced (the DOS read-only attribute holds for everybody, root and
// administrators included); a file made new must not exist yet. Each host
// learns what is at the path in its own way and answers a refusal with its
// own error, so that the report names the reason in the system's words.
#pragma once

#include <cstdint>

#include "../host.h"

/// What a host found at a path before opening it.
struct FoundFile {
  bool exists;  // false: nothing is there (the rest is false)
  bool directory;
  bool device;    // a pipe, device or socket: reading one may wait for ever
  bool readOnly;  // the DOS read-only attribute, or no write permission for anybody
};

/// Why an open or a replacement is refused before any file is touched.
enum class OpenRefusal : uint8_t {
  None,       // go on: the system's own open decides the rest
  Directory,  // AccessDenied
  Device,     // AccessDenied
  ReadOnly,   // AccessDenied
  Exists,     // FileExists: a CreateNew open where a file is
};

/// The refusal of an open of found with create and access (bits 0-2 of the
/// open mode: 0 read, 1 write, 2 both). Creating counts as writing.
OpenRefusal RefuseOpen(const FoundFile& found, HostCreate create, uint8_t access);
/// The refusal of replaceBegin over found: a missing file is replaced by a
/// new one, an existing one only when it is a writable file.
OpenRefusal RefuseReplacement(const FoundFile& found);
