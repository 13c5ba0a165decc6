// The DOS host: the pieces of the host table (common/host.h), split by
// concern, each calling DOS (INT 21h) and the BIOS (INT 10h, 16h) directly.
// Only files under common/dos/ use interrupts; the program is a real-mode
// .COM file built by dos/ (see dos/CMakeLists.txt).
#pragma once

#include "../host.h"

// Files and the safe replacement (files_dos.cpp).
uint16_t DosOpen(const Str& path, HostCreate create, uint8_t mode, HostHandle* out);
uint16_t DosRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got);
uint16_t DosWrite(HostHandle h, const uint8_t* buf, uint32_t n);
uint16_t DosSeek(HostHandle h, uint32_t pos);
uint16_t DosClose(HostHandle h);
uint16_t DosReplaceBegin(const Str& path, HostHandle* out);
uint16_t DosReplaceCommit(HostHandle h);
void DosReplaceAbort(HostHandle h);
uint16_t DosFileState(const Str& path, HostFileState* out);
uint16_t DosReplaceGuard(HostHandle h, const HostFileState& unchanged);
Str DosLastErrorDetail();
/// Throws away the temporary file of a replacement still pending.
void DosAbandonReplacements();

// Console (console_dos.cpp).
uint8_t DosConsoleStart();
void DosConsoleClear(uint8_t attr);
void DosConsoleWrite(const uint8_t* bytes, uint32_t n, uint8_t attr);
void DosConsoleWriteRuns(const ConsoleRun* runs, uint32_t count);
void DosConsoleWaitForKey();
/// Writes out what waits in the buffer when the console is a file.
void DosConsoleFlush();
/// Writes out the line being built and the buffer when the console is a file.
void DosConsoleFinish();
void DosReport(const Str& text);

// Clock, directory and process (system_dos.cpp).
HostDate DosToday();
void DosPause(uint32_t ms);
Str DosCurrentDirectory();
void DosExit(uint8_t code);
/// Ends the program with code as its exit code, the interrupt vectors the
/// start code took (dos-com/crt0.S) put back.
extern "C" [[noreturn]] void DosTerminate(uint8_t code);

// The command line and plain lines on standard output (command_line_dos.cpp).
uint8_t DosArgumentCount();
Str DosArgument(uint8_t index);
void DosWriteLine(const Str& line);
