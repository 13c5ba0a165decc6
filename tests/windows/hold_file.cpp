// Holds a file open, as another program on the board's machine would (the
// board itself, a door, an editor), so that the Windows tests can check how
// hider and colorizer share it.
//
//   hold_file ACCESS SHARE PATH
//
// ACCESS is r, w or rw; SHARE, what the holder lets others do meanwhile, is
// none, r, w or rw (Windows share flags). The file must exist. The program
// writes "held" and a line end once the file is open (or "error N" with the
// Windows error and exits 1), then keeps it open until its standard input
// ends, and closes it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

bool Parse(const char* text, DWORD read, DWORD write, DWORD* out) {
  if (strcmp(text, "none") == 0) {
    *out = 0;
  } else if (strcmp(text, "r") == 0) {
    *out = read;
  } else if (strcmp(text, "w") == 0) {
    *out = write;
  } else if (strcmp(text, "rw") == 0) {
    *out = read | write;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  DWORD access = 0;
  DWORD share = 0;
  if (argc != 4 || !Parse(argv[1], GENERIC_READ, GENERIC_WRITE, &access) || access == 0 ||
      !Parse(argv[2], FILE_SHARE_READ, FILE_SHARE_WRITE, &share)) {
    fprintf(stderr, "usage: hold_file r|w|rw none|r|w|rw PATH\n");
    return 2;
  }
  HANDLE h = CreateFileA(argv[3], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    printf("error %lu\n", GetLastError());
    fflush(stdout);
    return 1;
  }
  printf("held\n");
  fflush(stdout);
  char buf[64];
  DWORD got = 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0) {
  }
  CloseHandle(h);
  return 0;
}
