#include "fault_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>

#include "host.h"

namespace {

Host g_real;           // the entries the wrappers delegate to
int g_calls = 0;       // file calls so far
int g_failAt = 0;      // the call to fail, 0 for none
uint16_t g_error = 0;  // its DOS error number
bool g_lastInjected = false;  // the latest file call was the failed one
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
    case HostCreate::CreateOrTruncate:
      t.create = "truncate";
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
      if (n == g_failAt) {
        (ClearOut(args), ...);
        r = static_cast<R>(g_error);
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

// The host table has these ten file entries and fourteen others (console,
// clock, directory, report, error detail, exit, command line). A table that
// grows needs its new entry sorted here: wrapped below if it touches a file.
static_assert(sizeof(Host) == 25 * sizeof(void*), "a new host entry: wrap it here if it is a file call");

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

uint8_t NoArguments() { return 0; }

}  // namespace

void InstallFaultHost(int fail_at, uint16_t error) {
  g_real = g_host;
  g_calls = 0;
  g_failAt = fail_at;
  g_error = error;
  g_lastInjected = false;
  g_handlePaths.clear();
  const char* tracePath = getenv("FAULT_TRACE");
  if (tracePath != nullptr && *tracePath != 0) g_trace = fopen(tracePath, "w");
  WrapFileEntries();
  g_host.lastErrorDetail = FaultErrorDetail;
  g_host.lastFailureStops = FaultFailureStops;
  g_host.exit = FaultExit;
  // The plan is this test program's own command line: the program under
  // test runs as the board starts it, with no argument.
  g_host.argumentCount = NoArguments;
}

bool InstallFaultHostFromArguments(int argc, char** argv) {
  long n = 0;
  long error = 0;
  if (argc == 2 && strcmp(argv[1], "count") == 0) {
    InstallFaultHost(0, 0);
    return true;
  }
  if (argc == 4 && strcmp(argv[1], "fail") == 0 && ParseNumber(argv[2], 1, 1000000000, &n) &&
      ParseNumber(argv[3], 1, 255, &error)) {
    InstallFaultHost(static_cast<int>(n), static_cast<uint16_t>(error));
    return true;
  }
  fprintf(stderr, "usage: %s count | fail <call number> <DOS error number>\n", argc > 0 ? argv[0] : "fault");
  return false;
}

int FaultFileCalls() { return g_calls; }
