// The installation's database server type, read from the system INI file "KT-System.ini"
// (section "Advantage", key "ServerType"), as the one-letter code the run keeps.
#pragma once

#include <string>

#include "platform/fs.h"

namespace tovin {

// The value of key in section of an INI file ("key=value" lines under "[section]"; names
// compared without regard to case, blanks around values dropped); fallback when the file,
// the section or the key is missing.
std::string ReadIniString(FileSystem& fs, const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback);

// "R", "I", "L" or "U" for the system INI file at path (missing file or key: "L").
std::string ReadServerTypeCode(FileSystem& fs, const std::string& path);

// "Remote Database Server" ... "Not Specified".
std::string ServerTypeNameOf(const std::string& code);

}  // namespace tovin
