// The actual timesheet step of a large table drawn by the update window against the same
// step drawn by the console face (into a file), in interleaved rounds of one run:
//   window_bench [--records N] [--dir D]   (default 1,000,000 records in the temporary folder)
// Rounds: TOVIN_BENCH_ROUNDS (default 5) of each face. Prints the medians, the ratio window /
// console (goal at most 1.05), the progress bar's repaints per second during the window's
// pass (goal at least 10), and, in one more window pass, the time from a synthetic click on
// Cancel to the question box on the display (goal at most 100 ms). The platform's part
// (the face, the click, Enter on the box) is in window_bench_input.h; on Linux it runs
// itself again under scripts/with-display.sh without a display, on Windows (under Wine)
// `make bench-windows` gives it one.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_bench_input.h"

#include "bench/bench_util.h"
#include "bench/old_timesheets.h"
#include "engine/table.h"
#include "platform/fs.h"
#include "platform/late_close.h"
#include "platform/winsys.h"
#include "shared/paths.h"
#include "update/schema/previous.h"
#include "update/tables/rebuild.h"
#include "update/ui/console_view.h"
#include "update/window/app.h"
#include "update/window/update_dialog.h"
#include "update/window/update_steps.h"

namespace tovin {
namespace {

using bench::Now;

void Nap(double millis) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(millis));
}

[[noreturn]] void Die(const std::string& what) { bench::Die("window_bench", what); }

const char kCaption[] = "Kelvora Tovin (CCMS) Data Update";

FolderStep ActualTimesheetStep(const UpdateSteps& steps) {
  for (const NamedFolderStep& s : steps.folder_steps)
    if (s.name == "UpdateActualTimesheetFile") return s.run;
  Die("the release has no actual timesheet step");
}

// The step over a fresh copy of the table in work, with view drawing its progress. Returns
// the step's seconds; cpu gets its processor seconds (this process only).
// stepping (may be null) is true while the step itself runs, not the copy and settling
// before it: the clicks measure the step's answer to a click.
double RunStep(UpdateView& view, FileSystem& fs, const std::string& dir, const std::string& work,
               uint64_t bytes, double& cpu, std::atomic<bool>* stepping = nullptr) {
  std::string msg;
  for (const char* name : {"ActualTs.adt", "ActualTs.adm"})
    if (const auto s = bench::PlainCopy(KW_FullPath(dir, name), KW_FullPath(work, name)); !s.ok())
      Die(s.text());
  UpdateEnv env;
  env.fs = &fs;
  env.steps = ReleaseUpdateSteps();
  CM_App app(view, env);
  UpdateDialog dialog(app, view, env);
  TableEngine* engine = dialog.Tables().Engine();
  if (!engine || !engine->AdsConnectToServer(work, "L", 0, msg)) Die("cannot connect: " + msg);
  dialog.ShowFolderStatusControls(true);
  dialog.ShowFileStatusControls(true);
  bench::Settle(bytes + bytes / 3);
  const double c0 = bench::ProcessSeconds();
  const double t0 = Now();
  if (stepping) *stepping = true;
  const bool ok = ActualTimesheetStep(env.steps)(dialog, work, msg);
  if (stepping) *stepping = false;
  const double s = Now() - t0;
  cpu = bench::ProcessSeconds() - c0;
  engine->AdsDisconnectConnection();
  if (!ok) Die(msg);
  for (const char* name : {"ActualTs.adt", "ActualTs.adm"})
    if (fs.FileExists(KW_FullPath(work, name)))
      if (const auto s = fs.Erase(KW_FullPath(work, name)); !s.ok()) Die(s.text());
  return s;
}

