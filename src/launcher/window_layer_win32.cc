// The launcher's window layer on Win32: a registered window class, GDI painting, SetTimer
// and the thread's message queue. The class's window procedure turns the messages the
// splash cares about into UiEvents in a queue of this layer; WaitEvent and PeekEvent pump
// the message queue (translate, dispatch) until that queue holds one.
#include <windows.h>
// Our layer's method, not the A/W macro of windows.h.
#undef CreateWindow

#include <algorithm>
#include <deque>
#include <set>

#include "launcher/window_layer.h"

namespace tovin {
namespace {

// WS_POPUP | WS_CAPTION | WS_SYSMENU and the bit 0x80; no extended style.
constexpr DWORD kWindowStyle = 0x80C80080;

HWND Handle(WindowId id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
WindowId Id(HWND window) { return static_cast<WindowId>(reinterpret_cast<uintptr_t>(window)); }

class Win32WindowLayer : public WindowLayer, public MessageBoxes {
 public:
  Win32WindowLayer() : instance_(GetModuleHandleA(nullptr)) {}
  ~Win32WindowLayer() override {
    // The windows go with the process, as a class may not be unregistered while it has
    // some; what is left of ours no longer reaches this object.
    for (HWND w : windows_)
      if (IsWindow(w)) SetWindowLongPtrA(w, GWLP_USERDATA, 0);
  }

  void ScreenSize(int32_t& width, int32_t& height) override {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  }

  WindowId CreateWindow(const std::string& class_name, const std::string& title, int32_t x,
                        int32_t y, int32_t width, int32_t height) override {
    if (!registered_.count(class_name)) {
      WNDCLASSA wc = {};
      wc.style = 0;
      wc.lpfnWndProc = &Procedure;
      wc.hInstance = instance_;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
      wc.lpszClassName = class_name.c_str();
      // A class left registered by an earlier layer of this process serves as well.
      if (RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        registered_.insert(class_name);
    }
    HWND w = CreateWindowExA(0, class_name.c_str(), title.c_str(), kWindowStyle, x, y, width,
                             height, nullptr, nullptr, instance_, this);
    if (w) windows_.push_back(w);
    return Id(w);
  }

  void SizeInside(WindowId id, int32_t width, int32_t height) override {
    HWND w = Handle(id);
    RECT r = {0, 0, width, height};
    if (!id || !AdjustWindowRectEx(&r, DWORD(GetWindowLongA(w, GWL_STYLE)), FALSE, 0)) return;
    SetWindowPos(w, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void RaiseToTop(WindowId id) override {
    if (id) SetWindowPos(Handle(id), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  void ShowNormal(WindowId id) override {
    if (id) ShowWindow(Handle(id), SW_SHOWNORMAL);
  }
  void Hide(WindowId id) override {
    if (id) ShowWindow(Handle(id), SW_HIDE);
  }
  void Update(WindowId id) override {
    if (id) UpdateWindow(Handle(id));
  }

  // The decoded pixels (0x00RRGGBB, top row first) are already a top-down 32-bit DIB.
  void DrawImage(WindowId id, const BmpImage& image) override {
    if (!id || image.pixels.empty()) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(Handle(id));
    if (!dc) return;
    SetDIBitsToDevice(dc, 0, 0, DWORD(image.width), DWORD(image.height), 0, 0, 0,
                      UINT(image.height), image.pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(Handle(id), dc);
  }

  void DrawCentredText(WindowId id, const std::string& text) override {
    if (!id) return;
    HWND w = Handle(id);
    HDC dc = GetDC(w);
    if (!dc) return;
    RECT r;
    GetClientRect(w, &r);
    // The background first: text drawn transparently over itself would thicken.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    ReleaseDC(w, dc);
  }

  void StartTimer(WindowId id, uint32_t timer, int interval_ms) override {
    if (id) SetTimer(Handle(id), timer, UINT(std::max(1, interval_ms)), nullptr);
  }
  void StopTimer(WindowId id, uint32_t timer) override {
    if (id) KillTimer(Handle(id), timer);
  }

  bool WaitEvent(int timeout_ms, UiEvent& event) override {
    const DWORD start = GetTickCount();
    const DWORD limit = DWORD(std::max(0, timeout_ms));
    for (;;) {
      if (Take(0, event)) return true;
      MSG msg;
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        Dispatch(msg);
        continue;
      }
      const DWORD spent = GetTickCount() - start;
      if (spent >= limit) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - spent, QS_ALLINPUT);
    }
  }

  bool PeekEvent(WindowId id, UiEvent& event) override {
    for (;;) {
      if (Take(id, event)) return true;
      MSG msg;
      if (!PeekMessageA(&msg, Handle(id), 0, 0, PM_REMOVE)) return Take(id, event);
      Dispatch(msg);
    }
  }

  MessageBoxes& Boxes() override { return *this; }

  void Show(WindowId owner, const std::string& caption, const std::string& text) override {
    MessageBoxA(Handle(owner), text.c_str(), caption.c_str(), MB_OK);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    Win32WindowLayer* layer =
        reinterpret_cast<Win32WindowLayer*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (!layer) return DefWindowProcA(w, message, wparam, lparam);
    UiEvent event;
    event.window = Id(w);
    switch (message) {
      case WM_KEYUP:
        event.message = UiMessage::kKeyUp;
        event.key = wparam == VK_ESCAPE ? kKeyEscape : 0;
        layer->queue_.push_back(event);
        break;
      case WM_TIMER:
        event.message = UiMessage::kTimer;
        event.key = uint32_t(wparam);
        layer->queue_.push_back(event);
        return 0;
      case WM_PAINT: {
        // Validated (and the background brushed) here; the picture or the text follows
        // when the splash takes the paint event, so nothing is painted twice.
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        event.message = UiMessage::kPaint;
        layer->queue_.push_back(event);
        return 0;
      }
      case WM_DESTROY:
        event.message = UiMessage::kDestroy;
        layer->queue_.push_back(event);
        return 0;
    }
    return DefWindowProcA(w, message, wparam, lparam);
  }

  static void Dispatch(MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }

  // The first queued event, of window only unless window is 0.
  bool Take(WindowId window, UiEvent& event) {
    auto it = std::find_if(queue_.begin(), queue_.end(),
                           [&](const UiEvent& e) { return !window || e.window == window; });
    if (it == queue_.end()) return false;
    event = *it;
    queue_.erase(it);
    return true;
  }

  HINSTANCE instance_;
  std::set<std::string> registered_;
  std::vector<HWND> windows_;
  std::deque<UiEvent> queue_;
};

}  // namespace

std::unique_ptr<WindowLayer> OpenWindowLayer(std::string&) {
  return std::unique_ptr<WindowLayer>(new Win32WindowLayer);
}

}  // namespace tovin
