// The Win32 host: the pieces of the host table (common/host.h), split by
// concern. Only files under common/win32/ include Windows headers.
#pragma once

#include "../host.h"
#include "win32_api.h"

// Where a file call failed: the same Win32 error means a different DOS error
// at a different step.
enum class Win32Step : uint8_t {
  Open,   // finding and opening the file, or creating it
  Read,   // reading or positioning
  Write,  // writing, flushing to the disk, putting a replacement in place
};

/// A failure of the host's own: another run of the programs kept the
/// directory's commit lock too long (files_win32.cpp). Bit 29 marks an
/// error code as an application's, never the system's.
constexpr DWORD Win32CommitBusy = 0x20000001;

// The one translation from Win32 error codes to the DOS numbers of host.h
// (errors_win32.cpp); it also keeps err for Win32LastErrorDetail.
uint16_t Win32Fail(DWORD err, Win32Step step);
/// Win32Fail of GetLastError().
uint16_t Win32FailLast(Win32Step step);
HostLastErrorDetailEntry Win32LastErrorDetail;
HostLastFailureStopsEntry Win32LastFailureStops;

// Files and the safe replacement (files_win32.cpp).
HostOpenEntry Win32Open;
HostReadEntry Win32Read;
HostWriteEntry Win32Write;
HostSeekEntry Win32Seek;
HostCloseEntry Win32Close;
HostReplaceBeginEntry Win32ReplaceBegin;
HostReplaceCommitEntry Win32ReplaceCommit;
HostReplaceAbortEntry Win32ReplaceAbort;
HostFileStateEntry Win32FileState;
HostReplaceGuardEntry Win32ReplaceGuard;
HostScratchFileEntry Win32ScratchFile;
/// Throws away every replacement not committed and every new file not yet
/// closed. Also runs on the console's control-handler thread, which must not
/// close the handles that the program's own thread may be using.
void Win32AbandonUnfinishedFiles(bool closeHandles);

// Console (console_win32.cpp).
HostConsoleStartEntry Win32ConsoleStart;
HostConsoleClearEntry Win32ConsoleClear;
HostConsoleWriteEntry Win32ConsoleWrite;
HostConsoleWriteRunsEntry Win32ConsoleWriteRuns;
HostConsoleWaitForKeyEntry Win32ConsoleWaitForKey;
/// Writes out what the console holds (a redirected console buffers it).
void Win32ConsoleFlush();
/// Flushes and leaves the console with the colours it had at the start. Safe
/// to call more than once.
void Win32ConsoleFinish();
/// Shows the run-time error report: through the screen on a console, as one
/// unwrapped line when standard output is a file or pipe.
void Win32ConsoleReport(const Str& text);

// Clock, current directory and process (system_win32.cpp).
HostTodayEntry Win32Today;
HostPauseEntry Win32Pause;
HostCurrentDirectoryEntry Win32CurrentDirectory;
HostReportEntry Win32Report;
HostExitEntry Win32Exit;

// The command line and plain lines on standard output (command_line_win32.cpp).
HostArgumentCountEntry Win32ArgumentCount;
HostArgumentEntry Win32Argument;
HostWriteLineEntry Win32WriteLine;
