// wx_update_driver: what TovinUpd's windowed path does, for the window tests and by hand:
// opens the wx face, runs CM_App with the release's steps over the installation the
// registry names, and exits with its code (3: no display).
//   wx_update_driver [--slow-folder-ms N] [--fail-first-folder TEXT] [--list-probe FILE]
//                    [ARGS... | AUTO]
// --slow-folder-ms makes each data folder take at least N ms (pumping), so that a test has
// time to press keys during the folders. --fail-first-folder fails the first data folder's
// first step with TEXT as its message. --list-probe writes, while the result list is open,
// one line of JSON to FILE every 50 ms: {"list": [x, y, width, height] on the screen,
// "rows": [[x, y, width, height] on the screen, ...], "tip": the tooltip text of the list
// or a part of it, "" when none}.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>

#include <nlohmann/json.hpp>

#include "update/ui/wx/wx_face.h"
#include "update/window/app.h"
#include "update/window/update_dialog.h"
#include "update/window/update_steps.h"

namespace {

// What the result list shows now, for --list-probe; written whole, then renamed into place.
class ListProbe : public wxTimer {
 public:
  explicit ListProbe(std::string file) : file_(std::move(file)) { Start(50); }
  void Notify() override {
    for (wxWindow* top : wxTopLevelWindows) {
      if (top->GetLabel() != "Kelvora Tovin Update Status") continue;
      auto* list = dynamic_cast<wxListCtrl*>(top->FindWindow(100));
      if (!list) continue;
      nlohmann::json rows = nlohmann::json::array();
      for (long i = 0; i < list->GetItemCount(); ++i) {
        wxRect r;
        list->GetItemRect(i, r);
        const wxPoint at = list->ClientToScreen(r.GetPosition());
        rows.push_back({at.x, at.y, r.width, r.height});
      }
      const wxRect l = list->GetScreenRect();
      // The list or one of its parts holds the tooltip.
      wxString tip = list->GetToolTipText();
      for (wxWindow* part : list->GetChildren())
        if (tip.empty()) tip = part->GetToolTipText();
      const std::string line = nlohmann::json{
          {"list", {l.x, l.y, l.width, l.height}},
          {"rows", rows},
          {"tip",
           tip.utf8_string()}}.dump();
      const std::string part = file_ + ".part";
      if (FILE* f = std::fopen(part.c_str(), "w")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
        std::rename(part.c_str(), file_.c_str());
      }
    }
  }

 private:
  std::string file_;
};

}  // namespace

int main(int argc, char** argv) {
  int slow_ms = 0;
  std::string command_line, fail_message, probe_file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--slow-folder-ms") == 0 && i + 1 < argc) {
      slow_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--fail-first-folder") == 0 && i + 1 < argc) {
      fail_message = argv[++i];
    } else if (std::strcmp(argv[i], "--list-probe") == 0 && i + 1 < argc) {
      probe_file = argv[++i];
    } else {
      if (!command_line.empty()) command_line += ' ';
      command_line += argv[i];
    }
  }
  std::string message;
  std::unique_ptr<tovin::WindowFace> face = tovin::OpenWxFace(message);
  if (!face) {
    std::fprintf(stderr, "wx_update_driver: %s\n", message.c_str());
    return 3;
  }
  tovin::UpdateEnv env;
  env.command_line = command_line;
  env.steps = tovin::ReleaseUpdateSteps();
  if (slow_ms > 0) {
    for (tovin::NamedFolderStep& s : env.steps.folder_steps) {
      if (s.name != env.steps.folder_steps.front().name) continue;
      tovin::FolderStep inner = s.run;
      s.run = [inner, slow_ms](tovin::UpdateDialog& dialog, const std::string& folder,
                               std::string& msg) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(slow_ms);
        while (std::chrono::steady_clock::now() < end) {
          dialog.EventPump();
          usleep(2000);
        }
        return inner(dialog, folder, msg);
      };
    }
  }
  if (!fail_message.empty()) {
    tovin::NamedFolderStep& first = env.steps.folder_steps.front();
    first.run = [inner = first.run, fail_message, failed = false](tovin::UpdateDialog& dialog,
                                                                  const std::string& folder,
                                                                  std::string& msg) mutable {
      if (failed) return inner(dialog, folder, msg);
      failed = true;
      msg = fail_message;
      return false;
    };
  }
  std::unique_ptr<ListProbe> probe;
  if (!probe_file.empty()) probe = std::make_unique<ListProbe>(probe_file);
  int rc;
  {
    tovin::CM_App app(face->View(), env, &face->Windows());
    rc = app.Start();
  }
  probe.reset();
  face.reset();
  return rc;
}
