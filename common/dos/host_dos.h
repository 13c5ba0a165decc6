// The DOS host: the pieces of the host table (common/host.h), split by
// concern, each calling DOS (INT 21h) and the BIOS (INT 10h, 16h) directly.
// Only files under common/dos/ and the start code (dos-com/crt0.S) use
// interrupts; the program is a real-mode .COM file built by dos-com/ (see
// dos-com/CMakeLists.txt).
#pragma once

#include "../host.h"

// Files and the safe replacement (files_dos.cpp).
HostOpenEntry DosOpen;
HostReadEntry DosRead;
HostWriteEntry DosWrite;
HostSeekEntry DosSeek;
HostCloseEntry DosClose;
HostReplaceBeginEntry DosReplaceBegin;
HostReplaceCommitEntry DosReplaceCommit;
HostReplaceAbortEntry DosReplaceAbort;
HostFileStateEntry DosFileState;
HostReplaceGuardEntry DosReplaceGuard;
HostScratchFileEntry DosScratchFile;
HostLastErrorDetailEntry DosLastErrorDetail;
HostLastFailureStopsEntry DosLastFailureStops;
/// Throws away the temporary file of a replacement still pending, and the
/// scratch file.
void DosAbandonUnfinishedFiles();

// Console (console_dos.cpp).
HostConsoleStartEntry DosConsoleStart;
HostConsoleClearEntry DosConsoleClear;
HostConsoleWriteEntry DosConsoleWrite;
HostConsoleWriteRunsEntry DosConsoleWriteRuns;
HostConsoleWaitForKeyEntry DosConsoleWaitForKey;
/// Writes out what waits in the buffer when the console is a file.
void DosConsoleFlush();
/// Writes out the line being built and the buffer when the console is a file.
void DosConsoleFinish();
HostReportEntry DosReport;

// Clock, directory and process (system_dos.cpp).
HostTodayEntry DosToday;
HostPauseEntry DosPause;
HostCurrentDirectoryEntry DosCurrentDirectory;
HostExitEntry DosExit;
/// Ends the program with code as its exit code, the interrupt vectors the
/// start code took (dos-com/crt0.S) put back.
extern "C" [[noreturn]] void DosTerminate(uint8_t code);

// The command line and plain lines on standard output (command_line_dos.cpp).
HostArgumentCountEntry DosArgumentCount;
HostArgumentEntry DosArgument;
HostWriteLineEntry DosWriteLine;
