// Creating a file that must not exist yet (HostCreate::CreateNew), on real
// files through the POSIX host and over the in-memory layer, and its one user:
// the empty LASTON.DAT that hider makes when it finds none. A LASTON.DAT that
// exists but could not be opened (a read error, a sharing conflict) must keep
// the board's last callers, and a new file that a stop interrupts must not
// stay behind half written.
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "host.h"
#include "last_callers.h"
#include "memory_files.h"
#include "posix/host_posix.h"

namespace {

Str P(const std::string& text) {
  Str s;
  s.len = static_cast<uint8_t>(text.size() < 255 ? text.size() : 255);
  for (int i = 0; i < s.len; ++i) s.ch[i] = static_cast<uint8_t>(text[i]);
  return s;
}

void Put(const std::string& path, const std::string& content, mode_t mode = 0644) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(fwrite(content.data(), 1, content.size(), f), content.size());
  ASSERT_EQ(fclose(f), 0);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// The bytes of a file, "<missing>" when there is none (a dangling link too).
std::string Get(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "<directory>";
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  std::string all;
  char buf[4096];
  size_t k;
  while ((k = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, k);
  fclose(f);
  return all;
}

bool Present(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

uint16_t Write(HostHandle h, const std::string& text) {
  return g_host.write(h, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

class CreateNewPosix : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    char templ[] = "/tmp/create_new_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(oldCwd_), 0);
    nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  std::string dir_;
  char oldCwd_[4096];
};

TEST_F(CreateNewPosix, OnlyAMissingNameIsCreated) {
  struct Case {
    const char* what;
    void (*lay_out)();
    const char* open;     // the name the program opens
    uint16_t error;
    const char* on_disk;  // the name to look at afterwards
    const char* content;  // what it holds afterwards
  };
  const Case cases[] = {
      {"missing", [] {}, "laston.dat", 0, "laston.dat", "new"},
      {"existing", [] { Put("laston.dat", "board"); }, "laston.dat", 80, "laston.dat", "board"},
      {"existing in capitals", [] { Put("LASTON.DAT", "board"); }, "laston.dat", 80, "LASTON.DAT", "board"},
      {"read-only", [] { Put("laston.dat", "board", 0444); }, "laston.dat", 5, "laston.dat", "board"},
      {"a directory", [] { mkdir("laston.dat", 0755); }, "laston.dat", 5, "laston.dat", "<directory>"},
      {"a dangling link", [] { (void)symlink("nowhere", "laston.dat"); }, "laston.dat", 80, "nowhere",
       "<missing>"},
      {"in a missing directory", [] {}, "NOSUCH\\laston.dat", 3, "NOSUCH", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.lay_out();
    HostHandle h = NoHostHandle;
    EXPECT_EQ(g_host.open(P(c.open), HostCreate::CreateNew, 2, &h), c.error);
    if (c.error == 0) {
      EXPECT_EQ(Get(c.on_disk), "");  // there at once, under its own name
      EXPECT_EQ(Write(h, "new"), 0);
      EXPECT_EQ(g_host.close(h), 0);
    } else {
      EXPECT_EQ(h, NoHostHandle);
    }
    EXPECT_EQ(Get(c.on_disk), c.content);
    nftw(".", RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);  // "." itself stays
  }
}

// A new file whose handle is not closed yet is unfinished: the exit's
// clean-up removes it and leaves the files that were closed.
TEST_F(CreateNewPosix, TheExitRemovesAnUnfinishedNewFile) {
  HostHandle done = NoHostHandle, unfinished = NoHostHandle;
  ASSERT_EQ(g_host.open(P("done.dat"), HostCreate::CreateNew, 2, &done), 0);
  ASSERT_EQ(Write(done, "whole"), 0);
  ASSERT_EQ(g_host.close(done), 0);
  ASSERT_EQ(g_host.open(P("half.dat"), HostCreate::CreateNew, 2, &unfinished), 0);
  ASSERT_EQ(Write(unfinished, "ha"), 0);
  PosixAbandonReplacements();
  EXPECT_FALSE(Present("half.dat"));
  EXPECT_EQ(Get("done.dat"), "whole");
  EXPECT_EQ(g_host.close(unfinished), 0);  // the handle is still given back
  EXPECT_FALSE(Present("half.dat"));
}

TEST_F(CreateNewPosix, AStoppedProgramLeavesNoNewFile) {
  EXPECT_EXIT(
      {
        HostHandle h = NoHostHandle;
        if (g_host.open(P("laston.dat"), HostCreate::CreateNew, 2, &h) != 0) _exit(1);
        if (Write(h, "half") != 0) _exit(2);
        g_host.exit(9);
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_FALSE(Present("laston.dat"));
}

// ---- CreateLastCallers over the in-memory layer ------------------------

const std::string kPath = "C:\\BBS\\laston.dat";
std::string g_before;  // what the file held, looked at again in the exit

void ReportToStderr(const Str& text) {
  fwrite(text.ch, 1, static_cast<size_t>(Length(text)), stderr);
  fflush(stderr);
}

// Exits with the stop's code when the file is as it was, else with 99.
void ExitIfUnchanged(uint8_t code) { _exit(MemoryFiles()[kPath] == g_before ? code : 99); }

class CreateLastCallersFile : public MemoryFilesTest {};

TEST_F(CreateLastCallersFile, AMissingFileBecomesEightEmptySlots) {
  CreateLastCallers(P(kPath));
  EXPECT_EQ(MemoryFiles()[kPath], std::string(1288, '\0'));
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

using CreateLastCallersFileDeathTest = CreateLastCallersFile;

TEST_F(CreateLastCallersFileDeathTest, AnExistingFileIsNeverEmptied) {
  const struct {
    bool readOnly;
    int code;
    const char* report;
  } cases[] = {{false, 80, "^Runtime error 080 at CreateNewRecordFile "},
               {true, 5, "^Runtime error 005 at CreateNewRecordFile "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readOnly ? "read-only" : "writable");
    g_before = "the board's eight callers";
    MemoryFiles()[kPath] = g_before;
    SetMemoryReadOnly(kPath, c.readOnly);
    EXPECT_EXIT(
        {
          g_host.report = ReportToStderr;
          g_host.exit = ExitIfUnchanged;
          CreateLastCallers(P(kPath));
        },
        ::testing::ExitedWithCode(c.code), c.report);
  }
}

}  // namespace
