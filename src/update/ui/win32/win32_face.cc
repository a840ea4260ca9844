// Opening the Windows face: the dialogs' window class (the class another copy looks for,
// with the dialog manager's own window procedure) and the common controls.
#include "update/ui/win32/win32_face.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include "platform/winsys.h"
#include "update/ui/view.h"
#include "update/ui/win32/win32_view.h"

namespace tovin {

namespace {

bool g_open = false;

class Win32Face : public WindowFace {
 public:
  Win32Face(HINSTANCE instance, std::unique_ptr<WindowSystem> windows)
      : instance_(instance), windows_(std::move(windows)), view_(new Win32View(instance)) {}
  ~Win32Face() override {
    view_.reset();  // its windows first: a class with windows stays registered
    UnregisterClassA(kWindowClass, instance_);
    g_open = false;
  }
  UpdateView& View() override { return *view_; }
  WindowSystem& Windows() override { return *windows_; }
  long ProgressDraws() const override { return view_->ProgressDraws(); }
  bool ControlScreenRect(int id, int& x, int& y, int& width, int& height) override {
    return view_->ControlScreenRect(id, x, y, width, height);
  }

 private:
  HINSTANCE instance_;
  std::unique_ptr<WindowSystem> windows_;
  std::unique_ptr<Win32View> view_;
};

}  // namespace

std::unique_ptr<WindowFace> OpenWin32Face(std::string& message) {
  if (g_open) {
    message = "the window is already open in this process";
    return nullptr;
  }
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!FindResourceA(instance, "_UpdateDialog", RT_DIALOG)) {
    message = "the window's dialogs are not part of this program (update_dialogs.rc)";
    return nullptr;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                                     ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The dialogs' class: the dialog manager's procedure and room for its data.
  WNDCLASSEXA dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.style = CS_DBLCLKS;
  dialog.lpfnWndProc = DefDlgProcA;
  dialog.cbWndExtra = DLGWINDOWEXTRA;
  dialog.hInstance = instance;
  dialog.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  dialog.hCursor = LoadCursor(nullptr, IDC_ARROW);
  dialog.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
  dialog.lpszClassName = kWindowClass;
  // A class left registered (a face whose window outlived it) is ours all the same.
  if (!RegisterClassExA(&dialog) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    message = "cannot register the window class " + std::string(kWindowClass) + " (error " +
              std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  std::unique_ptr<WindowSystem> windows = OpenWindowSystem(message);
  if (!windows) {
    UnregisterClassA(kWindowClass, instance);
    return nullptr;
  }
  g_open = true;
  return std::make_unique<Win32Face>(instance, std::move(windows));
}

}  // namespace tovin
