// The host table of the POSIX build.
#include "host_posix.h"

Host g_host = {
    PosixOpen,
    PosixRead,
    PosixWrite,
    PosixSeek,
    PosixClose,
    PosixReplaceBegin,
    PosixReplaceCommit,
    PosixReplaceAbort,
    PosixFileState,
    PosixReplaceGuard,
    PosixConsoleStart,
    PosixConsoleClear,
    PosixConsoleWrite,
    PosixConsoleWaitForKey,
    PosixToday,
    PosixPause,
    PosixCurrentDirectory,
    PosixReport,
    PosixLastErrorDetail,
    PosixExit,
    PosixArgumentCount,
    PosixArgument,
    PosixWriteLine,
    PosixConsoleWriteRuns,
};
