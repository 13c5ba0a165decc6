// The host table of the DOS build.
#include "host_dos.h"

Host g_host = {
    DosOpen,
    DosRead,
    DosWrite,
    DosSeek,
    DosClose,
    DosReplaceBegin,
    DosReplaceCommit,
    DosReplaceAbort,
    DosFileState,
    DosReplaceGuard,
    DosConsoleStart,
    DosConsoleClear,
    DosConsoleWrite,
    DosConsoleWaitForKey,
    DosToday,
    DosPause,
    DosCurrentDirectory,
    DosReport,
    DosLastErrorDetail,
    DosExit,
    DosArgumentCount,
    DosArgument,
    DosWriteLine,
    DosConsoleWriteRuns,
};
