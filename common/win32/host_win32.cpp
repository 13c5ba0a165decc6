// The host table of the Win32 build.
#include "host_win32.h"

// Binds each host operation to its Win32 routine. Designated initialisers must follow the order in
// which Host declares its members, so a new entry goes in at its matching place; a member left out
// still compiles, taking its default initialiser or else zero.
Host g_host = {
    .open = Win32Open,
    .read = Win32Read,
    .write = Win32Write,
    .seek = Win32Seek,
    .close = Win32Close,
    .replaceBegin = Win32ReplaceBegin,
    .replaceCommit = Win32ReplaceCommit,
    .replaceAbort = Win32ReplaceAbort,
    .fileState = Win32FileState,
    .replaceGuard = Win32ReplaceGuard,
    .consoleStart = Win32ConsoleStart,
    .consoleClear = Win32ConsoleClear,
    .consoleWrite = Win32ConsoleWrite,
    .consoleWaitForKey = Win32ConsoleWaitForKey,
    .today = Win32Today,
    .pause = Win32Pause,
    .currentDirectory = Win32CurrentDirectory,
    .report = Win32Report,
    .lastErrorDetail = Win32LastErrorDetail,
    .exit = Win32Exit,
    .argumentCount = Win32ArgumentCount,
    .argument = Win32Argument,
    .writeLine = Win32WriteLine,
    .consoleWriteRuns = Win32ConsoleWriteRuns,
};
