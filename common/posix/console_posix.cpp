// The POSIX console: the board's colour text screen on standard output (a
// terminal, or a file or pipe when run from a nightly event batch) and the
// keyboard on standard input.
//
// Output goes through the screen model (screen_render.h) into its 64 KiB
// buffer, written out when full and before the program waits for a key,
// pauses, reports a run-time error or ends. A file or a pipe has nobody
// watching it line by line, so it gets whole buffers: a write per line would
// cost a long run more than all its other work. A terminal has the sysop
// watching: there the buffer is also written out after every clear, before
// the program reads a file or puts a new one in place (either may wait on the
// disk), and at a line end once a sixtieth of a second has passed since it
// was last written out. So what the sysop sees is never more than a screen
// frame behind the program, and a long run goes to the terminal in a few
// large writes instead of one per line, which took a terminal most of the
// run's time.
//
// Waiting for a key puts a terminal on standard input into raw mode; whatever
// way the program leaves (a normal return, the host's exit, Ctrl-C, Ctrl-\,
// SIGTERM, SIGHUP or any other signal that ends a process, or being stopped
// with Ctrl-Z), the terminal gets its settings and its default colours back.
// The handlers for the signals that end the program are in place for the
// whole run, so that an interrupted run also removes the temporary files of
// replacements not yet committed.
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "host_posix.h"
#include "../screen/screen_render.h"

