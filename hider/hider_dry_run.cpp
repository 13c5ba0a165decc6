#include "console.h"
#include "dry_run.h"
#include "hider.h"
#include "last_callers.h"
#include "text_helpers.h"

namespace {

// "1 slot", "2 slots".
Str Counted(int32_t n, const char* one, const char* many) {
  return CountToStr(static_cast<uint32_t>(n)) + Char(' ') + Text(n == 1 ? one : many);
}

void Line(const Str& text) {
  WriteText(text);
  EndLine();
}

void WriteLastCallersChange(const HiderConfig& c) {
  const DryRunChange change = DryRunChangeOf(LastCallersPath(c.LastonDir));
  if (change == DryRunChange::Created) {
    Line(Text("LASTON.DAT: not there: it would be created, with eight empty slots."));
    return;
  }
  if (change != DryRunChange::Written) {
    Line(Text("LASTON.DAT: left as it is."));
    return;
  }
  int leaving = 0;
  int left = 0;
  for (int k = 0; k < CallerSlotCount; ++k) {
    if ((g_hider.SlotsLeft >> k) & 1) ++leaving;
    if (Length(g_hider.KeptSlots[k]) > 0) ++left;
  }
  Line(Text("LASTON.DAT: ") + Counted(leaving, "slot", "slots") + Text(" would go, ") +
       Counted(left, "caller", "callers") + Text(" left") + Text(leaving > 0 ? ":" : "."));
  for (int k = 0; k < CallerSlotCount; ++k)
    if ((g_hider.SlotsLeft >> k) & 1)
      Line(Text("  slot ") + CountToStr(static_cast<uint32_t>(k + 1)) + Text(": ") + Widen(g_hider.OldSlots[k]));
}

void WriteCallerLogChange(const HiderConfig& c) {
  if (DryRunChangeOf(CallerLogPath(c.CallersDir)) != DryRunChange::Replaced) {
    Line(Text("CALLERS.LOG: left as it is."));
    return;
  }
  Line(Text("CALLERS.LOG: would be rewritten with ") + Counted(g_hider.NewLogLines, "line", "lines") +
       Text(", ") + CountToStr(static_cast<uint32_t>(g_hider.LogCallerLines)) + Text(" of them callers;"));
  int32_t leftOut = 0;
  Str forWhom;
  forWhom.len = 0;
  for (int n = 0; n < 3; ++n) {
    if (Length(c.HiddenNames[n]) == 0) continue;
    leftOut += g_hider.LogLinesLeftOutFor[n];
    forWhom = forWhom + Text(Length(forWhom) > 0 ? ", " : ": ") +
              CountToStr(static_cast<uint32_t>(g_hider.LogLinesLeftOutFor[n])) + Text(" for ") + c.HiddenNames[n];
  }
  Line(Text("  ") + Counted(leftOut, "caller line", "caller lines") + Text(" left out") + forWhom + Char(';'));
  Line(Text("  ") + Counted(g_hider.LogTableLinesLeftOut, "line", "lines") + Text(" of an older table left out, ") +
       Counted(g_hider.LogBaudTexts, "baud text", "baud texts") + Text(" rewritten."));
}

void WriteStatusChange(const HiderConfig& c) {
  if (DryRunChangeOf(StatusPath(c.StatusDir)) == DryRunChange::Written) {
    Line(Text("STATUS.DAT: its last caller would read \"") + Widen(g_hider.StatusLastCaller) + Text("\"."));
  } else if (g_hider.StatusPassedOver) {
    Line(Text("STATUS.DAT: could not be opened: it would be passed over."));
  } else {
    Line(Text("STATUS.DAT: left as it is."));
  }
}

}  // namespace

void WriteHiderDryRunSummary(uint8_t) {
  const HiderConfig& c = g_hider.Config;
  SetColor(15);
  Line(Text("Dry run: what this run would have changed:"));
  SetColor(7);
  WriteLastCallersChange(c);
  WriteCallerLogChange(c);
  WriteStatusChange(c);
}
