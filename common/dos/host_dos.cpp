// The host table of the DOS build.
#include "host_dos.h"

// Binds each host call the shared code makes through g_host to its DOS function, at build time, so
// no setup call is needed. Entries must keep the order of Host's fields, as C++ requires; one left
// out would be a null pointer.
Host g_host = {
    .open = DosOpen,
    .read = DosRead,
    .write = DosWrite,
    .seek = DosSeek,
    .close = DosClose,
    .replaceBegin = DosReplaceBegin,
    .replaceCommit = DosReplaceCommit,
    .replaceAbort = DosReplaceAbort,
    .fileState = DosFileState,
    .replaceGuard = DosReplaceGuard,
    .consoleStart = DosConsoleStart,
    .consoleClear = DosConsoleClear,
    .consoleWrite = DosConsoleWrite,
    .consoleWaitForKey = DosConsoleWaitForKey,
    .today = DosToday,
    .pause = DosPause,
    .currentDirectory = DosCurrentDirectory,
    .report = DosReport,
    .lastErrorDetail = DosLastErrorDetail,
    .exit = DosExit,
    .argumentCount = DosArgumentCount,
    .argument = DosArgument,
    .writeLine = DosWriteLine,
    .consoleWriteRuns = DosConsoleWriteRuns,
};
