// The answers to the command line (command_line.h): the usage, the release
// and the line about an unknown argument, written to standard output a line
// at a time through the host, and the dry run's switch. One set of texts
// serves both programs, with marks where each puts its own name (the DOS
// program file's name too) and the release.
#include "command_line.h"

#include "files.h"
#include "system.h"
#include "host.h"
#include "short_string.h"
#include "version.h"

namespace {

// The exit code of a command line the program does not understand.
constexpr uint8_t UnknownArgumentExitCode = 1;

// In the texts below, these bytes stand for the program's name, its name on
// DOS and the release; "\n" ends a line.
constexpr char NameMark = '\1';
constexpr char DosNameMark = '\2';
constexpr char VersionMark = '\3';

const char UsageHead[] = "\1 \3: ";
const char UsageOptions[] =
    "\n"
    "\n"
    "Usage: \1            (on DOS: \2)\n"
    "       \1 --dry-run  the whole run, changing nothing (also /N)\n"
    "       \1 --help     this text (also -h and /?)\n"
    "       \1 --version  the name and the release\n"
    "\n";
const char UsageTail[] =
    "\n"
    "\n"
    "Exit code: 0 done, also after a one-line note that a file it needs is\n"
    "missing; 1 an argument it does not know; any other is the number of the\n"
    "run-time error it reports: 2 file not found, 3 path not found, 5 access\n"
    "denied, 32 a file held by another program or CALLERS.LOG changed by one\n"
    "four times in a row, 101 disk full, and the rest in the guide.\n"
    "Guide: man \1 and /usr/share/doc/corvex-bbs-tools/ on Linux;\n"
    "README.TXT in the archive on DOS and Windows.\n";

// The line being written; a "\n" hands it to the host. It lives on the
// stack of a short call chain, not in the DOS program's scarce data space.
struct LineWriter {
  Str line;
  const ProgramUsage& usage;
  uint16_t error;  // of the first line that could not be written: no more are
};

void Put(LineWriter& w, uint8_t c) {
  if (c == '\n') {
    if (w.error == 0) w.error = g_host.writeLine(w.line);
    w.line.len = 0;
  } else if (w.line.len < 255) {
    w.line.ch[w.line.len++] = c;
  }
}

void PutPlain(LineWriter& w, const char* text) {
  for (const char* p = text; *p != 0; ++p) Put(w, static_cast<uint8_t>(*p));
}

// A text with the marks put in place (the marks' own texts have none).
void Put(LineWriter& w, const char* text) {
  for (const char* p = text; *p != 0; ++p) {
    if (*p == NameMark) {
      PutPlain(w, w.usage.name);
    } else if (*p == DosNameMark) {
      PutPlain(w, w.usage.dosName);
    } else if (*p == VersionMark) {
      PutPlain(w, BoardVersion);
    } else {
      Put(w, static_cast<uint8_t>(*p));
    }
  }
}

void WriteUsage(LineWriter& w) {
  Put(w, UsageHead);
  Put(w, w.usage.purpose);
  Put(w, UsageOptions);
  Put(w, w.usage.about);
  Put(w, UsageTail);
}

bool Is(const Str& argument, const char* literal) {
  int i = 0;
  for (; literal[i] != 0; ++i)
    if (i >= Length(argument) || argument.ch[i] != static_cast<uint8_t>(literal[i])) return false;
  return i == Length(argument);
}

bool IsHelp(const Str& a) { return Is(a, "--help") || Is(a, "-h") || Is(a, "/?"); }
bool IsVersion(const Str& a) { return Is(a, "--version"); }
bool IsDryRun(const Str& a) { return Is(a, "--dry-run") || Is(a, "/N") || Is(a, "/n"); }

// The line that names an argument it does not know. A control byte, which
// would act on the terminal, shows as "?".
void WriteUnknown(LineWriter& w, const Str& argument) {
  Put(w, "\1: unknown argument \"");
  for (int i = 0; i < Length(argument); ++i) {
    uint8_t c = argument.ch[i];
    Put(w, c < 32 || c == 127 ? static_cast<uint8_t>('?') : c);
  }
  Put(w, "\"\n");
}

// Ends the program with code, once the answer has been written: an answer
// that could not be written, which is all the program was asked for, ends it
// with that write's run-time error instead.
[[noreturn]] void Finish(const LineWriter& w, uint8_t code) {
  if (w.error != 0 && code == 0) RuntimeError(w.error, "WriteText", Str{});
  ExitProgram(code);
}

}  // namespace

const ProgramUsage HiderUsage = {
    "hider",
    "HIDER",
    "keeps people out of what the board's callers see",
    "With no argument, as the board's event batch starts it, hider reads the\n"
    "15 lines of vezi_zu.cfg in the current directory: the directories of\n"
    "LASTON.DAT, STATUS.DAT and CALLERS.LOG, up to three names to hide, the\n"
    "board's name and the caller log's colours. It takes those people out of\n"
    "LASTON.DAT, rewrites CALLERS.LOG in colour without them and sets the last\n"
    "caller of STATUS.DAT from the new log's last line, its end marker: it\n"
    "reads \"No one #0\" after a complete run. The banner's \"v8.00\" belongs\n"
    "to the screen as the board's sysops know it; the release is --version's.",
};

const ProgramUsage ColorizerUsage = {
    "colorizer",
    "COLORIZ",
    "the board's last callers as a coloured CALLERS.LOG",
    "With no argument, as the board's event batch starts it, colorizer reads\n"
    "zudavaz.cfg in the current directory (the board's name, the colours and\n"
    "the directory of LASTON.DAT and CALLERS.LOG; a \";\" starts a comment),\n"
    "writes CALLERS.LOG anew as a table of the eight callers in LASTON.DAT,\n"
    "shows it and waits for a key (not when its input is redirected: < NUL).\n"
    "The banner's \"v1.0\" belongs to the screen as the board's sysops know\n"
    "it; the release is --version's.",
};

RunOptions TakeCommandLine(const ProgramUsage& usage) {
  const uint8_t count = g_host.argumentCount();
  RunOptions options = {false};
  if (count == 0) return options;
  LineWriter w = {Str{}, usage, 0};
  // Any argument not understood is named, the first of them, before the
  // usage; else the first question (help or version) says what to show;
  // without one the run goes ahead, as a dry run.
  int question = -1;
  for (uint8_t i = 0; i < count; ++i) {
    const Str argument = g_host.argument(i);
    if (IsDryRun(argument)) continue;
    if (!IsHelp(argument) && !IsVersion(argument)) {
      WriteUnknown(w, argument);
      WriteUsage(w);
      Finish(w, UnknownArgumentExitCode);
    }
    if (question < 0) question = i;
  }
  if (question < 0) {
    options.dryRun = true;
    return options;
  }
  if (IsVersion(g_host.argument(static_cast<uint8_t>(question)))) {
    Put(w, "\1 \3\n");
  } else {
    WriteUsage(w);
  }
  Finish(w, 0);
}
