// Creating a file that must not exist yet (HostCreate::CreateNew), where it
// is the POSIX host's own (symbolic links, the exit's clean-up), and its one
// user, over the in-memory layer: the empty LASTON.DAT that hider makes when
// it finds none. A LASTON.DAT that
// exists but could not be opened (a read error, a sharing conflict) must keep
// the board's last callers, and a new file that a stop interrupts must not
// stay behind half written.
#include <errno.h>
#include <fcntl.h>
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
#include "scratch_directory.h"
#include "str_testing.h"

namespace {

bool Present(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class CreateNewPosix : public ScratchDirectoryTest {};

// Which names CreateNew makes and which it refuses is the host contract's
// (tests/host: CreateNewOnlyWhereNoFileIs); a symbolic link is POSIX's own:
// one that leads nowhere is a name that is there, and nothing is made where
// it points.
TEST_F(CreateNewPosix, ADanglingLinkIsNoMissingName) {
  struct Case {
    const char* what;
    void (*lay_out)();
    const char* open;  // the name the program opens
    uint16_t error;
    const char* on_disk;  // the name to look at afterwards
    const char* content;  // what it holds afterwards
  };
  const Case cases[] = {
      {"a dangling link", [] { (void)symlink("nowhere", "laston.dat"); }, "laston.dat", 80, "nowhere",
       "<missing>"},
      {"a dangling link in capitals", [] { (void)symlink("nowhere", "LASTON.DAT"); }, "laston.dat", 80,
       "nowhere", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.lay_out();
    HostHandle h = NoHostHandle;
    EXPECT_EQ(g_host.open(S(c.open), HostCreate::CreateNew, 2, &h), c.error);
    if (c.error == 0) {
      EXPECT_EQ(FileBytes(c.on_disk), "");  // there at once, under its own name
      EXPECT_EQ(WriteThroughHost(h, "new"), 0);
      EXPECT_EQ(g_host.close(h), 0);
    } else {
      EXPECT_EQ(h, NoHostHandle);
    }
    EXPECT_EQ(FileBytes(c.on_disk), c.content);
    EmptyScratchDirectory();
  }
}

// A new file whose handle is not closed yet is unfinished: the exit's
// clean-up removes it and leaves the files that were closed.
TEST_F(CreateNewPosix, TheExitRemovesAnUnfinishedNewFile) {
  HostHandle done = NoHostHandle, unfinished = NoHostHandle;
  ASSERT_EQ(g_host.open(S("done.dat"), HostCreate::CreateNew, 2, &done), 0);
  ASSERT_EQ(WriteThroughHost(done, "whole"), 0);
  ASSERT_EQ(g_host.close(done), 0);
  ASSERT_EQ(g_host.open(S("half.dat"), HostCreate::CreateNew, 2, &unfinished), 0);
  ASSERT_EQ(WriteThroughHost(unfinished, "ha"), 0);
  PosixAbandonUnfinishedFiles();
  EXPECT_FALSE(Present("half.dat"));
  EXPECT_EQ(FileBytes("done.dat"), "whole");
  EXPECT_EQ(g_host.close(unfinished), 0);  // the handle is still given back
  EXPECT_FALSE(Present("half.dat"));
}

TEST_F(CreateNewPosix, AStoppedProgramLeavesNoNewFile) {
  EXPECT_EXIT(
      {
        HostHandle h = NoHostHandle;
        if (g_host.open(S("laston.dat"), HostCreate::CreateNew, 2, &h) != 0) _exit(1);
        if (WriteThroughHost(h, "half") != 0) _exit(2);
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
  CreateLastCallers(S(kPath));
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
          CreateLastCallers(S(kPath));
        },
        ::testing::ExitedWithCode(c.code), c.report);
  }
}

}  // namespace
