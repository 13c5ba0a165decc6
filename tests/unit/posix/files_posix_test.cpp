// The POSIX file layer against real files, where it is POSIX's own: the
// system's error details, DOS paths on a case-sensitive file system,
// permission bits and owners, symbolic links, and the safe replacement
// through which CALLERS.LOG is rewritten (its directory lock, temporary
// names, clean-up). What every host does alike is the host contract's, in
// tests/host.
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"

#include "host.h"
#include "posix/host_posix.h"
#include "scratch_directory.h"
#include "str_testing.h"

namespace {

using Names = std::vector<std::string>;

constexpr HostCreate Existing = HostCreate::OpenExisting;
constexpr HostCreate Create = HostCreate::CreateNew;

// A DOS path as the programs pass it; every path here fits a Str.
Str P(const std::string& text) {
  EXPECT_LE(text.size(), 255u) << text;
  return S(text);
}

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

int CountOpenDescriptors() {
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  int n = 0;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

// Reads an open handle to its end through the host.
std::string ReadAll(HostHandle h) {
  std::string all;
  uint8_t buf[7];  // small, so that reading takes several calls
  uint32_t got = 0;
  do {
    EXPECT_EQ(g_host.read(h, buf, sizeof buf, &got), 0);
    all.append(reinterpret_cast<char*>(buf), got);
  } while (got > 0);
  return all;
}

// The whole content of the file at a DOS path, or "<error N>".
std::string ReadThroughHost(const std::string& path) {
  HostHandle h = NoHostHandle;
  uint16_t e = g_host.open(P(path), Existing, 0, &h);
  if (e != 0) return "<error " + std::to_string(e) + ">";
  std::string all = ReadAll(h);
  EXPECT_EQ(g_host.close(h), 0);
  return all;
}

class FilesPosix : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    descriptors_ = CountOpenDescriptors();
    ScratchDirectoryTest::SetUp();
  }

  void TearDown() override {
    // Every test closes what it opens: the layer must not keep a descriptor.
    EXPECT_EQ(CountOpenDescriptors(), descriptors_);
    for (HostHandle h = 0; h < 64; ++h) g_host.close(h);  // a failed test's leftovers
    if (!mounted_.empty()) {
      EXPECT_EQ(umount2(mounted_.c_str(), MNT_DETACH), 0);
    }
    ScratchDirectoryTest::TearDown();
  }

  // Mounts a 64 KiB tmpfs on directory name; false (the test is skipped) when
  // not root or when the mount fails.
  bool MountSmallDisk(const std::string& name) {
    if (geteuid() != 0) return false;
    if (mkdir(name.c_str(), 0755) != 0) return false;
    std::string where = dir_ + "/" + name;
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mounted_ = where;
    return true;
  }

  std::string mounted_;
  int descriptors_ = 0;
};

