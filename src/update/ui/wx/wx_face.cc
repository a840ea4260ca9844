// Opening the windowed face: GDK on its X11 backend (the single-instance rule reads the X11
// window list), wxWidgets started without taking over main.
#include "update/ui/wx/wx_face.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/init.h>

#include <cstdlib>
#include <cstring>

#include "platform/winsys.h"
#include "update/ui/view.h"
#include "update/ui/wx/wx_layout.h"
#include "update/ui/wx/wx_view.h"

namespace tovin {

namespace {

bool g_open = false;

class FaceApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName(kWindowClass);
    SetClassName(kWindowClass);
    // The program decides when it ends, not the last window closing.
    SetExitOnFrameDelete(false);
    return true;
  }
};

class WxFace : public WindowFace {
 public:
  explicit WxFace(std::unique_ptr<WindowSystem> windows) : windows_(std::move(windows)) {
    view_ = new WxView;
  }
  ~WxFace() override {
    delete view_;
    wxEntryCleanup();
    g_open = false;
  }
  UpdateView& View() override { return *view_; }
  WindowSystem& Windows() override { return *windows_; }
  long ProgressDraws() const override { return view_->ProgressDraws(); }
  bool ControlScreenRect(int id, int& x, int& y, int& width, int& height) override {
    return view_->ControlScreenRect(id, x, y, width, height);
  }

 private:
  std::unique_ptr<WindowSystem> windows_;
  WxView* view_;
};

}  // namespace

std::unique_ptr<WindowFace> OpenWxFace(std::string& message) {
  if (g_open) {
    message = "the window is already open in this process";
    return nullptr;
  }
  // The single-instance rule and the tests speak X11; so must GDK, even under Wayland.
  setenv("GDK_BACKEND", "x11", 1);
  // A result list wider than its place scrolls; a scroll bar that shows only under the
  // pointer hides that a column goes on (unless the user chose otherwise).
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  std::unique_ptr<WindowSystem> windows = OpenX11WindowSystem(nullptr, message);
  if (!windows) return nullptr;
  // GTK names the windows' class after the program too.
  static int argc = 1;
  static char name[sizeof kWindowClass];
  std::memcpy(name, kWindowClass, sizeof kWindowClass);
  static char* argv[] = {name, nullptr};
  wxApp::SetInstance(new FaceApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    message = "cannot start the window toolkit on the display " +
              std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)");
    return nullptr;
  }
  InstallDialogStyle();
  // The first box would otherwise load the icon theme while the user waits for it.
  for (const char* icon : {wxART_INFORMATION, wxART_QUESTION, wxART_ERROR})
    wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX);
  g_open = true;
  return std::make_unique<WxFace>(std::move(windows));
}

}  // namespace tovin
