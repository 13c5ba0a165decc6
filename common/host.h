// The host interface: everything the programs take from the operating system
// goes through this one table, so that it can be mocked out for tests (a
// recording console, a fixed clock, a file layer that fails on demand) and so
// that other hosts (Win32, DOS) can sit beside the POSIX one. The build links
// exactly one host file, which fills g_host statically; a test's main may swap
// single entries, keeping the originals to delegate to.
//
// Every file call returns 0 on success or a DOS error number (DosError).
// Paths are DOS-style texts (drive letter, "\" or "/" separators); the host
// decides how they map onto its own file system.
#pragma once

#include <cstdint>

#include "short_string.h"

/// The DOS error numbers: what the file calls answer, and what the run-time
/// error report shows and the program exits with. A host passes on any other
/// number its system gives (DOS itself has more); these are the ones the
/// programs and the other hosts name.
enum DosError : uint16_t {
  InvalidFunction = 1,  // a call this DOS does not have
  FileNotFound = 2,
  PathNotFound = 3,  // a directory of the path is missing, or no path to follow
  TooManyOpenFiles = 4,
  AccessDenied = 5,  // also a read-only file, a directory or device opened as a file
  InvalidHandle = 6,
  NotEnoughMemory = 8,
  InvalidDrive = 15,
  WriteProtected = 19,
  DriveNotReady = 21,
  SeekError = 25,  // a position past what the host can address
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  SharingViolation = 32,  // another program holds the file, or keeps changing it
  FileExists = 80,        // creating a new file where one exists
  DiskReadError = 100,    // a record read short: the file ends inside it
  DiskFull = 101,         // a write that could not write every byte (also one
                          // that would take a file past what the host can address)
  InvalidNumber = 106,    // a configuration number that is no number
};

using HostHandle = int32_t;
constexpr HostHandle NoHostHandle = -1;

struct HostDate {
  uint16_t year;   // all digits, such as 2026
  uint16_t month;  // 1-12
  uint16_t day;    // 1-31
};

/// A piece of a console line: n bytes to show in attr.
struct ConsoleRun {
  const uint8_t* bytes;
  uint32_t n;
  uint8_t attr;
};

enum class HostCreate : uint8_t {
  OpenExisting,  // the file must exist
  CreateNew,     // created; fails when a file of that name exists:
                 // FileExists, or AccessDenied when it is read-only.
                 // Until its handle is closed the new file is
                 // unfinished: exit and a failed close remove it.
};

/// What a file is at one moment, to tell later whether another program has
/// replaced or changed it since: which file it is, its size and the time it
/// was last written.
struct HostFileState {
  bool exists;             // false: there is no file at the path (the rest is 0)
  uint64_t volume;         // the device or volume it lives on (0 where the host has none)
  uint64_t fileId;         // which file on that volume (inode, file index; 0 where none)
  uint64_t size;           // bytes
  uint64_t lastWriteTime;  // in the host's own units
};

/// The same file in the same state: nothing about it has changed.
inline bool SameFileState(const HostFileState& a, const HostFileState& b) {
  return a.exists == b.exists && a.volume == b.volume && a.fileId == b.fileId && a.size == b.size &&
         a.lastWriteTime == b.lastWriteTime;
}

/// replaceCommit's answer when the file it was to replace is no longer in the
/// state its guard gave: no error of the system's, and the new file is kept.
constexpr uint16_t HostFileChanged = 0xFFFF;

// The signature of each entry of the table. A host declares the functions
// it fills the table with by them (HostOpenEntry PosixOpen;), so that each
// signature is written once, here.
using HostOpenEntry = uint16_t(const Str& path, HostCreate create, uint8_t mode, HostHandle* out);
using HostReadEntry = uint16_t(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got);
using HostWriteEntry = uint16_t(HostHandle h, const uint8_t* buf, uint32_t n);
using HostSeekEntry = uint16_t(HostHandle h, uint64_t pos);
using HostCloseEntry = uint16_t(HostHandle h);
using HostReplaceBeginEntry = uint16_t(const Str& path, HostHandle* out);
using HostReplaceCommitEntry = uint16_t(HostHandle h);
using HostReplaceAbortEntry = void(HostHandle h);
using HostFileStateEntry = uint16_t(const Str& path, HostFileState* out);
using HostReplaceGuardEntry = uint16_t(HostHandle h, const HostFileState& unchanged);
using HostConsoleStartEntry = uint8_t();
using HostConsoleClearEntry = void(uint8_t attr);
using HostConsoleWriteEntry = void(const uint8_t* bytes, uint32_t n, uint8_t attr);
using HostConsoleWaitForKeyEntry = void();
using HostTodayEntry = HostDate();
using HostPauseEntry = void(uint32_t ms);
using HostCurrentDirectoryEntry = Str();
using HostReportEntry = void(const Str& text);
using HostLastErrorDetailEntry = Str();
using HostLastFailureStopsEntry = bool();
using HostExitEntry = void(uint8_t code);
using HostArgumentCountEntry = uint8_t();
using HostArgumentEntry = Str(uint8_t index);
using HostWriteLineEntry = uint16_t(const Str& line);
using HostConsoleWriteRunsEntry = void(const ConsoleRun* runs, uint32_t count);
using HostScratchFileEntry = uint16_t(HostHandle* out);

