// The POSIX clock, current directory, run-time error report and process exit.
#include <errno.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include "host_posix.h"

HostDate PosixToday() {
  time_t now = time(nullptr);
  struct tm local;
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr)
    return HostDate{1985, 1, 1};  // no clock: the board's day 0
  return HostDate{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                  static_cast<uint16_t>(local.tm_mday)};
}

void PosixPause(uint32_t ms) {
  PosixConsoleFlush();  // what was written shows before the wait
  struct timespec left;
  left.tv_sec = static_cast<time_t>(ms / 1000);
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The programs know only DOS paths: the host directory shows as drive C with
// backslashes, so /srv/bbs is C:\srv\bbs and / is C:\. A directory that cannot
// be told (removed, or too long) shows as the root.
Str PosixCurrentDirectory() {
  char path[PATH_MAX + 1];
  Str dir;
  dir.ch[0] = 'C';
  dir.ch[1] = ':';
  dir.len = 2;
  if (getcwd(path, sizeof path) == nullptr || path[0] != '/') {
    dir.ch[2] = '\\';
    dir.len = 3;
    return dir;
  }
  for (const char* p = path; *p && dir.len < 255; ++p)
    dir.ch[dir.len++] = *p == '/' ? '\\' : static_cast<uint8_t>(*p);
  return dir;
}

// The report is ASCII with its CR LF, but may quote a configured path holding
// any byte: through the console it shows those as glyphs, never as controls.
void PosixReport(const Str& text) { PosixConsoleReport(text); }

void PosixExit(uint8_t code) {
  PosixAbandonReplacements();
  PosixConsoleFinish();
  _exit(code);
}
