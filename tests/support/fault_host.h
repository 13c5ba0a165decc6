// Fault injection over the host table: every file entry of g_host is wrapped
// so that its calls are counted in the order the program makes them, and
// chosen ones among them (the nth, counted from 1) fail with a chosen DOS error
// number without the real operation being run. A driver first runs a program
// in count mode to learn how many file calls a complete run makes and what
// each one is, then runs it once per call with that call failing, and checks
// the board's files after each run; the calls a program makes after a
// failure before it stops (putting old bytes back) fail in a run of their
// own beside the first.
//
// The wrapping is generic over the entries' signatures: a call through any
// wrapped entry, from any place in the code, is counted without the driver
// knowing about it. A new file entry in the host table must be added to the
// list in fault_host.cpp; a static_assert there notices a table that grew.
//
// The trace (one line per call, then one line at the exit) goes to the file
// named by the environment variable FAULT_TRACE; without it, only the number
// of file calls is written to standard error at the exit.
//   <n> <entry> <path>[ <create mode>][ failed <error>]
//   exit <code> calls <count>
// <path> is the path as the program gave it, for an entry that takes a
// handle the path that the handle was opened with.
#pragma once

#include <cstdint>
#include <map>

/// Wraps the file entries and the exit of g_host. Each call whose number is
/// in failures returns its error and does nothing else; none: only counts.
void InstallFaultHost(const std::map<int, uint16_t>& failures);

/// Reads the plan from a test program's arguments and installs it:
///   count            count and trace only
///   fail <n> <error> make call n fail with DOS error number error (more
///                    pairs: each of those calls fails too)
///   fail <n> <error> midline
///                    the same, with "half a line" shown on the console
///                    right before, so that the report comes inside a line
/// Any further arguments are the program's own (--dry-run). Returns false
/// (after a usage line on standard error) for anything else.
bool InstallFaultHostFromArguments(int argc, char** argv);

/// File calls made since InstallFaultHost.
int FaultFileCalls();
