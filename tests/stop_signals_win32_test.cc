// The console's events as stop requests on Windows, sent to a console of the test's own
// (GenerateConsoleCtrlEvent reaches only the processes of a console).
#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>

#include "platform/stop_signals.h"

namespace tovin {
namespace {

// The handler runs on a thread of the system's own.
bool StopArrives(int expected) {
  for (int i = 0; i < 200 && StopSignal() != expected; ++i) Sleep(10);
  return StopSignal() == expected;
}

TEST(StopSignalsWin32, CtrlCIsAStopRequestWhenNobodyIsAskedAndTheFirstRequestIsKept) {
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << GetLastError();
  SetStopSignalForTest(0);
  InstallStopSignals(/*sigint_too=*/true);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  EXPECT_TRUE(StopArrives(SIGINT));
  EXPECT_STREQ("SIGINT", StopSignalName(StopSignal()));
  // A second request does not replace the first.
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  Sleep(100);
  EXPECT_EQ(SIGINT, StopSignal());
  SetStopSignalForTest(0);
}

}  // namespace
}  // namespace tovin
