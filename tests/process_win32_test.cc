// WinExec on Windows (under Wine in the cross build): its codes, and the command line the
// started program receives. The stub main program beside this test serves as the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "platform/process.h"

namespace tovin {
namespace {

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }

std::string ThisFolder() {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return Folder(self);
}

std::string ReadAll(const std::string& file) {
  std::stringstream got;
  got << std::ifstream(file, std::ios::binary).rdbuf();
  return got.str();
}

// Waits (within a bound, so a broken run fails rather than hangs) for file to hold text.
bool Holds(const std::string& file, const std::string& text) {
  for (int i = 0; i < 500; ++i, Sleep(20))
    if (ReadAll(file).find(text) != std::string::npos) return true;
  return false;
}

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    // A folder of each test's own: a stub still ending under load may keep the last one's.
    static int n = 0;
    dir_ = std::string(temp) + "process_test." + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(++n) + "\\";
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
    stub_ = ThisFolder() + "stub_main_program.exe";
    SetEnvironmentVariableA("STUB_NO_WINDOW", "1");
    SetEnvironmentVariableA("STUB_LIFETIME_MS", "0");
  }
  void TearDown() override {
    // Let the started stubs finish before their folder goes.
    Sleep(300);
    for (const std::string& f : made_) DeleteFileA(f.c_str());
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) RemoveDirectoryA(it->c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::string Copy(const std::string& name) {
    const std::string path = dir_ + name;
    EXPECT_TRUE(CopyFileA(stub_.c_str(), path.c_str(), FALSE)) << path;
    made_.push_back(path);
    return path;
  }
  std::string Dir(const std::string& name) {
    const std::string path = dir_ + name;
    EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    dirs_.push_back(path);
    return path + "\\";
  }
  std::string File(const std::string& name, const std::string& content) {
    const std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << content;
    made_.push_back(path);
    return path;
  }
  void RecordInto(const std::string& file) {
    made_.push_back(file);
    SetEnvironmentVariableA("STUB_RECORD", file.c_str());
  }
  std::string dir_, stub_;
  std::vector<std::string> made_, dirs_;
};

// The arguments reach the program as one command line, split there at its blanks.
TEST_F(ProcessTest, StartsTheProgramWithTheArguments) {
  const std::string record = dir_ + "record";
  RecordInto(record);
  int64_t pid = 7;
  EXPECT_EQ(ProcessLauncher::Default()->Start(Copy("Tovin7.EXE"), {"a", "b", "c"}, pid),
            kExecStarted);
  EXPECT_EQ(pid, 0) << "WinExec gives no process id";
  EXPECT_TRUE(Holds(record, "start\ta\tb\tc\n")) << ReadAll(record);
}

// Unquoted, "...\Tovin Dir\Tovin7.EXE x" would start "...\Tovin.exe" where one exists,
// which would then see the arguments "Dir\Tovin7.EXE" and "x".
TEST_F(ProcessTest, AFolderWithABlankStartsTheProgramInIt) {
  const std::string record = dir_ + "record";
  RecordInto(record);
  Dir("Tovin Dir");
  const std::string program = Copy("Tovin Dir\\Tovin7.EXE");
  File("Tovin.exe", ReadAll(stub_));
  int64_t pid = 0;
  EXPECT_EQ(ProcessLauncher::Default()->Start(program, {"x"}, pid), kExecStarted);
  ASSERT_TRUE(Holds(record, "start"));
  Sleep(300);
  EXPECT_EQ(ReadAll(record), "start\tx\n");
}

TEST_F(ProcessTest, FailuresAreWinExecCodes) {
  static const struct {
    const char* name;
    const char* content;  // nullptr: no such file
    uint32_t code;
  } cases[] = {
      {"Missing.EXE", nullptr, kExecFileNotFound},
      {"Garbage.EXE", "MZ not a program at all", kExecBadFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.content ? File(c.name, c.content) : dir_ + c.name;
    int64_t pid = 7;
    EXPECT_EQ(ProcessLauncher::Default()->Start(path, {"a"}, pid), c.code);
    EXPECT_EQ(pid, 0);
  }
}

}  // namespace
}  // namespace tovin
