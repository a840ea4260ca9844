// The launcher's own window layer: the few window, painting and event services the splash
// and the message boxes need, so that the splash logic holds no Xlib (or Win32) call.
// window_layer_x11.cc is the X11 one, window_layer_win32.cc the Windows one (window class,
// GDI, SetTimer); tests may record through MessageBoxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "launcher/bmp.h"
#include "platform/winsys.h"

namespace tovin {

enum class UiMessage { kOther, kKeyUp, kTimer, kPaint, kDestroy };
constexpr uint32_t kKeyEscape = 0x1B;

struct UiEvent {
  UiMessage message = UiMessage::kOther;
  WindowId window = 0;
  uint32_t key = 0;  // kKeyEscape, or 0 for any other key
};

// A message box with one OK button; returns when it is confirmed. owner 0: none.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void Show(WindowId owner, const std::string& caption, const std::string& text) = 0;
};

// Thread rule: one thread. Nothing here fails loudly: as on the original platform, a window
// that cannot be made is 0 and the calls on it do nothing.
class WindowLayer {
 public:
  virtual ~WindowLayer() = default;
  virtual void ScreenSize(int32_t& width, int32_t& height) = 0;
  // A hidden top-level window with an arrow pointer and a light grey background, of
  // width x height in all (on Windows with its caption and border).
  virtual WindowId CreateWindow(const std::string& class_name, const std::string& title, int32_t x,
                                int32_t y, int32_t width, int32_t height) = 0;
  // Sizes the window so that its inside (below the caption) is width x height, keeping its
  // position: a picture then shows whole.
  virtual void SizeInside(WindowId window, int32_t width, int32_t height) = 0;
  virtual void RaiseToTop(WindowId window) = 0;  // without moving or sizing
  virtual void ShowNormal(WindowId window) = 0;  // map and take the keyboard
  virtual void Hide(WindowId window) = 0;
  virtual void Update(WindowId window) = 0;  // push pending drawing to the screen
  virtual void DrawImage(WindowId window, const BmpImage& image) = 0;
  virtual void DrawCentredText(WindowId window, const std::string& text) = 0;
  // A kTimer event for window with key = id every interval_ms, until StopTimer. Ticks that
  // fall due while nobody waits do not pile up: at most one is waiting.
  virtual void StartTimer(WindowId window, uint32_t id, int interval_ms) = 0;
  virtual void StopTimer(WindowId window, uint32_t id) = 0;
  // The next event of any window, timer ticks included, waiting up to timeout_ms. False
  // when none came.
  virtual bool WaitEvent(int timeout_ms, UiEvent& event) = 0;
  // The next waiting event of window, without waiting. False when none is left.
  virtual bool PeekEvent(WindowId window, UiEvent& event) = 0;
  // The layer's own message boxes, titled and owned as the caller says.
  virtual MessageBoxes& Boxes() = 0;
};

// Connects to the X display (nullptr: $DISPLAY). Null with the reason in message.
std::unique_ptr<WindowLayer> OpenX11WindowLayer(const char* display, std::string& message);
// The platform's own layer: X11 on $DISPLAY, or the Windows desktop. Null with the reason
// in message.
std::unique_ptr<WindowLayer> OpenWindowLayer(std::string& message);

}  // namespace tovin