// The window shown, the step run from its start timer, the window ended after it. Cancel
// asks the controller's question, as during the data folders; No lets the step go on.
class WindowPass : public UpdateEvents {
 public:
  WindowPass(WindowFace& face, std::function<double()> step)
      : face_(face), step_(std::move(step)) {}
  double Run() {
    face_.View().SetCaption(kCaption);
    face_.View().StartTimer(1);
    face_.View().RunModal(*this);
    return seconds_;
  }
  void OnShowWindow() override {
    int x, y, w, h;
    if (face_.ControlScreenRect(kIdCancelButton, x, y, w, h)) {
      cancel_x = x + w / 2;
      cancel_y = y + h / 2;
    }
  }
  void OnTimer() override {
    running = true;
    seconds_ = step_();
    running = false;
    face_.View().EndModal(0);
  }
  void OnUpdateButton() override {}
  void OnCancelButton() override {
    handler_at = Now();
    face_.View().YesNoBox(kCaption,
                          "The update program will stop as soon as the current Folder is "
                          "completed.\n\nAre you sure you want to cancel the update?");
  }
  void OnCloseBox() override { OnCancelButton(); }

  std::atomic<int> cancel_x{-1}, cancel_y{-1};
  std::atomic<bool> running{false};
  std::atomic<double> handler_at{0};

 private:
  WindowFace& face_;
  std::function<double()> step_;
  double seconds_ = 0;
};

int CaptionWindows(WindowSystem& ws) {
  std::vector<WindowInfo> list;
  if (!ws.TopLevelWindows(list)) return -1;
  int n = 0;
  for (const WindowInfo& w : list) n += w.title == kCaption;
  return n;
}

