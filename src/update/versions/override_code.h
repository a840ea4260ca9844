// The date-based override code that lets support unlock an update over data of a later
// release. docs/override-code.md describes the routine for the support line.
#pragma once

#include <string>

#include "shared/date.h"

namespace tovin {

// The override code of date ("MKSMX4165" for 11 December 2026).
std::string KW_OverrideCode(Date date);
// Whether entered (any case, blanks around, "-" for the separator) is date's code.
bool KW_ValidOverrideCode(const std::string& entered, Date date);

}  // namespace tovin
