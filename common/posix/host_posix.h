// The POSIX host: the pieces of the host table (common/host.h), split by
// concern. Only files under common/posix/ include hosted headers.
#pragma once

#include "../host.h"

// Where a file call failed: the same errno means a different DOS error at a
// different step.
enum class PosixStep : uint8_t {
  Directory,  // finding a directory of the path, or creating in it
  Open,       // the file itself
  Read,
  Write,      // writing, flushing to the disk, putting a replacement in place
};

/// A failure of the host's own rules, below every errno value, so that it
/// passes through PosixFail like an errno and gives its own text in the
/// report: a pipe, device or socket where a file should be.
constexpr int PosixNotRegularFile = -1;

/// The one translation from errno to the DOS error numbers of host.h
/// (errors_posix.cpp); it also keeps err for PosixLastErrorDetail.
uint16_t PosixFail(int err, PosixStep step);
Str PosixLastErrorDetail();

// Files and the safe replacement (files_posix.cpp).
uint16_t PosixOpen(const Str& path, HostCreate create, uint8_t mode, HostHandle* out);
uint16_t PosixRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got);
uint16_t PosixWrite(HostHandle h, const uint8_t* buf, uint32_t n);
uint16_t PosixSeek(HostHandle h, uint32_t pos);
uint16_t PosixClose(HostHandle h);
uint16_t PosixReplaceBegin(const Str& path, HostHandle* out);
uint16_t PosixReplaceCommit(HostHandle h);
void PosixReplaceAbort(HostHandle h);
uint16_t PosixFileState(const Str& path, HostFileState* out);
uint16_t PosixReplaceGuard(HostHandle h, const HostFileState& unchanged);
/// Removes the temporary file of every replacement still pending, and every
/// file made by a CreateNew open whose handle is not closed yet; no
/// replacement is committed after it. Only async-signal-safe calls: it also
/// runs from signal handlers.
void PosixAbandonReplacements();

// Console, clock, directory and process (console_posix.cpp, system_posix.cpp).
uint8_t PosixConsoleStart();
void PosixConsoleClear(uint8_t attr);
void PosixConsoleWrite(const uint8_t* bytes, uint32_t n, uint8_t attr);
void PosixConsoleWriteRuns(const ConsoleRun* runs, uint32_t count);
void PosixConsoleWaitForKey();
/// Flushes the console and leaves the terminal as it was found (attributes
/// reset, settings restored). Safe to call more than once.
void PosixConsoleFinish();
/// Writes whatever the console holds to standard output.
void PosixConsoleFlush();
/// Shows the run-time error report: through the screen on a terminal, as
/// one unwrapped line when the console is a file or pipe.
void PosixConsoleReport(const Str& text);
HostDate PosixToday();
void PosixPause(uint32_t ms);
Str PosixCurrentDirectory();
void PosixReport(const Str& text);
void PosixExit(uint8_t code);

// The command line and plain lines on standard output (command_line_posix.cpp).
uint8_t PosixArgumentCount();
Str PosixArgument(uint8_t index);
void PosixWriteLine(const Str& line);
