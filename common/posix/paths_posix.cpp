// DOS-style paths on a POSIX file system: separators, the drive letter and
// names that ignore case (see paths_posix.h for the rules).
#include "paths_posix.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxLinks = 40;  // as many as the system itself follows

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/'; }

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// DOS folds only the ASCII letters; every other byte (code page 437 letters
// among them) must match exactly.
uint8_t FoldCase(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    uint8_t x = FoldCase(static_cast<uint8_t>(*a));
    uint8_t y = FoldCase(static_cast<uint8_t>(*b));
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// Appends n bytes of s to out, which holds *len bytes; false when the result
// with its NUL would not fit.
bool Append(char* out, size_t* len, const char* s, size_t n) {
  if (*len + n >= PosixPathCapacity) return false;
  memcpy(out + *len, s, n);
  *len += n;
  out[*len] = 0;
  return true;
}

// Looks in directory dir for an entry whose name equals name ignoring case
// and copies it into name. With several such entries the one that sorts
// first by plain byte comparison wins, so that the choice does not depend on
// the order in which the directory happens to list them (the exact spelling,
// which wins over all of them, has been tried before with lstat). Returns 0
// when one was found or none exists, *found telling which, or the errno of
// opendir or readdir when dir cannot be listed (to the end): then nothing is
// known about the name.
int FindCaseVariant(const char* dir, char* name, bool* found) {
  *found = false;
  DIR* d = opendir(dir);
  if (d == nullptr) return errno;
  char best[NAME_MAX + 1];
  for (;;) {
    errno = 0;
    const dirent* e = readdir(d);
    if (e == nullptr) break;
    if (!EqualIgnoringCase(e->d_name, name)) continue;
    if (!*found || strcmp(e->d_name, best) < 0) {
      // Equal ignoring case means of the same length as name.
      strcpy(best, e->d_name);
      *found = true;
    }
  }
  const int e = errno;  // 0 at the end of the listing
  closedir(d);
  if (e != 0) {
    *found = false;
    return e;
  }
  if (*found) strcpy(name, best);
  return 0;
}

// Tries the spelling of the name at out + at (the last component of out) in
// capitals, the way DOS writes every name. Of all the spellings of a name
// that differ in case only, that one sorts first by byte comparison, so
// when it exists it is the variant a listing would choose, and no listing
// is needed: a board's own files are found in a directory that may be
// entered but not listed. True when it exists; otherwise out is as it was.
bool TryCapitals(char* out, size_t at) {
  char* name = out + at;
  char given[NAME_MAX + 1];
  strcpy(given, name);  // the caller checked its length
  bool changed = false;
  for (char* c = name; *c != 0; ++c) {
    if (*c >= 'a' && *c <= 'z') {
      *c = static_cast<char>(*c - 32);
      changed = true;
    }
  }
  struct stat st;
  if (changed && lstat(out, &st) == 0) return true;
  strcpy(name, given);
  return false;
}

}  // namespace

