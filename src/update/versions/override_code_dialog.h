// OverrideCodeDialog ("Special Override Code"): up to three tries at the date's override
// code; the fourth OK closes it. The face only draws the prompt and reports the answer.
#pragma once

#include <string>

#include "shared/date.h"
#include "update/ui/view.h"

namespace tovin {

class OverrideCodeDialog {
 public:
  // today: the date the code must match; test_mode fills the entry with today's code.
  OverrideCodeDialog(UpdateView& view, Date today, bool test_mode)
      : view_(view), today_(today), test_mode_(test_mode) {}
  void Setup(const std::string& description);
  // Shows the dialog until OK with the right code (1), Cancel / Escape or a fourth OK (0).
  int ShowModal();
  int Attempts() const { return attempts_; }

 private:
  // One press of OK with the entry's text; true when the dialog closes, result in result.
  bool OKButton(const std::string& entered, int& result);

  UpdateView& view_;
  Date today_;
  bool test_mode_;
  int attempts_ = 0;
  std::string description_;
  std::string entry_;
};

}  // namespace tovin