// The error numbers of every host are the host contract's (tests/host:
// OpenFailuresGiveDosErrorNumbers); here each with the system's detail.
TEST_F(FilesPosix, OpenFailuresGiveDosErrorNumbers) {
  PutFile("file.dat", "plain");
  PutFile("ro.dat", "read-only", 0444);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(symlink("loop2", "loop1"), 0);
  ASSERT_EQ(symlink("loop1", "loop2"), 0);

  struct Case {
    const char* path;
    HostCreate create;
    uint8_t mode;
    uint16_t error;
    int errnoKept;  // what the error detail tells
  };
  const Case cases[] = {
      {"", Existing, 0, 2, ENOENT},
      {"missing.dat", Existing, 0, 2, ENOENT},
      {"missing.dat", Existing, 0x42, 2, ENOENT},
      {"nodir\\x.dat", Existing, 0, 3, ENOENT},
      {"nodir\\x.dat", Create, 2, 3, ENOENT},
      {"file.dat\\x.dat", Existing, 0, 3, ENOTDIR},
      {"file.dat\\x.dat", Create, 2, 3, ENOTDIR},
      {"loop1", Existing, 0, 3, ELOOP},
      {"ro.dat", Existing, 1, 5, EACCES},
      {"ro.dat", Existing, 2, 5, EACCES},
      {"ro.dat", Existing, 0x42, 5, EACCES},
      {"RO.DAT", Existing, 0x22, 5, EACCES},
      {"ro.dat", Create, 0, 5, EACCES},
      {"ro.dat", Create, 2, 5, EACCES},
      {"sub", Existing, 0, 5, EISDIR},
      {"sub", Existing, 2, 5, EISDIR},
      {"sub", Create, 2, 5, EISDIR},
      {"sub\\", Existing, 0, 5, EISDIR},
      {"file.dat", Existing, 3, 31, EINVAL},
      {"ro.dat", Existing, 0, 0, 0},  // reading a read-only file is fine
      {"file.dat", Existing, 0x22, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HostHandle h = 12345;
    EXPECT_EQ(g_host.open(P(c.path), c.create, c.mode, &h), c.error);
    if (c.error == 0) {
      EXPECT_NE(h, NoHostHandle);
      EXPECT_EQ(g_host.close(h), 0);
    } else {
      EXPECT_EQ(h, NoHostHandle);
      EXPECT_EQ(Of(g_host.lastErrorDetail()), strerror(c.errnoKept));
    }
  }
  // Nothing was created, emptied or changed on the way.
  EXPECT_EQ(ListDirectory("."), (Names{"file.dat", "loop1", "loop2", "ro.dat", "sub"}));
  EXPECT_EQ(FileBytes("ro.dat"), "read-only");
  EXPECT_EQ(ModeOf("ro.dat"), 0444u);
  EXPECT_EQ(FileBytes("file.dat"), "plain");
  EXPECT_EQ(ListDirectory("sub"), Names{});
}

TEST_F(FilesPosix, DetailKeepsTheLastFailure) {
  PutFile("file.dat", "x");
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.open(P("sub\\none.dat"), Existing, 0, &h), 3);
  ASSERT_EQ(g_host.open(P("file.dat"), Existing, 0, &h), 0);  // a success clears nothing
  EXPECT_EQ(Of(g_host.lastErrorDetail()), strerror(ENOENT));
  EXPECT_EQ(g_host.write(h, reinterpret_cast<const uint8_t*>("y"), 1), 5);
  EXPECT_EQ(Of(g_host.lastErrorDetail()), strerror(EACCES));
  EXPECT_EQ(g_host.close(h), 0);
}

