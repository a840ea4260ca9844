/*
 * Reads the database server type from the system INI file as the run's one-letter code, says why
 * the default applies, and names each code.
 */
#include "update/checks/server_type.h"

#include "platform/ini.h"
#include "shared/numbers.h"

namespace tovin {

std::string ReadServerTypeCode(FileSystem& fs, const std::string& path) {
  // A missing file or key reads as "Local", so it gives "L"; blanks and case are ignored, and any
  // other value gives "U".
  std::string value = Upper(Trim(IniGetString(fs, path, "Advantage", "ServerType", "Local")));
  if (value == "REMOTE") return "R";
  if (value == "INTERNET") return "I";
  if (value == "LOCAL") return "L";
  return "U";
}

std::string ServerTypeDefaultReason(FileSystem& fs, const std::string& path) {
  if (!fs.FileExists(path)) return "no file " + path;
  IniFile ini;
  std::string message, value;
  if (!ini.Load(fs, path, message)) return path + " cannot be read: " + message;
  if (!ini.Find("Advantage", "ServerType", value))
    return "no ServerType in section [Advantage] of " + path;
  // Empty whenever the key exists, even when its value maps to "U".
  return "";
}

std::string ServerTypeNameOf(const std::string& code) {
  if (code == "L") return "Local Database Server";
  if (code == "I") return "Internet Database Server";
  if (code == "R") return "Remote Database Server";
  return "Not Specified";
}

}  // namespace tovin
