// The Windows API as the Win32 host uses it: the wide-character (W) calls
// only, Windows 7 and later, without the parts of windows.h the host never
// needs. Only files under common/win32/ include it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif

#include <windows.h>