// A bad handle's 6 (tests/host: BadHandlesGiveSix) tells the system's own
// text for it, in place of the detail of the failure before.
TEST_F(FilesPosix, BadHandlesTellTheSystemsDetail) {
  const struct {
    const char* call;
    uint16_t (*make)();
  } calls[] = {
      {"read",
       [] {
         uint8_t b[4];
         uint32_t got;
         return g_host.read(16, b, sizeof b, &got);
       }},
      {"write",
       [] {
         const uint8_t b[1] = {'x'};
         return g_host.write(16, b, 1);
       }},
      {"seek", [] { return g_host.seek(16, 0); }},
      {"close", [] { return g_host.close(16); }},
      {"replaceCommit", [] { return g_host.replaceCommit(16); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    HostHandle h = NoHostHandle;
    ASSERT_EQ(g_host.open(P("none.dat"), Existing, 0, &h), 2);
    EXPECT_EQ(c.make(), 6);
    EXPECT_EQ(Of(g_host.lastErrorDetail()), strerror(EBADF));
  }
}

TEST_F(FilesPosix, ReadWriteAndSeek) {
  HostHandle h = NoHostHandle;
  // Created with access "read": the handle reads and writes all the same.
  ASSERT_EQ(g_host.open(P("data.dat"), Create, 0, &h), 0);
  EXPECT_EQ(WriteThroughHost(h, "hello world"), 0);
  EXPECT_EQ(g_host.seek(h, 6), 0);
  EXPECT_EQ(ReadAll(h), "world");
  EXPECT_EQ(g_host.seek(h, 0), 0);
  EXPECT_EQ(WriteThroughHost(h, "J"), 0);
  EXPECT_EQ(g_host.close(h), 0);
  EXPECT_EQ(FileBytes("data.dat"), "Jello world");

  // A larger piece than one system call may take, through the same file.
  std::string big(3 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_EQ(g_host.open(P("DATA.DAT"), Existing, 0x42, &h), 0);
  EXPECT_EQ(WriteThroughHost(h, big), 0);
  EXPECT_EQ(g_host.seek(h, 0), 0);
  uint8_t buf[1 << 16];
  std::string back;
  uint32_t got = 0;
  do {
    ASSERT_EQ(g_host.read(h, buf, sizeof buf, &got), 0);
    back.append(reinterpret_cast<char*>(buf), got);
  } while (got > 0);
  EXPECT_TRUE(back == big);
  EXPECT_EQ(g_host.close(h), 0);
}

// A sparse file past 4 GiB: a seek reaches its last bytes, not those 4 GiB
// before them; a position the system's offsets cannot hold fails, the handle
// staying where it was.
TEST_F(FilesPosix, SeeksPastFourGiBReachTheirByte) {
  const int fd = ::open("big.log", O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const uint64_t far = (uint64_t{4} << 30) + 4096;
  ASSERT_EQ(pwrite(fd, "far", 3, static_cast<off_t>(far)), 3);
  ASSERT_EQ(pwrite(fd, "near", 4, 4096), 4);
  ASSERT_EQ(::close(fd), 0);
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.open(P("big.log"), Existing, 0, &h), 0);
  uint8_t buf[4];
  uint32_t got = 0;
  EXPECT_EQ(g_host.seek(h, far), 0);
  EXPECT_EQ(g_host.read(h, buf, 4, &got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "far");
  EXPECT_EQ(g_host.seek(h, 4096), 0);
  EXPECT_EQ(g_host.seek(h, ~uint64_t{0}), GeneralFailure);
  EXPECT_EQ(Of(g_host.lastErrorDetail()), strerror(EOVERFLOW));
  EXPECT_EQ(g_host.read(h, buf, 4, &got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "near");
  EXPECT_EQ(g_host.close(h), 0);
}

TEST_F(FilesPosix, NamesIgnoreAsciiCase) {
  ASSERT_EQ(mkdir("BBS", 0755), 0);
  PutFile("BBS/LASTON.DAT", "board");
  PutFile(
      "BBS/\x8E"
      "X.DAT",
      "umlaut");  // code page 437 capital A-umlaut
  struct Case {
    const char* path;
    const char* content;
  };
  const Case cases[] = {
      {"BBS\\LASTON.DAT", "board"},    {"bbs\\laston.dat", "board"},          {"Bbs/Laston.Dat", "board"},
      {".\\bbs\\LASTON.dat", "board"}, {"bbs\\..\\BBS\\laston.dat", "board"}, {"bbs//laston.dat", "board"},
      {"bbs\\\x8Ex.dat", "umlaut"},    {"bbs\\\x84x.dat", "<error 2>"},  // only ASCII letters fold
      {"bbs\\laston.da", "<error 2>"}, {"bb\\laston.dat", "<error 3>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadThroughHost(c.path), c.content) << c.path;
}

TEST_F(FilesPosix, CreateFindsAnExistingCaseVariant) {
  ASSERT_EQ(mkdir("BBS", 0755), 0);
  PutFile("BBS/CALLERS.LOG", "old log");
  HostHandle h = NoHostHandle;
  // The file is there in capitals: no second one is made beside it.
  EXPECT_EQ(g_host.open(P("bbs\\callers.log"), Create, 0, &h), 80);
  EXPECT_EQ(ListDirectory("BBS"), Names{"CALLERS.LOG"});
  EXPECT_EQ(FileBytes("BBS/CALLERS.LOG"), "old log");

  // A new file takes the name as the program wrote it.
  ASSERT_EQ(g_host.open(P("bbs\\Status.Dat"), Create, 0x42, &h), 0);
  EXPECT_EQ(g_host.close(h), 0);
  EXPECT_EQ(ListDirectory("."), Names{"BBS"});
  EXPECT_EQ(ListDirectory("BBS"), (Names{"CALLERS.LOG", "Status.Dat"}));
}

TEST_F(FilesPosix, ExactSpellingWinsThenByteOrder) {
  PutFile("laston.dat", "exact");
  PutFile("LASTON.DAT", "upper");
  PutFile("Laston.dat", "mixed");
  ASSERT_EQ(mkdir("Data", 0755), 0);
  ASSERT_EQ(mkdir("DATA", 0755), 0);
  PutFile("Data/f", "in Data");
  PutFile("DATA/f", "in DATA");
  struct Case {
    const char* path;
    const char* content;
  };
  const Case cases[] = {
      {"laston.dat", "exact"}, {"LASTON.DAT", "upper"}, {"Laston.dat", "mixed"},
      {"lAston.dat", "upper"},  // "LASTON.DAT" < "Laston.dat" < "laston.dat"
      {"Data\\f", "in Data"},  {"data\\f", "in DATA"},  {"daTA\\F", "in DATA"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadThroughHost(c.path), c.content) << c.path;
}

TEST_F(FilesPosix, DriveLetterAndSeparators) {
  ASSERT_EQ(mkdir("dir", 0755), 0);
  PutFile("dir/FILE.DAT", "found");
  const std::string abs = dir_ + "/dir/FILE.DAT";  // dir_ is absolute
  std::string upper = abs;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(toupper(c)); });
  const std::string paths[] = {
      "C:" + Backslashed(abs),
      "c:" + Backslashed(abs),
      "Z:" + abs,
      "C:" + Backslashed(abs).substr(1),  // "C:" and a relative name: from the root
      "C:" + Backslashed(upper),
      Backslashed(abs),
      dir_ + "/dir\\FILE.DAT",  // a native path with a DOS separator
      "C:\\\\" + Backslashed(abs).substr(1),
      "dir\\file.dat",
  };
  for (const std::string& p : paths) EXPECT_EQ(ReadThroughHost(p), "found") << p;

  // A root path of another name does not reach the working directory.
  EXPECT_EQ(ReadThroughHost("C:\\files-posix-none\\FILE.DAT"), "<error 3>");
  EXPECT_EQ(ReadThroughHost("C:"), "<error 5>");  // the root is a directory
}

TEST_F(FilesPosix, LongPathsAreNotCut) {
  const std::string dir(60, 'd');
  const std::string name = std::string(40, 'n') + ".dat";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  const std::string dos = "C:" + Backslashed(dir_ + "/" + dir + "/" + name);
  ASSERT_GT(dos.size(), 79u);
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.open(P(dos), Create, 2, &h), 0);
  EXPECT_EQ(WriteThroughHost(h, "long"), 0);
  EXPECT_EQ(g_host.close(h), 0);
  EXPECT_EQ(ListDirectory(dir), Names{name});
  EXPECT_EQ(ReadThroughHost(dos), "long");
}

TEST_F(FilesPosix, ReplaceCommitKeepsPermissionsAndOwner) {
  const mode_t modes[] = {0640, 0600, 0666, 0604, 0620};
  const bool root = geteuid() == 0;
  for (mode_t mode : modes) {
    SCOPED_TRACE(mode);
    PutFile("CALLERS.LOG", "old log", mode);
    if (root) {
      ASSERT_EQ(chown("CALLERS.LOG", 1234, 5678), 0);
    }
    HostHandle h = NoHostHandle;
    ASSERT_EQ(g_host.replaceBegin(P("callers.log"), &h), 0);
    // The new file is written beside the old one, which stays as it was,
    // and has no name until it is put in place.
    EXPECT_EQ(ListDirectory("."), Names{"CALLERS.LOG"});
    EXPECT_EQ(FileBytes("CALLERS.LOG"), "old log");
    EXPECT_EQ(WriteThroughHost(h, "new log"), 0);
    EXPECT_EQ(FileBytes("CALLERS.LOG"), "old log");
    ASSERT_EQ(g_host.replaceCommit(h), 0);
    EXPECT_EQ(ListDirectory("."), Names{"CALLERS.LOG"});
    EXPECT_EQ(FileBytes("CALLERS.LOG"), "new log");
    struct stat st;
    ASSERT_EQ(stat("CALLERS.LOG", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, root ? 1234u : geteuid());
    EXPECT_EQ(st.st_gid, root ? 5678u : getegid());
    ASSERT_EQ(unlink("CALLERS.LOG"), 0);
  }
}

// A missing file that a replacement makes (tests/host:
// ReplaceCreatesAMissingFile) has the name as the program wrote it and the
// mode that the umask leaves.
TEST_F(FilesPosix, ReplaceCreatesAMissingFileAsTheUmaskSays) {
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(P("Callers.Log"), &h), 0);
  EXPECT_EQ(WriteThroughHost(h, "first"), 0);
  ASSERT_EQ(g_host.replaceCommit(h), 0);
  EXPECT_EQ(ListDirectory("."), Names{"Callers.Log"});
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf("Callers.Log"), 0666u & ~mask);
}

TEST_F(FilesPosix, ReplaceThroughSymbolicLinks) {
  ASSERT_EQ(mkdir("bbs", 0755), 0);
  ASSERT_EQ(mkdir("data", 0755), 0);
  PutFile("data/log.txt", "old", 0640);
  ASSERT_EQ(symlink("../data/log.txt", "bbs/CALLERS.LOG"), 0);  // relative to bbs
  ASSERT_EQ(symlink("CALLERS.LOG", "bbs/chain"), 0);
  ASSERT_EQ(symlink((dir_ + "/data/log.txt").c_str(), "bbs/absolute"), 0);
  struct Case {
    const char* path;
    const char* content;
  };
  const Case cases[] = {
      {"bbs\\callers.log", "through the link"},
      {"BBS\\CHAIN", "through two links"},
      {"bbs\\absolute", "through an absolute link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HostHandle h = NoHostHandle;
    ASSERT_EQ(g_host.replaceBegin(P(c.path), &h), 0);
    EXPECT_EQ(WriteThroughHost(h, c.content), 0);
    ASSERT_EQ(g_host.replaceCommit(h), 0);
    EXPECT_EQ(FileBytes("data/log.txt"), c.content);
    EXPECT_EQ(ModeOf("data/log.txt"), 0640u);
    EXPECT_EQ(ListDirectory("data"), Names{"log.txt"});
    EXPECT_EQ(ListDirectory("bbs"), (Names{"CALLERS.LOG", "absolute", "chain"}));
    char link[256] = {};
    ASSERT_GT(readlink("bbs/CALLERS.LOG", link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "../data/log.txt");
    struct stat st;
    ASSERT_EQ(lstat("bbs/chain", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

// The refusals of every host are in tests/host (ReplaceRefusals); through
// symbolic links: a link to a read-only file is refused as that file is, and
// a link that leads round in a loop as no path.
TEST_F(FilesPosix, ReplaceRefusalsThroughSymbolicLinks) {
  PutFile("ro.log", "read-only", 0444);
  ASSERT_EQ(symlink("loop", "loop"), 0);
  ASSERT_EQ(symlink("ro.log", "to-ro"), 0);
  struct Case {
    const char* path;
    uint16_t error;
  };
  const Case cases[] = {{"to-ro", 5}, {"TO-RO", 5}, {"loop", 3}};
  for (const Case& c : cases) {
    HostHandle h = 12345;
    EXPECT_EQ(g_host.replaceBegin(P(c.path), &h), c.error) << c.path;
    EXPECT_EQ(h, NoHostHandle) << c.path;
  }
  EXPECT_EQ(ListDirectory("."), (Names{"loop", "ro.log", "to-ro"}));
  EXPECT_EQ(FileBytes("ro.log"), "read-only");
  EXPECT_EQ(ModeOf("ro.log"), 0444u);
}

// Two runs commit in the same directory one after the other: a commit waits
// for the directory's lock and, when another holder keeps it, fails with 32
// and keeps the old file rather than rename over a log it has not seen.
TEST_F(FilesPosix, CommitsInADirectoryTakeTurns) {
  PutFile("CALLERS.LOG", "old log");
  const int other = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(P("callers.log"), &h), 0);
  EXPECT_EQ(WriteThroughHost(h, "new log"), 0);
  EXPECT_EQ(g_host.replaceCommit(h), 32);
  EXPECT_EQ(Of(g_host.lastErrorDetail()), "Another program is replacing a file here");
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "old log");
  EXPECT_EQ(ListDirectory("."), Names{"CALLERS.LOG"});
  EXPECT_EQ(g_host.close(h), 6);

  close(other);  // the lock goes with its holder
  ASSERT_EQ(g_host.replaceBegin(P("callers.log"), &h), 0);
  EXPECT_EQ(WriteThroughHost(h, "new log"), 0);
  EXPECT_EQ(g_host.replaceCommit(h), 0);
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "new log");
}

TEST_F(FilesPosix, TakenTempNameIsPassedOver) {
  const std::string taken = "CALLERS.LOG.~rewrite-" + std::to_string(getpid()) + "~.tmp";
  PutFile("CALLERS.LOG", "old");
  PutFile(taken, "someone else's");
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(P("CALLERS.LOG"), &h), 0);
  EXPECT_EQ(ListDirectory(".").size(), 2u);  // the new file has no name yet
  EXPECT_EQ(WriteThroughHost(h, "new"), 0);
  ASSERT_EQ(g_host.replaceCommit(h), 0);
  EXPECT_EQ(ListDirectory("."), (Names{"CALLERS.LOG", taken}));
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "new");
  EXPECT_EQ(FileBytes(taken), "someone else's");
}

TEST_F(FilesPosix, FullDiskGives101AndKeepsTheOldFile) {
  if (!MountSmallDisk("disk")) GTEST_SKIP() << "needs root and a tmpfs mount";
  const std::string big(256 << 10, 'x');

  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.open(P("disk\\big.dat"), Create, 1, &h), 0);
  EXPECT_EQ(WriteThroughHost(h, big), 101);
  EXPECT_EQ(Of(g_host.lastErrorDetail()), strerror(ENOSPC));
  EXPECT_EQ(g_host.close(h), 0);
  ASSERT_EQ(unlink("disk/big.dat"), 0);

  PutFile("disk/CALLERS.LOG", "old log");
  // The shortage shows at a write, or at the latest when committing; a new
  // file that lost bytes never replaces the old one. (Through the text
  // files, which abandon a replacement whose write failed.)
  static TextFile log;
  SetAutomaticStop(false);
  ReplaceTextFile(log, P("disk\\callers.log"));
  h = log.handle;
  EXPECT_EQ(TakeIoError(), 0);
  WriteText(log, reinterpret_cast<const uint8_t*>(big.data()), static_cast<int>(big.size()));
  CloseFile(log);
  SetAutomaticStop(true);
  EXPECT_EQ(TakeIoError(), 101);
  EXPECT_EQ(FileBytes("disk/CALLERS.LOG"), "old log");
  EXPECT_EQ(ListDirectory("disk"), Names{"CALLERS.LOG"});
  EXPECT_EQ(g_host.close(h), 6);
}

TEST_F(FilesPosix, AbandonRemovesPendingTemps) {
  PutFile("CALLERS.LOG", "old log");
  HostHandle a = NoHostHandle, b = NoHostHandle, c = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(P("callers.log"), &a), 0);
  ASSERT_EQ(g_host.replaceBegin(P("other.log"), &b), 0);
  // A new file made by a CreateNew open has its name from the start.
  ASSERT_EQ(g_host.open(P("new.dat"), HostCreate::CreateNew, 2, &c), 0);
  EXPECT_EQ(WriteThroughHost(a, "new"), 0);
  EXPECT_EQ(ListDirectory("."), (Names{"CALLERS.LOG", "new.dat"}));
  PosixAbandonUnfinishedFiles();
  EXPECT_EQ(ListDirectory("."), Names{"CALLERS.LOG"});
  // The handles still have to be given back; the old file survives that.
  EXPECT_NE(g_host.replaceCommit(a), 0);
  EXPECT_EQ(g_host.close(b), 0);
  EXPECT_EQ(g_host.close(c), 0);
  EXPECT_EQ(ListDirectory("."), Names{"CALLERS.LOG"});
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "old log");
}

// A run killed in the instant between naming its new file and renaming it
// leaves "<name>.~rewrite-<pid>~.tmp"; the next replacement of that file
// removes those whose process is gone, and no other file: not a sysop's own
// files of a similar name either, nor the bare-number names of earlier
// versions, which a person may have chosen.
TEST_F(FilesPosix, LeftoverTempsOfGoneProcessesAreRemoved) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // its id is free now
  const std::string gone = std::to_string(child), alive = std::to_string(getppid());
  PutFile("CALLERS.LOG", "old");
  const Names left = {"CALLERS.LOG.~rewrite-" + gone + "~.tmp", "CALLERS.LOG.~rewrite-" + gone + "-3~.tmp"};
  const Names kept = {"CALLERS.LOG.~rewrite-" + alive + "~.tmp",     // a run still going
                      "OTHER.LOG.~rewrite-" + gone + "~.tmp",        // another file's
                      "CALLERS.LOG.~rewrite-" + gone + "~.tmp.bak",  // not of the form
                      "CALLERS.LOG.~rewrite-0" + gone + "~.tmp",     // a leading zero
                      "CALLERS.LOG.~rewrite-" + gone + "-100~.tmp",  // no attempt of ours
                      "CALLERS.LOG.~rewrite-~.tmp",
                      "CALLERS.LOG." + gone + ".tmp",
                      "CALLERS.LOG." + gone + ".3.tmp",
                      "CALLERS.LOG.20261221.tmp"};
  for (const std::string& name : left) PutFile(name, "left over");
  for (const std::string& name : kept) PutFile(name, "kept");
  HostHandle h = NoHostHandle;
  ASSERT_EQ(g_host.replaceBegin(P("callers.log"), &h), 0);
  EXPECT_EQ(WriteThroughHost(h, "new"), 0);
  ASSERT_EQ(g_host.replaceCommit(h), 0);
  Names want = kept;
  want.push_back("CALLERS.LOG");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ListDirectory("."), want);
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "new");
}

