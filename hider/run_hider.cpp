#include "banner.h"
#include "command_line.h"
#include "console.h"
#include "hider.h"
#include "system.h"

void RunHider() {
  TakeCommandLine(HiderUsage);
  StartConsole();
  ClearScreen();
  WriteBanner("Corvex BBS Sysop Hider ", " v8.00 ", " 2026 ");
  CleanLastCallers();
  RewriteCallerLog();
  UpdateStatusLastCaller();
  SetColor(7);
  EndLine();
  ExitProgram(0);
}
