// Reading Windows INI files ("[Section]" lines and key=value lines), as the programs read
// the installation's INI files. Read only: the programs never write them.
#pragma once

#include <string>

#include "platform/fs.h"

namespace tovin {

// Section and key names are compared without regard to case; blanks around names and values
// are dropped, and so is one pair of quotes around a whole value. Lines starting with ";"
// or "#" are comments. When a key appears twice the first one counts, as it does on Windows.
class IniFile {
 public:
  // A missing file loads as an empty one (every lookup gives its default): true. False with
  // the reason when the file exists but cannot be read.
  bool Load(FileSystem& fs, const std::string& path, std::string& message);
  void LoadText(const std::string& text);

  // True and the value when the key exists in the section (an empty value counts).
  bool Find(const std::string& section, const std::string& key, std::string& value) const;
  std::string Get(const std::string& section, const std::string& key,
                  const std::string& default_value) const;

 private:
  std::string text_;
};

// The value of key in section of the file at path, or default_value when the file, the
// section or the key is missing or the file cannot be read.
std::string IniGetString(FileSystem& fs, const std::string& path, const std::string& section,
                         const std::string& key, const std::string& default_value);

}  // namespace tovin