PosixResolved PosixResolvePath(const Str& path, char* out) {
  const int n = Length(path);
  const uint8_t* p = path.ch;
  size_t len = 0;
  out[0] = 0;
  if (n == 0) return {ENOENT, false, false};
  for (int i = 0; i < n; ++i)
    if (p[i] == 0) return {EINVAL, false, false};  // no such name can exist here

  int i = 0;
  if (n >= 2 && IsLetter(p[0]) && p[1] == ':') {
    // One drive: the host's root, also for "C:NAME" (there is no current
    // directory per drive here).
    i = 2;
    Append(out, &len, "/", 1);
  } else if (IsSeparator(p[0])) {
    Append(out, &len, "/", 1);
  }

  while (true) {
    while (i < n && IsSeparator(p[i])) ++i;
    if (i >= n) break;
    const int start = i;
    while (i < n && !IsSeparator(p[i])) ++i;
    const bool last = i >= n;
    const size_t nameLen = static_cast<size_t>(i - start);
    if (nameLen > NAME_MAX) return {ENAMETOOLONG, !last, false};

    const size_t dirLen = len;  // out[0..dirLen) is the directory to look in
    if (len > 0 && out[len - 1] != '/' && !Append(out, &len, "/", 1)) return {ENAMETOOLONG, !last, false};
    const size_t nameAt = len;
    if (!Append(out, &len, reinterpret_cast<const char*>(p + start), nameLen))
      return {ENAMETOOLONG, !last, false};

    char* name = out + nameAt;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;

    struct stat st;
    if (lstat(out, &st) == 0) continue;  // the exact spelling exists
    if (errno != ENOENT) return {errno, !last, false};
    if (TryCapitals(out, nameAt)) continue;

    char dir[PosixPathCapacity];
    if (dirLen == 0) {
      strcpy(dir, ".");
    } else {
      memcpy(dir, out, dirLen);
      dir[dirLen] = 0;
    }
    bool found = false;
    const int e = FindCaseVariant(dir, name, &found);
    if (e == ENOENT || e == ENOTDIR) return {e, true, false};  // the directory itself is not there
    // A directory that cannot be listed may hold the name in another case:
    // neither "not there" nor a name to create.
    if (e != 0) return {e, !last, true};
    if (found) continue;
    if (!last) return {ENOENT, true, false};
  }

  // A trailing separator names a directory; "/" keeps that for the system.
  if (IsSeparator(p[n - 1]) && out[len - 1] != '/' && !Append(out, &len, "/", 1))
    return {ENAMETOOLONG, false, false};
  return {0, false, false};
}

namespace {

// Replaces the link at out (of *len bytes) by the path it names. 0 or errno.
int StepThroughLink(char* out, size_t* len) {
  char link[PosixPathCapacity];
  const ssize_t k = readlink(out, link, sizeof link);
  if (k < 0) return errno;
  if (static_cast<size_t>(k) >= sizeof link) return ENAMETOOLONG;
  link[k] = 0;
  if (link[0] == '/') {
    *len = 0;
  } else {
    char dir[PosixPathCapacity];
    *len = PosixSplitPath(out, dir);  // keep the link's directory and its "/"
    out[*len] = 0;
  }
  return Append(out, len, link, static_cast<size_t>(k)) ? 0 : ENAMETOOLONG;
}

}  // namespace

int PosixFollowLinks(const char* path, char* out) {
  size_t len = 0;
  out[0] = 0;
  if (!Append(out, &len, path, strlen(path))) return ENAMETOOLONG;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(out, &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (hops == MaxLinks) return ELOOP;
    const int e = StepThroughLink(out, &len);
    if (e != 0) return e;
  }
}

int PosixCheckLinkOwners(const char* path) {
  char at[PosixPathCapacity];
  size_t len = 0;
  at[0] = 0;
  if (!Append(at, &len, path, strlen(path))) return ENAMETOOLONG;
  uid_t owners[MaxLinks];
  int links = 0;
  for (;;) {
    struct stat st;
    if (lstat(at, &st) != 0) {
      if (errno == ENOENT) break;
      return errno;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (links == MaxLinks) return ELOOP;
    owners[links++] = st.st_uid;
    const int e = StepThroughLink(at, &len);
    if (e != 0) return e;
  }
  if (links == 0) return 0;
  struct stat target;
  const bool named = stat(path, &target) == 0;
  for (int i = 0; i < links; ++i)
    if (owners[i] != 0 && (!named || owners[i] != target.st_uid)) return PosixForeignLink;
  return 0;
}

size_t PosixSplitPath(const char* path, char* dir) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    strcpy(dir, ".");
    return 0;
  }
  size_t at = static_cast<size_t>(slash - path);
  if (at == 0) {
    strcpy(dir, "/");
  } else {
    memcpy(dir, path, at);
    dir[at] = 0;
  }
  return at + 1;
}
