#include "memory_files.h"

#include "host_kit/open_rules.h"
#include "host_kit/replace_guard.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

struct OpenFile {
  std::string path;
  bool canRead;
  bool canWrite;
  uint64_t pos;
  bool replacing;        // a replacement: writes go to pending
  std::string pending;   // the new content of a replacement
  ReplaceGuard guard{};  // committed only while the file is still as it says
  bool scratch = false;  // a scratch file: its bytes in pending, of no path
};

// A handle from replaceBegin, which replaceCommit and replaceGuard take.
bool IsReplacement(const OpenFile& f) { return f.replacing && !f.scratch; }

struct PlannedFailure {
  MemoryCall kind;
  int nth;
  uint16_t error;
  std::string detail;
  bool stops;
};

constexpr int CallKinds = 10;
// How many handles may be open at once, as in the real hosts' tables; one
// more answers TooManyOpenFiles.
constexpr size_t MaxHandles = 16;

std::map<std::string, std::string> g_files;
std::set<std::string> g_readOnly;
std::map<HostHandle, OpenFile> g_open;
HostHandle g_nextHandle = 1;
uint32_t g_readChunk = 0;
int g_counts[CallKinds];
std::vector<PlannedFailure> g_failures;
std::string g_detail;
bool g_stops = false;  // the latest failure is one that stops (lastFailureStops)
uint8_t g_lastOpenMode = 0;
// Which file a path names: a new number each time a replacement puts a new
// file there.
std::map<std::string, uint64_t> g_identity;
uint64_t g_nextIdentity = 1;
std::map<std::pair<int, int>, std::function<void()>> g_hooks;

std::string PathOf(const Str& path) {
  return std::string(reinterpret_cast<const char*>(path.ch), static_cast<size_t>(Length(path)));
}

uint16_t Fail(uint16_t error, const char* detail) {
  g_detail = detail;
  g_stops = false;
  return error;
}

// Counts the call; returns the planned error for it, or 0.
uint16_t Planned(MemoryCall kind) {
  int n = ++g_counts[static_cast<int>(kind)];
  auto hook = g_hooks.find({static_cast<int>(kind), n});
  if (hook != g_hooks.end()) hook->second();
  for (const PlannedFailure& f : g_failures)
    if (f.kind == kind && f.nth == n) {
      g_detail = f.detail;
      g_stops = f.stops;
      return f.error;
    }
  return 0;
}

OpenFile* Find(HostHandle h) {
  auto it = g_open.find(h);
  return it == g_open.end() ? nullptr : &it->second;
}

// The bytes a handle reads and writes.
std::string& ContentOf(OpenFile& f) { return f.replacing ? f.pending : g_files[f.path]; }

// Numbers are not reused until the next install, so a closed handle gives InvalidHandle instead of
// reaching a later file.
HostHandle NewHandle(OpenFile f) {
  HostHandle h = g_nextHandle++;
  g_open[h] = std::move(f);
  return h;
}

uint16_t MemOpen(const Str& path, HostCreate create, uint8_t mode, HostHandle* out) {
  *out = NoHostHandle;
  g_lastOpenMode = mode;
  if (uint16_t e = Planned(MemoryCall::Open)) return e;
  std::string p = PathOf(path);
  if (p.empty()) return Fail(FileNotFound, "No such file or directory");
  if (g_open.size() >= MaxHandles) return Fail(TooManyOpenFiles, "Too many open files");
  const uint8_t access = mode & 7;
  const bool exists = g_files.count(p) != 0;
  if (!exists && create == HostCreate::OpenExisting) return Fail(FileNotFound, "No such file or directory");
  switch (RefuseOpen(FoundFile{exists, false, false, exists && g_readOnly.count(p) != 0}, create, access)) {
    case OpenRefusal::None:
      break;
    case OpenRefusal::Exists:
      return Fail(FileExists, "File exists");
    default:
      return Fail(AccessDenied, "Permission denied");
  }
  if (create != HostCreate::OpenExisting) g_files[p].clear();
  *out = NewHandle(OpenFile{p, access == 0 || access == 2, access == 1 || access == 2, 0, false, ""});
  return 0;
}

