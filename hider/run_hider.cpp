#include "banner.h"
#include "command_line.h"
#include "console.h"
#include "dry_run.h"
#include "hider.h"
#include "system.h"

void RunHider() {
  if (TakeCommandLine(HiderUsage).dryRun) StartDryRun(DryRunExit<WriteHiderDryRunSummary>);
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
