// The Win32 file layer: DOS handles, open modes and error numbers on top of
// Windows file handles, with the board's sharing modes enforced by the
// system, and the safe replacement through which CALLERS.LOG is rewritten
// without ever being lost.
#include "../host_kit/handle_table.h"
#include "../host_kit/open_rules.h"
#include "../host_kit/replace_guard.h"
#include "../host_kit/replacement_name.h"
#include "host_win32.h"
#include "paths_win32.h"

namespace {

// The handle table (host_kit/handle_table.h): a HostHandle is the index of
// its slot.
struct HostFile {
  HANDLE h = INVALID_HANDLE_VALUE;
  uint8_t access;                     // 0 read, 1 write, 2 read/write
  bool replacing;                     // from replaceBegin and not yet committed
  bool unfinished;                    // a file made by a CreateNew open, until it is closed
  bool armed;                         // the system deletes the file when its handle closes
  wchar_t temp[Win32PathCapacity];    // the new file (temporary or unfinished)
  wchar_t target[Win32PathCapacity];  // the file a replacement takes the place of
  ReplaceGuard guard;                 // the state the target must still be in at the commit (Win32ReplaceGuard)
};

HandleTable<HostFile, 16> g_files;

// A new file (a replacement's temporary file, or one made by a CreateNew
// open) is marked for deletion as soon as it exists: whatever way the program
// ends before the file is complete, a normal exit, Ctrl-C, a closed console
// window or a crash, the system removes it when the handle goes. The mark is
// taken back only when the file is to stay.
bool SetDeleteOnClose(HANDLE h, bool on) {
  FILE_DISPOSITION_INFO d;
  d.DeleteFile = on ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &d, sizeof d) != 0;
}

// Throws a new file away: its handle and the file itself. Frees the slot.
void DropNewFile(int slot) {
  HostFile& f = g_files[slot];
  bool gone = false;
  if (f.h != INVALID_HANDLE_VALUE) {
    gone = f.armed || SetDeleteOnClose(f.h, true);
    CloseHandle(f.h);
  }
  // A file that could not be marked goes by its name.
  if (!gone) DeleteFileW(f.temp);
  g_files.Release(slot);
}

// The state of the file at a full path, from a handle of its own that asks
// for nothing but its attributes and lets every other program do anything:
// the volume's serial number and the file's index on it, its size and its
// last write time. 0, or the Win32 error; a missing file or directory is a
// state (exists false).
DWORD StateOf(const wchar_t* path, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  HANDLE h = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 0 : e;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD e = GetFileInformationByHandle(h, &info) ? 0 : GetLastError();
  CloseHandle(h);
  if (e != 0) return e;
  out->exists = true;
  out->volume = info.dwVolumeSerialNumber;
  out->fileId = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  out->size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  out->lastWriteTime =
      static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
  return 0;
}

// A guarded replacement whose target is no longer in the guarded state (or
// whose state cannot be learnt) must not be put in place.
bool TargetChanged(int slot) {
  return g_files[slot].guard.TargetChanged(
      [slot](HostFileState* now) { return StateOf(g_files[slot].target, now); });
}

// The DOS sharing modes (bits 4-6 of the open mode) as the processes that
// may share the file: what another opener may do while this handle is open.
// Compatibility mode (0), which DOS gives every program that does not ask for
// a mode, excludes nobody, as Windows' own DOS support treats it.
bool ShareFlags(uint8_t sharing, DWORD* share) {
  switch (sharing) {
    case 0:  // compatibility
    case 4:  // deny none
      *share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      return true;
    case 1:  // deny read and write
      *share = 0;
      return true;
    case 2:  // deny write
      *share = FILE_SHARE_READ;
      return true;
    case 3:  // deny read
      *share = FILE_SHARE_WRITE;
      return true;
    default:
      return false;
  }
}

// The attributes of the old file that the new one takes over; read-only is
// not among them (a read-only file is never replaced).
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A security descriptor of the old file that the new one gets, when the old
// one's permissions were set on it rather than inherited from its directory
// (where the new file inherits the same ones by itself).
struct KeptSecurity {
  bool copy;
  alignas(8) uint8_t sd[8192];
};

