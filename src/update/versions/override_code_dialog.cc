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
  for (;;) {
    std::string code = entry_;
    if (!view_.AskOverrideCode(kCaption, description_, code)) return 0;  // Cancel, Escape
    // The entry holds at most 15 characters.
    if (code.size() > 15) code.resize(15);
    entry_ = code;
    int result = 0;
    if (OKButton(code, result)) return result;
  }
}

}  // namespace tovin
