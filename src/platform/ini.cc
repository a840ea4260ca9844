// INI lookups scan the text once per call: the files are a few lines and read once.
#include "platform/ini.h"

namespace tovin {

namespace {

// Drops spaces, tabs and carriage returns at both ends, so lines ending in CRLF match the same way
// as lines ending in LF. An all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Folds only ASCII a-z by subtracting 32, so "Key" matches "KEY", while other bytes must be equal
// exactly.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool IniFile::Load(FileSystem& fs, const std::string& path, std::string& message) {
  text_.clear();
  // A missing file leaves text_ empty, so every Find fails and Get returns its default.
  if (!fs.FileExists(path)) return true;
  std::string data;
  Status s = fs.ReadFile(path, data);
  if (!s.ok()) return (message = s.text(), false);
  LoadText(data);
  return true;
}

void IniFile::LoadText(const std::string& text) {
  text_ = text;
  // A text shorter than three bytes cannot match, so nothing is erased. Position 0 is in range
  // even for an empty text.
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.erase(0, 3);
}

bool IniFile::Find(const std::string& section, const std::string& key, std::string& value) const {
  std::string want_section = Trim(section), want_key = Trim(key);
  bool in_section = false;
  size_t i = 0;
  while (i < text_.size()) {
    size_t j = text_.find('\n', i);
    if (j == std::string::npos) j = text_.size();
    std::string line = Trim(text_.substr(i, j - i));
    // Steps past the newline. After a last line with no newline, i exceeds the size and the loop
    // ends.
    i = j + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // An unclosed "[" turns in_section off until the next proper header. A section that appears
    // twice is searched in both places.
    if (line[0] == '[') {
      size_t close = line.find(']');
      in_section =
          close != std::string::npos && SameNoCase(Trim(line.substr(1, close - 1)), want_section);
      continue;
    }
    if (!in_section) continue;
    size_t eq = line.find('=');
    // The first matching key returns at once, so a later duplicate is never seen.
    if (eq == std::string::npos || !SameNoCase(Trim(line.substr(0, eq)), want_key)) continue;
    std::string v = Trim(line.substr(eq + 1));
    // Only a matching pair is removed: 'a' gives a, while "a' stays unchanged.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
      v = v.substr(1, v.size() - 2);
    value = v;
    return true;
  }
  return false;
}

std::string IniFile::Get(const std::string& section, const std::string& key,
                         const std::string& default_value) const {
  std::string value;
  return Find(section, key, value) ? value : default_value;
}

std::string IniGetString(FileSystem& fs, const std::string& path, const std::string& section,
                         const std::string& key, const std::string& default_value) {
  IniFile ini;
  std::string message;
  if (!ini.Load(fs, path, message)) return default_value;
  return ini.Get(section, key, default_value);
}

}  // namespace tovin
