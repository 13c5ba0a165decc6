// The colorizer: regenerates CALLERS.LOG as a coloured table of the board's
// eight last callers. Program-wide state has a single instance, zero-filled
// at start; each step is a procedure over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console.h"
#include "last_callers.h"
#include "short_string.h"

/// The settings of "zudavaz.cfg", one field per line; a ";" starts a comment.
struct ColorizerConfig {
  Str BoardName;       // line 1
  int16_t TitleColor;  // lines 2-8: colour selectors written into the log
  int16_t HeadingColor;
  int16_t RuleColor;
  int16_t CallNumberColor;
  int16_t NameColor;
  int16_t NetworkColor;
  int16_t SeparatorColor;  // the " : " between call number and name
  Str DataDir;             // line 9: directory of LASTON.DAT and CALLERS.LOG
};

struct ColorizerState {
  ColorizerConfig Config;
  LastCallersRecord LastCallers;
  HostFileState LogBefore;  // CALLERS.LOG as it was before LASTON.DAT was read
  int16_t LogCallerLines;   // caller lines in the latest log written, for a dry run's summary
};

extern ColorizerState g_colorizer;

/// Reads "zudavaz.cfg" from the current directory; lines missing at the end
/// take fixed values. Ends the program when the file cannot be opened.
void LoadColorizerConfig();
/// Reads LASTON.DAT from DataDir; ends the program when it cannot be opened.
/// Takes the state of CALLERS.LOG first, into LogBefore.
void LoadLastCallers();
/// The caller line of one slot text (colour codes already stripped).
Str CallerLine(const Str& slot, const ColorizerConfig& c);
/// Writes CALLERS.LOG anew from the eight slots, shows it, waits for a key.
/// When another program changes the log meanwhile, LASTON.DAT is read again
/// and the log made anew (a few times, then the program stops).
void GenerateCallerLog();
/// What a dry run would have changed (dry_run.h), from what the layer kept
/// aside and the steps' figures; code is the run's exit code.
void WriteColorizerDryRunSummary(uint8_t code);
/// The whole run: banner, the three steps, exit code 0.
[[noreturn]] void RunColorizer();
