// The whole update, end to end: "TovinUpd --console AUTO" over a generated installation of
// the previous release, against a plain copy of the installation's data folder with a sync.
//   update_run_bench [--folders N] [--records N] [--dir D] [--windows BUILD]
// (default 2 data folders of 200,000 timesheets each, in $TMPDIR). The installation is made
// once by tovin-mkinstall; each round copies it for the program (not timed), then times the
// plain copy of its "Dat" folder and the program's run over its own copy, interleaved
// (TOVIN_BENCH_ROUNDS, default 9). Prints medians and fastest rounds, the program's processor
// time and the ratio to the plain copy.
// --windows BUILD: each round also times the Windows build of the cross build BUILD under
// Wine ("TovinUpd.com --console AUTO", Wine's own process start included; its registry is
// a file, so nothing is imported) and Wine's "xcopy /E" of the "Dat" folder with a sync of
// every file it wrote, all four in an order that turns with the rounds. A Wine program
// stays up meanwhile, so that no round pays for starting Wine's server.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The Linux path as Wine names it (drive Z: is the root).
std::string WinePath(const std::string& path) {
  std::string p = "Z:" + path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Runs a Windows program (a path, or a program of Wine's own such as "xcopy") under Wine in
// the prefix of the cross build, its output into out; its seconds. Dies when it fails.
double RunWine(const std::string& build, const std::vector<std::string>& args,
               const std::string& registry, const std::string& out) {
  const std::string script = TOVIN_SOURCE_DIR "/scripts/wine-run.sh";
  const std::string prefix = "TOVIN_WINEPREFIX=" + build + "/wine";
  const std::string reg = "TOVIN_REGISTRY=" + registry;
  const double t0 = bench::Now();
  const pid_t child = fork();
  if (child == 0) {
    putenv(const_cast<char*>(prefix.c_str()));
    if (!registry.empty()) putenv(const_cast<char*>(reg.c_str()));
    const int in = open("/dev/null", O_RDONLY),
              o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0), dup2(o, 1), dup2(o, 2);
    std::vector<char*> argv{const_cast<char*>(script.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(script.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) Die("cannot run " + script);
  const double seconds = bench::Now() - t0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Die(args[0] + " failed under Wine; see " + out);
  return seconds;
}

// The shell command that points the registry file of the installation at root to root as
// Wine names it (its data path in the file's own spelling: backslashes doubled).
std::string PointRegistryAt(const std::string& root) {
  std::string data_path;
  for (char c : WinePath(root))
    data_path += c == '\\' ? std::string("\\\\\\\\") : std::string(1, c);
  return "sed -i 's|^\"DataPath\"=.*|\"DataPath\"=\"" + data_path + "\"|' '" + root +
         "/registry.reg'";
}

// Every file below dir and dir's folders made durable, as the plain copy makes its own.
void SyncTree(const std::string& dir) {
  FileSystem& fs = *FileSystem::Default();
  ListOptions all;
  all.include_dirs = true;
  for (const DirEntry& e : fs.List(dir, "*", all)) {
    const std::string path = KW_FullPath(dir, e.name);
    if (e.is_dir) {
      SyncTree(path);
      continue;
    }
    std::unique_ptr<File> f;
    Status s = fs.Open(path, OpenMode::kReadWrite, Share::kAny, f);
    if (s.ok()) s = f->Close();
    if (!s.ok()) Die(s.text());
  }
  if (Status s = fs.SyncDir(dir); !s.ok()) Die(s.text());
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  int folders = 2;
  long records = 200000;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp", windows;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folders" && i + 1 < argc) folders = std::atoi(argv[++i]);
    else if (arg == "--records" && i + 1 < argc) records = std::atol(argv[++i]);
    else if (arg == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (arg == "--windows" && i + 1 < argc) windows = argv[++i];
    else Die("usage: update_run_bench [--folders N] [--records N] [--dir D] [--windows BUILD]");
  }
  dir = KW_FullPath(dir, "tovin_update_run_bench_" + std::to_string(getpid()));
  const std::string base = KW_FullPath(dir, "base"), run = KW_FullPath(dir, "run"),
                    copy = KW_FullPath(dir, "copy"), wrun = KW_FullPath(dir, "wrun"),
                    xcopy = KW_FullPath(dir, "xcopy");
  std::printf("update_run_bench: %d data folders of %ld timesheets, in %s\n", folders, records,
              dir.c_str());
  std::fflush(stdout);
  if (Shell("mkdir -p '" + dir + "' && " TOVIN_MKINSTALL " '" + base + "' --folders " +
            std::to_string(folders) + " --records " + std::to_string(records) + " >/dev/null") != 0)
    Die("tovin-mkinstall failed");
  const uint64_t bytes = TreeBytes(KW_FullPath(base, "Dat"));
  // Wine's server, its services and its desktop process start with the first program (the
  // desktop with the first that looks at windows, as the update does for another copy of
  // itself) and end a few seconds after the last: a program held open meanwhile keeps them
  // up, as on a Windows that is running, and an update of a small installation, not timed,
  // starts them.
  FILE* keeper = nullptr;
  if (!windows.empty()) {
    const std::string hold = "TOVIN_WINEPREFIX='" + windows +
                             "/wine' '" TOVIN_SOURCE_DIR "/scripts/wine-run.sh' '" + windows +
                             "/bin/update_bench.exe' --hold >/dev/null 2>&1";
    keeper = popen(hold.c_str(), "w");
    const std::string warm = KW_FullPath(dir, "warm");
    if (Shell(TOVIN_MKINSTALL " '" + warm + "' --folders 1 --records 100 >/dev/null && " +
              PointRegistryAt(warm)) != 0)
      Die("cannot make the small installation");
    RunWine(windows, {windows + "/bin/TovinUpd.com", "--console", "AUTO"},
            WinePath(KW_FullPath(warm, "registry.reg")), KW_FullPath(warm, "console.txt"));
  }

  // Medians of a few more rounds than the other benchmarks take: both sides are short, and
  // a busy host moves a single round by half its time.
  const int rounds = bench::Rounds(9);
  std::vector<double> copy_s, run_s, run_user, run_system, wine_s, xcopy_s;
  // The pieces of a round. Each prepares what it needs untimed, then times itself.
  const std::vector<std::function<void()>> pieces = {
      [&] {
        Shell("rm -rf '" + copy + "'");
        bench::Settle(bytes);
        const double t0 = bench::Now();
        CopyTree(KW_FullPath(base, "Dat"), copy);
        copy_s.push_back(bench::Now() - t0);
      },
      [&] {
        // The program's own copy, its registry naming it (not timed).
        if (Shell("rm -rf '" + run + "' && cp -a '" + base + "' '" + run + "' && sed -i 's|" +
                  base + "|" + run + "|' '" + run + "/registry.reg'") != 0)
          Die("cannot copy the installation");
        bench::Settle(bytes + bytes / 3);
        double s = 0, u = 0, sy = 0;
        RunProgram(run, s, u, sy);
        run_s.push_back(s);
        run_user.push_back(u);
        run_system.push_back(sy);
      },
      [&] {
        if (Shell("rm -rf '" + wrun + "' && cp -a '" + base + "' '" + wrun + "' && " +
                  PointRegistryAt(wrun)) != 0)
          Die("cannot copy the installation");
        bench::Settle(bytes + bytes / 3);
        wine_s.push_back(RunWine(windows, {windows + "/bin/TovinUpd.com", "--console", "AUTO"},
                                 WinePath(KW_FullPath(wrun, "registry.reg")),
                                 KW_FullPath(wrun, "console.txt")));
      },
      [&] {
        Shell("rm -rf '" + xcopy + "'");
        bench::Settle(bytes);
        const double t0 = bench::Now();
        RunWine(
            windows,
            {"xcopy", WinePath(KW_FullPath(base, "Dat")), WinePath(xcopy), "/E", "/I", "/Q", "/Y"},
            "", KW_FullPath(dir, "xcopy.txt"));
        SyncTree(xcopy);
        xcopy_s.push_back(bench::Now() - t0);
      }};
  const size_t n = windows.empty() ? 2 : pieces.size();
  const std::string load_before = bench::LoadAverages();
  const double stolen = bench::StolenSeconds(), began = bench::Now();
  for (int round = 0; round < rounds; ++round) {
    // Each piece goes first in turn: the first of a round meets a colder disk and memory.
    for (size_t i = 0; i < n; ++i) pieces[(round + i) % n]();
  }
  const double steal = (bench::StolenSeconds() - stolen) / (bench::Now() - began);
  if (keeper) pclose(keeper);

  std::printf("data folder %.1f MB\n", bytes / 1e6);
  std::printf(
      "  medians of %d rounds, (fastest .. slowest); the host took %.0f%% of a processor"
      " meanwhile;\n  load average %s before, %s after\n",
      rounds, steal * 100, load_before.c_str(), bench::LoadAverages().c_str());
  std::printf("  plain copy of \"Dat\", synced          %8.2f s  %s\n", bench::Median(copy_s),
              bench::Spread(copy_s).c_str());
  std::printf("  TovinUpd --console AUTO             %8.2f s  %s\n", bench::Median(run_s),
              bench::Spread(run_s).c_str());
  std::printf("    processor time of the run         %6.2f s user, %.2f s system\n",
              bench::Median(run_user), bench::Median(run_system));
  std::printf("  update / plain copy               %s  (goal: at most 1.5)\n",
              bench::Ratio(run_s, copy_s).c_str());
  if (!windows.empty()) {
    std::printf("  The Windows build under Wine, in the same rounds:\n");
    std::printf("  Wine's xcopy /E of \"Dat\", synced    %8.2f s  %s\n", bench::Median(xcopy_s),
                bench::Spread(xcopy_s).c_str());
    std::printf("  TovinUpd.com --console AUTO         %8.2f s  %s\n", bench::Median(wine_s),
                bench::Spread(wine_s).c_str());
    std::printf("  Wine / Linux                      %s  (goal: at most 1.5)\n",
                bench::Ratio(wine_s, run_s).c_str());
    std::printf("  Wine / Wine's xcopy               %s  (goal: at most 1.5)\n",
                bench::Ratio(wine_s, xcopy_s).c_str());
  }
  Shell("rm -rf '" + dir + "'");
  return 0;
}
