// The text of a registry result code where there is no system message table: ours, worded
// and ended as the system's.
#include "platform/regstore.h"

namespace tovin {

std::string RegResultText(int32_t code) {
  std::string text = WindowsErrorText(static_cast<uint32_t>(code));
  if (text.empty()) return text;
  text += "\r\n";
  if (text.size() + 1 > kRegMessageBuffer) return std::string();  // the lookup would fail
  return text;
}

}  // namespace tovin
