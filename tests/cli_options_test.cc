/*
 * Checks the shared command-line parser and the conversion between code-page table text and UTF-8.
 * Parse turns a list of strings into a null-terminated argv and hands it to ParseCommandLine with
 * a fixed usage and two options. The tests expect -1 when parsing succeeds, 0 after --help and 2
 * on a usage error, and CliArgs collects the flags, values and operands. The JsonText tests send
 * every nonzero byte through UTF-8 and back, and check that text with no single-byte form, or text
 * that is not valid UTF-8, is refused with a message.
 */
#include "shared/cli_options.h"
#include "shared/json_text.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

const CliUsage kUsage = {"prog", "prog [options] FILE", "Ends here."};
// One flag has no value name (null) and one option takes FILE; the help test looks for "--out
// FILE", so the value name appears in the usage text.
const std::vector<CliOption> kOptions = {{"json", nullptr, "print JSON"},
                                         {"out", "FILE", "write to FILE"}};

// words is taken by value, so the pointers stay valid for the whole call; &w[0] gives the writable
// char storage that argv expects, and argc leaves out the trailing null.
int Parse(std::vector<std::string> words, CliArgs& args) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(words.size()), argv.data(), kUsage, kOptions, args);
}

TEST(CliOptions, ReadsFlagsValuesAndOperands) {
  CliArgs args;
  // Operands may sit between options, both --out=x and --out x set a value, and a word without a
  // leading dash such as AUTO stays an operand, in its place.
  EXPECT_EQ(-1, Parse({"prog", "a", "--json", "--out=x.json", "b", "AUTO"}, args));
  EXPECT_TRUE(args.Has("json"));
  EXPECT_EQ("x.json", args.Value("out"));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "AUTO"}), args.operands);
  // The same CliArgs is parsed into again, and json is no longer set, so a parse replaces what an
  // earlier one left rather than adding to it.
  EXPECT_EQ(-1, Parse({"prog", "--out", "y"}, args));
  EXPECT_EQ("y", args.Value("out"));
  EXPECT_FALSE(args.Has("json"));
}

TEST(CliOptions, HelpEndsWithZeroAndErrorsWithTwo) {
  struct {
    std::vector<std::string> words;
    int code;
    const char* stderr_part;
  } cases[] = {
      {{"prog", "--help"}, 0, ""},
      {{"prog", "--jsn"}, 2, "unknown option '--jsn'"},
      {{"prog", "-x"}, 2, "unknown option '-x'"},
      {{"prog", "--out"}, 2, "option '--out' needs a value"},
      {{"prog", "--json=yes"}, 2, "option '--json' takes no value"},
  };
  // Both streams are captured so each case can check that help goes only to stdout and errors only
  // to stderr; SCOPED_TRACE names the case by its last word.
  for (auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    CliArgs args;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.code, Parse(c.words, args));
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    if (c.code == 0) {
      EXPECT_NE(std::string::npos, out.find("Usage: prog [options] FILE")) << out;
      EXPECT_NE(std::string::npos, out.find("--out FILE")) << out;
      EXPECT_EQ("", err);
    } else {
      // Only a fragment of the message is matched, so the wording around the quoted option can
      // change without failing the test.
      EXPECT_NE(std::string::npos, err.find(c.stderr_part)) << err;
      EXPECT_EQ("", out);
    }
  }
}

// A command word and its own options: parsing stops at the first operand, and "--" ends
// the options anywhere.
TEST(CliOptions, OptionsFirstLeavesTheRestToTheCommand) {
  CliUsage usage = kUsage;
  usage.options_first = true;
  std::vector<std::string> words = {"prog", "--json", "eval", "--out", "x", "-5"};
  // No null terminator is pushed here, unlike in Parse, so the parser has to stop at argc.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  CliArgs args;
  // With options_first set, the first operand ends option parsing: --out after eval stays an
  // operand for the command, and -5 is not refused as an unknown option.
  EXPECT_EQ(-1, ParseCommandLine(int(words.size()), argv.data(), usage, kOptions, args));
  EXPECT_TRUE(args.Has("json"));
  EXPECT_FALSE(args.Has("out"));
  EXPECT_EQ((std::vector<std::string>{"eval", "--out", "x", "-5"}), args.operands);
  // Parse uses kUsage without options_first, yet "--" still ends the options and is itself left
  // out of the operands.
  EXPECT_EQ(-1, Parse({"prog", "--json", "--", "-5", "--out"}, args));
  EXPECT_EQ((std::vector<std::string>{"-5", "--out"}), args.operands);
}

// The bounds are inclusive and 42 lies inside 1..99; each bad word fails, whether it is empty,
// outside the range, not wholly a number, or too large for a long.
TEST(CliOptions, ParseCountRefusesWhatIsNotAWholeNumberInRange) {
  long v = 0;
  EXPECT_TRUE(ParseCount("42", 1, 99, v));
  EXPECT_EQ(42, v);
  for (const char* bad : {"", "0", "100", "-1", "1e3", "12x", "99999999999999999999"})
    EXPECT_FALSE(ParseCount(bad, 1, 99, v)) << bad;
}

TEST(JsonText, CodePage1252RoundTripsEveryByte) {
  std::string all;
  // Byte 0 is left out, so the string holds 255 bytes, and each one must come back unchanged after
  // the trip through UTF-8.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back, message;
  ASSERT_TRUE(Utf8ToTableText(TableTextToUtf8(all), back, message)) << message;
  EXPECT_EQ(all, back);
  EXPECT_EQ("\xE2\x82\xAC", TableTextToUtf8("\x80"));  // the euro sign
  EXPECT_EQ("\xC3\xA9", TableTextToUtf8("\xE9"));
}

TEST(JsonText, RefusesWhatHasNoSingleByteForm) {
  std::string bytes, message;
  // The message names the code point that has no single-byte form, so the user can find the
  // character.
  EXPECT_FALSE(Utf8ToTableText("\xE4\xB8\xAD", bytes, message));  // a CJK character
  EXPECT_NE(std::string::npos, message.find("U+4E2D")) << message;
  // A lead byte with nothing after it and a byte that cannot begin any UTF-8 sequence are both
  // refused, not passed through.
  EXPECT_FALSE(Utf8ToTableText("\xC3", bytes, message));  // cut short
  EXPECT_FALSE(Utf8ToTableText("\xFF", bytes, message));
  // Overlong forms and surrogates are not UTF-8, whatever they would decode to.
  for (const char* bad : {"\xC1\xA9", "\xE0\x81\xA9", "\xED\xA0\x80", "\xC0\x80"})
    EXPECT_FALSE(Utf8ToTableText(bad, bytes, message)) << bytes;
}

}  // namespace
}  // namespace tovin
