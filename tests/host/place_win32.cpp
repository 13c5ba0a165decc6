// The host contract on the Win32 host and real files, under Wine or on
// Windows: a scratch directory in the system's temporary directory, the
// current directory of the run, made for it and removed after it.
//
//   host_contract_win32.exe [CASE]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "contract.h"

namespace {

char g_dir[MAX_PATH + 1];

// Call it straight after the failing call, since GetLastError reports only the thread's latest
// error. Exit code 2 keeps a broken set-up apart from failed cases, which give 1.
[[noreturn]] void SetUpFailed(const char* what, const char* name) {
  fprintf(stderr, "host_contract_win32: %s %s: Windows error %lu\n", what, name, GetLastError());
  exit(2);
}

// Calls each(found) for every name in the current directory but . and ..;
// the count of names.
template <typename Each>
uint32_t ForEachName(Each each) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA("*", &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  uint32_t n = 0;
  do {
    // In a do-while, continue goes to the condition, so the search still moves on to the next
    // entry.
    if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
    ++n;
    each(found);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return n;
}

}  // namespace

void PlaceEmpty() {
  ForEachName([](const WIN32_FIND_DATAA& found) {
    // DeleteFileA refuses a read-only file, so the attribute goes first. found still holds the
    // attributes from before, which tell directories from files below.
    SetFileAttributesA(found.cFileName, FILE_ATTRIBUTE_NORMAL);
    // RemoveDirectoryA takes only an empty directory; one with entries in it ends the run with
    // code 2.
    const bool gone = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                          ? RemoveDirectoryA(found.cFileName)
                          : DeleteFileA(found.cFileName);
    if (!gone) SetUpFailed("cannot remove", found.cFileName);
  });
}

void PlacePut(const char* name, const uint8_t* bytes, uint32_t n, bool readOnly) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) SetUpFailed("cannot create", name);
  DWORD written = 0;
  if (!WriteFile(h, bytes, n, &written, nullptr) || written != n) SetUpFailed("cannot write", name);
  CloseHandle(h);
  if (readOnly && !SetFileAttributesA(name, FILE_ATTRIBUTE_READONLY))
    SetUpFailed("cannot make read-only", name);
}

void PlaceMakeDirectory(const char* name) {
  if (!CreateDirectoryA(name, nullptr)) SetUpFailed("cannot make the directory", name);
}

uint32_t PlaceCount() {
  return ForEachName([](const WIN32_FIND_DATAA&) {});
}

// The comparison is exact in case, though the host folds it: a file stored as "A.TXT" is not found
// as "a.txt".
bool PlaceHas(const char* name) {
  bool has = false;
  ForEachName([&](const WIN32_FIND_DATAA& found) { has = has || strcmp(found.cFileName, name) == 0; });
  return has;
}

const ContractHost g_contractHost = {
    .name = "Win32",
    .directories = true,
    .foldsCase = true,
    .readOnlyFiles = true,
    .fileIdentity = true,
    .dosAnswersOddNames = false,
    .writeTimeMs = 20,
};

int main(int argc, char** argv) {
  char temp[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof temp, temp);
  // A result above MAX_PATH is the size needed, with no path stored in temp.
  if (n == 0 || n > MAX_PATH) SetUpFailed("no temporary directory", "");
  // The temporary path already ends in a backslash. The process id keeps runs at the same time
  // apart.
  snprintf(g_dir, sizeof g_dir, "%sboard-host-contract-%lu", temp, GetCurrentProcessId());
  if (!CreateDirectoryA(g_dir, nullptr)) SetUpFailed("cannot make", g_dir);
  if (!SetCurrentDirectoryA(g_dir)) SetUpFailed("cannot enter", g_dir);
  const int failed = RunContract(argc > 1 ? argv[1] : nullptr);
  PlaceEmpty();
  // Windows does not remove a process's current directory, so the run leaves it first, but only
  // after PlaceEmpty, which works on the current directory.
  SetCurrentDirectoryA(temp);
  if (!RemoveDirectoryA(g_dir)) SetUpFailed("cannot remove", g_dir);
  return failed == 0 ? 0 : 1;
}
