// colorizer's summary at the end of a dry run: whether CALLERS.LOG would
// have been replaced, and by a table of how many callers; colorizer writes
// no other file.
#include "colorizer.h"
#include "console.h"
#include "dry_run.h"
#include "last_callers.h"

void WriteColorizerDryRunSummary(uint8_t) {
  SetColor(15);
  WriteSummaryText("Dry run: what this run would have changed:");
  EndLine();
  SetColor(7);
  if (DryRunChangeOf(CallerLogPath(g_colorizer.Config.DataDir)) == DryRunChange::Replaced) {
    WriteSummaryText("CALLERS.LOG: would be replaced by a table of ");
    WriteSummaryCount(static_cast<uint32_t>(g_colorizer.LogCallerLines), "caller.", "callers.");
  } else {
    WriteSummaryText("CALLERS.LOG: left as it is.");
  }
  EndLine();
}
