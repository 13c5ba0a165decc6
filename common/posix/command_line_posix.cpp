// The command line of the POSIX build, and plain lines on standard output.
//
// glibc calls every initialiser of the program (its .init_array, where a
// constructor function goes) with the argc and argv that main gets, so the
// host takes the arguments there and each program's main stays the same on
// every host.
#include <errno.h>
#include <unistd.h>

#include "host_posix.h"

namespace {

int g_argc;
char** g_argv;

__attribute__((constructor)) void KeepArguments(int argc, char** argv, char**) {
  g_argc = argc;
  g_argv = argv;
}

// 0, or the errno of the write that failed.
int WriteAll(const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(1, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return ENOSPC;  // a write that makes no progress will not make any
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

}  // namespace

uint8_t PosixArgumentCount() {
  if (g_argv == nullptr || g_argc < 2) return 0;
  return static_cast<uint8_t>(g_argc - 1 > 255 ? 255 : g_argc - 1);
}

Str PosixArgument(uint8_t index) {
  Str s;
  s.len = 0;
  if (index >= PosixArgumentCount()) return s;
  for (const char* p = g_argv[index + 1]; *p != 0 && s.len < 255; ++p) s.ch[s.len++] = static_cast<uint8_t>(*p);
  return s;
}

uint16_t PosixWriteLine(const Str& line) {
  uint8_t out[256];
  int n = Length(line);
  for (int i = 0; i < n; ++i) out[i] = line.ch[i];
  out[n] = '\n';
  const int e = WriteAll(out, static_cast<size_t>(n) + 1);
  return e == 0 ? 0 : PosixFail(e, PosixStep::Write);
}