KeptSecurity g_security;

// Reads the old file's permissions into g_security; 0 or the Win32 error.
DWORD ReadSecurity(const wchar_t* path) {
  g_security.copy = false;
  DWORD needed = 0;
  if (!GetFileSecurityW(path, DACL_SECURITY_INFORMATION, g_security.sd, sizeof g_security.sd, &needed)) {
    const DWORD e = GetLastError();
    // A file system without permissions (FAT) has none to keep.
    return e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION ? 0 : e;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(g_security.sd, &control, &revision)) return GetLastError();
  g_security.copy = (control & SE_DACL_PRESENT) != 0 && (control & SE_DACL_PROTECTED) != 0;
  return 0;
}

// How long a commit waits for another one in the same directory, in
// milliseconds, before it gives up, the old log kept.
constexpr DWORD CommitLockWait = 5000;

// The programs commit their replacements in a directory one at a time. Two
// runs at once (hider and colorizer from two events) could otherwise both
// find the old log unchanged at their last look and move their new files
// over it in turn, and the second would put back a log built before the
// first's: a log made from a LASTON.DAT that hider had just cleaned. The lock
// is a named mutex of the system, which puts no file into the board's
// directory; its name is the directory's identity (its volume's serial
// number and its file index), the same for every path that leads there.
// Held from the last look at the old file to the end of the move.
struct CommitLock {
  HANDLE mutex;
};

// Appends v as 16 hexadecimal digits to name at *k.
void PutHex(wchar_t* name, int* k, uint64_t v) {
  for (int shift = 60; shift >= 0; shift -= 4) name[(*k)++] = L"0123456789abcdef"[(v >> shift) & 15];
}

// Takes the commit lock of the directory of the file at target. 0, or the
// Win32 error (Win32CommitBusy when another run held it CommitLockWait).
DWORD LockCommits(const wchar_t* target, CommitLock* lock) {
  lock->mutex = nullptr;
  wchar_t dir[Win32PathCapacity];
  dir[0] = 0;
  Win32Append(dir, target);
  DWORD cut = Win32Length(dir);
  while (cut > 0 && dir[cut - 1] != L'\\') --cut;
  if (cut == 0) return ERROR_PATH_NOT_FOUND;
  dir[cut] = 0;  // the directory with its "\"
  HANDLE d = CreateFileW(dir, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (d == INVALID_HANDLE_VALUE) return GetLastError();
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(d, &info) != 0;
  const DWORD e = known ? 0 : GetLastError();
  CloseHandle(d);
  if (!known) return e;
  // Global: runs in other sessions (a service, another console) take turns
  // too.
  wchar_t name[64];
  int k = 0;
  for (const wchar_t* p = L"Global\\board-commits-"; *p; ++p) name[k++] = *p;
  PutHex(name, &k, info.dwVolumeSerialNumber);
  name[k++] = L'-';
  PutHex(name, &k, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow);
  name[k] = 0;
  lock->mutex = CreateMutexW(nullptr, FALSE, name);
  if (lock->mutex == nullptr) return GetLastError();
  // A run that ended while holding the lock (killed) leaves it abandoned:
  // the next one simply has it.
  const DWORD got = WaitForSingleObject(lock->mutex, CommitLockWait);
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) return 0;
  const DWORD why = got == WAIT_TIMEOUT ? Win32CommitBusy : GetLastError();
  CloseHandle(lock->mutex);
  lock->mutex = nullptr;
  return why;
}

void UnlockCommits(CommitLock* lock) {
  if (lock->mutex == nullptr) return;
  ReleaseMutex(lock->mutex);
  CloseHandle(lock->mutex);
  lock->mutex = nullptr;
}

}  // namespace