// Run by a member of the old file's group who is not its owner (the board's
// user owns the log), the new file keeps that group and the mode; only root
// could keep the owner too.
TEST_F(FilesPosix, ReplaceKeepsTheGroupForAGroupMember) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up another user's file";
  ASSERT_EQ(chmod(".", 0777), 0);
  PutFile("CALLERS.LOG", "old log", 0664);
  ASSERT_EQ(chown("CALLERS.LOG", 4321, 100), 0);
  EXPECT_EXIT(
      {
        const gid_t groups[] = {100};
        if (setgroups(1, groups) != 0 || setgid(5555) != 0 || setuid(5555) != 0) _exit(10);
        HostHandle h = NoHostHandle;
        if (g_host.replaceBegin(P("callers.log"), &h) != 0) _exit(11);
        if (WriteThroughHost(h, "new log") != 0) _exit(12);
        _exit(g_host.replaceCommit(h) == 0 ? 0 : 13);
      },
      ::testing::ExitedWithCode(0), "");
  struct stat st;
  ASSERT_EQ(stat("CALLERS.LOG", &st), 0);
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "new log");
  EXPECT_EQ(st.st_uid, 5555u);
  EXPECT_EQ(st.st_gid, 100u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(FilesPosix, AbandonWorksFromASignalHandler) {
  PutFile("CALLERS.LOG", "old log");
  EXPECT_EXIT(
      {
        HostHandle h = NoHostHandle;
        if (g_host.replaceBegin(P("callers.log"), &h) != 0) _exit(1);
        if (WriteThroughHost(h, "half") != 0) _exit(2);
        signal(SIGTERM, [](int) {
          PosixAbandonUnfinishedFiles();
          _exit(7);
        });
        raise(SIGTERM);
        _exit(3);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(ListDirectory("."), Names{"CALLERS.LOG"});
  EXPECT_EQ(FileBytes("CALLERS.LOG"), "old log");
}

}  // namespace

// The text-file rules on real files: what the board (CR LF), an old editor
// (CR alone) and a Linux editor (LF alone) write, byte 26 as the end.
TEST_F(FilesPosix, TextLinesOfRealFiles) {
  struct Case {
    const char* content;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"abc\ndef\n", {"abc", "def"}},
      {"a\nb\r\nc\r\n", {"a", "b", "c"}},  // first line end a lone LF: LF lines
      {"a\r\nb\nc\r\n", {"a", "b\nc"}},    // first line end CR LF: a lone LF is a byte
      {"abc\r\n\x1a"
       "def\r\n",
       {"abc"}},  // byte 26 ends the file
      {"last line without an end", {"last line without an end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    PutFile("TEXT.TXT", c.content);
    TextFile f;
    OpenTextForReading(f, Text("text.txt"));
    std::vector<std::string> got;
    while (!AtFileEnd(f)) {
      Str line = ReadText(f, 255);
      SkipLine(f);
      got.emplace_back(reinterpret_cast<const char*>(line.ch), line.len);
    }
    EXPECT_EQ(Length(ReadText(f, 255)), 0);  // past the end: empty, no error
    CloseFile(f);
    EXPECT_EQ(got, c.lines);
  }
}
