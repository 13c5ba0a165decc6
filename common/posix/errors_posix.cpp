// errno values as the DOS error numbers that the programs report.
#include <errno.h>
#include <string.h>

#include "host_posix.h"
#include "paths_posix.h"

static_assert(PosixCommitBusy < PosixForeignLink && PosixForeignLink < PosixNotRegularFile,
              "the host's own failures lie below every errno value");

namespace {

// errno of the last failing call (or one of the host's own failures), for
// PosixLastErrorDetail; 0 until one fails.
int g_lastErrno = 0;
// The last failing call failed at a listing (PosixStep::Listing).
bool g_lastListing = false;

}  // namespace

// EIO is a write fault when writing or flushing and a read fault at every
// other step, which all read the disk; ENOENT at a directory step is a
// missing directory.
uint16_t PosixFail(int err, PosixStep step) {
  g_lastErrno = err;
  g_lastListing = step == PosixStep::Listing;
  switch (err) {
    case ENOENT:
      return step == PosixStep::Directory ? PathNotFound : FileNotFound;
    case ENOTDIR:       // through a file
    case ENAMETOOLONG:  // no path the system can follow
    case ELOOP:
      return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:               // a directory opened as a file
    case PosixNotRegularFile:  // a pipe or device opened as a file
    case PosixForeignLink:     // a link root does not follow
      return AccessDenied;
    case EMFILE:
    case ENFILE:
      return TooManyOpenFiles;
    case ENOMEM:
      return NotEnoughMemory;
    case EBADF:
      return InvalidHandle;
    case PosixCommitBusy:
      return SharingViolation;
    case EEXIST:
      return FileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // a file-size limit
      return DiskFull;
    case EIO:
      return step == PosixStep::Write ? WriteFault : ReadFault;
    default:
      return GeneralFailure;
  }
}

// A directory that cannot be listed hides whether a name is there in
// another case; root refuses another user's link to a file that is there.
bool PosixLastFailureStops() { return g_lastErrno != 0 && (g_lastListing || g_lastErrno == PosixForeignLink); }

Str PosixLastErrorDetail() {
  Str s;
  s.len = 0;
  if (g_lastErrno == 0) return s;
  const char* prefix = g_lastListing ? "Cannot list the directory: " : "";
  while (s.len < 255 && prefix[s.len] != 0) {
    s.ch[s.len] = static_cast<uint8_t>(prefix[s.len]);
    ++s.len;
  }
  const char* text = g_lastErrno == PosixNotRegularFile ? "Not a regular file"
                     : g_lastErrno == PosixForeignLink  ? "Symbolic link owned by another user"
                     : g_lastErrno == PosixCommitBusy   ? "Another program is replacing a file here"
                                                        : strerror(g_lastErrno);
  for (; s.len < 255 && *text != 0; ++text) s.ch[s.len++] = static_cast<uint8_t>(*text);
  return s;
}
