// The launcher's own window layer: the few window, painting and event services the splash
// and the message boxes need, so that the splash logic holds no Xlib (or Win32) call.
// window_layer_x11.cc is the X11 one; tests may record through MessageBoxes.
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
  // A hidden top-level window with an arrow pointer and a light grey background.
  virtual WindowId CreateWindow(const std::string& class_name, const std::string& title,
                                int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void RaiseToTop(WindowId window) = 0;  // without moving or sizing
  virtual void ShowNormal(WindowId window) = 0;   // map and take the keyboard
  virtual void Hide(WindowId window) = 0;
  virtual void Update(WindowId window) = 0;       // push pending drawing to the screen
  virtual void DrawImage(WindowId window, const BmpImage& image) = 0;
  virtual void DrawCentredText(WindowId window, const std::string& text) = 0;
  // The next event of any window, waiting up to timeout_ms. False when none came.
  virtual bool WaitEvent(int timeout_ms, UiEvent& event) = 0;
  // The next waiting event of window, without waiting. False when none is left.
  virtual bool PeekEvent(WindowId window, UiEvent& event) = 0;
  // The layer's own message boxes, titled and owned as the caller says.
  virtual MessageBoxes& Boxes() = 0;
};

// Connects to the X display (nullptr: $DISPLAY). Null with the reason in message.
std::unique_ptr<WindowLayer> OpenX11WindowLayer(const char* display, std::string& message);

}  // namespace tovin
