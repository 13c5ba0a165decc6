// The date, a pause, the current directory and the end of the program,
// passed on to the host table (system.h): the programs' steps name these
// and never the table itself.
#include "system.h"

void Pause(uint32_t ms) { g_host.pause(ms); }

HostDate Today() { return g_host.today(); }

Str CurrentDirectory() { return g_host.currentDirectory(); }

void ExitProgram(uint8_t code) {
  g_host.exit(code);
  __builtin_unreachable();
}
