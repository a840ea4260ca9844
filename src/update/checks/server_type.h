// The installation's database server type, read from the system INI file "KT-System.ini"
// (section "Advantage", key "ServerType"), as the one-letter code the run keeps.
#pragma once

#include <string>

#include "platform/fs.h"

namespace tovin {

// "R", "I", "L" or "U" for the system INI file at path (missing file or key: "L").
std::string ReadServerTypeCode(FileSystem& fs, const std::string& path);

// Why the code of the INI file at path is the default "L" rather than a value read from it:
// the file is missing, cannot be read (the reason), or has no "ServerType" key. "" when the
// key was read.
std::string ServerTypeDefaultReason(FileSystem& fs, const std::string& path);

// "Remote Database Server" ... "Not Specified".
std::string ServerTypeNameOf(const std::string& code);

}  // namespace tovin
