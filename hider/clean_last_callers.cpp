// hider's first step: the hidden people's slots taken out of LASTON.DAT, the
// other callers moved up in their order, and the record written back in
// place; a missing LASTON.DAT is created with eight empty slots. A name is
// looked for anywhere in a slot, letters a-z in any case, since the board
// keeps a caller's number, name and network in the one text of the slot.
#include "console.h"
#include "files.h"
#include "hider.h"
#include "last_callers.h"
#include "text_helpers.h"

namespace {

// A hidden name matches a slot when it occurs anywhere in the slot's raw text,
// letters a-z compared without regard to case. An empty name matches nothing.
bool NamesHiddenPerson(const Str& name, const ShortString<CallerSlotLength>& slot) {
  return Pos(UpperCase(name), UpperCase(Widen(slot))) > 0;
}

}  // namespace

void CleanLastCallers() {
  LoadHiderConfig();
  const HiderConfig& c = g_hider.Config;
  LastCallersRecord& record = g_hider.LastCallers;
  Str path = LastCallersPath(c.LastonDir);
  RecordFile f;
  const uint16_t opened = OpenLastCallers(f, path);
  if (opened != 0) {
    // Only a missing file (or one in a missing directory, which the create
    // then reports) is created. One that exists but cannot be opened (a
    // read-only file system, a file held by another program, no regular
    // file) stops the run with the open's own error.
    if (opened != FileNotFound && opened != PathNotFound) RuntimeError(opened, "OpenRecordFile", path);
    CreateLastCallers(path);
    WriteText(AddBackslash(c.LastonDir) + Text("Laston.Dat not found, new file created"));
    EndLine();
    return;
  }
  ReadLastCallers(f, record);

  int kept = 0;
  g_hider.SlotsLeft = 0;
  for (int k = 0; k < CallerSlotCount; ++k) {
    g_hider.KeptSlots[k].len = 0;
    Store(g_hider.OldSlots[k], record.slots[k]);
  }
  for (int k = 0; k < CallerSlotCount; ++k) {
    const ShortString<CallerSlotLength>& t = g_hider.OldSlots[k];
    SetColor(12);
    bool named = false;
    for (const Str& name : c.HiddenNames) {
      if (!NamesHiddenPerson(name, t)) continue;
      WriteText(Text("  Removing ") + name + Text(" from laston.dat"));
      EndLine();
      named = true;
    }
    if (Length(t) > 0 && !named) {
      SetColor(11);
      WriteText(Text("  Adding Caller #") + Widen(t));
      EndLine();
      Store(g_hider.KeptSlots[kept++], t);
    } else if (Length(t) > 0) {
      g_hider.SlotsLeft |= static_cast<uint8_t>(1u << k);
    }
  }
  // Only the length byte and the text of each slot change; the bytes past a
  // slot's text keep what the file held.
  const LastCallersRecord asRead = record;
  for (int k = 0; k < CallerSlotCount; ++k) Store(record.slots[k], g_hider.KeptSlots[k]);
  WriteLastCallers(f, record, asRead);
  EndLine();
  CloseFile(f);

  SetColor(14);
  WriteText(c.LastonDir + Text("Laston.Dat now reads : "));
  EndLine();
  SetColor(11);
  for (const ShortString<CallerSlotLength>& slot : record.slots) {
    WriteText(Text("  Caller #") + Widen(slot));
    EndLine();
  }
  EndLine();
  SetColor(10);
  WriteText(Text("All done with LASTON.DAT"));
  EndLine();
}
