// A test run twice: on the in-memory file system (GetParam() true) and on the real one in a
// fresh temporary folder, so a case that passes on the fake is known to hold on disk too.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fs.h"
#include "platform/memfs.h"
#include "temp_dir.h"

namespace tovin {

class BothFsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      fs_ = &mem_;
      dir_ = "/d";
      mem_.AddDir(dir_);
    } else {
      fs_ = FileSystem::Default();
      dir_ = MakeTempDir("tovin_test_");
      ASSERT_FALSE(dir_.empty());
    }
  }
  void TearDown() override {
    if (!GetParam()) RemoveTree(dir_);
  }
  // The real file system on Windows: its share modes refuse every other open of a file
  // held exclusively, a look without a lock included.
  bool RealOnWindows() const {
#ifdef _WIN32
    return !GetParam();
#else
    return false;
#endif
  }
  MemFileSystem mem_;
  FileSystem* fs_ = nullptr;
  std::string dir_;
};

}  // namespace tovin
