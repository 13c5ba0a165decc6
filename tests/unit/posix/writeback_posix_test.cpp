// The POSIX host's early syncs of a long replacement: a new file of many
// megabytes, synced in the background while it is written, is put in place
// whole and byte for byte; thrown away instead, it leaves the old file and no
// other; and the syncs take nothing from the commit's own.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host.h"
#include "posix/host_posix.h"
#include "scratch_directory.h"
#include "str_testing.h"

namespace {

class WritebackPosix : public ScratchDirectoryTest {
 protected:
  // Writes n bytes of a pattern through handle h in pieces of the text
  // files' size, as the programs do.
  static std::string WritePattern(HostHandle h, size_t n) {
    std::string all;
    all.reserve(n);
    for (size_t i = 0; i < n; ++i) all += static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    for (size_t at = 0; at < n; at += 65536) {
      const size_t k = n - at < 65536 ? n - at : 65536;
      EXPECT_EQ(g_host.write(h, reinterpret_cast<const uint8_t*>(all.data() + at), static_cast<uint32_t>(k)),
                0);
    }
    return all;
  }
};

TEST_F(WritebackPosix, ALongReplacementIsPutInPlaceWhole) {
  PutFile(Native("CALLERS.LOG"), "old\r\n");
  for (size_t size : {size_t{4} << 20, (size_t{9} << 20) + 12345}) {
    HostHandle h;
    ASSERT_EQ(g_host.replaceBegin(S(Native("CALLERS.LOG")), &h), 0);
    const std::string body = WritePattern(h, size);
    ASSERT_EQ(g_host.replaceCommit(h), 0);
    EXPECT_EQ(FileBytes(Native("CALLERS.LOG")), body) << size;
    EXPECT_EQ(ListDirectory(dir_), std::vector<std::string>{"CALLERS.LOG"});
  }
}

TEST_F(WritebackPosix, ALongReplacementThrownAwayLeavesTheOldFile) {
  PutFile(Native("CALLERS.LOG"), "old\r\n");
  HostHandle h;
  ASSERT_EQ(g_host.replaceBegin(S(Native("CALLERS.LOG")), &h), 0);
  WritePattern(h, size_t{13} << 20);
  g_host.replaceAbort(h);
  EXPECT_EQ(FileBytes(Native("CALLERS.LOG")), "old\r\n");
  EXPECT_EQ(ListDirectory(dir_), std::vector<std::string>{"CALLERS.LOG"});
}

TEST_F(WritebackPosix, AFailedEarlySyncIsReportedOnceForItsFile) {
  // A descriptor that cannot be synced (a pipe) stands for a file whose
  // early sync failed: the failure is kept for that file only, and given
  // once.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  PosixWritebackStart(pipeFds[1]);
  EXPECT_EQ(PosixWritebackFinish(pipeFds[1] + 100), 0);  // another file: not its failure
  EXPECT_EQ(PosixWritebackFinish(pipeFds[1]), EINVAL);
  EXPECT_EQ(PosixWritebackFinish(pipeFds[1]), 0);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
