#include "fault_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>

#include "host.h"

namespace {

Host g_real;                         // the entries the wrappers delegate to
int g_calls = 0;                     // file calls so far
std::map<int, uint16_t> g_failures;  // the calls to fail and their DOS error numbers
bool g_lastInjected = false;         // the latest file call was the failed one
bool g_midLine = false;              // the console is left inside a line when the call fails
FILE* g_trace = nullptr;
std::map<HostHandle, std::string> g_handlePaths;

// What a call is about, gathered from its arguments by their types.
struct CallText {
  std::string path = "?";
  const char* create = "-";
};

void Describe(CallText& t, const Str& path) {
  t.path.assign(reinterpret_cast<const char*>(path.ch), static_cast<size_t>(Length(path)));
}
void Describe(CallText& t, HostHandle h) {
  auto it = g_handlePaths.find(h);
  t.path = it == g_handlePaths.end() ? "?" : it->second;
}
void Describe(CallText& t, HostCreate c) {
  switch (c) {
    case HostCreate::OpenExisting:
      t.create = "existing";
      break;
    case HostCreate::CreateNew:
      t.create = "new";
      break;
  }
}
template <typename T>
void Describe(CallText&, const T&) {}  // buffers, sizes, positions, mode bytes

// A failed call hands back no handle and no bytes.
void ClearOut(HostHandle* out) { *out = NoHostHandle; }
void ClearOut(uint32_t* got) { *got = 0; }
void ClearOut(HostFileState* state) { *state = HostFileState{false, 0, 0, 0, 0}; }
template <typename T>
void ClearOut(const T&) {}

// A handle handed back is named by the path of the call that opened it.
void Remember(const CallText& t, HostHandle* out) {
  if (*out != NoHostHandle) g_handlePaths[*out] = t.path;
}
template <typename T>
void Remember(const CallText&, const T&) {}

void Trace(int n, const char* entry, const CallText& t, const char* result) {
  if (g_trace == nullptr) return;
  fprintf(g_trace, "%d %s %s %s %s\n", n, entry, t.create, result, t.path.c_str());
  fflush(g_trace);
}

// One wrapper per entry, made from the entry's own signature. An entry that
// returns nothing cannot report a failure: it is counted and run.
template <auto Entry, typename F>
struct Wrap;

template <auto Entry, typename R, typename... A>
struct Wrap<Entry, R (*)(A...)> {
  static inline const char* name = "?";

