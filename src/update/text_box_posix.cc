/*
 * On POSIX the streams always count as reachable, and no box is ever shown.
 */
#include "update/text_box.h"

namespace tovin {

bool StandardStreamsReachSomeone() { return true; }

bool ShowTextBox(const std::string&, const std::string&, bool) { return false; }

}  // namespace tovin
