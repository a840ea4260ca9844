// The windowed face of the update program as the entry point sees it: opens the display
// through wxWidgets and hands out the view and the display's window list. This is the one
// header of the folder that the rest of the program includes; it names no wx type.
#pragma once

#include <memory>
#include <string>

namespace tovin {

class UpdateView;
class WindowSystem;

class WxFace {
 public:
  // Opens the display (GDK's X11 backend) and starts the toolkit. Null with message when no
  // display can be opened. At most one face per process; destroying it shuts the toolkit.
  static std::unique_ptr<WxFace> Open(std::string& message);
  virtual ~WxFace() = default;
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
