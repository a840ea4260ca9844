// Lookups in INI files: names in any case, blanks and quotes around values, defaults.
#include <gtest/gtest.h>

#include "platform/ini.h"
#include "platform/memfs.h"

namespace tovin {
namespace {

TEST(IniTest, Lookups) {
  const std::string text =
      "\xEF\xBB\xBF; comment\r\n"
      "[Advantage]\r\n"
      "  ServerType =  Remote  \r\n"
      "Quoted=\" padded \"\r\n"
      "Empty=\r\n"
      "ServerType=Second\r\n"
      "[ Other ]\n"
      "ServerType=Local\n"
      "# ServerType=Commented\n"
      "NoEquals\n";
  static const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Advantage", "ServerType", "Remote"},  // trimmed; the first of two wins
      {"ADVANTAGE", "servertype", "Remote"},  // any case
      {"Advantage", "Quoted", " padded "},    // quotes keep the blanks inside
      {"Advantage", "Empty", ""},             // present but empty: not the default
      {"Other", "ServerType", "Local"},
      {"Other", "NoEquals", "default"},
      {"Missing", "ServerType", "default"},
      {"Advantage", "Missing", "default"},
  };
  IniFile ini;
  ini.LoadText(text);
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ini.Get(c.section, c.key, "default")) << c.section << "/" << c.key;
}

TEST(IniTest, FileMissingOrUnreadableGivesTheDefault) {
  MemFileSystem fs;
  fs.AddFile("/s/KT-System.ini", "[Advantage]\nServerType=Internet\n");
  EXPECT_EQ("Internet", IniGetString(fs, "/s/KT-System.ini", "Advantage", "ServerType", "Local"));
  EXPECT_EQ("Local", IniGetString(fs, "/s/none.ini", "Advantage", "ServerType", "Local"));
  IniFile ini;
  std::string m;
  EXPECT_TRUE(ini.Load(fs, "/s/none.ini", m));
  fs.FailNth(FsOp::kOpen, 1);
  EXPECT_FALSE(ini.Load(fs, "/s/KT-System.ini", m));
  EXPECT_FALSE(m.empty());
  fs.FailNth(FsOp::kOpen, 1);
  EXPECT_EQ("Local", IniGetString(fs, "/s/KT-System.ini", "Advantage", "ServerType", "Local"));
}

}  // namespace
}  // namespace tovin
