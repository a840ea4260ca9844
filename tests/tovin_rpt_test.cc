// tovin-rpt run as a user runs it: its output and exit status for expressions good and bad.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace {

// Exit status of the tool, or -1 when it could not be started or did not exit normally. out holds
// everything it printed, as the pipe delivered it.
struct RunResult {
  int status;
  std::string out;  // standard output and error together
};

// Wraps arg in single quotes for sh and turns each quote inside into '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s', so any expression reaches the tool as one argument
// with its text unchanged.
std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the tool through popen's shell with args as given, so callers must quote whatever has to
// stay one argument. 2>&1 sends error messages down the same pipe, which is read to its end before
// pclose collects the status.
RunResult Rpt(const std::string& args) {
  std::string command = std::string(TOVIN_RPT_PATH) + " " + args + " 2>&1";
  RunResult run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose returns the wait status. A tool killed by a signal counts as -1, the same as one that
  // never started.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Each expression is evaluated alone with --json and gives one line holding its kind and value.
// Exit is 0 even where the value is nil or an empty date.
TEST(TovinRptTest, EvalJson) {
  static const struct {
    const char* expr;
    const char* want;
  } cases[] = {
      {"KTRP_FmtName(\"john\", \"smith\")", "{\"kind\":\"text\",\"value\":\"SMITH, John\"}"},
      {"ktrp_fmtname('mary ann')", "{\"kind\":\"text\",\"value\":\"Mary Ann\"}"},
      {"KTRP_StoD('20130705')", "{\"kind\":\"date\",\"value\":\"2013-07-05\"}"},
      {"KTRP_StoD('20130231')", "{\"kind\":\"date\",\"value\":\"\"}"},
      {"KTRP_AddDays({^2013-07-05}, -4)", "{\"kind\":\"date\",\"value\":\"2013-07-01\"}"},
      {"KTRP_Monday({})", "{\"kind\":\"date\",\"value\":\"\"}"},
      {"KTRP_RoundFloat(2.5)", "{\"kind\":\"float\",\"value\":3}"},
      {"KTRP_RoundReal8(1.005, 2)", "{\"kind\":\"float\",\"value\":1.01}"},
      {"KTRP_AddDays(2, 3)", "{\"kind\":\"integer\",\"value\":5}"},
      {"KTRP_DSupCalcMethod(\"h\")", "{\"kind\":\"text\",\"value\":\"Hourly\"}"},
      {"KTRP_FmtAddress(\"1 A St\", \"town\")",
       "{\"kind\":\"text\",\"value\":\"1 A St\\r\\nTOWN\"}"},
      {"KTRP_FmtName(\"\\u0041nn\", NIL)", "{\"kind\":\"text\",\"value\":\"Ann\"}"},
      {"KTRP_FmtFamilySchemeCode('', .F.)", "{\"kind\":\"text\",\"value\":\"F?????\"}"},
      {"KTRP_FmtName(, 'smith')", "{\"kind\":\"text\",\"value\":\"SMITH\"}"},
      {"KTRP_FmtSex(KTRP_TsExtractFlag('BGB', 2))", "{\"kind\":\"text\",\"value\":\"Girl\"}"},
      {"KTRP_AddDays('a', .T.)", "{\"kind\":\"nil\",\"value\":null}"},
      // Texts are UTF-8 on the command line and in the output, code page 1252 inside.
      {"KTRP_FmtName(\"caf\\u00e9\")", "{\"kind\":\"text\",\"value\":\"Caf\u00e9\"}"},
      {"KTRP_FmtName('jos\u00e9 \u20ac')", "{\"kind\":\"text\",\"value\":\"Jos\u00e9 \u20ac\"}"},
      {"KTRP_TimeKey2TimeStr('24.997')", "{\"kind\":\"text\",\"value\":\"1200a\"}"},
  };
  for (const auto& c : cases) {
    RunResult run = Rpt("eval --json " + Quote(c.expr));
    EXPECT_EQ(0, run.status) << c.expr;
    EXPECT_EQ(std::string(c.want) + "\n", run.out) << c.expr;
  }
}

// Several expressions print one plain line each, in the order given.
TEST(TovinRptTest, PlainOutputSeveralExpressionsAndList) {
  RunResult run = Rpt("eval 'KTRP_FmtCrn(\"123456789A\")' 'KTRP_RptDate({^2013-07-05})'");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("123-456-789A\n5 July 2013\n", run.out);
  run = Rpt("list");
  EXPECT_EQ(0, run.status);
  // find returning 0 means the listing begins with these two lines, not merely contains them.
  EXPECT_EQ(0u, run.out.find("KTRP_AddDays( dDate, nDays )\nKTRP_Age( dStart, dEnd )\n"));
  EXPECT_NE(std::string::npos, run.out.find("\nKTRP_TsFmtTime( cTimeStr, dwDay )\n"));
}

// Every bad expression exits 1, and its message names the column where parsing failed, counted
// from 1.
TEST(TovinRptTest, BadExpressionsNameThePlace) {
  static const struct {
    const char* expr;
    const char* want;  // part of the message
  } errors[] = {
      {"KTRP_FmtName(\"john\"", "column 20: expected ',' or ')'"},
      {"KTRP_Nope(1)", "column 1: unknown function 'KTRP_Nope'"},
      {"KW_FmtName('a', 'b')", "column 1: unknown function 'KW_FmtName'"},
      {"KTRP_FmtSex('b') x", "column 18: unexpected text after the expression"},
      {"KTRP_StoD({^2013-02-30})", "column 11: expected a date"},
      {"KTRP_FmtSex('b)", "column 13: text not closed"},
      {"KTRP_FmtSex(\"\\q\")", "column 13: invalid string: forbidden character after backslash"},
      {"KTRP_FmtSex(\"\\u0100\")", "column 13: the character U+0100 has no single-byte form"},
      {"KTRP_FmtSex('\xC3')", "column 13: the text is not valid UTF-8"},
      {"", "column 1: expected a value"},
      {"rpFunctionList(1)", "takes no arguments"},
  };
  for (const auto& c : errors) {
    RunResult run = Rpt("eval " + Quote(c.expr));
    EXPECT_EQ(1, run.status) << c.expr;
    EXPECT_NE(std::string::npos, run.out.find(c.want)) << c.expr << " gave " << run.out;
  }
  // Five thousand calls opened and never closed: the run must end with the depth error, not with a
  // crash or a message about the unclosed text.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "KTRP_FmtSex(";
  RunResult run = Rpt("eval " + Quote(deep));
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("nested too deeply"));
}

