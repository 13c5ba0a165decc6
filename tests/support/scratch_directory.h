// Real files for the tests of a host: a fresh scratch directory for each
// test, the current directory while the test runs and removed with all it
// holds after it, and the files in it written and read without the code
// under test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host.h"

class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Removes everything in the scratch directory; the directory stays.
  void EmptyScratchDirectory() const;

  /// The name of a file in the scratch directory, as an absolute path.
  std::string Native(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;  // absolute

 private:
  std::string oldCwd_;
};

/// Writes a file with content and then gives it the permission bits mode.
void PutFile(const std::string& path, const std::string& content, mode_t mode = 0644);
/// The bytes of a file; "<missing>" when there is none (a dangling link
/// too), "<directory>" for a directory.
std::string FileBytes(const std::string& path);
/// The names in a directory, sorted, without . and ..; "<no directory>" when
/// it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

/// Writes text through the host's write entry.
uint16_t WriteThroughHost(HostHandle h, const std::string& text);
