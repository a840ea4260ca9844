// The console service on the system's own terminal: Ctrl-C taken by whoever asks while a
// catcher lives, what counts as a terminal, progress erased in place, bytes read one at a time.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "platform/stop_signals.h"

namespace tovin {
namespace {

using namespace console_platform;

std::atomic<bool> g_outer{false}, g_inner{false};

TEST(Console, CtrlCIsTheCatchersWhileItLivesAndAStopRequestAfter) {
  ASSERT_TRUE(OwnConsole());
  SetStopSignalForTest(0);
  InstallStopSignals(/*sigint_too=*/true);
  {
    CtrlCCatcher outer(&g_outer);
    // One that catches nothing, and one that lived before: each leaves the catcher before it
    // in place.
    { CtrlCCatcher none(nullptr); }
    { CtrlCCatcher inner(&g_inner); }
    ASSERT_TRUE(TypeCtrlC());
    EXPECT_TRUE(Within(2000, [] { return g_outer.load(); }));
    EXPECT_FALSE(g_inner);
    EXPECT_EQ(0, StopSignal());
  }
  g_outer = false;
  ASSERT_TRUE(TypeCtrlC());
  EXPECT_TRUE(Within(2000, [] { return StopSignal() == SIGINT; }));
  EXPECT_FALSE(g_outer);
  SetStopSignalForTest(0);
}

// On Windows the C runtime calls any character device a terminal, NUL among them: only a
// console is one.
TEST(Console, OnlyATerminalIsOne) {
  ASSERT_TRUE(OwnConsole());
  int fds[2];
  ASSERT_TRUE(MakePipe(fds));
  const struct {
    const char* name;
    FILE* stream;
    bool terminal;
  } cases[] = {{"no stream", nullptr, false},
               {"a pipe", fdopen(fds[1], "w"), false},
               {"the null device", OpenNullDevice(), false},
               {"the terminal", OpenTerminal(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.terminal, IsTerminal(c.stream));
    if (c.terminal) {
      EXPECT_GT(TerminalColumns(c.stream), 0u);
    } else {
      EXPECT_EQ(0u, TerminalColumns(c.stream));
    }
  }
  for (const auto& c : cases)
    if (c.stream) std::fclose(c.stream);
  CloseFd(fds[0]);
}

TEST(Console, EraseLastLinesClearsThemAndPutsTheCursorAtTheFirst) {
  ASSERT_TRUE(OwnConsole());
  FILE* out = OpenTerminal();
  ASSERT_NE(nullptr, out);
  std::fputs("one\ntwo\nthree\n", out);
  EraseLastLines(out, 2);
  std::fputs("TWO\n", out);
  std::vector<std::string> rows;
  const bool readable = ReadScreen(out, 3, rows);
  std::fclose(out);
  if (!readable) GTEST_SKIP() << "this terminal's screen cannot be read back";
  EXPECT_EQ((std::vector<std::string>{"one", "TWO", ""}), rows);
}

TEST(Console, ReadInputByteTakesOneByteAtATimeUntilTheEnd) {
  int fds[2];
  ASSERT_TRUE(MakePipe(fds));
  WriteFd(fds[1], "y\n");
  CloseFd(fds[1]);
  char c = 0;
  EXPECT_EQ(InputRead::kByte, ReadInputByte(fds[0], c));
  EXPECT_EQ('y', c);
  EXPECT_EQ(InputRead::kByte, ReadInputByte(fds[0], c));
  EXPECT_EQ('\n', c);
  EXPECT_EQ(InputRead::kEnd, ReadInputByte(fds[0], c));
  CloseFd(fds[0]);
}

}  // namespace
}  // namespace tovin