struct Host {
  /// Opens path. mode is the DOS open-mode byte: bits 0-2 access (0 read,
  /// 1 write, 2 read/write), bits 4-6 sharing. A file without write permission
  /// is read-only for everybody: opening it for writing fails with AccessDenied.
  /// A name that is no regular file (a pipe, a device) fails with AccessDenied
  /// at once, never waiting for the other end.
  HostOpenEntry* open;
  /// Reads up to want bytes; *got is 0 only at the end of the file.
  HostReadEntry* read;
  /// Writes all n bytes or fails (DiskFull when the disk is full).
  HostWriteEntry* write;
  /// Moves to byte pos from the start. A position the host cannot address
  /// (DOS: past 4 GiB - 1) fails; the handle is never moved anywhere else.
  HostSeekEntry* seek;
  /// Closes the handle (also one from replaceBegin that was never committed:
  /// that one is then abandoned as by replaceAbort).
  HostCloseEntry* close;

  /// Starts replacing the text file at path: returns a handle to a new, empty
  /// file beside it; the file at path is not touched until replaceCommit.
  /// Fails with AccessDenied when the existing file is read-only.
  HostReplaceBeginEntry* replaceBegin;
  /// Makes the new file durable and puts it in place of the old one in one
  /// step; on failure the old file is as it was and the new one is gone.
  /// Only a new file whose every write succeeded is committed: the core
  /// abandons one with a failed write through replaceAbort instead.
  HostReplaceCommitEntry* replaceCommit;
  /// Throws the new file away; the old one stays as it was.
  HostReplaceAbortEntry* replaceAbort;
  /// The state of the file at path now (a symbolic link is followed). A
  /// missing file or directory is no failure: exists is then false.
  HostFileStateEntry* fileState;
  /// From now on replaceCommit puts the new file in place only while the file
  /// at the path is still as unchanged describes (the same file, size and
  /// last write time, or still none), checked right before it does; when it
  /// is not, replaceCommit answers HostFileChanged and the new file stays
  /// pending: it may be written on and committed again, or abandoned.
  HostReplaceGuardEntry* replaceGuard;

  /// Starts the console; returns the attribute in force (bits 0-3 foreground,
  /// 4-6 background, 7 blink).
  HostConsoleStartEntry* consoleStart;
  /// Blanks the screen in attr and puts the cursor top left.
  HostConsoleClearEntry* consoleClear;
  /// Shows bytes in attr: 7 rings, 8 moves left (not past the first column),
  /// 13 to the first column, 10 one line down in the same column; every other
  /// byte is a glyph of code page 437. After the 80th column comes the next line.
  HostConsoleWriteEntry* consoleWrite;
  /// Waits for one key, not echoed; returns at once when there is no keyboard.
  HostConsoleWaitForKeyEntry* consoleWaitForKey;

  /// Today's local date.
  HostTodayEntry* today;
  /// Waits ms milliseconds.
  HostPauseEntry* pause;
  /// The current directory as drive, ":", "\" and path (no trailing "\" but at
  /// the root).
  HostCurrentDirectoryEntry* currentDirectory;

  /// Writes the run-time error report (plain ASCII, with its CR LF) to
  /// standard output.
  HostReportEntry* report;
  /// A short text about the host error behind the last failing file call, for
  /// the report ("No space left on device"); empty when there is none.
  HostLastErrorDetailEntry* lastErrorDetail;
  /// True when the last failing file call could not tell whether its file
  /// is there (a directory of the path could not be listed to find the
  /// name's spelling) or refused a file that is there to keep the files safe
  /// (a symbolic link root does not follow): a failure that no caller may
  /// take for a missing or unusable file, so that it stops the program even
  /// where the caller foresees that the call may fail.
  HostLastFailureStopsEntry* lastFailureStops;
  /// Ends the program with code: abandons any replacement not committed,
  /// removes any file created new and not closed yet, restores the terminal
  /// and flushes the console. Never returns.
  HostExitEntry* exit;

  /// How many arguments the program was started with, its own name not
  /// counted (at most 255).
  HostArgumentCountEntry* argumentCount;
  /// Argument index (from 0) as it was typed: its bytes as the host gives
  /// them (code page 437 on DOS and Windows), at most 255.
  HostArgumentEntry* argument;
  /// Writes line and the host's line end to standard output as plain text,
  /// past the console and its screen: the answer to an argument (the usage).
  /// 0, or the error number of a write that failed (a full disk or device).
  HostWriteLineEntry* writeLine;

  /// Shows the count runs one after the other, each as consoleWrite shows its
  /// bytes in its attribute: a coloured line in one call.
  HostConsoleWriteRunsEntry* consoleWriteRuns;

  /// Opens a new, empty file for reading and writing where the system keeps
  /// temporary files, never beside the board's files: the store of a dry run
  /// (dry_run.h). It goes when its handle is closed or the program ends,
  /// however it ends. PathNotFound when the system names no such place.
  HostScratchFileEntry* scratchFile;
};

extern Host g_host;
