// The whole update, end to end: "TovinUpd --console AUTO" over a generated installation of
// the previous release, against a plain copy of the installation's data folder with a sync.
//   update_run_bench [--folders N] [--records N] [--dir D]
// (default 2 data folders of 200,000 timesheets each, in $TMPDIR). The installation is made
// once by tovin-mkinstall; each round copies it for the program (not timed), then times the
// plain copy of its "Dat" folder and the program's run over its own copy, interleaved
// (TOVIN_BENCH_ROUNDS, default 5). Prints medians and fastest rounds, the program's processor
// time and the ratio to the plain copy.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/fs.h"
#include "shared/paths.h"

namespace tovin {
namespace {

void Die(const std::string& what) { bench::Die("update_run_bench", what); }

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Every file below from, copied plainly (and synced) to the same place below to.
uint64_t CopyTree(const std::string& from, const std::string& to) {
  FileSystem& fs = *FileSystem::Default();
  if (!fs.DirExists(to))
    if (Status s = fs.MakeDir(to); !s.ok()) Die(s.text());
  ListOptions all;
  all.include_dirs = true;
  uint64_t bytes = 0;
  for (const DirEntry& e : fs.List(from, "*", all)) {
    const std::string a = KW_FullPath(from, e.name), b = KW_FullPath(to, e.name);
    if (e.is_dir) {
      bytes += CopyTree(a, b);
    } else {
      if (Status s = bench::PlainCopy(a, b); !s.ok()) Die(s.text());
      bytes += e.size;
    }
  }
  if (Status s = fs.SyncDir(to); !s.ok()) Die(s.text());
  return bytes;
}

uint64_t TreeBytes(const std::string& dir) {
  uint64_t bytes = 0;
  ListOptions all;
  all.include_dirs = true;
  for (const DirEntry& e : FileSystem::Default()->List(dir, "*", all))
    bytes += e.is_dir ? TreeBytes(KW_FullPath(dir, e.name)) : e.size;
  return bytes;
}

// Runs the program over the installation at root; its seconds and processor time.
void RunProgram(const std::string& root, double& seconds, double& user, double& system) {
  const std::string registry = "TOVIN_REGISTRY=" + KW_FullPath(root, "registry.reg");
  const std::string out = KW_FullPath(root, "console.txt");
  const double t0 = bench::Now();
  const pid_t child = fork();
  if (child == 0) {
    putenv(const_cast<char*>(registry.c_str()));
    const int in = open("/dev/null", O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT, 0644);
    dup2(in, 0), dup2(o, 1), dup2(o, 2);
    execl(TOVIN_UPD, TOVIN_UPD, "--console", "AUTO", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage u{};
  if (child < 0 || wait4(child, &status, 0, &u) != child) Die("cannot run " TOVIN_UPD);
  seconds = bench::Now() - t0;
  user = u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6;
  system = u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("the update failed; see " + out);
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  int folders = 2;
  long records = 200000;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folders" && i + 1 < argc) folders = std::atoi(argv[++i]);
    else if (arg == "--records" && i + 1 < argc) records = std::atol(argv[++i]);
    else if (arg == "--dir" && i + 1 < argc) dir = argv[++i];
    else Die("usage: update_run_bench [--folders N] [--records N] [--dir D]");
  }
  dir = KW_FullPath(dir, "tovin_update_run_bench_" + std::to_string(getpid()));
  const std::string base = KW_FullPath(dir, "base"), run = KW_FullPath(dir, "run"),
                    copy = KW_FullPath(dir, "copy");
  std::printf("update_run_bench: %d data folders of %ld timesheets, in %s\n", folders, records,
              dir.c_str());
  std::fflush(stdout);
  if (Shell("mkdir -p '" + dir + "' && " TOVIN_MKINSTALL " '" + base + "' --folders " +
            std::to_string(folders) + " --records " + std::to_string(records) + " >/dev/null") != 0)
    Die("tovin-mkinstall failed");
  const uint64_t bytes = TreeBytes(KW_FullPath(base, "Dat"));

  // Medians of a few more rounds than the other benchmarks take: both sides are short, and
  // a busy host moves a single round by half its time.
  const int rounds = bench::Rounds(9);
  std::vector<double> copy_s, run_s, run_user, run_system;
  const double stolen = bench::StolenSeconds(), began = bench::Now();
  for (int round = 0; round < rounds; ++round) {
    // The program's own copy, its registry naming it (not timed).
    if (Shell("rm -rf '" + run + "' '" + copy + "' && cp -a '" + base + "' '" + run +
              "' && sed -i 's|" + base + "|" + run + "|' '" + run + "/registry.reg'") != 0)
      Die("cannot copy the installation");
    bench::Settle(bytes);
    double t0 = bench::Now();
    CopyTree(KW_FullPath(base, "Dat"), copy);
    copy_s.push_back(bench::Now() - t0);

    bench::Settle(bytes + bytes / 3);
    double s = 0, u = 0, sy = 0;
    RunProgram(run, s, u, sy);
    run_s.push_back(s);
    run_user.push_back(u);
    run_system.push_back(sy);
  }

  const double steal = (bench::StolenSeconds() - stolen) / (bench::Now() - began);
  std::printf("data folder %.1f MB\n", bytes / 1e6);
  std::printf(
      "  medians of %d rounds, (fastest .. slowest); the host took %.0f%% of a processor"
      " meanwhile\n",
      rounds, steal * 100);
  std::printf("  plain copy of \"Dat\", synced          %8.2f s  %s\n", bench::Median(copy_s),
              bench::Spread(copy_s).c_str());
  std::printf("  TovinUpd --console AUTO             %8.2f s  %s\n", bench::Median(run_s),
              bench::Spread(run_s).c_str());
  std::printf("    processor time of the run         %6.2f s user, %.2f s system\n",
              bench::Median(run_user), bench::Median(run_system));
  std::printf("  update / plain copy               %s  (goal: at most 1.5)\n",
              bench::Ratio(run_s, copy_s).c_str());
  Shell("rm -rf '" + dir + "'");
  return 0;
}
