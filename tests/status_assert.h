// Checks on a Status for tests: ASSERT_TRUE(Ok(call)) fails with the failure's kind and text
// in the test's output, so a failed step says why without a message variable beside it.
#pragma once

#include <gtest/gtest.h>

#include "platform/status.h"

namespace tovin {

inline ::testing::AssertionResult Ok(const Status& s) {
  if (s.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ErrorKindName(s.kind()) << ": " << s.text();
}

}  // namespace tovin