namespace {

ScreenModel g_screen;
bool g_started;

// Shared with the signal handlers.
volatile sig_atomic_t g_sgrSent;   // colours may be set on the terminal: reset them at the end
volatile sig_atomic_t g_attrLost;  // the terminal's colours were reset while stopped
volatile sig_atomic_t g_ttySaved;  // waiting for a key: g_savedTty is to be put back, g_rawTty is in force
struct termios g_savedTty;
struct termios g_rawTty;

const char ResetAttributes[] = "\x1b[0m";

// Writes every byte to fd 1. A console that cannot take output (a closed pipe,
// a hung-up terminal) loses it: console output never fails the program.
void WriteAll(const uint8_t* p, uint32_t n) {
  while (n > 0) {
    ssize_t w = ::write(1, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (w == 0) return;
    ScreenNoteWritten(g_screen, p, static_cast<uint32_t>(w));
    p += w;
    n -= static_cast<uint32_t>(w);
  }
}

// The terminal's attribute where the bytes waiting in the buffer start (when
// known): they were made for it.
bool g_waitingFromKnown;
uint8_t g_waitingFrom;

void Flush() {
  if (g_screen.sgrSent) g_sgrSent = 1;  // before the colours reach the terminal
  if (g_screen.outLen > 0) WriteAll(g_screen.out, g_screen.outLen);
  g_screen.outLen = 0;
  g_waitingFromKnown = g_screen.attrKnown;
  g_waitingFrom = g_screen.shownAttr;
}

// The longest a line end waits for the terminal to be written out: a frame
// of a 60 Hz screen.
constexpr int64_t TerminalFrameNs = 1000000000 / 60;
int64_t g_terminalWrittenAt;  // monotonic ns of the last write-out at a line end

int64_t MonotonicNs() {
  // The coarse clock is read without a system call, in a few nanoseconds;
  // its steps of a few milliseconds are well inside a frame.
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return INT64_MAX;  // no clock: at every line end
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A line end on a terminal: written out when a frame has passed.
void FlushAtLineEnd() {
  const int64_t now = MonotonicNs();
  if (now == INT64_MAX || now - g_terminalWrittenAt >= TerminalFrameNs) {
    Flush();
    g_terminalWrittenAt = now;
  }
}

// The signals whose default action ends the process and that come from
// outside it: from the keyboard (Ctrl-C, Ctrl-\), from kill, from a timer or
// a limit. Each ends the run the same way. SIGPIPE is ignored and SIGXFSZ too
// (see EnsureStarted); the signals of a fault in the program itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) keep their default, core
// dump included, and the sanitizers' handlers.
const int EndSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,    SIGQUIT, SIGALRM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The signals whose handlers touch the terminal; each handler runs with all of
// them blocked, and the main line blocks them while it changes the settings.
void OurSignals(sigset_t* set) {
  sigemptyset(set);
  for (int sig : EndSignals) sigaddset(set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(set, sig);
  sigaddset(set, SIGTSTP);
  sigaddset(set, SIGCONT);
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa;
  sa.sa_handler = handler;
  OurSignals(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// Goes back to the default action of sig and takes it: ends the process, or
// for SIGTSTP stops it until SIGCONT.
void TakeDefaultAction(int sig) {
  struct sigaction sa;
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(sig, &sa, nullptr);
  raise(sig);  // pending: sig is blocked while its handler runs
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Leaves the terminal as it was found. Async-signal-safe.
void RestoreTerminal() {
  if (g_ttySaved) tcsetattr(0, TCSANOW, &g_savedTty);
  if (g_sgrSent) (void)!::write(1, ResetAttributes, sizeof ResetAttributes - 1);
}

// A signal that ends the process: the program ends as the signal says,
// leaving no raw terminal, no colours and no temporary files behind.
void OnEndSignal(int sig) {
  RestoreTerminal();
  PosixAbandonUnfinishedFiles();
  TakeDefaultAction(sig);
  _exit(128 + sig);  // not reached: the default action ends the process
}

// SIGTSTP (Ctrl-Z): the shell gets its terminal back while the program is
// stopped; SIGCONT puts the raw mode back when a key is still awaited.
void OnStopSignal(int sig) {
  int savedErrno = errno;
  RestoreTerminal();
  g_attrLost = 1;
  TakeDefaultAction(sig);
  // Continued, or never stopped (the kernel discards the stop of an orphaned
  // process group): still waiting means raw mode again.
  if (g_ttySaved) tcsetattr(0, TCSANOW, &g_rawTty);
  SetHandler(sig, OnStopSignal);
  errno = savedErrno;
}

void OnContinueSignal(int) {
  int savedErrno = errno;
  if (g_ttySaved) tcsetattr(0, TCSANOW, &g_rawTty);
  g_attrLost = 1;  // a stopped program's terminal may have had its colours changed
  errno = savedErrno;
}

// Installs a handler unless the signal is ignored: a run under nohup, or in
// the background of a non-interactive shell, keeps ignoring it.
void Handle(int sig, void (*handler)(int)) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  SetHandler(sig, handler);
}

void FinishAtExit() { PosixConsoleFinish(); }

void EnsureStarted() {
  if (g_started) return;
  g_started = true;
  ScreenStart(g_screen, isatty(1) ? ScreenMode::Terminal : ScreenMode::Plain);
  for (int sig : EndSignals) Handle(sig, OnEndSignal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnEndSignal);
  Handle(SIGTSTP, OnStopSignal);
  Handle(SIGCONT, OnContinueSignal);
  // A reader that goes away (a pipe into a pager that quits) must not end
  // the run half way: its output is lost, the work goes on.
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit (ulimit -f) must not end the run without a word: the
  // write that crosses it fails (EFBIG) and stops the run with the report of
  // a short write, the old log kept and the new one removed.
  signal(SIGXFSZ, SIG_IGN);
  atexit(FinishAtExit);  // a program that returns from main still flushes
}

// Before output: the terminal's colours were reset behind the model's back
// (the program was stopped). What was waiting in the buffer goes out first,
// after the colours it was made for; the next glyph sets its own again.
void CheckAttribute() {
  if (g_attrLost) {
    g_attrLost = 0;
    if (g_screen.outLen > 0 && g_waitingFromKnown) {
      uint8_t sequence[ScreenAttributeSequenceMax];
      WriteAll(sequence, ScreenAttributeSequence(g_waitingFrom, sequence));
    }
    Flush();
    ScreenForgetAttribute(g_screen);
  }
}

// Reads one byte from fd 0; false at the end of input or on an error.
bool ReadByte(uint8_t* b) {
  for (;;) {
    ssize_t r = ::read(0, b, 1);
    if (r == 1) return true;
    if (r < 0 && errno == EINTR) continue;
    return false;
  }
}

// Throws away what came in with the key, so that the rest of a key's
// sequence (an arrow key sends ESC [ A) does not reach the shell afterwards.
void DropRestOfKey() {
  uint8_t junk[64];
  for (int rounds = 0; rounds < 16; ++rounds) {
    int waiting = 0;
    if (ioctl(0, FIONREAD, &waiting) != 0 || waiting <= 0) return;
    uint32_t want = waiting < 64 ? static_cast<uint32_t>(waiting) : 64u;
    ssize_t r = ::read(0, junk, want);
    if (r <= 0) return;
  }
}

void WaitOnTerminal() {
  struct termios current;
  if (tcgetattr(0, &current) != 0) {
    uint8_t b;
    ReadByte(&b);
    return;
  }
  sigset_t ours, before;
  OurSignals(&ours);
  sigprocmask(SIG_BLOCK, &ours, &before);
  g_savedTty = current;
  g_rawTty = current;
  g_rawTty.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  g_rawTty.c_cc[VMIN] = 1;
  g_rawTty.c_cc[VTIME] = 0;
  g_ttySaved = 1;
  tcsetattr(0, TCSANOW, &g_rawTty);
  sigprocmask(SIG_SETMASK, &before, nullptr);

  uint8_t b;
  if (ReadByte(&b)) DropRestOfKey();

  sigprocmask(SIG_BLOCK, &ours, &before);
  tcsetattr(0, TCSANOW, &g_savedTty);
  g_ttySaved = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void PosixConsoleFlush() { Flush(); }

void PosixConsoleBeforeWait() {
  if (g_started && g_screen.mode == ScreenMode::Terminal) Flush();
}

void PosixConsoleReport(const Str& text) {
  EnsureStarted();
  uint32_t n = static_cast<uint32_t>(Length(text));
  if (g_screen.mode == ScreenMode::Plain) {
    Flush();
    ScreenPutUnwrappedLine(g_screen, text.ch, n);
  } else {
    CheckAttribute();
    if (!ScreenHasRoom(g_screen)) Flush();
    ScreenStartOwnLine(g_screen);
    PosixConsoleWrite(text.ch, n, 7);
  }
  Flush();
}

uint8_t PosixConsoleStart() {
  EnsureStarted();
  return 7;  // light grey on black, as DOS starts
}

void PosixConsoleClear(uint8_t attr) {
  EnsureStarted();
  CheckAttribute();
  if (!ScreenHasRoom(g_screen)) Flush();
  ScreenClear(g_screen, attr);
  if (g_screen.mode == ScreenMode::Terminal) Flush();
}

namespace {

// Puts bytes into the model, written out a buffer at a time; true when a
// terminal is to get them at once (they hold a line end).
bool Put(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  for (uint32_t i = 0; i < n;) {
    if (!ScreenHasRoom(g_screen)) Flush();
    i += ScreenWrite(g_screen, bytes + i, n - i, attr);
  }
  const bool lineEnded = g_screen.lineEnded;
  g_screen.lineEnded = false;
  return lineEnded;
}

}  // namespace

void PosixConsoleWrite(const uint8_t* bytes, uint32_t n, uint8_t attr) {
  EnsureStarted();
  CheckAttribute();
  if (Put(bytes, n, attr)) FlushAtLineEnd();
}

void PosixConsoleWriteRuns(const ConsoleRun* runs, uint32_t count) {
  EnsureStarted();
  CheckAttribute();
  if (g_screen.mode == ScreenMode::Plain) {
    // A file or pipe shows no colours: a line of printable ASCII goes out in
    // one step, a run of glyphs straight into the row, any other through the
    // model byte by byte.
    if (ScreenTakePrintableLine(g_screen, runs, count)) return;
    for (uint32_t r = 0; r < count; ++r)
      if (!ScreenTakeGlyphs(g_screen, runs[r].bytes, runs[r].n)) Put(runs[r].bytes, runs[r].n, 0);
    return;
  }
  bool lineEnd = false;
  for (uint32_t r = 0; r < count; ++r) lineEnd |= Put(runs[r].bytes, runs[r].n, runs[r].attr);
  if (lineEnd) FlushAtLineEnd();
}

void PosixConsoleWaitForKey() {
  EnsureStarted();
  Flush();
  if (isatty(0)) {
    WaitOnTerminal();
  } else {
    uint8_t b;
    ReadByte(&b);
  }
}

void PosixConsoleFinish() {
  if (!g_started) return;
  Flush();
  ScreenFinish(g_screen);
  Flush();
  g_sgrSent = 0;
  if (g_ttySaved) {
    sigset_t ours, before;
    OurSignals(&ours);
    sigprocmask(SIG_BLOCK, &ours, &before);
    tcsetattr(0, TCSANOW, &g_savedTty);
    g_ttySaved = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
}
