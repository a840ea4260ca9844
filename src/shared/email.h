// The e-mail address check of the family and address conversion: a plain shape test (one
// "@", no blanks), not a full address grammar. Owned by the shared library.
#pragma once

#include <string>

namespace tovin {

// True when address is empty (only blanks) or holds exactly one "@" and no blank once its
// leading and trailing blanks are removed. On false, message gets the reason; on true it is
// left as it was.
bool KW_EmailValAddress(const std::string& address, std::string& message);

}  // namespace tovin
