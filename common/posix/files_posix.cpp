// The POSIX file layer: DOS handles, open modes and error numbers on top of
// plain file descriptors, and the safe replacement through which CALLERS.LOG
// is rewritten without ever being lost.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <limits>

#include "../host_kit/handle_table.h"
#include "../host_kit/open_rules.h"
#include "../host_kit/replace_guard.h"
#include "../host_kit/replacement_name.h"
#include "host_posix.h"
#include "paths_posix.h"

namespace {

// pos as the system's file offset: false when off_t cannot hold it (a build
// with 32-bit offsets and a file past 2 GiB), which is then no position to
// seek to rather than one that wraps.
bool ToOffset(uint64_t pos, off_t* out) {
  if (pos > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
  *out = static_cast<off_t>(pos);
  return true;
}

// The handle table (host_kit/handle_table.h): a HostHandle is the index of
// its slot.
//
// The sharing bits of the DOS open mode (4-6: compatibility, deny all, deny
// write, deny read, deny none) are recorded with the handle, for diagnostics,
// and have no effect on this host: POSIX has no share modes and no lock is
// taken, so the board and the programs may have a file open at the same time
// just as with "deny none". Bit 7 (not inherited by child processes) needs no
// handling either: every descriptor is opened close-on-exec.
struct OpenFile {
  int fd = -1;         // -1 once closed
  uint8_t access;      // 0 read, 1 write, 2 read/write
  uint8_t sharing;     // bits 4-6 of the open mode, as given
  bool replacing;      // from replaceBegin and not yet committed
  uint64_t at;         // where the next write goes
  uint64_t queued;     // where the last background sync of a replacement was asked for
  ReplaceGuard guard;  // the state its target must still be in at the commit (PosixReplaceGuard)
};

HandleTable<OpenFile, 16> g_files;
constexpr int MaxHandles = decltype(g_files)::MaxHandles;

// The paths of each new file live in fixed storage rather than in the
// handle, so that PosixAbandonUnfinishedFiles can reach them from a signal
// handler. A slot's new file is a replacement's temporary file (its target
// the file it is to take the place of) or a file made by a CreateNew open,
// under its own name: either is removed when the run stops before it is
// finished, so that no half-written file is left where there was none. The
// path counts only while g_pending is set; it is set after the path is
// complete and cleared after the file is gone or finished, with a signal
// fence in between so that the compiler keeps that order.
char g_newFilePath[MaxHandles][PosixPathCapacity];
char g_targetPath[MaxHandles][PosixPathCapacity];
volatile sig_atomic_t g_pending[MaxHandles];
// Set for each replacement that PosixAbandonUnfinishedFiles found open: it is
// never put in place after that, named or not.
volatile sig_atomic_t g_abandoned[MaxHandles];

void SetPending(int slot, bool on) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_pending[slot] = on ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void Release(int slot) {
  g_files.Release(slot);
  g_abandoned[slot] = 0;
}

int OpenRetrying(const char* path, int flags, mode_t perms) {
  int fd;
  do fd = open(path, flags, perms);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a descriptor. Linux has closed it even when close reports EINTR,
// so that one is no failure and is never retried. Returns 0 or the errno.
int CloseDescriptor(int fd) {
  if (close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

// Throws a pending replacement away: its descriptor (when still open) and
// its temporary file, when it has a name yet; the target is never touched.
// Frees the handle.
void DropReplacement(int slot) {
  if (g_files[slot].fd >= 0) {
    PosixWritebackFinish(g_files[slot].fd);  // the file is thrown away: its syncs do not matter
    close(g_files[slot].fd);
  }
  if (g_pending[slot] != 0) unlink(g_newFilePath[slot]);
  SetPending(slot, false);
  Release(slot);
}

// Root follows a symbolic link among the board's files only when its owner
// is to be trusted (see PosixCheckLinkOwners); anybody else is kept by the
// system's own permissions. 0 or the error for PosixFail.
int CheckLinksForRoot(const char* native) {
  if (geteuid() != 0) return 0;
  return PosixCheckLinkOwners(native);
}

// What stat found at a path (st only when exists), for the rules of
// host_kit/open_rules.h. The DOS read-only attribute is a file without any
// write permission.
FoundFile Found(bool exists, const struct stat& st) {
  if (!exists) return FoundFile{false, false, false, false};
  return FoundFile{true, S_ISDIR(st.st_mode), !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode),
                   (st.st_mode & 0222) == 0};
}

// The errno of a refusal, which the report shows.
int ErrnoOf(OpenRefusal refusal) {
  switch (refusal) {
    case OpenRefusal::Directory:
      return EISDIR;
    case OpenRefusal::Device:
      return PosixNotRegularFile;
    case OpenRefusal::ReadOnly:
      return EACCES;
    case OpenRefusal::Exists:
      return EEXIST;
    case OpenRefusal::None:
      break;
  }
  return 0;
}

// The step at which a path's resolution failed.
PosixStep StepOf(const PosixResolved& r) {
  return r.listing ? PosixStep::Listing : r.inDirectory ? PosixStep::Directory : PosixStep::Open;
}

// What every open and replacement starts with: a free handle slot, and the
// native path of path, its links checked for root. 0 or the DOS error.
uint16_t PrepareOpen(const Str& path, int* slot, char* native) {
  *slot = g_files.FreeSlot();
  if (*slot < 0) return PosixFail(EMFILE, PosixStep::Open);
  const PosixResolved r = PosixResolvePath(path, native);
  if (r.error != 0) return PosixFail(r.error, StepOf(r));
  const int linkError = CheckLinksForRoot(native);
  return linkError == 0 ? 0 : PosixFail(linkError, PosixStep::Open);
}

// The name of a replacement's temporary file while it has one (see
// host_kit/replacement_name.h), for this process and attempt.
bool TempName(char* temp, const char* target, int attempt) {
  return ReplacementName(target, static_cast<uint32_t>(getpid()), attempt, temp, PosixPathCapacity);
}

// Gives the unnamed new file of slot its temporary name beside the target,
// through /proc (which needs no privilege) or else directly (which needs
// it). 0 or the errno.
int NameUnnamed(int slot) {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", g_files[slot].fd);
  for (int attempt = 0; attempt <= ReplacementAttempts; ++attempt) {
    if (!TempName(g_newFilePath[slot], g_targetPath[slot], attempt)) return ENAMETOOLONG;
    int done = linkat(AT_FDCWD, self, AT_FDCWD, g_newFilePath[slot], AT_SYMLINK_FOLLOW);
    if (done != 0 && errno == ENOENT)
      done = linkat(g_files[slot].fd, "", AT_FDCWD, g_newFilePath[slot], AT_EMPTY_PATH);
    if (done == 0) {
      SetPending(slot, true);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Removes the temporary files of name in dir (those of replacement_name.h's
// form, and no other name) that a replacement of another run left when it
// was killed in the instant between naming the new file and
// renaming it (or, on a file system without unnamed files, at any moment of
// its writing): those whose process is gone. A process that still runs, of
// this user or another, keeps its file.
void SweepLeftoverTemps(const char* dir, const char* name) {
  DIR* d = opendir(dir);
  if (d == nullptr) return;
  const int64_t self = getpid();
  for (dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
    const uint32_t owner = ReplacementOwner(e->d_name, name);
    if (owner == 0 || owner > INT32_MAX) continue;  // no pid_t: no process of ours
    const int64_t pid = owner;
    if (pid == self || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    char path[PosixPathCapacity];
    const int k = snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    struct stat st;
    if (k > 0 && static_cast<size_t>(k) < sizeof path && lstat(path, &st) == 0 && S_ISREG(st.st_mode))
      unlink(path);
  }
  closedir(d);
}

// Gives the new file fd the owner and group of the old file (st) and then
// its mode. Only root may give a file away; anybody else keeps the new file
// as their own but may still give it the old file's group when they belong
// to it, so that the board's group keeps its access. 0 or the errno.
int CopyOwnerAndMode(int fd, const struct stat& st) {
  // Owner first: changing it clears the set-user/group-ID bits, which the
  // mode then restores.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) return errno;
    if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) return errno;
  }
  return fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
}

// Room for the names of a file's extended attributes and for one value, as
// large as the system lets either be.
char g_attrNames[65536];
uint8_t g_attrValue[65536];

// Gives the new file fd every extended attribute of the old file at path:
// its access list (system.posix_acl_access) among them, after the mode,
// which would otherwise change the list's mask. A file system without them
// has none to give; an attribute the system keeps for itself (security.*,
// trusted.*) that this user may not set is passed over. 0 or the errno.
int CopyAttributes(const char* path, int fd) {
  const ssize_t n = listxattr(path, g_attrNames, sizeof g_attrNames);
  if (n < 0) return errno == ENOTSUP ? 0 : errno;
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(strlen(g_attrNames + at)) + 1) {
    const char* name = g_attrNames + at;
    const ssize_t k = getxattr(path, name, g_attrValue, sizeof g_attrValue);
    if (k < 0) {
      if (errno == ENODATA) continue;  // removed since the list was read
      return errno;
    }
    if (fsetxattr(fd, name, g_attrValue, static_cast<size_t>(k), 0) != 0 && errno != ENOTSUP && errno != EPERM)
      return errno;
  }
  return 0;
}

// Closes a plain handle and frees it; 0 or the DOS error of close (which may
// report a write that the system had deferred). A new file whose close fails
// is removed.
uint16_t ClosePlain(int slot) {
  const int fd = g_files[slot].fd;
  const bool unfinished = g_pending[slot] != 0;  // from a CreateNew open
  const int e = CloseDescriptor(fd);
  if (unfinished) {
    if (e != 0) unlink(g_newFilePath[slot]);
    SetPending(slot, false);
  }
  Release(slot);
  return e == 0 ? 0 : PosixFail(e, PosixStep::Write);
}

// How much more of a replacement is written before its data is synced in
// the background (see writeback_posix.cpp).
constexpr uint64_t WritebackStep = 4u << 20;

// The state of the file at a native path: which file (device and inode), its
// size and its modification time to the nanosecond. 0, or the errno; a
// missing file or directory is a state (exists false).
int StateOf(const char* native, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  struct stat st;
  if (stat(native, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  out->exists = true;
  out->volume = static_cast<uint64_t>(st.st_dev);
  out->fileId = static_cast<uint64_t>(st.st_ino);
  out->size = static_cast<uint64_t>(st.st_size);
  out->lastWriteTime =
      static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return 0;
}

// A guarded replacement whose target is no longer in the guarded state (or
// whose state cannot be learnt) must not be put in place.
bool TargetChanged(int slot) {
  return g_files[slot].guard.TargetChanged(
      [slot](HostFileState* now) { return StateOf(g_targetPath[slot], now); });
}

// The old file of a guarded replacement, opened before the last look at it,
// so that it can still be read once no name leads to it; -1 without a guard
// or an old file.
int OpenGuardedOld(int slot) {
  const ReplaceGuard& guard = g_files[slot].guard;
  if (!guard.on || !guard.unchanged.exists) return -1;
  return OpenRetrying(g_targetPath[slot], O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
}

bool IsGuardedFile(int fd, int slot) {
  struct stat st;
  const HostFileState& unchanged = g_files[slot].guard.unchanged;
  return fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == unchanged.volume &&
         static_cast<uint64_t>(st.st_ino) == unchanged.fileId;
}

// How long a commit waits for another one in the same directory, in
// milliseconds, before it counts the log as changed by another program.
constexpr int CommitLockWait = 5000;

// The programs commit their replacements in a directory one at a time. Two
// runs at once (hider and colorizer from two events) could otherwise both
// find the old log unchanged at their last look and rename in turn, and the
// second would put back a log built before the first's: a log made from a
// LASTON.DAT that hider had just cleaned. The lock is flock's on the
// directory, held from that last look to the end of the commit (dirFd's
// close). The board takes no such lock and is not held up; where the file
// system has no locks the commit goes on as before. false: the lock was not
// had within CommitLockWait, and the commit fails, the old log kept.
bool LockCommits(int dirFd) {
  for (int ms = 0;; ms += 10) {
    if (flock(dirFd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (ms >= CommitLockWait) return false;
    const timespec tick{0, 10000000};
    nanosleep(&tick, nullptr);
  }
}

// How long the old file is watched after the rename, in milliseconds.
constexpr int LateLinesWatch = 30;

// Appends to the log at target what the old file (of state st) holds beyond
// end; moves end on. 0 or the errno of a failed append.
int TakeLateLines(int oldFd, const struct stat& st, uint64_t* end, const char* target) {
  int e = 0;
  while (e == 0 && static_cast<uint64_t>(st.st_size) > *end) {
    char buf[4096];
    off_t at;
    if (!ToOffset(*end, &at)) return EOVERFLOW;
    const ssize_t k = pread(oldFd, buf, sizeof buf, at);
    if (k <= 0) break;
    const int log = OpenRetrying(target, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (log < 0) return errno;
    if (write(log, buf, static_cast<size_t>(k)) != k) e = errno != 0 ? errno : ENOSPC;
    const int c = CloseDescriptor(log);
    if (e == 0) e = c;
    *end += static_cast<uint64_t>(k);
  }
  return e;
}

// Once no name leads to the old file and nobody has it open for writing,
// nothing can be written into it any more. The system grants a read lease
// only on a file that nobody has open for writing; while the lease is held,
// an open for writing (through /proc, say) would break it, which the end
// shows. True when the old file, at one moment after the rename, had no name
// and no writer: it is then taken in as it stands, and the watch can end.
// Where leases are not to be had (a file of another user, a network file
// system), false. Breaking the lease signals SIGURG, which the program
// leaves to its default of nothing, rather than SIGIO, which would end it.
bool TakeLastLines(int oldFd, uint64_t* end, const char* target, int* e) {
  if (fcntl(oldFd, F_SETSIG, SIGURG) != 0 || fcntl(oldFd, F_SETLEASE, F_RDLCK) != 0) return false;
  struct stat st;
  bool alone = fstat(oldFd, &st) == 0 && st.st_nlink == 0;
  if (alone) *e = TakeLateLines(oldFd, st, end, target);
  alone = alone && fcntl(oldFd, F_GETLEASE) == F_RDLCK;
  fcntl(oldFd, F_SETLEASE, F_UNLCK);
  return alone;
}

// A board that opened the log right before the rename writes its line into
// the old file just after it, where no name leads any more. What comes in
// there is appended to the log as the board would have appended it a moment
// later. When nobody has the old file open for writing right after the
// rename, it is read once and that is all; when somebody has, it is watched
// for a moment. A board that holds the log open for longer keeps writing
// into the old file. Closes oldFd; 0 or the errno of a failed append.
int CatchLateLines(int oldFd, uint64_t end, const char* target) {
  int e = 0;
  if (!TakeLastLines(oldFd, &end, target, &e)) {
    for (int ms = 0; ms < LateLinesWatch && e == 0; ++ms) {
      struct stat st;
      if (fstat(oldFd, &st) != 0) break;
      e = TakeLateLines(oldFd, st, &end, target);
      const timespec tick{0, 1000000};
      nanosleep(&tick, nullptr);
    }
  }
  close(oldFd);
  return e;
}

}  // namespace

uint16_t PosixOpen(const Str& path, HostCreate create, uint8_t mode, HostHandle* out) {
  *out = NoHostHandle;
  uint8_t access = mode & 7;
  if (access > 2) return PosixFail(EINVAL, PosixStep::Open);  // no such DOS access code
  int slot;
  char native[PosixPathCapacity];
  const uint16_t prepared = PrepareOpen(path, &slot, native);
  if (prepared != 0) return prepared;
  // Root opens a name that was no link at the check without following one,
  // so a link put in its place meanwhile is refused; through a link that
  // was checked, the file opened must be the one the check found.
  const bool root = geteuid() == 0;
  struct stat named;
  const bool viaLink = root && lstat(native, &named) == 0 && S_ISLNK(named.st_mode);

  const bool createNew = create == HostCreate::CreateNew;
  // The file is looked at before the open, so that a creating open never
  // reaches a read-only file and none reaches a pipe or device (reading one
  // would wait for a writer or never end, as /dev/zero; opening a device
  // may act on it).
  struct stat st;
  const bool existed = stat(native, &st) == 0;
  if (!existed && errno != ENOENT) return PosixFail(errno, PosixStep::Open);
  const OpenRefusal refusal = RefuseOpen(Found(existed, st), create, access);
  if (refusal != OpenRefusal::None) return PosixFail(ErrnoOf(refusal), PosixStep::Open);

  // Non-blocking, so that a pipe put in the file's place since the check
  // above does not hold the open up; the descriptor is checked and made
  // blocking again below.
  int flags = O_CLOEXEC | O_NONBLOCK;
  if (createNew) {
    // Creating always gives read/write, as DOS does.
    if (access == 0) access = 2;
    // O_EXCL also refuses a name that some other process created since the
    // check above, and a symbolic link of that name.
    flags |= O_CREAT | O_EXCL;
  }
  flags |= access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  if (root && !viaLink) flags |= O_NOFOLLOW;
  const int fd = OpenRetrying(native, flags, 0666);
  if (fd < 0 && errno == ELOOP && root && !viaLink) return PosixFail(PosixForeignLink, PosixStep::Open);
  // With O_CREAT a missing name is created, so ENOENT means its directory is
  // missing.
  if (fd < 0) return PosixFail(errno, createNew ? PosixStep::Directory : PosixStep::Open);
  struct stat opened;
  int e = 0;
  if (fstat(fd, &opened) != 0) {
    e = errno;
  } else if (!S_ISREG(opened.st_mode)) {
    e = PosixNotRegularFile;
  } else if (viaLink && existed && (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)) {
    // Root opened another file than the one whose links were checked: a
    // link was changed in between.
    e = PosixForeignLink;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    e = errno;
  }
  if (e != 0) {
    close(fd);
    if (createNew) unlink(native);  // made by this open
    return PosixFail(e, PosixStep::Open);
  }

  g_files[slot] = OpenFile{fd, access, static_cast<uint8_t>(mode & 0x70), false, 0, 0, {}};
  *out = g_files.Take(slot);
  if (createNew) {
    strcpy(g_newFilePath[slot], native);  // both PosixPathCapacity bytes
    SetPending(slot, true);
  }
  return 0;
}

uint16_t PosixRead(HostHandle h, uint8_t* buf, uint32_t want, uint32_t* got) {
  *got = 0;
  OpenFile* f = g_files.Lookup(h);
  if (f == nullptr) return PosixFail(EBADF, PosixStep::Read);
  // DOS refuses to read a handle opened for writing only with "access
  // denied"; the system's EBADF would mean a handle that does not exist.
  if (f->access == 1) return PosixFail(EACCES, PosixStep::Read);
  if (want == 0) return 0;
  PosixConsoleBeforeWait();
  ssize_t k;
  do k = read(f->fd, buf, want);
  while (k < 0 && errno == EINTR);
  if (k < 0) return PosixFail(errno, PosixStep::Read);
  *got = static_cast<uint32_t>(k);
  return 0;
}

uint16_t PosixWrite(HostHandle h, const uint8_t* buf, uint32_t n) {
  OpenFile* f = g_files.Lookup(h);
  if (f == nullptr) return PosixFail(EBADF, PosixStep::Write);
  if (f->access == 0) return PosixFail(EACCES, PosixStep::Write);  // as PosixRead
  while (n > 0) {
    const ssize_t k = write(f->fd, buf, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return PosixFail(errno, PosixStep::Write);
    }
    // A write that makes no progress will not make any: the disk is full.
    if (k == 0) return PosixFail(ENOSPC, PosixStep::Write);
    buf += k;
    n -= static_cast<uint32_t>(k);
    f->at += static_cast<uint64_t>(k);
  }
  if (f->replacing && f->at >= f->queued + WritebackStep) {
    PosixWritebackStart(f->fd);
    f->queued = f->at;
  }
  return 0;
}

uint16_t PosixSeek(HostHandle h, uint64_t pos) {
  OpenFile* f = g_files.Lookup(h);
  if (f == nullptr) return PosixFail(EBADF, PosixStep::Read);
  off_t to;
  if (!ToOffset(pos, &to)) return PosixFail(EOVERFLOW, PosixStep::Read);
  if (lseek(f->fd, to, SEEK_SET) < 0) return PosixFail(errno, PosixStep::Read);
  f->at = pos;
  return 0;
}

uint16_t PosixClose(HostHandle h) {
  OpenFile* f = g_files.Lookup(h);
  if (f == nullptr) return PosixFail(EBADF, PosixStep::Write);
  if (f->replacing) {
    DropReplacement(h);
    return 0;
  }
  return ClosePlain(h);
}

// The replacement writes the new file beside the old one and renames it over
// the old one only once it is on the disk, so that at every moment the old or
// the new file is complete under the name. The new file is made without a
// name (O_TMPFILE), so that a run killed while writing it (SIGKILL, a power
// cut) leaves nothing behind: the system frees it. It is named
// "<name>.~rewrite-<pid>~.tmp" (replacement_name.h) only at the commit, for
// the instant before the rename; a file of that form whose process is gone
// is removed by the next replacement of the same file. Where the file system has no unnamed files
// (or /proc, through which they are named, is missing), the new file has that
// name from the start.
uint16_t PosixReplaceBegin(const Str& path, HostHandle* out) {
  *out = NoHostHandle;
  int slot;
  char native[PosixPathCapacity];
  const uint16_t prepared = PrepareOpen(path, &slot, native);
  if (prepared != 0) return prepared;

  // A symbolic link is followed: the file it names is replaced and the link
  // stays a link (renaming over the link would turn it into a plain file).
  char* target = g_targetPath[slot];
  const int e = PosixFollowLinks(native, target);
  if (e != 0) return PosixFail(e, PosixStep::Open);

  struct stat st;
  const bool exists = lstat(target, &st) == 0;
  if (!exists && errno != ENOENT) return PosixFail(errno, PosixStep::Open);
  // Renaming over a device, pipe or socket would destroy it.
  const OpenRefusal refusal = RefuseReplacement(Found(exists, st));
  if (refusal != OpenRefusal::None) return PosixFail(ErrnoOf(refusal), PosixStep::Open);
  char dir[PosixPathCapacity];
  const size_t nameAt = PosixSplitPath(target, dir);
  if (target[nameAt] == 0) return PosixFail(ENOENT, PosixStep::Open);  // "NAME\" that is no directory
  SweepLeftoverTemps(dir, target + nameAt);

  // The temp file starts with the old file's permissions (so that it is never
  // more open than the old one) and gets exactly them, and its owner, below.
  const mode_t perms = exists ? (st.st_mode & 0777) : 0666;
  char* temp = g_newFilePath[slot];
  if (!TempName(temp, target, 0)) return PosixFail(ENAMETOOLONG, PosixStep::Open);
  int fd = -1;
  if (access("/proc/self/fd", X_OK) == 0) fd = OpenRetrying(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, perms);
  const bool named = fd < 0;
  for (int attempt = 0; named && attempt <= ReplacementAttempts; ++attempt) {
    if (!TempName(temp, target, attempt)) return PosixFail(ENAMETOOLONG, PosixStep::Open);
    fd = OpenRetrying(temp, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, perms);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return PosixFail(errno, PosixStep::Directory);
  if (named) SetPending(slot, true);
  g_files[slot] = OpenFile{fd, 1, 0, true, 0, 0, {}};
  g_files.Take(slot);

  if (exists) {
    int bad = CopyOwnerAndMode(fd, st);
    if (bad == 0) bad = CopyAttributes(target, fd);
    if (bad != 0) {
      DropReplacement(slot);
      return PosixFail(bad, PosixStep::Write);
    }
  }
  *out = slot;
  return 0;
}

uint16_t PosixReplaceCommit(HostHandle h) {
  OpenFile* f = g_files.Lookup(h);
  if (f == nullptr || !f->replacing) return PosixFail(EBADF, PosixStep::Write);
  if (g_abandoned[h] != 0) {
    DropReplacement(h);
    return PosixFail(EBADF, PosixStep::Write);
  }
  PosixConsoleBeforeWait();  // the syncs, the lock and the watch may wait
  // A background sync that failed has reported its error only to itself.
  const int early = PosixWritebackFinish(f->fd);
  if (early != 0 || fsync(f->fd) != 0) {
    const int e = early != 0 ? early : errno;
    DropReplacement(h);
    return PosixFail(e, PosixStep::Write);
  }
  // The directory is opened before the rename, so that everything that can
  // still fail without harm has been done when the old file goes.
  char dir[PosixPathCapacity];
  PosixSplitPath(g_targetPath[h], dir);
  const int dirFd = OpenRetrying(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dirFd < 0) {
    const int e = errno;
    DropReplacement(h);
    return PosixFail(e, PosixStep::Write);
  }
  if (!LockCommits(dirFd)) {
    close(dirFd);
    DropReplacement(h);
    return PosixFail(PosixCommitBusy, PosixStep::Write);
  }
  // Another program may have written to the old file or put another in its
  // place while the new one was written: then the new file stays pending.
  const int oldFd = OpenGuardedOld(h);
  if (TargetChanged(h) || (oldFd >= 0 && !IsGuardedFile(oldFd, h))) {
    if (oldFd >= 0) close(oldFd);
    close(dirFd);
    return HostFileChanged;
  }
  const uint64_t oldEnd = g_files[h].guard.unchanged.size;
  // A new file without a name yet gets one beside the log, for the rename.
  int e = g_pending[h] != 0 ? 0 : NameUnnamed(h);
  const int closed = CloseDescriptor(f->fd);
  f->fd = -1;
  if (e == 0) e = closed;
  if (e == 0 && rename(g_newFilePath[h], g_targetPath[h]) != 0) e = errno;
  if (e != 0) {
    if (oldFd >= 0) close(oldFd);
    close(dirFd);
    DropReplacement(h);
    return PosixFail(e, PosixStep::Write);
  }
  SetPending(h, false);
  Release(h);
  if (oldFd >= 0) {
    const int late = CatchLateLines(oldFd, oldEnd, g_targetPath[h]);
    if (late != 0) {
      close(dirFd);
      return PosixFail(late, PosixStep::Write);
    }
  }
  // The rename is on the disk only once the directory is. A failure here
  // comes after the new file has taken the old one's place and is still
  // reported, as the change may not survive a crash; a file system that
  // cannot sync a directory (EINVAL) has nothing to report.
  e = fsync(dirFd) == 0 ? 0 : errno;
  close(dirFd);
  if (e != 0 && e != EINVAL) return PosixFail(e, PosixStep::Write);
  return 0;
}

void PosixReplaceAbort(HostHandle h) {
  OpenFile* f = g_files.Lookup(h);
  if (f == nullptr) return;
  if (f->replacing) {
    DropReplacement(h);
  } else {
    ClosePlain(h);
  }
}

uint16_t PosixFileState(const Str& path, HostFileState* out) {
  *out = HostFileState{false, 0, 0, 0, 0};
  char native[PosixPathCapacity];
  const PosixResolved r = PosixResolvePath(path, native);
  if (!r.listing && (r.error == ENOENT || r.error == ENOTDIR)) return 0;
  if (r.error != 0) return PosixFail(r.error, StepOf(r));
  const int e = StateOf(native, out);
  return e == 0 ? 0 : PosixFail(e, PosixStep::Open);
}

uint16_t PosixReplaceGuard(HostHandle h, const HostFileState& unchanged) {
  return GuardReplacement(g_files, h, unchanged) ? 0 : PosixFail(EBADF, PosixStep::Write);
}

// The scratch file has no name from its first moment (O_TMPFILE), or loses
// it right after it is made, so that the system frees it when the program
// ends in any way, a SIGKILL included. It lives in $TMPDIR, or /tmp.
uint16_t PosixScratchFile(HostHandle* out) {
  *out = NoHostHandle;
  const int slot = g_files.FreeSlot();
  if (slot < 0) return PosixFail(EMFILE, PosixStep::Open);
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || *dir == 0) dir = "/tmp";
  int fd = OpenRetrying(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && errno != ENOENT && errno != ENOTDIR) {
    char name[PosixPathCapacity];
    if (snprintf(name, sizeof name, "%s/board-dry-run-XXXXXX", dir) >= static_cast<int>(sizeof name))
      return PosixFail(ENAMETOOLONG, PosixStep::Directory);
    fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0) unlink(name);
  }
  if (fd < 0) return PosixFail(errno, PosixStep::Directory);
  g_files[slot] = OpenFile{fd, 2, 0, false, 0, 0, {}};
  *out = g_files.Take(slot);
  return 0;
}

void PosixAbandonUnfinishedFiles() {
  const int savedErrno = errno;  // a signal handler must leave errno as it was
  for (int i = 0; i < MaxHandles; ++i) {
    if (g_files.Taken(i) && g_files[i].replacing) g_abandoned[i] = 1;
    if (g_pending[i] == 0) continue;
    unlink(g_newFilePath[i]);
    SetPending(i, false);
  }
  errno = savedErrno;
}
