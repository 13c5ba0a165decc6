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

#include "short_string.h"

/// What the run would have done to one file.
enum class DryRunChange : uint8_t {
  None,      // nothing: it was at most read
  Written,   // bytes written into it in place
  Created,   // made new (it did not exist)
  Replaced,  // a new file put in its place
};

/// Puts the layer over the host's file entries and exit; at the exit,
/// summary(exit code) is called before the program ends.
void StartDryRun(void (*summary)(uint8_t code));
/// Whether the layer is in place.
bool DryRunStarted();
/// What the run has done so far to the file at path (the path as the program
/// gave it).
DryRunChange DryRunChangeOf(const Str& path);
/// The console's closing line of a dry run: that nothing was changed.
void WriteDryRunEnd();
