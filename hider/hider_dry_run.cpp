// hider's summary at the end of a dry run: what the run would have changed
// in LASTON.DAT, CALLERS.LOG and STATUS.DAT, from the dry run's note of the
// files written and the figures the steps kept in g_hider as they went.
#include "console.h"
#include "dry_run.h"
#include "hider.h"
#include "last_callers.h"

namespace {

void WriteLastCallersChange(const HiderConfig& c) {
  const DryRunChange change = DryRunChangeOf(LastCallersPath(c.LastonDir));
  if (change == DryRunChange::Created) {
    WriteSummaryText("LASTON.DAT: not there: it would be created, with eight empty slots.");
    EndLine();
    return;
  }
  if (change != DryRunChange::Written) {
    WriteSummaryText("LASTON.DAT: left as it is.");
    EndLine();
    return;
  }
  uint32_t leaving = 0;
  uint32_t left = 0;
  for (int k = 0; k < CallerSlotCount; ++k) {
    if ((g_hider.SlotsLeft >> k) & 1) ++leaving;
    if (Length(g_hider.KeptSlots[k]) > 0) ++left;
  }
  WriteSummaryText("LASTON.DAT: ");
  WriteSummaryCount(leaving, "slot", "slots");
  WriteSummaryText(" would go, ");
  WriteSummaryCount(left, "caller", "callers");
  WriteSummaryText(leaving > 0 ? " left:" : " left.");
  EndLine();
  for (int k = 0; k < CallerSlotCount; ++k) {
    if (((g_hider.SlotsLeft >> k) & 1) == 0) continue;
    WriteSummaryText("  slot ");
    WriteSummaryCount(static_cast<uint32_t>(k + 1), nullptr, nullptr);
    WriteSummaryText(": ");
    WriteSummaryBytes(g_hider.OldSlots[k].ch, Length(g_hider.OldSlots[k]));
    EndLine();
  }
}

void WriteCallerLogChange(const HiderConfig& c) {
  if (DryRunChangeOf(CallerLogPath(c.CallersDir)) != DryRunChange::Replaced) {
    WriteSummaryText("CALLERS.LOG: left as it is.");
    EndLine();
    return;
  }
  WriteSummaryText("CALLERS.LOG: would be rewritten with ");
  WriteSummaryCount(static_cast<uint32_t>(g_hider.NewLogLines), "line", "lines");
  WriteSummaryText(", ");
  WriteSummaryCount(static_cast<uint32_t>(g_hider.LogCallerLines), nullptr, nullptr);
  WriteSummaryText(" of them callers;");
  EndLine();
  uint32_t leftOut = 0;
  for (int n = 0; n < 3; ++n)
    if (Length(c.HiddenNames[n]) > 0) leftOut += static_cast<uint32_t>(g_hider.LogLinesLeftOutFor[n]);
  WriteSummaryText("  ");
  WriteSummaryCount(leftOut, "caller line", "caller lines");
  WriteSummaryText(leftOut > 0 ? " left out:" : " left out;");
  EndLine();
  for (int n = 0; n < 3; ++n) {
    const Str& name = c.HiddenNames[n];
    if (Length(name) == 0 || leftOut == 0) continue;
    WriteSummaryText("    ");
    WriteSummaryCount(static_cast<uint32_t>(g_hider.LogLinesLeftOutFor[n]), nullptr, nullptr);
    WriteSummaryText(" for ");
    WriteSummaryBytes(name.ch, Length(name));
    EndLine();
  }
  WriteSummaryText("  ");
  WriteSummaryCount(static_cast<uint32_t>(g_hider.LogTableLinesLeftOut), "line", "lines");
  WriteSummaryText(" of an older table left out, ");
  WriteSummaryCount(static_cast<uint32_t>(g_hider.LogBaudTexts), "baud text", "baud texts");
  WriteSummaryText(" rewritten.");
  EndLine();
}

void WriteStatusChange(const HiderConfig& c) {
  if (DryRunChangeOf(StatusPath(c.StatusDir)) == DryRunChange::Written) {
    WriteSummaryText("STATUS.DAT: its last caller would read \"");
    WriteSummaryBytes(g_hider.StatusLastCaller.ch, Length(g_hider.StatusLastCaller));
    WriteSummaryText("\".");
  } else if (g_hider.StatusPassedOver) {
    WriteSummaryText("STATUS.DAT: could not be opened: it would be passed over.");
  } else {
    WriteSummaryText("STATUS.DAT: left as it is.");
  }
  EndLine();
}

}  // namespace

void WriteHiderDryRunSummary(uint8_t) {
  const HiderConfig& c = g_hider.Config;
  SetColor(15);
  WriteSummaryText("Dry run: what this run would have changed:");
  EndLine();
  SetColor(7);
  WriteLastCallersChange(c);
  WriteCallerLogChange(c);
  WriteStatusChange(c);
}
