// A windowed face of the update program as the entry point sees it: the window's view and
// the display's window list. One per toolkit (ui/wx on X11, ui/win32 on Windows), each
// opened by a function of its own header; nothing above this header names a toolkit.
#pragma once

namespace tovin {

class UpdateView;
class WindowSystem;

class WindowFace {
 public:
  virtual ~WindowFace() = default;
  // The window's view; lives as long as the face.
  virtual UpdateView& View() = 0;
  // The display's top-level windows, for the single-instance rule.
  virtual WindowSystem& Windows() = 0;

  // Figures for the benchmark and the tests: how often the file progress bar was drawn,
  // and where a control of the main window is on the screen (false before it exists).
  virtual long ProgressDraws() const = 0;
  virtual bool ControlScreenRect(int id, int& x, int& y, int& width, int& height) = 0;
};

}  // namespace tovin
