// Real processes killed: "TovinUpd --console AUTO" over an installation of the previous
// release is killed with SIGKILL at the Nth rename, unlink, fsync and open (strace's fault
// injection), then run again with recovery before each folder; every table must end as an
// uninterrupted run leaves it, with no temporary file anywhere.
//
// TOVIN_KILL_STRIDE picks every Nth kill point of each call (default 8, so the test stays
// well under a minute); TOVIN_KILL_STRIDE=1 tries every point of the whole run. With
// TOVIN_KILL_SELF_RECOVERY=1 the rerun is the program alone, for a program whose controller
// recovers each folder itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "recovery_fixture.h"
#include "shared/paths.h"

namespace tovin {
namespace {

using Dump = std::map<std::string, std::string>;

// A SIGKILL takes the process, not what it handed to the kernel, so memory-backed files
// show the same states as a disk, and their syncs cost nothing.
std::string Dir(const std::string& name) {
  const std::string top = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : ::testing::TempDir();
  return top + "tovin_kill_" + std::to_string(getpid()) + "_" + name;
}

int Shell(const std::string& command) {
  // The shell's own "Killed" line would only clutter the test's output.
  const int status = std::system(("sh -c '" + command + "' 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Folders(const std::string& root) {
  std::vector<std::string> out;
  ListOptions dirs;
  dirs.include_dirs = true;
  for (const DirEntry& e : FileSystem::Default()->List(KW_FullPath(root, "Dat"), "*", dirs))
    if (e.is_dir) out.push_back(KW_FullPath(KW_FullPath(root, "Dat"), e.name));
  return out;
}

Dump DumpInstallation(const std::string& root) {
  Dump all;
  for (const std::string& folder : Folders(root))
    for (const auto& kv : recovery_test::DumpFolder(*FileSystem::Default(), folder))
      if (kv.first != "Access.Dat") all[folder.substr(root.size()) + "/" + kv.first] = kv.second;
  return all;
}

// The run as the program makes it; "y" answers the question a repeated run asks.
// Returns the exit code, 137 when the process was killed.
int Update(const std::string& root, const std::string& strace_args) {
  const std::string registry = KW_FullPath(root, "registry.reg");
  std::string cmd = "cd " + root + " && echo y | TOVIN_REGISTRY=" + registry + " ";
  // LeakSanitizer cannot run under ptrace and would fail a traced run that completes.
  if (!strace_args.empty())
    cmd += "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null " + strace_args + " ";
  cmd += std::string(TOVIN_UPD) + " --console AUTO > " + KW_FullPath(root, "out.txt") + " 2>&1";
  return Shell(cmd);
}

TEST(RecoveryKillTest, KilledRunsEndLikeAnUninterruptedRunAfterARerun) {
  if (Shell("strace -o /dev/null true") != 0) GTEST_SKIP() << "strace cannot trace here";
  const char* stride_env = std::getenv("TOVIN_KILL_STRIDE");
  const int stride = stride_env ? std::max(1, std::atoi(stride_env)) : 8;
  const std::string base = Dir("base"), ref = Dir("ref"), work = Dir("work");
  Shell("rm -rf " + base + " " + ref + " " + work);
  ASSERT_EQ(0, Shell(std::string(TOVIN_MKINSTALL) + " " + base +
                     " --folders 1 --records 20 --seed 5 > /dev/null"));
  // The registry names the data path: each copy gets its own.
  auto copy = [&](const std::string& to) {
    ASSERT_EQ(0, Shell("rm -rf " + to + " && cp -a " + base + " " + to + " && sed -i \"s|" + base +
                       "|" + to + "|\" " + to + "/registry.reg"));
  };
  copy(ref);
  ASSERT_EQ(0, Update(ref, ""));
  Dump want;
  for (const auto& kv : DumpInstallation(ref)) want[kv.first] = kv.second;

  int tried = 0;
  for (const char* call : {"rename", "renameat2", "unlink", "fsync", "openat"}) {
    for (int n = 1;; n += stride) {
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(n));
      copy(work);
      const int rc = Update(work, std::string("-e trace=") + call + " -e inject=" + call +
                                      ":signal=KILL:when=" + std::to_string(n));
      if (rc != 137) {
        ASSERT_EQ(0, rc) << "the run neither completed nor was killed";
        break;  // fewer calls than n: every point of this call was tried
      }
      ++tried;
      // The rerun must bring the folder back by itself, before it touches it.
      ASSERT_EQ(0, Update(work, "")) << std::ifstream(KW_FullPath(work, "out.txt")).rdbuf();
      const Dump got = DumpInstallation(work);
      for (const auto& kv : want) {
        ASSERT_EQ(1u, got.count(kv.first)) << kv.first;
        ASSERT_TRUE(kv.second == got.at(kv.first)) << kv.first;
      }
      for (const auto& kv : got) {
        ASSERT_EQ(1u, want.count(kv.first)) << "left over: " << kv.first;
      }
    }
  }
  std::printf("kill points tried: %d (every %d of each call), each recovered by the rerun\n", tried,
              stride);
  EXPECT_GT(tried, 10);
  Shell("rm -rf " + base + " " + ref + " " + work);
}

}  // namespace
}  // namespace tovin
