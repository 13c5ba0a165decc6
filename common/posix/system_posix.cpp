// The POSIX clock, current directory, run-time error report and process exit.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include "host_posix.h"

namespace {

// A program started with standard input, output or error closed (a careless
// cron or service line: "colorizer >&-") would be given that descriptor for
// the first file it opens, and the console would be written into the board's
// file. So before anything else runs, each closed one of the three is opened
// on /dev/null: output there is lost, input is at its end. Where there is no
// /dev/null (a bare chroot) the root directory takes the place, which takes
// no writes and reads as an error, which the console treats as the end.
// Should neither open, the program ends at once, before it touches a file.
__attribute__((constructor(101))) void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd: those below it are open.
    int got = open("/dev/null", O_RDWR);
    if (got < 0) got = open("/", O_RDONLY | O_DIRECTORY);
    if (got != fd) _exit(31);
  }
}

}  // namespace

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
  PosixAbandonUnfinishedFiles();
  PosixConsoleFinish();
  _exit(code);
}