uint16_t MemRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got) {
  *got = 0;
  if (uint16_t e = Planned(MemoryCall::Read)) return e;
  OpenFile* f = Find(h);
  if (f == nullptr) return Fail(InvalidHandle, "Bad file descriptor");
  if (!f->canRead) return Fail(AccessDenied, "Permission denied");
  const std::string& c = ContentOf(*f);
  const uint64_t left = f->pos < c.size() ? c.size() - f->pos : 0;
  uint32_t n = left < want ? static_cast<uint32_t>(left) : want;
  if (g_readChunk != 0 && n > g_readChunk) n = g_readChunk;
  const size_t from = static_cast<size_t>(f->pos);  // below c.size(), so it fits
  for (uint32_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(c[from + i]);
  f->pos += n;
  *got = n;
  return 0;
}

uint16_t MemWrite(HostHandle h, const uint8_t* buf, uint32_t n) {
  if (uint16_t e = Planned(MemoryCall::Write)) return e;
  OpenFile* f = Find(h);
  if (f == nullptr) return Fail(InvalidHandle, "Bad file descriptor");
  if (!f->canWrite) return Fail(AccessDenied, "Permission denied");
  std::string& c = ContentOf(*f);
  // A file held in memory ends where this machine's memory does (a 32-bit
  // machine's string cannot reach 4 GiB).
  if (f->pos + n > c.max_size()) return Fail(NotEnoughMemory, "Cannot allocate memory");
  const size_t from = static_cast<size_t>(f->pos);
  if (c.size() < from + n) c.resize(from + n, '\0');
  for (uint32_t i = 0; i < n; ++i) c[from + i] = static_cast<char>(buf[i]);
  f->pos += n;
  return 0;
}

uint16_t MemSeek(HostHandle h, uint64_t pos) {
  if (uint16_t e = Planned(MemoryCall::Seek)) return e;
  OpenFile* f = Find(h);
  if (f == nullptr) return Fail(InvalidHandle, "Bad file descriptor");
  f->pos = pos;
  return 0;
}

uint16_t MemClose(HostHandle h) {
  // A planned failure returns before the erase, so the handle stays in g_open and
  // MemoryOpenHandles still counts it.
  if (uint16_t e = Planned(MemoryCall::Close)) return e;
  if (g_open.erase(h) == 0) return Fail(InvalidHandle, "Bad file descriptor");
  return 0;  // a replacement closed without its commit is thrown away
}

uint16_t MemReplaceBegin(const Str& path, HostHandle* out) {
  *out = NoHostHandle;
  if (uint16_t e = Planned(MemoryCall::ReplaceBegin)) return e;
  std::string p = PathOf(path);
  if (p.empty()) return Fail(FileNotFound, "No such file or directory");
  const bool exists = g_files.count(p) != 0;
  if (RefuseReplacement(FoundFile{exists, false, false, exists && g_readOnly.count(p) != 0}) !=
      OpenRefusal::None)
    return Fail(AccessDenied, "Permission denied");
  if (g_open.size() >= MaxHandles) return Fail(TooManyOpenFiles, "Too many open files");
  *out = NewHandle(OpenFile{p, false, true, 0, true, ""});
  return 0;
}

// The state of a file: its identity, its size and, for its last write
// time, a hash of its bytes (any change of them changes it).
HostFileState StateOf(const std::string& p) {
  auto it = g_files.find(p);
  if (it == g_files.end()) return HostFileState{false, 0, 0, 0, 0};
  uint64_t hash = 14695981039346656037u;
  for (char ch : it->second) hash = (hash ^ static_cast<uint8_t>(ch)) * 1099511628211u;
  // The identity is 0 for a file that no commit has put there, since indexing g_identity inserts
  // 0.
  return HostFileState{true, 1, g_identity[p], it->second.size(), hash};
}

uint16_t MemScratchFile(HostHandle* out) {
  *out = NoHostHandle;
  if (uint16_t e = Planned(MemoryCall::ScratchFile)) return e;
  if (g_open.size() >= MaxHandles) return Fail(TooManyOpenFiles, "Too many open files");
  OpenFile f{"", true, true, 0, true, ""};
  f.scratch = true;
  *out = NewHandle(f);
  return 0;
}

uint16_t MemFileState(const Str& path, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  if (uint16_t e = Planned(MemoryCall::FileState)) return e;
  *out = StateOf(PathOf(path));
  return 0;
}

uint16_t MemReplaceGuard(HostHandle h, const HostFileState& unchanged) {
  if (uint16_t e = Planned(MemoryCall::ReplaceGuard)) return e;
  OpenFile* f = Find(h);
  if (f == nullptr || !IsReplacement(*f)) return Fail(InvalidHandle, "Bad file descriptor");
  f->guard.Set(unchanged);
  return 0;
}

uint16_t MemReplaceCommit(HostHandle h) {
  OpenFile* f = Find(h);
  uint16_t e = Planned(MemoryCall::ReplaceCommit);
  if (f == nullptr || !IsReplacement(*f)) return e != 0 ? e : Fail(InvalidHandle, "Bad file descriptor");
  const auto now = [f](HostFileState* state) {
    *state = StateOf(f->path);
    return 0;
  };
  if (e == 0 && f->guard.TargetChanged(now)) return HostFileChanged;
  if (e == 0) {
    g_files[f->path] = f->pending;
    g_identity[f->path] = g_nextIdentity++;
  }
  g_open.erase(h);  // on failure the old file stays and the new one is gone
  return e;
}

void MemReplaceAbort(HostHandle h) { g_open.erase(h); }  // a plain handle is closed

Str MemLastErrorDetail() {
  Str s;
  s.len = 0;
  for (size_t i = 0; i < g_detail.size() && i < 255; ++i) s.ch[s.len++] = static_cast<uint8_t>(g_detail[i]);
  return s;
}

bool MemLastFailureStops() { return g_stops; }

}  // namespace

