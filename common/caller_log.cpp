// CALLERS.LOG made anew: the line writer, and the one rule for a log that
// another program changed meanwhile (see caller_log.h).
#include "caller_log.h"

#include "console.h"
#include "text_helpers.h"

void WriteFileLine(TextFile& f, const Str& text) {
  WriteText(f, text);
  EndLine(f);
}

void NoteCallerLogChanged(int attempt, const Str& path, bool endLineFirst) {
  if (attempt == CallerLogAttempts)
    RuntimeError(SharingViolation, "CloseFile", path, Text("another program changed the file"));
  SetColor(12);
  if (endLineFirst) EndLine();
  WriteText(Text("CALLERS.LOG was changed by another program, starting again."));
  EndLine();
}
