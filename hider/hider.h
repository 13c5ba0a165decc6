// The hider: keeps up to three people out of what the board's callers see.
// Program-wide state has a single instance, zero-filled at start; each step
// is a procedure over it.
#pragma once

#include <cstdint>

#include "last_callers.h"
#include "short_string.h"

/// The settings of "vezi_zu.cfg", one field per line, in the order of the lines.
struct HiderConfig {
  Str LastonDir;       // line 1: directory of LASTON.DAT
  Str HiddenNames[3];  // lines 2-4: the people to hide
  Str BoardName;       // line 5: shown in the caller-log title
  int16_t TitleColor;  // lines 6-13: colour numbers written into the caller log
  int16_t HeadingColor;
  int16_t RuleColor;
  int16_t NewUserColor;     // before a "<New User>" marker at column 64
  int16_t BaudColor;        // before the baud column at column 54
  int16_t NameColor;        // before the name column at column 9
  int16_t Column7Color;     // before the one-character column 7
  int16_t CallNumberColor;  // before the call number at column 1
  Str StatusDir;            // line 14: directory of STATUS.DAT
  Str CallersDir;           // line 15: directory of CALLERS.LOG
};

/// The caller log is worked through in blocks of this many lines, so that a
/// log of any length is rewritten whole in fixed memory. The size of a block
/// changes nothing the program writes; a build may choose a smaller one (the
/// DOS build, whose code, data and stack share one 64 KiB segment).
#ifndef BOARD_CALLER_LOG_BLOCK_LINES
#define BOARD_CALLER_LOG_BLOCK_LINES 300
#endif
constexpr int CallerLogBlockLines = BOARD_CALLER_LOG_BLOCK_LINES;
constexpr int CallerLogLineLength = 100;

struct HiderState {
  HiderConfig Config;
  LastCallersRecord LastCallers;
  ShortString<CallerSlotLength> OldSlots[CallerSlotCount];
  ShortString<CallerSlotLength> KeptSlots[CallerSlotCount];
  Str RunDateLine;
  ShortString<CallerLogLineLength> CallerLogLines[CallerLogBlockLines];
  int16_t CallerLogLineCount;  // lines in the table now
  int32_t CallerLogFirstLine;  // line number in the old log of the table's first entry
  // The new log as this run wrote it, for finding its last line without
  // reading it all again: where its end-marker line starts, and whether it
  // reads with LF line ends (its title holds a lone LF before any CR).
  bool NewLogTailKnown;
  bool NewLogLfLines;
  uint64_t NewLogEndMarkerAt;
  // What the run did, as a dry run's summary tells it (hider_dry_run.cpp):
  // the slots that left LASTON.DAT (bit k - 1 for slot k), and of the
  // latest rewrite of the log its caller lines, the lines left out for each
  // hidden name and as lines of an older table (rules, the end marker), and
  // the baud texts rewritten.
  uint8_t SlotsLeft;
  int32_t LogCallerLines;
  int32_t LogLinesLeftOutFor[3];
  int32_t LogTableLinesLeftOut;
  int32_t LogBaudTexts;
  int32_t NewLogLines;               // the new log's lines, once it is in place
  ShortString<42> StatusLastCaller;  // what went into STATUS.DAT
  bool StatusPassedOver;             // STATUS.DAT could not be opened
};

extern HiderState g_hider;

/// Reads "vezi_zu.cfg" in the current directory, the one hider was started
/// in, into Config; ends the program when the file cannot be opened.
///
/// It runs twice in every run, on purpose: CleanLastCallers reads the file as
/// its first act and RewriteCallerLog reads it again near its start, each
/// step taking its settings afresh as the board's sysops have always known
/// it to. A sysop who edits the file while hider works on LASTON.DAT (or an
/// event batch that writes it between the steps) gets the new settings for
/// CALLERS.LOG and STATUS.DAT: UpdateStatusLastCaller uses what the second
/// read left. Reading once would change that, and the file calls of a run.
void LoadHiderConfig();
/// Removes the hidden people's slots from LASTON.DAT and packs the rest.
void CleanLastCallers();
/// Rewrites one old caller line in place (colour codes before its columns,
/// the baud texts); false when the line is to be left out.
bool RewriteCallerLine(ShortString<CallerLogLineLength>& line, const HiderConfig& c);
/// Writes CALLERS.LOG anew in the coloured layout, without the hidden people.
void RewriteCallerLog();
/// The name in the last non-empty line of CALLERS.LOG, or "No one #0".
Str LastCaller();
/// Stores the last caller into STATUS.DAT.
void UpdateStatusLastCaller();
/// What a dry run would have changed (dry_run.h), from what the layer kept
/// aside and the steps' figures; code is the run's exit code.
void WriteHiderDryRunSummary(uint8_t code);
/// The whole run: banner, the three steps, exit code 0.
[[noreturn]] void RunHider();