TEST(TovinRptTest, LibraryOption) {
  RunResult run = Rpt("--library /nonexistent/libTovin7RP.so list");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("cannot load the report library /nonexistent"));
}

// The command line, one case per row: arguments, exit code, the start of the output (or,
// when it does not start there, a part of it).
TEST(TovinRptTest, CommandLine) {
  // The last row shows that a failing expression sets exit 1, yet the expressions after it are
  // still printed.
  static const struct {
    const char* args;
    int status;
    const char* want;
  } cases[] = {
      {"--help", 0, "Usage: tovin-rpt [--library PATH] list\n"},
      {"list --help", 0, "Usage: tovin-rpt [--library PATH] list\n"},
      {"eval --help", 0, "Usage: tovin-rpt [--library PATH] eval [--json] EXPR...\n"},
      {"", 2, "tovin-rpt: a command is needed\nTry 'tovin-rpt --help'"},
      {"frobnicate", 2, "tovin-rpt: unknown command 'frobnicate'"},
      {"--libary x list", 2, "tovin-rpt: unknown option '--libary'"},
      {"--library", 2, "tovin-rpt: option '--library' needs a value"},
      {"list extra", 2, "tovin-rpt list: list takes no operands"},
      {"eval", 2, "tovin-rpt eval: an expression is needed"},
      {"eval --json --", 2, "tovin-rpt eval: an expression is needed"},
      {"eval -5", 2, "tovin-rpt eval: unknown option '-5'\nTry 'tovin-rpt eval --help'"},
      {"eval -- -5", 0, "-5\n"},
      {"eval --json -- -2.50", 0, "{\"kind\":\"float\",\"value\":-2.5}\n"},
      {"eval 1 'KTRP_Nope()' 2", 1,
       "1\ntovin-rpt: KTRP_Nope(): column 1: unknown function 'KTRP_Nope'\n2\n"},
  };
  for (const auto& c : cases) {
    RunResult run = Rpt(c.args);
    EXPECT_EQ(c.status, run.status) << c.args << " gave " << run.out;
    // find(c.want) == 0 holds only when the output starts with want.
    EXPECT_EQ(0u, run.out.find(c.want)) << c.args << " gave " << run.out;
  }
}

}  // namespace
