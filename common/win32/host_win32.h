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

// The one translation from Win32 error codes to the DOS numbers of host.h
// (errors_win32.cpp); it also keeps err for Win32LastErrorDetail.
uint16_t Win32Fail(DWORD err, Win32Step step);
/// Win32Fail of GetLastError().
uint16_t Win32FailLast(Win32Step step);
Str Win32LastErrorDetail();

// Files and the safe replacement (files_win32.cpp).
uint16_t Win32Open(const Str& path, HostCreate create, uint8_t mode, HostHandle* out);
uint16_t Win32Read(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got);
uint16_t Win32Write(HostHandle h, const uint8_t* buf, uint32_t n);
uint16_t Win32Seek(HostHandle h, uint32_t pos);
uint16_t Win32Close(HostHandle h);
uint16_t Win32ReplaceBegin(const Str& path, HostHandle* out);
uint16_t Win32ReplaceCommit(HostHandle h);
void Win32ReplaceAbort(HostHandle h);
uint16_t Win32FileState(const Str& path, HostFileState* out);
uint16_t Win32ReplaceGuard(HostHandle h, const HostFileState& unchanged);
/// Throws away every replacement not committed and every new file not yet
/// closed. Also runs on the console's control-handler thread, which must not
/// close the handles that the program's own thread may be using.
void Win32AbandonFiles(bool closeHandles);

// Console (console_win32.cpp).
uint8_t Win32ConsoleStart();
void Win32ConsoleClear(uint8_t attr);
void Win32ConsoleWrite(const uint8_t* bytes, uint32_t n, uint8_t attr);
void Win32ConsoleWriteRuns(const ConsoleRun* runs, uint32_t count);
void Win32ConsoleWaitForKey();
/// Writes out what the console holds (a redirected console buffers it).
void Win32ConsoleFlush();
/// Flushes and leaves the console with the colours it had at the start. Safe
/// to call more than once.
void Win32ConsoleFinish();
/// Shows the run-time error report: through the screen on a console, as one
/// unwrapped line when standard output is a file or pipe.
void Win32ConsoleReport(const Str& text);

// Clock, current directory and process (system_win32.cpp).
HostDate Win32Today();
void Win32Pause(uint32_t ms);
Str Win32CurrentDirectory();
void Win32Report(const Str& text);
void Win32Exit(uint8_t code);

// The command line and plain lines on standard output (command_line_win32.cpp).
uint8_t Win32ArgumentCount();
Str Win32Argument(uint8_t index);
void Win32WriteLine(const Str& line);
