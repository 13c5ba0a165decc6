// hider's run: the command line, the screen and the banner, then the three
// steps over the board's files in their fixed order, each relying on what
// the one before left: LASTON.DAT is clean before the log is rewritten, and
// the log is written before STATUS.DAT takes its last caller from it.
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
