// The console face over in-memory streams: a whole run typed by a user, the prompts'
// defaults at end of input, and the result list as a table.
#include "update/ui/console_view.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "install_fixture.h"
#include "update/window/app.h"

namespace tovin {
namespace {

// Runs the program's main sequence with input typed in and returns what it printed.
struct Session {
  testing_fixture::Installation inst;
  int exit_code = -1;
  std::string Run(const std::string& input, const std::string& command_line = "") {
    FILE* in = fmemopen(const_cast<char*>(input.data()), input.size() ? input.size() : 1, "r");
    if (input.empty()) std::fgetc(in);  // an empty stream
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    {
      ConsoleView view(in, out, /*tty=*/0);
      UpdateEnv env = inst.Env();
      env.command_line = command_line;
      CM_App app(view, env);
      exit_code = app.Start();
    }
    std::fclose(out);
    std::fclose(in);
    std::string text(buf, len);
    std::free(buf);
    return text;
  }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ConsoleFace, EnterRunsTheUpdateAndPrintsTheList) {
  Session s;
  s.inst.AddFolder("Scheme A", "A");
  s.inst.AddFolder("Scheme B", "B", "9.99");
  std::string out = s.Run("\n");
  EXPECT_EQ(0, s.exit_code);
  EXPECT_TRUE(Has(out, "Kelvora Tovin (CCMS) Data Update\n")) << out;
  EXPECT_TRUE(Has(out, "Version: 7.04  Update    Update Program Build: 06 November 2014\nPath: /inst"));
  EXPECT_TRUE(Has(out, "Folder: Scheme A")) << out;
  EXPECT_TRUE(Has(out, "Folder   | Updated | Comment                              | Location"))
      << out;
  EXPECT_TRUE(Has(out, "Scheme B |   No    | Invalid version data version: (9.99) |")) << out;
  EXPECT_TRUE(Has(out, "WARNING:  Not all the data was updated.\n(Please check the Comment"));
}

TEST(ConsoleFace, EndOfInputAnswersTheDefaults) {
  static const struct {
    const char* label;
    const char* version;
    const char* input;
    int exit;
    const char* shown;
  } cases[] = {
      {"idle: end of input is Cancel", "6.50", "", 1, "or q and Enter to \"Cancel\""},
      {"q cancels", "6.50", "q\n", 1, "\"Cancel\": "},
      {"question: end of input is No", "7.04", "\n", 1,
       "| Update cancelled!\n|\n| Version 7.04 has already been installed."},
      {"question answered y", "7.04", "\ny\n", 0, "[y/N] "},
      {"override: end of input is Cancel", "7.10", "\n", 1,
       "| Update cancelled!\n|\n| Version: 7.10, which is a later update, has already been installed."},
      {"override: wrong code", "7.10", "\nnope\n", 1, "| Invalid override code."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session s;
    s.inst.SetSystemVersion(c.version);
    s.inst.AddFolder("A", "A");
    std::string out = s.Run(c.input);
    EXPECT_EQ(c.exit, s.exit_code);
    EXPECT_TRUE(Has(out, c.shown)) << out;
  }
}

TEST(ConsoleFace, AutoStartsWithoutInput) {
  Session s;
  s.inst.AddFolder("A", "A");
  std::string out = s.Run("", "AUTO");
  EXPECT_EQ(0, s.exit_code);
  EXPECT_FALSE(Has(out, "Press Enter")) << out;
  EXPECT_TRUE(Has(out, "Kelvora Tovin Update Status")) << out;
}

TEST(ConsoleFace, BoxesAreTitledBlocks) {
  EXPECT_EQ("+-- T " + std::string(59, '-') + "\n| one\n|\n| two\n+" + std::string(64, '-') + "\n",
            ConsoleView::FormatBox("T", "one\n\ntwo"));
}

}  // namespace
}  // namespace tovin
