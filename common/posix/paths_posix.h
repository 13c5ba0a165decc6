// How the board's DOS-style paths land on a POSIX file system (internal to the
// POSIX host; used by files_posix.cpp).
//
// The board and its sysop write paths such as C:\BBS\LASTON.DAT, in capitals
// and with backslashes, and the programs open "laston.dat" in lower case; on
// DOS all of these name the same file. Here:
//   - "\" and "/" both separate directories; several in a row count as one;
//   - a leading drive letter and colon (any letter, either case) stands for
//     the root directory, also when a relative name follows directly ("C:BBS");
//   - a path starting with a separator starts at the root; any other path is
//     relative to the working directory (so a native "/srv/bbs\laston.dat"
//     works as well);
//   - every component is looked up ignoring ASCII case (see PosixResolvePath).
// A path is taken whole: DOS would cut it at 79 characters, this host does not.
#pragma once

#include <limits.h>
#include <stddef.h>

#include "../short_string.h"

/// Capacity of a native path buffer, with its terminating NUL.
constexpr size_t PosixPathCapacity = PATH_MAX;

/// The outcome of PosixResolvePath.
struct PosixResolved {
  /// 0, or the errno of the failing lookup.
  int error;
  /// The failure was at a directory component (a missing directory, or a
  /// file where a directory should be), not at the final name.
  bool inDirectory;
  /// The failure was listing a directory to find a name's spelling (error
  /// is that of opendir or readdir): whether the name is there is unknown.
  bool listing;
};

/// Turns the DOS-style path into a native one in out (PosixPathCapacity
/// bytes). Each component that exists under a case-variant of its name is
/// replaced by the spelling on disk (found without a listing when the name
/// exists as spelt or in capitals); a final name that does not exist in any
/// case is kept as given, so that a new file gets the name the program used.
/// A path that ends in a separator gives a native path ending in "/" (which
/// the system then only accepts for a directory). An empty path fails with
/// ENOENT at the final name; a NUL byte inside the path with EINVAL.
PosixResolved PosixResolvePath(const Str& path, char* out);

/// Follows path while it names a symbolic link, as the system would (at most
/// 40 links; a relative link counts from the directory of the link), and puts
/// the path of the file finally named into out (PosixPathCapacity bytes). That
/// file need not exist. Returns 0, or the errno of the failure (ELOOP for a
/// chain that does not end).
int PosixFollowLinks(const char* path, char* out);

/// What PosixCheckLinkOwners returns for a link it does not trust; no errno
/// has this value.
constexpr int PosixForeignLink = -2;

/// For a program run as root: follows path while it names a symbolic link
/// (as PosixFollowLinks does) and trusts each link only when it is owned by
/// root or by the owner of the file finally named, the rule the kernel
/// applies to links in sticky world-writable directories, so that a user who
/// may write the board's directory cannot lead root to another user's file
/// or make it create one anywhere (a link to no file is trusted only from
/// root). Returns 0 when path is no link or every link is trusted,
/// PosixForeignLink when one is not, or the errno of a failed lookup.
int PosixCheckLinkOwners(const char* path);

/// Splits a native path at its last "/": the directory part (".", or "/" at
/// the root) goes to dir (PosixPathCapacity bytes), and the position of the
/// final name in path is returned.
size_t PosixSplitPath(const char* path, char* dir);
