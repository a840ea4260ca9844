// The tools' text at the system's edges: a system's 8-bit text and UTF-8 map both ways, a
// letter the system's code page lacks is refused by name rather than replaced by a look-alike
// (another file name), and data reaches a file as it is. What a console shows, and the code
// page of redirected output, are tried in cmd under Wine (tests/tools_win32_console.sh).
#include "platform/console_text.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(ConsoleTextTest, WesternLettersRoundTripThroughTheSystemsCodePage) {
  // Every code page our installations' systems use (1252 in the West, and UTF-8) has these.
  for (const std::string text : {"", "Zoë Müller", "Straße 12, Görlitz", "ÀÉÎÕÜ àéîõü ÿ"}) {
    SCOPED_TRACE(text);
    std::string native, message;
    ASSERT_TRUE(Utf8ToNative(text, native, message)) << message;
    EXPECT_EQ(NativeToUtf8(native), text);
  }
}

TEST(ConsoleTextTest, ALetterTheCodePageLacksIsNamedNeverReplaced) {
  static const struct {
    const char* text;
    const char* named;
  } cases[] = {{"Tő.adt", "U+0151"}, {"Łódź", "U+0141"}, {"Ωmega", "U+03A9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string native, message;
    if (Utf8ToNative(c.text, native, message)) {
      EXPECT_EQ(NativeToUtf8(native), c.text);  // a system whose code page has it (UTF-8)
    } else {
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
  }
}

TEST(ConsoleTextTest, DataReachesAFileAsItIs) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string line = "{\"kind\":\"text\",\"value\":\"M\xC3\xBCLLER, Zo\xC3\xAB\"}";
  ASSERT_TRUE(WriteData(file, line));
  std::rewind(file);
  char read[128] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), line.size());
  EXPECT_EQ(std::string(read, line.size()), line);
  std::fclose(file);
}

}  // namespace
}  // namespace tovin
