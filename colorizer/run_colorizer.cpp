// colorizer's run: the command line, the screen and the banner, its
// settings, LASTON.DAT and the new CALLERS.LOG, which ends with a wait for a
// key, so that the sysop can read the table before the screen moves on.
#include "banner.h"
#include "colorizer.h"
#include "command_line.h"
#include "console.h"
#include "dry_run.h"
#include "system.h"

void RunColorizer() {
  if (TakeCommandLine(ColorizerUsage).dryRun) StartDryRun(DryRunExit<WriteColorizerDryRunSummary>);
  StartConsole();
  ClearScreen();
  WriteBanner("Corvex BBS \"Caller.Log\" Colorizer ", " v1.0 ", nullptr);
  LoadColorizerConfig();
  LoadLastCallers();
  GenerateCallerLog();
  // The colour of the last message stays in force.
  ExitProgram(0);
}