void InstallMemoryFiles() {
  g_files.clear();
  g_readOnly.clear();
  g_open.clear();
  g_nextHandle = 1;
  g_readChunk = 0;
  for (int& c : g_counts) c = 0;
  g_failures.clear();
  g_detail.clear();
  g_stops = false;
  g_lastOpenMode = 0;
  g_identity.clear();
  g_nextIdentity = 1;
  g_hooks.clear();
  g_host.open = MemOpen;
  g_host.read = MemRead;
  g_host.write = MemWrite;
  g_host.seek = MemSeek;
  g_host.close = MemClose;
  g_host.replaceBegin = MemReplaceBegin;
  g_host.replaceCommit = MemReplaceCommit;
  g_host.replaceAbort = MemReplaceAbort;
  g_host.fileState = MemFileState;
  g_host.replaceGuard = MemReplaceGuard;
  g_host.scratchFile = MemScratchFile;
  g_host.lastErrorDetail = MemLastErrorDetail;
  g_host.lastFailureStops = MemLastFailureStops;
}

std::map<std::string, std::string>& MemoryFiles() { return g_files; }

// The mark is kept by path, apart from the content, so it can be set before the file exists. It is
// checked when a file is opened or a replacement begun; handles already open keep writing.
void SetMemoryReadOnly(const std::string& path, bool readOnly) {
  if (readOnly)
    g_readOnly.insert(path);
  else
    g_readOnly.erase(path);
}

void SetMemoryReadChunk(uint32_t n) { g_readChunk = n; }

void BeforeMemoryCall(MemoryCall kind, int nth, std::function<void()> action) {
  g_hooks[{static_cast<int>(kind), nth}] = std::move(action);
}

void FailMemoryCall(MemoryCall kind, int nth, uint16_t error, const std::string& detail, bool stops) {
  g_failures.push_back(PlannedFailure{kind, nth, error, detail, stops});
}

int MemoryCallCount(MemoryCall kind) { return g_counts[static_cast<int>(kind)]; }

uint8_t MemoryLastOpenMode() { return g_lastOpenMode; }

int MemoryOpenHandles() { return static_cast<int>(g_open.size()); }
