#include "update/versions/override_code_dialog.h"

#include "shared/numbers.h"
#include "update/versions/override_code.h"

namespace tovin {

namespace {
const char kCaption[] = "Special Override Code";
}

void OverrideCodeDialog::Setup(const std::string& description) {
  attempts_ = 0;
  description_ = Trim(description);
  entry_ = test_mode_ ? KW_OverrideCode(today_) : std::string();
}

bool OverrideCodeDialog::OKButton(const std::string& entered, int& result) {
  ++attempts_;
  if (attempts_ > 3) {
    view_.InfoBox(Trim(kCaption),
                  "You have exceeded the number of allowable attempts to enter the override code.");
    result = 0;
    return true;
  }
  if (KW_ValidOverrideCode(entered, today_)) {
    result = 1;
    return true;
  }
  view_.InfoBox(Trim(kCaption), "Invalid override code.");
  return false;
}

int OverrideCodeDialog::ShowModal() {
  // The dialog stays open between wrong codes; each OK is judged inside its modal loop.
  int result = 0;
  std::string code = entry_;
  bool closed_by_ok =
      view_.AskOverrideCode(kCaption, description_, code, [&](const std::string& entered) {
        // The entry holds at most 15 characters.
        entry_ = entered.substr(0, 15);
        return OKButton(entry_, result);
      });
  return closed_by_ok ? result : 0;  // Cancel, Escape: 0
}

}  // namespace tovin
