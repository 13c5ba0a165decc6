// An in-memory file layer over the host table, for tests of everything that
// reads and writes the board's files without touching the disk. Files are byte
// strings keyed by the path exactly as the program passes it (no case folding,
// no separator rewriting). Any file call can be made to fail on demand, so a
// test can walk a failure through every call a step makes.
//
// It keeps the contract of the host table's file entries that every host
// keeps (tests/host, whose cases run against these files as against the
// real hosts): opening a missing file for reading, or an empty path, is 2;
// opening a read-only file with write access (or creating over it, or
// starting its replacement) is 5; creating a new file (CreateNew) where one
// exists is 80; an unknown handle is 6, and so is a commit or guard of a
// handle that is no replacement; replaceAbort of a plain handle closes it;
// reading a handle opened write-only is 5; a seventeenth handle open at once
// is 4. A seek past the end is allowed and a write there fills the gap with
// zero bytes. A replacement writes into its own buffer and takes the path's
// place only at replaceCommit; a scratch file is a buffer of its own, in no
// path, gone at its close; a guarded one only while the file at its path is
// in the guarded state (a file's identity changes with each commit, and its
// last write time stands for its bytes). Where the contract lets a host
// differ, these files have no directories and take a path as written, so
// that no name folds into another. (Removing an unfinished new file at the
// exit is the real host's part; never committing a replacement whose write
// failed is the text files'.)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "host.h"
#include "host_patch.h"

/// The kinds of file call, for counting and for planned failures.
enum class MemoryCall {
  Open,
  Read,
  Write,
  Seek,
  Close,
  ReplaceBegin,
  ReplaceCommit,
  FileState,
  ReplaceGuard,
  ScratchFile
};

/// Puts the memory layer in place of the host's file entries (open, read,
/// write, seek, close, replaceBegin, replaceCommit, replaceAbort, fileState,
/// replaceGuard, scratchFile, lastErrorDetail, lastFailureStops) and starts it
/// empty: no files, no handles, every count 0, no planned failure, reads
/// unlimited. (A HostPatch puts the host's back.)
void InstallMemoryFiles();

/// The files: path -> content. Tests put files here and look at them here.
std::map<std::string, std::string>& MemoryFiles();
/// Marks a file read-only (or writable again).
void SetMemoryReadOnly(const std::string& path, bool readOnly = true);
/// Every read hands over at most n bytes (0: as many as asked for), as a pipe
/// or a slow network drive may.
void SetMemoryReadChunk(uint32_t n);

/// Runs action right before the nth call of kind (counted from 1), as another
/// program would act at that moment (it may change MemoryFiles()).
void BeforeMemoryCall(MemoryCall kind, int nth, std::function<void()> action);
/// Makes the nth call of kind (counted from 1 since InstallMemoryFiles) fail
/// with error, doing nothing else; afterwards lastErrorDetail reports detail,
/// and lastFailureStops stops.
void FailMemoryCall(MemoryCall kind, int nth, uint16_t error, const std::string& detail = "",
                    bool stops = false);
/// How many calls of kind were made since InstallMemoryFiles.
int MemoryCallCount(MemoryCall kind);
/// The mode byte of the latest open call.
uint8_t MemoryLastOpenMode();
/// Handles currently open, replacements included.
int MemoryOpenHandles();

/// A test over the in-memory files: installed for each test, with the
/// automatic stop on and no error pending, and everything put back after it.
class MemoryFilesTest : public HostPatchTest {
 protected:
  void SetUp() override {
    InstallMemoryFiles();
    SetAutomaticStop(true);
    TakeIoError();
  }
  void TearDown() override {
    SetAutomaticStop(true);
    TakeIoError();
    RecordOpenMode = 2;
  }
};
