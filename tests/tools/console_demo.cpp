// Shows what the console does with colours, glyphs and control bytes, through
// the host table only; the black-box tests run it on a pseudo-terminal and on a
// pipe.
//
//   console_demo        the test screen below, then exits
//   console_demo wait   a prompt in blinking yellow, waits for a key, then "done"
//   console_demo stop   two lines in light red, the second still in the
//                       console's buffer when the program stops itself as
//                       Ctrl-Z would (where the system has that stop), then,
//                       continued, "done"
//   console_demo system "wait" without a line end, a pause of 300 ms, then the
//                       current directory, today's date as YYYY-MM-DD and a
//                       run-time error report quoting ESC [ 2 J and byte 0x9B;
//                       exits with 3
//
// The test screen, row by row:
//   0  A..P: foregrounds 0-15 on black
//   1  a..h: white on backgrounds 0-7
//   2  B blinking light red, a blank, byte 196
//   3  the bytes ESC [ 2 J, shown as glyphs
//   4  bytes 0-31 but the four controls 7, 8, 10, 13
//   5  bytes 128-191
//   6  bytes 192-255
//   7  "ab", BS, "X", BEL, LF, "Y", CR, "Z": rows 7 and 8 read "aX" and "Z Y"
//   9  81 W: the 81st lands on row 10
//  11  "end"
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host.h"

namespace {

void Put(uint8_t attr, const char* text) {
  g_host.consoleWrite(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)), attr);
}

void PutByte(uint8_t attr, uint8_t byte) { g_host.consoleWrite(&byte, 1, attr); }

void EndLine() { Put(7, "\r\n"); }

void TestScreen(uint8_t attr) {
  g_host.consoleClear(attr);
  for (int f = 0; f < 16; ++f) PutByte(static_cast<uint8_t>(f), static_cast<uint8_t>('A' + f));
  EndLine();
  for (int b = 0; b < 8; ++b) PutByte(static_cast<uint8_t>(b << 4 | 15), static_cast<uint8_t>('a' + b));
  EndLine();
  Put(0x8C, "B");
  Put(7, " \xC4");
  EndLine();
  Put(7, "\x1b[2J");
  EndLine();
  for (int b = 0; b < 32; ++b)
    if (b != 7 && b != 8 && b != 10 && b != 13) PutByte(7, static_cast<uint8_t>(b));
  EndLine();
  for (int b = 128; b < 256; ++b) {
    PutByte(7, static_cast<uint8_t>(b));
    if (b == 191) EndLine();
  }
  EndLine();
  Put(7, "ab\bX\a\nY\rZ");
  EndLine();
  for (int i = 0; i < 81; ++i) Put(7, "W");
  EndLine();
  Put(7, "end");
  EndLine();
}

void WaitDemo() {
  Put(0x8E, "press a key");
  EndLine();
  g_host.consoleWaitForKey();
  Put(7, "done");
  EndLine();
}

void StopDemo() {
  Put(0x0C, "red one");
  EndLine();
  Put(0x0C, "red two");  // the same colour: no colour sequence before it
  EndLine();
#ifdef SIGTSTP
  raise(SIGTSTP);
#endif
  Put(7, "done");
  EndLine();
}

void SystemDemo() {
  Put(7, "wait");  // shown before the pause, though no line end follows
  g_host.pause(300);
  EndLine();
  Str dir = g_host.currentDirectory();
  g_host.consoleWrite(dir.ch, dir.len, 7);
  EndLine();
  HostDate d = g_host.today();
  char date[24];
  snprintf(date, sizeof date, "%04u-%02u-%02u", d.year, d.month, d.day);
  Put(7, date);
  EndLine();
  g_host.report(Text("Runtime error 002 at C:\\\x1b[2J\x9b.\r\n"));
  g_host.exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  uint8_t attr = g_host.consoleStart();
  if (argc > 1 && strcmp(argv[1], "wait") == 0)
    WaitDemo();
  else if (argc > 1 && strcmp(argv[1], "stop") == 0)
    StopDemo();
  else if (argc > 1 && strcmp(argv[1], "system") == 0)
    SystemDemo();
  else
    TestScreen(attr);
  g_host.exit(0);
}