uint16_t Win32Open(const Str& path, HostCreate create, uint8_t mode, HostHandle* out) {
  *out = NoHostHandle;
  uint8_t access = mode & 7;
  DWORD share = 0;
  if (access > 2 || !ShareFlags((mode >> 4) & 7, &share))
    return Win32Fail(ERROR_INVALID_ACCESS, Win32Step::Open);
  const int slot = g_files.FreeSlot();
  if (slot < 0) return Win32Fail(ERROR_TOO_MANY_OPEN_FILES, Win32Step::Open);
  HostFile& f = g_files[slot];

  const DWORD pathError = Win32FullPath(path, f.temp);
  if (pathError != 0) return Win32Fail(pathError, Win32Step::Open);

  const bool createNew = create == HostCreate::CreateNew;
  // The file is looked at before the open, so that a creating open never
  // reaches a read-only file; a device shows only once it is open (below).
  const DWORD attrs = GetFileAttributesW(f.temp);
  const bool found = attrs != INVALID_FILE_ATTRIBUTES;
  const OpenRefusal refusal = RefuseOpen(FoundFile{found, found && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                                   false, found && (attrs & FILE_ATTRIBUTE_READONLY) != 0},
                                         create, access);
  if (refusal != OpenRefusal::None)
    return Win32Fail(refusal == OpenRefusal::Exists ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED, Win32Step::Open);

  // Creating always gives read/write, as DOS does.
  if (createNew && access == 0) access = 2;
  DWORD desired = access == 0 ? GENERIC_READ : access == 1 ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  if (createNew) desired |= DELETE;  // to take back the deletion mark at the close
  const DWORD disposition = createNew ? CREATE_NEW : OPEN_EXISTING;
  HANDLE h = CreateFileW(f.temp, desired, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Win32FailLast(Win32Step::Open);
  // A device or pipe (a name such as CON or \\.\pipe\x) is no board file:
  // reading one may wait for ever.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return Win32Fail(ERROR_ACCESS_DENIED, Win32Step::Open);
  }

  f.h = h;
  f.access = access;
  f.replacing = false;
  f.unfinished = createNew;
  f.armed = createNew && SetDeleteOnClose(h, true);
  if (!createNew) f.temp[0] = 0;
  *out = g_files.Take(slot);
  return 0;
}

uint16_t Win32Read(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got) {
  *got = 0;
  HostFile* f = g_files.Lookup(h);
  if (f == nullptr) return Win32Fail(ERROR_INVALID_HANDLE, Win32Step::Read);
  if (want == 0) return 0;
  DWORD n = 0;
  if (!ReadFile(f->h, buf, want, &n, nullptr)) {
    const DWORD e = GetLastError();
    if (e != ERROR_HANDLE_EOF && e != ERROR_BROKEN_PIPE) return Win32Fail(e, Win32Step::Read);
    n = 0;
  }
  *got = n;
  return 0;
}

uint16_t Win32Write(HostHandle h, const uint8_t* buf, uint32_t n) {
  HostFile* f = g_files.Lookup(h);
  if (f == nullptr) return Win32Fail(ERROR_INVALID_HANDLE, Win32Step::Write);
  while (n > 0) {
    DWORD k = 0;
    if (!WriteFile(f->h, buf, n, &k, nullptr)) return Win32FailLast(Win32Step::Write);
    // A write that makes no progress will not make any: the disk is full.
    if (k == 0) return Win32Fail(ERROR_DISK_FULL, Win32Step::Write);
    buf += k;
    n -= k;
  }
  return 0;
}

uint16_t Win32Seek(HostHandle h, uint64_t pos) {
  HostFile* f = g_files.Lookup(h);
  if (f == nullptr) return Win32Fail(ERROR_INVALID_HANDLE, Win32Step::Read);
  // Windows counts positions in a signed 64-bit number.
  if (pos > static_cast<uint64_t>(INT64_MAX)) return Win32Fail(ERROR_NEGATIVE_SEEK, Win32Step::Read);
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(pos);
  if (!SetFilePointerEx(f->h, to, nullptr, FILE_BEGIN)) return Win32FailLast(Win32Step::Read);
  return 0;
}

