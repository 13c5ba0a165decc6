#include "colorizer.h"
#include "console.h"
#include "dry_run.h"
#include "last_callers.h"
#include "text_helpers.h"

void WriteColorizerDryRunSummary(uint8_t) {
  SetColor(15);
  WriteText(Text("Dry run: what this run would have changed:"));
  EndLine();
  SetColor(7);
  if (DryRunChangeOf(CallerLogPath(g_colorizer.Config.DataDir)) == DryRunChange::Replaced) {
    const int16_t n = g_colorizer.LogCallerLines;
    WriteText(Text("CALLERS.LOG: would be replaced by a table of ") + IntToStr(n) +
              Text(n == 1 ? " caller." : " callers."));
  } else {
    WriteText(Text("CALLERS.LOG: left as it is."));
  }
  EndLine();
}
