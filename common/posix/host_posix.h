// The POSIX host: the pieces of the host table (common/host.h), split by
// concern. Only files under common/posix/ include hosted headers.
#pragma once

#include "../host.h"

// Where a file call failed: the same errno means a different DOS error at a
// different step.
enum class PosixStep : uint8_t {
  Directory,  // finding a directory of the path, or creating in it
  Listing,    // listing a directory to find how a name of the path is spelt
  Open,       // the file itself
  Read,
  Write,  // writing, flushing to the disk, putting a replacement in place
};

/// A failure of the host's own rules, below every errno value, so that it
/// passes through PosixFail like an errno and gives its own text in the
/// report: a pipe, device or socket where a file should be.
constexpr int PosixNotRegularFile = -1;
/// Another run of the programs kept the directory's commit lock too long
/// (files_posix.cpp); -2 is the symbolic-link rule's (paths_posix.h).
constexpr int PosixCommitBusy = -3;

/// The one translation from errno to the DOS error numbers of host.h
/// (errors_posix.cpp); it also keeps err for PosixLastErrorDetail.
uint16_t PosixFail(int err, PosixStep step);
HostLastErrorDetailEntry PosixLastErrorDetail;
HostLastFailureStopsEntry PosixLastFailureStops;

// Files and the safe replacement (files_posix.cpp).
HostOpenEntry PosixOpen;
HostReadEntry PosixRead;
HostWriteEntry PosixWrite;
HostSeekEntry PosixSeek;
HostCloseEntry PosixClose;
HostReplaceBeginEntry PosixReplaceBegin;
HostReplaceCommitEntry PosixReplaceCommit;
HostReplaceAbortEntry PosixReplaceAbort;
HostFileStateEntry PosixFileState;
HostReplaceGuardEntry PosixReplaceGuard;
HostScratchFileEntry PosixScratchFile;
/// Removes the temporary file of every replacement still pending, and every
/// file made by a CreateNew open whose handle is not closed yet; no
/// replacement is committed after it. Only async-signal-safe calls: it also
/// runs from signal handlers.
void PosixAbandonUnfinishedFiles();

// Early writeback of a replacement (writeback_posix.cpp).
/// Starts syncing the data of file descriptor fd written so far, in the
/// background, unless a sync is still running (it or the next one takes the
/// data). Nothing is reported; without a thread, nothing happens.
void PosixWritebackStart(int fd);
/// Waits until no background sync runs; the errno of a failed sync of fd
/// since the last call, or 0. While a failure of one file waits for this
/// call, no other file is synced early.
int PosixWritebackFinish(int fd);

// Console, clock, directory and process (console_posix.cpp, system_posix.cpp).
HostConsoleStartEntry PosixConsoleStart;
HostConsoleClearEntry PosixConsoleClear;
HostConsoleWriteEntry PosixConsoleWrite;
HostConsoleWriteRunsEntry PosixConsoleWriteRuns;
HostConsoleWaitForKeyEntry PosixConsoleWaitForKey;
/// Flushes the console and leaves the terminal as it was found (attributes
/// reset, settings restored). Safe to call more than once.
void PosixConsoleFinish();
/// Writes whatever the console holds to standard output.
void PosixConsoleFlush();
/// Before a step that may wait (a file read, a commit): a terminal shows
/// everything written so far. A file or pipe keeps its buffer.
void PosixConsoleBeforeWait();
/// Shows the run-time error report: through the screen on a terminal, as
/// one unwrapped line when the console is a file or pipe.
void PosixConsoleReport(const Str& text);
HostTodayEntry PosixToday;
HostPauseEntry PosixPause;
HostCurrentDirectoryEntry PosixCurrentDirectory;
HostReportEntry PosixReport;
HostExitEntry PosixExit;

// The command line and plain lines on standard output (command_line_posix.cpp).
HostArgumentCountEntry PosixArgumentCount;
HostArgumentEntry PosixArgument;
HostWriteLineEntry PosixWriteLine;
