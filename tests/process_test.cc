/*
 * Runs the POSIX ProcessLauncher on scripts written into a fresh temporary folder for each test.
 * One test checks that arguments arrive unchanged, including empty ones and ones holding blanks,
 * quotes and backslashes. The other checks that each failure maps to a WinExec-style code and
 * leaves the process id at 0.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tovin {
namespace {

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array.
    char dir[] = "/tmp/process_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override { system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Make(const std::string& name, const std::string& content, mode_t mode) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, before chmod.
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), mode);
    return path;
  }
  std::string dir_;
};

TEST_F(ProcessTest, PassesTheArgumentsAsGiven) {
  const std::string out = dir_ + "/out";
  const std::string script =
      Make("args.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + out + "'\n", 0755);
  int64_t pid = 0;
  ASSERT_EQ(ProcessLauncher::Default()->Start(script, {"a", "b c", "", "d\\\"e"}, pid),
            kExecStarted);
  ASSERT_GT(pid, 0);
  int status = 0;
  // Start only launches the child, so the test reaps it itself.
  ASSERT_EQ(waitpid(pid_t(pid), &status, 0), pid_t(pid));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  EXPECT_EQ(got.str(), "[a]\n[b c]\n[]\n[d\\\"e]\n");
}

TEST_F(ProcessTest, FailuresAreWinExecCodes) {
  static const struct {
    const char* name;
    const char* content;  // nullptr: no such file
    mode_t mode;
    uint32_t code;
  } cases[] = {
      {"missing", nullptr, 0, kExecFileNotFound},
      {"not-executable", "#!/bin/sh\n", 0644, kExecAccessDenied},
      {"garbage", "\x7f\x01\x02 not a program", 0755, kExecBadFormat},
      {"file/below-a-file", nullptr, 0, kExecPathNotFound},
  };
  Make("file", "x", 0644);
  for (const auto& c : cases) {
    std::string path = dir_ + "/" + c.name;
    if (c.content) Make(c.name, c.content, c.mode);
    // Starting at 7 shows that Start sets the id to 0 on failure.
    int64_t pid = 7;
    EXPECT_EQ(ProcessLauncher::Default()->Start(path, {}, pid), c.code) << c.name;
    EXPECT_EQ(pid, 0) << c.name;
  }
  int64_t pid = 0;
  EXPECT_EQ(ProcessLauncher::Default()->Start(dir_, {}, pid), kExecAccessDenied) << "a directory";
}

}  // namespace
}  // namespace tovin