uint16_t Win32Close(HostHandle h) {
  HostFile* f = g_files.Lookup(h);
  if (f == nullptr) return Win32Fail(ERROR_INVALID_HANDLE, Win32Step::Write);
  if (f->replacing) {
    DropNewFile(h);
    return 0;
  }
  if (f->unfinished && f->armed && !SetDeleteOnClose(f->h, false)) {
    // The new file cannot be kept: it goes with its handle.
    const DWORD e = GetLastError();
    DropNewFile(h);
    return Win32Fail(e, Win32Step::Write);
  }
  const bool ok = CloseHandle(f->h) != 0;
  const DWORD e = ok ? 0 : GetLastError();
  if (!ok && f->unfinished) DeleteFileW(f->temp);
  g_files.Release(h);
  return ok ? 0 : Win32Fail(e, Win32Step::Write);
}

// The replacement writes the new file as "<name>.~rewrite-<pid>~.tmp"
// (replacement_name.h) beside the old
// one and moves it over the old one only once it is on the disk, in one
// rename: at every moment the old or the new file is complete under the
// name. The old file's attributes (hidden, system, archive) and permissions
// set on it carry over; a symbolic link or junction is followed, so that the
// file it names is replaced and the link stays a link; the name keeps the
// case it has on the disk.
uint16_t Win32ReplaceBegin(const Str& path, HostHandle* out) {
  *out = NoHostHandle;
  const int slot = g_files.FreeSlot();
  if (slot < 0) return Win32Fail(ERROR_TOO_MANY_OPEN_FILES, Win32Step::Open);
  HostFile& f = g_files[slot];

  const DWORD pathError = Win32FullPath(path, f.target);
  if (pathError != 0) return Win32Fail(pathError, Win32Step::Open);

  DWORD attrs = FILE_ATTRIBUTE_NORMAL;
  g_security.copy = false;
  HANDLE old = CreateFileW(f.target, FILE_READ_ATTRIBUTES | READ_CONTROL,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND) {
      f.target[0] = 0;
      return Win32Fail(e, Win32Step::Open);
    }
  } else {
    BY_HANDLE_FILE_INFORMATION info;
    DWORD e = 0;
    if (!GetFileInformationByHandle(old, &info)) {
      e = GetLastError();
    } else if (RefuseReplacement(FoundFile{true, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                           GetFileType(old) != FILE_TYPE_DISK,
                                           (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0}) !=
               OpenRefusal::None) {
      e = ERROR_ACCESS_DENIED;
    } else {
      attrs = info.dwFileAttributes & KeptAttributes;
      if (attrs == 0) attrs = FILE_ATTRIBUTE_NORMAL;
      wchar_t final[Win32PathCapacity];
      const DWORD n =
          GetFinalPathNameByHandleW(old, final, Win32PathCapacity, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (n > 0 && n < Win32PathCapacity) {
        f.target[0] = 0;
        Win32Append(f.target, final);
      }
      e = ReadSecurity(f.target);
    }
    CloseHandle(old);
    if (e != 0) {
      f.target[0] = 0;
      return Win32Fail(e, Win32Step::Open);
    }
  }

  const DWORD pid = GetCurrentProcessId();
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD e = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt <= ReplacementAttempts && h == INVALID_HANDLE_VALUE; ++attempt) {
    if (!ReplacementName(f.target, pid, attempt, f.temp, Win32PathCapacity)) {
      e = ERROR_FILENAME_EXCED_RANGE;
      break;
    }
    h = CreateFileW(f.temp, GENERIC_WRITE | DELETE | WRITE_DAC, FILE_SHARE_DELETE, nullptr, CREATE_NEW, attrs,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      e = GetLastError();
      if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (h == INVALID_HANDLE_VALUE) {
    g_files.Release(slot);
    return Win32Fail(e, Win32Step::Open);
  }
  g_files.Take(slot);
  f.h = h;
  f.access = 1;
  f.replacing = true;
  f.unfinished = false;
  f.armed = SetDeleteOnClose(h, true);

  if (g_security.copy &&
      !SetFileSecurityW(f.temp, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        g_security.sd)) {
    e = GetLastError();
    DropNewFile(slot);
    return Win32Fail(e, Win32Step::Write);
  }
  *out = slot;
  return 0;
}

uint16_t Win32ReplaceCommit(HostHandle h) {
  HostFile* f = g_files.Lookup(h);
  if (f == nullptr || !f->replacing) return Win32Fail(ERROR_INVALID_HANDLE, Win32Step::Write);
  // Everything that can still fail without harm comes before the old file
  // goes: the new file on the disk, then kept, then closed.
  DWORD e = 0;
  if (!FlushFileBuffers(f->h)) e = GetLastError();
  CommitLock lock;
  if (e == 0) e = LockCommits(f->target, &lock);
  if (e != 0) {
    DropNewFile(h);
    return Win32Fail(e, Win32Step::Write);
  }
  // Another program may have written to the old file or put another in its
  // place while the new one was written: then the new file stays pending.
  if (TargetChanged(h)) {
    UnlockCommits(&lock);
    return HostFileChanged;
  }
  if (f->armed && !SetDeleteOnClose(f->h, false)) e = GetLastError();
  if (e == 0) {
    f->armed = false;
    const bool closed = CloseHandle(f->h) != 0;
    f->h = INVALID_HANDLE_VALUE;
    if (!closed) e = GetLastError();
  }
  if (e == 0 && !MoveFileExW(f->temp, f->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    e = GetLastError();
  UnlockCommits(&lock);
  if (e != 0) {
    DropNewFile(h);
    return Win32Fail(e, Win32Step::Write);
  }
  g_files.Release(h);
  return 0;
}

void Win32ReplaceAbort(HostHandle h) {
  HostFile* f = g_files.Lookup(h);
  if (f == nullptr) return;
  if (f->replacing || f->unfinished) {
    DropNewFile(h);
  } else {
    CloseHandle(f->h);
    g_files.Release(h);
  }
}

uint16_t Win32FileState(const Str& path, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  wchar_t full[Win32PathCapacity];
  DWORD e = Win32FullPath(path, full);
  if (e == 0) e = StateOf(full, out);
  return e == 0 ? 0 : Win32Fail(e, Win32Step::Open);
}

uint16_t Win32ReplaceGuard(HostHandle h, const HostFileState& unchanged) {
  return GuardReplacement(g_files, h, unchanged) ? 0 : Win32Fail(ERROR_INVALID_HANDLE, Win32Step::Write);
}

// The scratch file is made in the directory Windows names for temporary
// files (TMP, TEMP or the profile's own), under a name of its own choosing,
// and opened to be deleted when its handle closes: the system removes it
// when the program ends in any way.
uint16_t Win32ScratchFile(HostHandle* out) {
  *out = NoHostHandle;
  const int slot = g_files.FreeSlot();
  if (slot < 0) return Win32Fail(ERROR_TOO_MANY_OPEN_FILES, Win32Step::Open);
  HostFile& f = g_files[slot];
  wchar_t dir[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) return Win32Fail(ERROR_PATH_NOT_FOUND, Win32Step::Open);
  if (GetTempFileNameW(dir, L"DRY", 0, f.temp) == 0) return Win32FailLast(Win32Step::Open);
  HANDLE h = CreateFileW(f.temp, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const uint16_t e = Win32FailLast(Win32Step::Open);
    DeleteFileW(f.temp);
    return e;
  }
  f.h = h;
  f.access = 2;
  f.replacing = f.unfinished = f.armed = false;
  f.temp[0] = 0;
  *out = g_files.Take(slot);
  return 0;
}

void Win32AbandonUnfinishedFiles(bool closeHandles) {
  // A marked file goes with its handle, when the process ends at the latest.
  // One that could not be marked is deleted by name: a replacement's
  // temporary file, opened sharing deletion, at once; a file made by a
  // CreateNew open once its handle is closed.
  for (int i = 0; i < g_files.MaxHandles; ++i) {
    HostFile& f = g_files[i];
    if (!g_files.Taken(i) || !(f.replacing || f.unfinished) || f.armed) continue;
    if (closeHandles && f.h != INVALID_HANDLE_VALUE) {
      CloseHandle(f.h);
      f.h = INVALID_HANDLE_VALUE;
    }
    DeleteFileW(f.temp);
  }
}
