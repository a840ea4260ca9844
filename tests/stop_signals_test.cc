// Stop requests as each system sends them, Ctrl-C typed on a console of the test's own.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>

#include "console_fixture.h"

namespace tovin {
namespace {

using console_platform::TypeCtrlC;
using console_platform::Within;

TEST(StopSignals, CtrlCIsAStopRequestWhenNobodyIsAskedAndTheFirstRequestIsKept) {
  ASSERT_TRUE(console_platform::OwnConsole());
  SetStopSignalForTest(0);
  InstallStopSignals(/*sigint_too=*/true);
  ASSERT_TRUE(TypeCtrlC());
  EXPECT_TRUE(Within(2000, [] { return StopSignal() == SIGINT; }));
  EXPECT_STREQ("SIGINT", StopSignalName(StopSignal()));
  // A later request does not replace the first.
  RecordStopSignal(SIGTERM);
  ASSERT_TRUE(TypeCtrlC());
  EXPECT_FALSE(Within(100, [] { return StopSignal() != SIGINT; }));
  SetStopSignalForTest(0);
}

}  // namespace
}  // namespace tovin
