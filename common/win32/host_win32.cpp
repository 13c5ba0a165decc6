// The host table of the Win32 build.
#include "host_win32.h"

Host g_host = {
    Win32Open,
    Win32Read,
    Win32Write,
    Win32Seek,
    Win32Close,
    Win32ReplaceBegin,
    Win32ReplaceCommit,
    Win32ReplaceAbort,
    Win32FileState,
    Win32ReplaceGuard,
    Win32ConsoleStart,
    Win32ConsoleClear,
    Win32ConsoleWrite,
    Win32ConsoleWaitForKey,
    Win32Today,
    Win32Pause,
    Win32CurrentDirectory,
    Win32Report,
    Win32LastErrorDetail,
    Win32Exit,
    Win32ArgumentCount,
    Win32Argument,
    Win32WriteLine,
    Win32ConsoleWriteRuns,
};