// From another thread while the pass runs: clicks on Cancel, times until the question box
// is on the display, answers No with Enter, again until the step ends.
// Each click gives (click to box, handler to box).
std::vector<std::pair<double, double>> ClickCancel(WindowPass& pass,
                                                   const std::atomic<bool>& stepping) {
  std::vector<std::pair<double, double>> times;
  std::string msg;
  std::unique_ptr<WindowSystem> ws = OpenWindowSystem(msg);
  if (!ws) return times;
  for (const double start = Now(); !stepping && Now() - start < 120;) Nap(1);
  Nap(200);
  while (stepping && times.size() < 8) {
    const double t0 = Now();
    if (!bench::ClickAt(pass.cancel_x, pass.cancel_y)) break;
    while (CaptionWindows(*ws) < 2 && Now() - t0 < 5) Nap(0.5);
    if (CaptionWindows(*ws) < 2) break;
    const double seen = Now();
    times.emplace_back(seen - t0, seen - pass.handler_at);
    bench::PressEnterOnNewest(kCaption);
    while (CaptionWindows(*ws) >= 2 && Now() - t0 < 10) Nap(2);
    Nap(150 + 37 * times.size() % 110);  // not in step with the step's phases
  }
  return times;
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  bench::MakeSureOfADisplay(argc, argv);
  uint32_t records = 1000000;
  std::error_code no_temp;
  std::string dir = std::filesystem::temp_directory_path(no_temp).string();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--records" && i + 1 < argc) records = uint32_t(std::atol(argv[++i]));
    else if (arg == "--dir" && i + 1 < argc) dir = argv[++i];
    else Die("usage: window_bench [--records N] [--dir D]");
  }
  std::string msg;
  std::unique_ptr<WindowFace> face = bench::OpenBenchFace(msg);
  if (!face) Die("no window: " + msg);

  dir = KW_FullPath(dir, "tovin_window_bench_" + std::to_string(long(Now() * 1000) % 100000000));
  const std::string work = KW_FullPath(dir, "work");
  FileSystem& fs = *FileSystem::Default();
  for (const std::string& folder : {dir, work})
    if (const auto s = fs.MakeDir(folder); !s.ok()) Die(s.text());
  std::printf("window_bench: %u actual timesheets in the previous layout, in %s\n", records,
              dir.c_str());
  if (!bench::MakeOldActualTimesheets(fs, KW_FullPath(dir, "ActualTs.adt"), records))
    Die("cannot make the table");
  uint64_t size = 0, memo = 0;
  fs.FileSize(KW_FullPath(dir, "ActualTs.adt"), size);
  fs.FileSize(KW_FullPath(dir, "ActualTs.adm"), memo);

  const std::string load_before = bench::LoadAverages();
  std::vector<double> console, window, repaints, console_cpu, window_cpu;
  // Each round runs both faces, which one first alternating: the first pass of a round
  // meets a colder disk and memory.
  for (int round = 0; round < 2 * bench::Rounds(); ++round) {
    if ((round % 2 == 0) == (round / 2 % 2 == 0)) {
      std::unique_ptr<FILE, int (*)(FILE*)> log(
          std::fopen(KW_FullPath(dir, "console.txt").c_str(), "w"), &std::fclose);
      if (!log) Die("cannot write the console log");
      ConsoleView view(stdin, log.get(), 0);
      double cpu = 0;
      console.push_back(RunStep(view, fs, dir, work, size + memo, cpu));
      console_cpu.push_back(cpu);
      continue;
    }
    const long draws = face->ProgressDraws();
    double cpu = 0;
    WindowPass pass(*face, [&] { return RunStep(face->View(), fs, dir, work, size + memo, cpu); });
    const double s = pass.Run();
    window.push_back(s);
    window_cpu.push_back(cpu);
    repaints.push_back((face->ProgressDraws() - draws) / s);
  }
  // More window passes, with clicks on Cancel (not in the timed figures).
  std::vector<double> clicks, face_part;
  for (int round = 0; round < 3; ++round) {
    double cpu = 0;
    std::atomic<bool> stepping{false};
    WindowPass pass(
        *face, [&] { return RunStep(face->View(), fs, dir, work, size + memo, cpu, &stepping); });
    std::vector<std::pair<double, double>> some;
    std::thread clicker([&] { some = ClickCancel(pass, stepping); });
    pass.Run();
    clicker.join();
    for (const auto& c : some) {
      clicks.push_back(c.first);
      face_part.push_back(c.second);
    }
  }

  std::printf("  medians of %d rounds, (fastest .. slowest); load average %s before, %s after\n",
              bench::Rounds(), load_before.c_str(), bench::LoadAverages().c_str());
  std::printf("  step, console face (into a file)    %8.2f s  %s\n", bench::Median(console),
              bench::Spread(console).c_str());
  std::printf("  step, window face                   %8.2f s  %s\n", bench::Median(window),
              bench::Spread(window).c_str());
  std::printf("  window / console                  %s  (goal: at most 1.05)\n",
              bench::Ratio(window, console).c_str());
  std::printf("  processor time, console / window    %8.2f s / %.2f s  (ratio %.2f)\n",
              bench::Median(console_cpu), bench::Median(window_cpu),
              bench::Median(window_cpu) / bench::Median(console_cpu));
  std::printf("  progress repaints per second        %8.1f  %s  (goal: at least 10)\n",
              bench::Median(repaints), bench::Spread(repaints).c_str());
  if (clicks.empty()) {
    std::printf("  click on Cancel to question box     (not measured: no click reached the box)\n");
  } else {
    for (double& c : clicks) c *= 1000;
    size_t fast = 0;
    for (double c : clicks) fast += c <= 100;
    std::printf(
        "  click on Cancel to question box     %8.1f ms median of %zu, slowest %.1f ms, "
        "%zu within 100 ms (goal: at most 100)\n",
        bench::Median(clicks), clicks.size(), *std::max_element(clicks.begin(), clicks.end()),
        fast);
    std::sort(clicks.begin(), clicks.end());
    std::printf("    each (ms):");
    for (double c : clicks) std::printf(" %.0f", c);
    std::printf(
        "\n    of which from the Cancel handler to the box on the display: %.1f ms median, "
        "%.1f ms slowest\n",
        bench::Median(face_part) * 1000,
        *std::max_element(face_part.begin(), face_part.end()) * 1000);
    std::printf(
        "    (clicks land only while the step runs, not while the benchmark copies "
        "the table)\n");
  }
  std::error_code gone;
  // Removed tables still being let go of are gone first: a listing must not meet them.
  WaitLateCloses();
  std::filesystem::remove_all(dir, gone);
  face.reset();
  return 0;
}
