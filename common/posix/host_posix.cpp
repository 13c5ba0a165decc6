// The host table of the POSIX build.
#include "host_posix.h"

#include <sys/types.h>
#include <time.h>

// A board's directory on a 64-bit kernel's disk lists with 64-bit positions,
// and the clock runs past 2038: a 32-bit build must be made with 64-bit
// offsets and times (_FILE_OFFSET_BITS=64 and _TIME_BITS=64, which the top
// CMakeLists.txt asks for), or readdir fails there and the lookup of a board
// file ignoring case finds nothing.
static_assert(sizeof(off_t) == 8,
              "the POSIX host needs 64-bit file offsets: build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "the POSIX host needs a 64-bit time_t: build with -D_TIME_BITS=64");

Host g_host = {
    .open = PosixOpen,
    .read = PosixRead,
    .write = PosixWrite,
    .seek = PosixSeek,
    .close = PosixClose,
    .replaceBegin = PosixReplaceBegin,
    .replaceCommit = PosixReplaceCommit,
    .replaceAbort = PosixReplaceAbort,
    .fileState = PosixFileState,
    .replaceGuard = PosixReplaceGuard,
    .consoleStart = PosixConsoleStart,
    .consoleClear = PosixConsoleClear,
    .consoleWrite = PosixConsoleWrite,
    .consoleWaitForKey = PosixConsoleWaitForKey,
    .today = PosixToday,
    .pause = PosixPause,
    .currentDirectory = PosixCurrentDirectory,
    .report = PosixReport,
    .lastErrorDetail = PosixLastErrorDetail,
    .lastFailureStops = PosixLastFailureStops,
    .exit = PosixExit,
    .argumentCount = PosixArgumentCount,
    .argument = PosixArgument,
    .writeLine = PosixWriteLine,
    .consoleWriteRuns = PosixConsoleWriteRuns,
    .scratchFile = PosixScratchFile,
};
