#include "update/checks/server_type.h"

#include "shared/numbers.h"

namespace tovin {

namespace {

std::string TrimAll(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string ReadIniString(FileSystem& fs, const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback) {
  std::string data, message;
  if (!fs.ReadFile(path, data, message)) return fallback;
  bool in_section = false;
  size_t pos = 0;
  while (pos <= data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string line = TrimAll(data.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      in_section = close != std::string::npos &&
                   Upper(TrimAll(line.substr(1, close - 1))) == Upper(section);
      continue;
    }
    size_t eq = line.find('=');
    if (in_section && eq != std::string::npos && Upper(TrimAll(line.substr(0, eq))) == Upper(key))
      return TrimAll(line.substr(eq + 1));
  }
  return fallback;
}

std::string ReadServerTypeCode(FileSystem& fs, const std::string& path) {
  std::string value = Upper(TrimAll(ReadIniString(fs, path, "Advantage", "ServerType", "Local")));
  if (value == "REMOTE") return "R";
  if (value == "INTERNET") return "I";
  if (value == "LOCAL") return "L";
  return "U";
}

std::string ServerTypeNameOf(const std::string& code) {
  if (code == "L") return "Local Database Server";
  if (code == "I") return "Internet Database Server";
  if (code == "R") return "Remote Database Server";
  return "Not Specified";
}

}  // namespace tovin
