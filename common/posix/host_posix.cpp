// The host table of the POSIX build.
#include "host_posix.h"

// Binds each host operation to its POSIX function, so a call made through g_host lands in the
// files, console or system code of this directory. C++ wants designated initializers in the order
// Host declares its members, so a new entry must go at the matching place.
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
    .exit = PosixExit,
    .argumentCount = PosixArgumentCount,
    .argument = PosixArgument,
    .writeLine = PosixWriteLine,
    .consoleWriteRuns = PosixConsoleWriteRuns,
};
