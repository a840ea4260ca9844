/*
 * Checks how the launcher splits command lines into arguments and builds them again.
 * KW_CmdLineSplit follows Windows quoting and backslash rules and keeps the program word only on
 * request; an empty line makes it split the line given to SetProcessCommandLine instead.
 * WindowsCommandLine must quote an argv so that splitting the result gives back the same
 * arguments. SplitAtBlanks splits at blanks only, and ProgramFolder ends a folder with exactly one
 * separator.
 */
#include "launcher/cmdline.h"

#include <gtest/gtest.h>

#include "launcher/start.h"

namespace tovin {
namespace {

using Args = std::vector<std::string>;

// Puts each argument in brackets so that empty, blank or merged arguments show up plainly in a
// failure message.
std::string Show(const Args& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "]";
  return s;
}

TEST(CmdLineTest, Split) {
  // Backslashes matter only in front of a quote: an odd run escapes the quote, an even run is
  // halved and the quote toggles quoting. Elsewhere backslashes stay literal, and a blank always
  // ends an argument outside quotes.
  static const struct {
    const char* line;
    bool with_program;
    Args want;
  } cases[] = {
      {R"(prog a "b c" d)", false, {"a", "b c", "d"}},
      {R"(prog a "b c" d)", true, {"prog", "a", "b c", "d"}},
      {R"(x "a\"b")", false, {"a\"b"}},      // odd count: the quote is literal
      {R"(x a\\"b c")", false, {"a\\b c"}},  // even count: halved, quote opens
      {R"(x a\\\"b)", false, {"a\\\"b"}},
      {R"(x "" y)", true, {"x", "y"}},  // empty quoted argument dropped
      {R"(x "   " y)", false, {"y"}},   // blank quoted argument dropped
      {"x\ta\t\t b", false, {"a", "b"}},
      {"  x   a  ", false, {"a"}},
      {R"(x a\\)", false, {"a\\\\"}},  // backslashes at the end stay as they are
      {R"(x \\srv\share\f.txt)", false, {"\\\\srv\\share\\f.txt"}},
      {R"(x a"b c"d)", false, {"ab cd"}},
      {R"(x "a b)", false, {"a b"}},  // unterminated quote runs to the end
      {R"(x a\ b)", false, {"a\\", "b"}},
      {"x", false, {}},
      {"   ", true, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(KW_CmdLineSplit(c.line, c.with_program)), Show(c.want))
        << "line: " << c.line << " with program: " << c.with_program;
}

TEST(CmdLineTest, EmptyLineMeansTheProcessCommandLine) {
  // This is shared process state; the second setting has no arguments, so the parameter string
  // becomes empty.
  SetProcessCommandLine(R"(C:\Tovin\Tovin7Start.exe a "b c" d)");
  EXPECT_EQ(Show(KW_CmdLineSplit("", false)), "[a][b c][d]");
  // The parameter string joins the arguments with single blanks and drops the quotes, so "b c" can
  // no longer be told apart from two arguments.
  EXPECT_EQ(KW_CmdLineParameterString(), "a b c d");
  SetProcessCommandLine("/opt/tovin/Tovin7Start");
  EXPECT_EQ(KW_CmdLineParameterString(), "");
}

// The command line rebuilt from argv must give the same arguments back.
TEST(CmdLineTest, WindowsCommandLineRoundTrips) {
  static const Args cases[] = {
      {"plain", "a b", "tab\there"},
      {"a\"b", "\"", "x\\\"y"},
      {"ends\\", "ends in two\\\\", "a b\\"},
      {"\\\\srv\\share", "C:\\Program Files\\x"},
  };
  for (const Args& args : cases) {
    Args argv = args;
    // A program word is put in front because the split below leaves the program word out.
    argv.insert(argv.begin(), "/opt/tovin/Tovin7Start");
    const std::string line = WindowsCommandLine(argv);
    EXPECT_EQ(Show(KW_CmdLineSplit(line, false)), Show(args)) << "line: " << line;
  }
}

TEST(CmdLineTest, SplitAtBlanks) {
  static const struct {
    const char* parameters;
    Args want;
  } cases[] = {
      {"", {}},
      {"a b c", {"a", "b", "c"}},
      {" a  b ", {"a", "b"}},
      {"\"q r\"", {"\"q", "r\""}},
  };
  // Unlike KW_CmdLineSplit, quotes have no meaning here and stay attached to the words.
  for (const auto& c : cases)
    EXPECT_EQ(Show(SplitAtBlanks(c.parameters)), Show(c.want)) << c.parameters;
}

TEST(CmdLineTest, ProgramFolder) {
  static const struct {
    const char* dir;
    const char* want;
  } cases[] = {
      {"C:\\", "C:\\"},
      {"C:\\Tovin", "C:\\Tovin\\"},
      {"d:\\Apps\\Tovin\\", "d:\\Apps\\Tovin\\"},
      {"\\\\srv\\share\\apps", "\\\\srv\\share\\apps\\"},
      {"/", "/"},
      {"/opt/tovin", "/opt/tovin/"},
  };
  // The separator added matches the style of the path, and none is added when the path already
  // ends in one.
  for (const auto& c : cases) EXPECT_EQ(ProgramFolder(c.dir), c.want) << c.dir;
}

}  // namespace
}  // namespace tovin