  static R Call(A... args) {
    const int n = ++g_calls;
    CallText t;
    (Describe(t, args), ...);
    if constexpr (std::is_void_v<R>) {
      g_lastInjected = false;
      (g_real.*Entry)(args...);
      Trace(n, name, t, "-");
    } else {
      char result[16];
      R r;
      const auto failure = g_failures.find(n);
      if (failure != g_failures.end()) {
        if (g_midLine) {
          static const uint8_t half[] = {'h', 'a', 'l', 'f', ' ', 'a', ' ', 'l', 'i', 'n', 'e'};
          g_real.consoleWrite(half, sizeof half, 7);
        }
        (ClearOut(args), ...);
        r = static_cast<R>(failure->second);
        g_lastInjected = true;
        snprintf(result, sizeof result, "%u!", static_cast<unsigned>(r));
      } else {
        r = (g_real.*Entry)(args...);
        g_lastInjected = false;
        if (r == 0) (Remember(t, args), ...);
        snprintf(result, sizeof result, "%u", static_cast<unsigned>(r));
      }
      Trace(n, name, t, result);
      return r;
    }
  }
};

template <auto Entry>
void WrapEntry(const char* name) {
  using F = std::remove_reference_t<decltype(g_host.*Entry)>;
  Wrap<Entry, F>::name = name;
  g_host.*Entry = &Wrap<Entry, F>::Call;
}

// The host table has these eleven file entries and fourteen others (console,
// clock, directory, report, error detail, exit, command line). A table that
// grows needs its new entry sorted here: wrapped below if it touches a file.
static_assert(sizeof(Host) == 26 * sizeof(void*), "a new host entry: wrap it here if it is a file call");

void WrapFileEntries() {
  WrapEntry<&Host::open>("open");
  WrapEntry<&Host::read>("read");
  WrapEntry<&Host::write>("write");
  WrapEntry<&Host::seek>("seek");
  WrapEntry<&Host::close>("close");
  WrapEntry<&Host::replaceBegin>("replaceBegin");
  WrapEntry<&Host::replaceCommit>("replaceCommit");
  WrapEntry<&Host::replaceAbort>("replaceAbort");
  WrapEntry<&Host::fileState>("fileState");
  WrapEntry<&Host::replaceGuard>("replaceGuard");
  WrapEntry<&Host::scratchFile>("scratchFile");
}

// The report names the injected failure rather than a host error of an
// earlier call.
Str FaultErrorDetail() {
  if (!g_lastInjected) return g_real.lastErrorDetail();
  Str s;
  s.len = 0;
  for (const char* p = "injected fault"; *p; ++p) s.ch[s.len++] = static_cast<uint8_t>(*p);
  return s;
}

// An injected failure is an ordinary one of its number.
bool FaultFailureStops() { return !g_lastInjected && g_real.lastFailureStops(); }

void FaultExit(uint8_t code) {
  if (g_trace != nullptr) {
    fprintf(g_trace, "exit %u calls %d\n", static_cast<unsigned>(code), g_calls);
    fclose(g_trace);
    g_trace = nullptr;
  } else {
    fprintf(stderr, "file calls: %d\n", g_calls);
  }
  g_real.exit(code);
}

bool ParseNumber(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text || *end != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

// The program's own arguments: what follows the plan on the command line.
int g_argc = 0;
char** g_argv = nullptr;

uint8_t ProgramArgumentCount() { return static_cast<uint8_t>(g_argc); }

Str ProgramArgument(uint8_t index) {
  Str s;
  s.len = 0;
  if (index >= g_argc) return s;
  for (const char* p = g_argv[index]; *p != 0 && s.len < 255; ++p) s.ch[s.len++] = static_cast<uint8_t>(*p);
  return s;
}

}  // namespace

void InstallFaultHost(const std::map<int, uint16_t>& failures) {
  g_real = g_host;
  g_calls = 0;
  g_failures = failures;
  g_lastInjected = false;
  g_handlePaths.clear();
  const char* tracePath = getenv("FAULT_TRACE");
  if (tracePath != nullptr && *tracePath != 0) g_trace = fopen(tracePath, "w");
  WrapFileEntries();
  g_host.lastErrorDetail = FaultErrorDetail;
  g_host.lastFailureStops = FaultFailureStops;
  g_host.exit = FaultExit;
  // The plan is this test program's own command line: the program under
  // test gets only the arguments after it (none, as the board starts it).
  g_host.argumentCount = ProgramArgumentCount;
  g_host.argument = ProgramArgument;
}

bool InstallFaultHostFromArguments(int argc, char** argv) {
  int taken = 0;
  std::map<int, uint16_t> failures;
  if (argc >= 2 && strcmp(argv[1], "count") == 0) {
    taken = 2;
  } else if (argc >= 4 && strcmp(argv[1], "fail") == 0) {
    // Pairs of numbers, as many as there are; then "midline", if there; the
    // rest is the program's own command line.
    taken = 2;
    long n = 0;
    long error = 0;
    while (taken + 1 < argc && ParseNumber(argv[taken], 1, 1000000000, &n) &&
           ParseNumber(argv[taken + 1], 1, 255, &error)) {
      failures[static_cast<int>(n)] = static_cast<uint16_t>(error);
      taken += 2;
    }
    if (failures.empty()) taken = 0;
    g_midLine = taken > 0 && taken < argc && strcmp(argv[taken], "midline") == 0;
    if (g_midLine) ++taken;
  }
  if (taken > 0) {
    InstallFaultHost(failures);
    g_argc = argc - taken;
    g_argv = argv + taken;
    return true;
  }
  fprintf(
      stderr,
      "usage: %s count | fail <call number> <DOS error number> [<call number> <DOS error number>...] [midline],"
      " then the program's arguments\n",
      argc > 0 ? argv[0] : "fault");
  return false;
}

int FaultFileCalls() { return g_calls; }
