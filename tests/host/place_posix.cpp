// The host contract on the POSIX host and real files: a scratch directory
// under /tmp, the current directory of the run, made for it and removed
// after it.
//
//   host_contract_posix [CASE]
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contract.h"

namespace {

char g_dir[] = "/tmp/board-host-contract-XXXXXX";

int RemoveEntryBelow(const char* path, const struct stat*, int, struct FTW* at) {
  return at->level == 0 ? 0 : remove(path);
}

// How many names the directory holds but . and .., or only those equal to
// match when it is not null.
uint32_t EachName(const char* match) {
  DIR* d = opendir(".");
  if (d == nullptr) return 0;
  uint32_t n = 0;
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 &&
        (match == nullptr || strcmp(e->d_name, match) == 0))
      ++n;
  closedir(d);
  return n;
}

}  // namespace

void PlaceEmpty() { nftw(g_dir, RemoveEntryBelow, 16, FTW_DEPTH | FTW_PHYS); }

void PlacePut(const char* name, const uint8_t* bytes, uint32_t n, bool readOnly) {
  const int fd = open(name, O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0 || write(fd, bytes, n) != static_cast<ssize_t>(n) || close(fd) != 0 ||
      chmod(name, readOnly ? 0444 : 0644) != 0) {
    perror(name);
    exit(2);
  }
}

void PlaceMakeDirectory(const char* name) {
  if (mkdir(name, 0755) != 0) {
    perror(name);
    exit(2);
  }
}

uint32_t PlaceCount() { return EachName(nullptr); }
bool PlaceHas(const char* name) { return EachName(name) != 0; }

const ContractHost g_contractHost = {
    .name = "POSIX",
    .directories = true,
    .foldsCase = true,
    .readOnlyFiles = true,
    .fileIdentity = true,
    .dosAnswersOddNames = false,
    .writeTimeMs = 20,
};

int main(int argc, char** argv) {
  if (mkdtemp(g_dir) == nullptr || chdir(g_dir) != 0) {
    perror(g_dir);
    return 2;
  }
  const int failed = RunContract(argc > 1 ? argv[1] : nullptr);
  PlaceEmpty();
  if (chdir("/") != 0 || rmdir(g_dir) != 0) perror(g_dir);
  return failed == 0 ? 0 : 1;
}
