/*
 * Gives each test a fresh directory under /tmp as its current directory and removes it afterwards,
 * with helpers for real files. SetUp keeps the old directory for TearDown to return to before the
 * tree is deleted. FileBytes and ListDirectory report a path they cannot open as a marker text,
 * which a test can compare like any other result.
 */
#include "scratch_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
// Level 0 is the directory the walk began at; keeping it leaves the test's current directory
// valid.
int RemoveEntryBelow(const char* path, const struct stat*, int, struct FTW* at) {
  return at->level == 0 ? 0 : remove(path);
}

}  // namespace

void ScratchDirectoryTest::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  oldCwd_ = cwd;
  char pattern[] = "/tmp/board-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void ScratchDirectoryTest::TearDown() {
  EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
  // FTW_DEPTH visits contents before their directory, which remove needs empty; FTW_PHYS keeps the
  // walk from following links. dir_ is still empty if SetUp stopped early.
  if (!dir_.empty()) nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void ScratchDirectoryTest::EmptyScratchDirectory() const {
  nftw(dir_.c_str(), RemoveEntryBelow, 16, FTW_DEPTH | FTW_PHYS);
}

void PutFile(const std::string& path, const std::string& content, mode_t mode) {
  // Created writable and given its mode last, so content can be put into a file that ends up
  // read-only.
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ASSERT_EQ(close(fd), 0);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

std::string FileBytes(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "<directory>";
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return "<missing>";
  std::string all;
  char buf[4096];
  ssize_t k;
  while ((k = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(k));
  close(fd);
  return all;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return {"<no directory>"};
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

uint16_t WriteThroughHost(HostHandle h, const std::string& text) {
  // Uses g_host as it stands at the call, so a patched write entry receives it.
  return g_host.write(h, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}
