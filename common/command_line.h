// The command line of both programs. The board's event batch starts them with
// no argument, and then the run is exactly what it always was. An argument is
// a person at the prompt asking what the program is: the answer goes to
// standard output and the program ends, having opened no file and left the
// screen as it was.
#pragma once

/// What the answers to the command line say about one program.
struct ProgramUsage {
  const char* name;     // as --version and the messages name it: "hider"
  const char* dosName;  // the program file's name on DOS: "HIDER"
  const char* purpose;  // one line: what the program does
  const char* about;    // lines ("\n" between): what a run reads and writes
};

/// The two programs.
extern const ProgramUsage HiderUsage;
extern const ProgramUsage ColorizerUsage;

/// How the run is to go.
struct RunOptions {
  bool dryRun;  // "--dry-run" or "/N": the whole run, the board's files left as they are
};

/// With no argument returns at once, and with "--dry-run" (or "/N", "/n")
/// alone, maybe more than once, returns a dry run. Otherwise ends the
/// program: "--help", "-h" and "/?" show the usage (exit code 0),
/// "--version" the name and the release (0), the first of them deciding;
/// anything else a line naming it and then the usage (1).
RunOptions TakeCommandLine(const ProgramUsage& usage);
