// What the controller has set on a window face's main window, kept until the face draws it:
// the controls' texts, bars, visibility and state, the caption, focus and default button.
// The long steps set progress on every record, and a face that drew each change would cost
// more than the step; the windowed faces derive from this and carry what is dirty to their
// widgets at most every few tens of milliseconds.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "update/ui/view.h"

namespace tovin {

class WindowModelView : public UpdateView {
 public:
  void SetCaption(const std::string& caption) override {
    caption_ = caption;
    window_dirty_ = true;
  }
  void SetText(int id, const std::string& text) override {
    Change(id, &Control::text, std::optional<std::string>(text));
  }
  void SetBarRange(int id, int minimum, int maximum) override {
    Change(id, &Control::minimum, minimum);
    Change(id, &Control::maximum, maximum);
  }
  void SetBarPosition(int id, int position) override { Change(id, &Control::position, position); }
  void ShowControl(int id, bool show) override { Change(id, &Control::shown, show); }
  void EnableControl(int id, bool enable) override { Change(id, &Control::enabled, enable); }
  void SetFocus(int id) override {
    focus_ = id;
    window_dirty_ = true;
  }
  void SetDefaultButton(int id) override {
    default_button_ = id;
    window_dirty_ = true;
  }

 protected:
  struct Control {
    std::optional<std::string> text;  // none: the resource's first text stays
    bool shown = true, enabled = true;
    int minimum = 0, maximum = 100, position = 0;
    bool dirty = true;  // differs from the widget
  };

  std::map<int, Control> controls_;
  std::string caption_;
  int default_button_ = kIdUpdateButton;
  int focus_ = kIdUpdateButton;
  bool window_dirty_ = true;  // caption, default button, focus, pointer

 private:
  template <typename T>
  void Change(int id, T Control::*property, const T& value) {
    Control& c = controls_[id];
    if (c.*property == value) return;
    c.*property = value;
    c.dirty = true;
  }
};

}  // namespace tovin
