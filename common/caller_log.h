// CALLERS.LOG made anew, as both programs make it. Each writes its new log
// beside the old one and puts it in the old one's place only while the old
// one is still the file it read (CloseFileUnchanged): the board may append a
// caller to its log at any time, and that line must not be lost. When the
// old log changed meanwhile, the program throws its new log away, says so
// and makes it again from the start; after a few times it gives up with a
// run-time error rather than go on for ever against a log that never holds
// still.
#pragma once

#include "files.h"
#include "short_string.h"

/// How many times a program makes the new log before it gives up.
constexpr int CallerLogAttempts = 4;

/// Writes text and a line end to the new log f.
void WriteFileLine(TextFile& f, const Str& text);

/// After the attempt'th making of the new log (1 for the first) found the old
/// log at path changed. The last attempt ends the program with run-time error
/// 32 at CloseFile, "another program changed the file". An earlier one sets
/// colour 12, ends the console's line first when endLineFirst, and shows
/// "CALLERS.LOG was changed by another program, starting again." on a line
/// of its own; the colour stays 12.
void NoteCallerLogChanged(int attempt, const Str& path, bool endLineFirst);
