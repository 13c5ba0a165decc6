// The null host: every entry of the host table (common/host.h) filled with
// the least it may do. There are no files (every file call fails with
// InvalidFunction, a call this system does not have; no handle is ever
// given out), no console, no clock (the board's day 0), no arguments. The
// programs built on it find no configuration file and end, as they do in a
// directory without one. It is the smallest host there is: a new host starts
// from a copy of it, in a folder of its own beside it.
#include <cstdlib>

#include "../host.h"

namespace {

uint16_t NullOpen(const Str&, HostCreate, uint8_t, HostHandle*) { return InvalidFunction; }
uint16_t NullRead(HostHandle, uint8_t*, uint32_t, uint32_t*) { return InvalidHandle; }
uint16_t NullWrite(HostHandle, const uint8_t*, uint32_t) { return InvalidHandle; }
uint16_t NullSeek(HostHandle, uint64_t) { return InvalidHandle; }
uint16_t NullClose(HostHandle) { return InvalidHandle; }
uint16_t NullReplaceBegin(const Str&, HostHandle*) { return InvalidFunction; }
uint16_t NullReplaceCommit(HostHandle) { return InvalidHandle; }
void NullReplaceAbort(HostHandle) {}
uint16_t NullFileState(const Str&, HostFileState*) { return InvalidFunction; }
uint16_t NullReplaceGuard(HostHandle, const HostFileState&) { return InvalidHandle; }
uint16_t NullScratchFile(HostHandle*) { return InvalidFunction; }

uint8_t NullConsoleStart() { return 0x07; }  // light grey on black
void NullConsoleClear(uint8_t) {}
void NullConsoleWrite(const uint8_t*, uint32_t, uint8_t) {}
void NullConsoleWriteRuns(const ConsoleRun*, uint32_t) {}
void NullConsoleWaitForKey() {}
uint16_t NullWriteLine(const Str&) { return 0; }

HostDate NullToday() { return HostDate{1985, 1, 1}; }
void NullPause(uint32_t) {}
Str NullCurrentDirectory() { return Str{3, {'C', ':', '\\'}}; }
void NullReport(const Str&) {}
Str NullLastErrorDetail() { return Str{}; }
bool NullLastFailureStops() { return false; }
// Ending the program is the one thing a host cannot leave out.
void NullExit(uint8_t code) { std::_Exit(code); }
uint8_t NullArgumentCount() { return 0; }
Str NullArgument(uint8_t) { return Str{}; }

}  // namespace

Host g_host = {
    .open = NullOpen,
    .read = NullRead,
    .write = NullWrite,
    .seek = NullSeek,
    .close = NullClose,
    .replaceBegin = NullReplaceBegin,
    .replaceCommit = NullReplaceCommit,
    .replaceAbort = NullReplaceAbort,
    .fileState = NullFileState,
    .replaceGuard = NullReplaceGuard,
    .consoleStart = NullConsoleStart,
    .consoleClear = NullConsoleClear,
    .consoleWrite = NullConsoleWrite,
    .consoleWaitForKey = NullConsoleWaitForKey,
    .today = NullToday,
    .pause = NullPause,
    .currentDirectory = NullCurrentDirectory,
    .report = NullReport,
    .lastErrorDetail = NullLastErrorDetail,
    .lastFailureStops = NullLastFailureStops,
    .exit = NullExit,
    .argumentCount = NullArgumentCount,
    .argument = NullArgument,
    .writeLine = NullWriteLine,
    .consoleWriteRuns = NullConsoleWriteRuns,
    .scratchFile = NullScratchFile,
};
