// The one way tests change the host table: while a HostPatch lives, a test
// may replace any entries of g_host (by hand or through the installers of
// test_host.h and memory_files.h); when it goes, the whole table is as it was
// when it was made. Patches nest.
#pragma once

#include <gtest/gtest.h>

#include "host.h"

class HostPatch {
 public:
  HostPatch() : kept_(g_host) {}
  ~HostPatch() { g_host = kept_; }
  HostPatch(const HostPatch&) = delete;
  HostPatch& operator=(const HostPatch&) = delete;

 private:
  Host kept_;
};

/// A test that patches the host table: it is put back after each test.
class HostPatchTest : public ::testing::Test {
 private:
  HostPatch patch_;
};
