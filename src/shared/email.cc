// Blanks here are spaces, tabs, carriage returns and line feeds alike: an address typed with
// a tab or a line break inside is as unusable as one with a space.
#include "shared/email.h"

#include <algorithm>

namespace tovin {

bool KW_EmailValAddress(const std::string& address, std::string& message) {
  static const char kBlanks[] = " \t\r\n";
  size_t begin = address.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return true;
  size_t end = address.find_last_not_of(kBlanks);
  std::string trimmed = address.substr(begin, end - begin + 1);
  bool has_blank = trimmed.find_first_of(kBlanks) != std::string::npos;
  if (!has_blank && std::count(trimmed.begin(), trimmed.end(), '@') == 1) return true;
  message = std::string("If you enter an E-Mail Address, it must contain") + " " +
            "only one '@' character and no spaces.";
  return false;
}

}  // namespace tovin
