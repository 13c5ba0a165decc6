// The dry run: a file layer over the host table under which a whole run goes
// exactly as it would, reading the board's files as they are, while nothing
// it writes reaches them. Opens, reads, file states and closes go to the
// board's files, so that every failure a real run would meet (a missing
// file, a read-only one, a file held by another program) is met the same
// way; what the run writes is kept aside, in one scratch file where the
// system keeps temporary files (host.h scratchFile), and the run's own later
// reads and file states are served from there: a file it created, a
// replacement it committed, the bytes it wrote into a file in place.
//
// At the exit, whatever the exit code, the program's summary of what the run
// would have changed is shown after the run's own console, and the scratch
// file is gone. A failure of the scratch file is the dry run's own: it is
// reported as such and the run ends there, the board's files untouched.
#pragma once

#include <cstdint>

#include "host.h"
#include "short_string.h"

/// What the run would have done to one file.
enum class DryRunChange : uint8_t {
  None,      // nothing: it was at most read
  Written,   // bytes written into it in place
  Created,   // made new (it did not exist)
  Replaced,  // a new file put in its place
};

/// Puts the layer over the host's file entries, and exit (DryRunExit with
/// the program's summary) over the host's exit.
void StartDryRun(HostExitEntry* exit);
/// True at the first exit of a dry run that went as the real run would (no
/// failure of its own): its summary is due.
bool DryRunSummaryDue();
/// The end of a dry run: its closing line, the scratch file gone, then the
/// host's exit with code.
[[noreturn]] void EndDryRun(uint8_t code);
/// The exit of a dry run: Summary(code) tells what the run would have changed,
/// after the run's own console.
template <void (*Summary)(uint8_t code)>
void DryRunExit(uint8_t code) {
  if (DryRunSummaryDue()) Summary(code);
  EndDryRun(code);
}
/// Whether the layer is in place.
bool DryRunStarted();
/// What the run has done so far to the file at path (the path as the program
/// gave it).
DryRunChange DryRunChangeOf(const Str& path);
/// The console's closing line of a dry run: that nothing was changed.
void WriteDryRunEnd();

// The pieces of a summary, written at once in the colour in force. They take
// little stack: a summary may be written at the end of the deepest chain of
// calls, by the run-time error report.

/// The text, up to its NUL.
void WriteSummaryText(const char* text);
/// The n bytes at bytes.
void WriteSummaryBytes(const uint8_t* bytes, int n);
/// A count in decimal, then " " and one (n is 1) or many.
void WriteSummaryCount(uint32_t n, const char* one, const char* many);
