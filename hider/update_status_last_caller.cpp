// hider's last step: the name of the last caller of the log just written goes
// into STATUS.DAT, so that the board's status shows no hidden person either.
// Only that field goes back, with the file opened deny-write, and a
// STATUS.DAT that cannot be opened is passed over without a word.
#include "board_bytes.h"
#include "files.h"
#include "hider.h"
#include "text_helpers.h"

namespace {

// STATUS.DAT: one record of 6253 bytes, all the board's but the name of the
// last caller, a ShortString<42> at byte 260.
constexpr uint16_t StatusRecordSize = 6253;
constexpr uint16_t LastCallerOffset = 260;

struct StatusRecord {
  uint8_t before[LastCallerOffset];
  ShortString<42> LastCallerField;
  uint8_t after[StatusRecordSize - LastCallerOffset - 43];
};
static_assert(sizeof(StatusRecord) == StatusRecordSize, "STATUS.DAT record layout");

StatusRecord g_status;
TextFile g_log;

}  // namespace

Str LastCaller() {
  Str last;
  last.len = 0;
  RecordOpenMode = ReadWriteDenyNone;
  Str path = CallerLogPath(g_hider.Config.CallersDir);
  // The log was just written by this run: its last non-empty line lies at or
  // after its end-marker line, so reading starts there. Should that line not
  // be there (another program changed the log meanwhile), the whole file is
  // read from its start after all.
  const bool atTail = g_hider.NewLogTailKnown;
  const uint16_t opened =
      atTail ? TryOpenTextForReadingAt(g_log, path, g_hider.NewLogEndMarkerAt, g_hider.NewLogLfLines)
             : TryOpenTextForReading(g_log, path);
  if (opened != 0) return Text("No one #0");
  if (atTail) {
    Str marker = ReadText(g_log, 255);
    if (Length(marker) == 1 && marker.ch[0] == EndMarkerByte) {
      last = marker;
      SkipLine(g_log);
    } else {
      RewindText(g_log);
    }
  }
  while (!AtFileEnd(g_log)) {
    Str line = ReadText(g_log, 255);
    SkipLine(g_log);
    if (Length(line) > 0) last = line;
  }
  CloseFile(g_log);
  Str rule = Char(RuleByte) + Char(RuleByte) + Char(RuleByte);
  int colon = Pos(Char(':'), last);
  if (colon > 0 && Pos(rule, last) == 0) return Copy(last, colon + 2, 42);
  return Text("No one #0");
}

void UpdateStatusLastCaller() {
  // Deny-write sharing: while the name is updated, others may only read.
  RecordOpenMode = ReadWriteDenyWrite;
  Str path = StatusPath(g_hider.Config.StatusDir);
  RecordFile f;
  if (TryOpenRecordFile(f, path, StatusRecordSize) != 0) {
    g_hider.StatusPassedOver = true;
    RecordOpenMode = ReadWriteDenyNone;
    return;
  }
  ReadRecord(f, &g_status);
  SeekRecord(f, 0);
  Str name = StripColorCodes(LastCaller());
  const ShortString<42> asRead = g_status.LastCallerField;
  Store(g_status.LastCallerField, name);
  g_hider.StatusLastCaller = g_status.LastCallerField;
  // Only the field goes back: a host without the board's sharing modes could
  // let the board change another field meanwhile, and that must not be lost.
  WriteRecordPart(f, 0, LastCallerOffset, &g_status.LastCallerField, &asRead, sizeof(g_status.LastCallerField));
  CloseFile(f);
  RecordOpenMode = ReadWriteDenyNone;
}
