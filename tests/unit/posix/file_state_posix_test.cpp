// The POSIX host's file state and guarded replacement against real files,
// where they are POSIX's own (what every host does alike is the host
// contract's, in tests/host): the state tells a file that another program
// renamed into place, and a guarded commit keeps a line that a board writes
// into the old file just after the rename.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host.h"
#include "scratch_directory.h"
#include "str_testing.h"

namespace {

class FileStatePosix : public ScratchDirectoryTest {
 protected:
  Str Dos(const std::string& name) const { return S(Native(name)); }

  void Put(const std::string& name, const std::string& content, int flags = O_TRUNC) const {
    int fd = open(Native(name).c_str(), O_CREAT | O_WRONLY | flags, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(close(fd), 0);
  }

  std::string Get(const std::string& name) const { return FileBytes(Native(name)); }
  std::vector<std::string> Names() const { return ListDirectory(dir_); }

  HostFileState State(const std::string& name) const {
    HostFileState s;
    EXPECT_EQ(g_host.fileState(Dos(name), &s), 0);
    return s;
  }

  // Begins the replacement of name, writes body into it and guards it with
  // the state the file has now.
  void BeginGuardedReplacement(const std::string& name, const std::string& body, HostHandle* h) const {
    ASSERT_EQ(g_host.replaceBegin(Dos(name), h), 0);
    ASSERT_EQ(WriteThroughHost(*h, body), 0);
    ASSERT_EQ(g_host.replaceGuard(*h, State(name)), 0);
  }
};

// What fileState tells of a file appended to, written over and replaced by
// the host itself is the host contract's (tests/host:
// FileStateTellsEachChange); here another program renames a file into its
// place.
TEST_F(FileStatePosix, AFileRenamedIntoPlaceIsAnotherFile) {
  Put("CALLERS.LOG", "line one\r\nline two\r\n");
  const HostFileState first = State("callers.log");
  Put("other.log", "line one\r\nline two\r\n");
  ASSERT_EQ(rename(Native("other.log").c_str(), Native("CALLERS.LOG").c_str()), 0);
  const HostFileState renamed = State("callers.log");
  EXPECT_EQ(renamed.size, first.size);
  EXPECT_EQ(renamed.volume, first.volume);
  EXPECT_NE(renamed.fileId, first.fileId);
}

TEST_F(FileStatePosix, ALineWrittenIntoTheOldFileJustAfterTheRenameIsKept) {
  // The board opened the log right before the rename and writes its line a
  // moment after it.
  Put("CALLERS.LOG", "old\r\n");
  const std::string body = "new\r\n";
  HostHandle h;
  ASSERT_NO_FATAL_FAILURE(BeginGuardedReplacement("callers.log", body, &h));
  const int board = open(Native("CALLERS.LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(board, 0);
  const std::string path = Native("CALLERS.LOG");
  std::thread late([board, path] {
    // Once the new log has the name.
    struct stat old, now;
    fstat(board, &old);
    for (int waited = 0; waited < 100000 && (stat(path.c_str(), &now) != 0 || now.st_ino == old.st_ino);
         ++waited) {
      timespec t{0, 100 * 1000};
      nanosleep(&t, nullptr);
    }
    const char line[] = "a late line\r\n";
    EXPECT_EQ(write(board, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
    close(board);
  });
  EXPECT_EQ(g_host.replaceCommit(h), 0);
  late.join();
  EXPECT_EQ(Get("CALLERS.LOG"), body + "a late line\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"CALLERS.LOG"});
}

TEST_F(FileStatePosix, ABoardStillHoldingTheOldLogIsWatchedForItsLateLine) {
  // The board has the log open for writing when the new one takes its name,
  // and writes its line some milliseconds later: the old file is watched
  // while somebody can still write into it, not read once and left.
  Put("CALLERS.LOG", "old\r\n");
  HostHandle h;
  ASSERT_EQ(g_host.replaceBegin(Dos("callers.log"), &h), 0);
  const std::string body = "new\r\n";
  ASSERT_EQ(g_host.write(h, reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size())),
            0);
  ASSERT_EQ(g_host.replaceGuard(h, State("callers.log")), 0);
  const int board = open(Native("CALLERS.LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(board, 0);
  const std::string path = Native("CALLERS.LOG");
  std::thread late([board, path] {
    struct stat old, now;
    fstat(board, &old);
    for (int waited = 0; waited < 100000 && (stat(path.c_str(), &now) != 0 || now.st_ino == old.st_ino);
         ++waited) {
      timespec t{0, 100 * 1000};
      nanosleep(&t, nullptr);
    }
    timespec moment{0, 5 * 1000 * 1000};
    nanosleep(&moment, nullptr);
    const char line[] = "a late line\r\n";
    EXPECT_EQ(write(board, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
    close(board);
  });
  EXPECT_EQ(g_host.replaceCommit(h), 0);
  late.join();
  EXPECT_EQ(Get("CALLERS.LOG"), body + "a late line\r\n");
}

}  // namespace
