// The outcome value: a failure never reads as success, and context keeps what it was.
#include "platform/status.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(StatusTest, SuccessAndFailure) {
  const Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ErrorKind::kNone, ok.kind());
  EXPECT_EQ(0u, ok.code());
  EXPECT_EQ("", ok.text());

  const Status full =
      Status::Error(ErrorKind::kNoSpace, 112, "There is not enough space on the disk.");
  EXPECT_FALSE(full.ok());
  EXPECT_EQ(ErrorKind::kNoSpace, full.kind());
  EXPECT_EQ(112u, full.code());
  EXPECT_EQ("There is not enough space on the disk.", full.text());

  // A failure made without a kind is still a failure.
  const Status unnamed = Status::Error(ErrorKind::kNone, 0, "The parameter is incorrect.");
  EXPECT_FALSE(unnamed.ok());
  EXPECT_EQ(ErrorKind::kIo, unnamed.kind());
}

TEST(StatusTest, PrefixedKeepsKindAndCode) {
  const Status s = Status::Error(ErrorKind::kInUse, 32, "in use").Prefixed("/d/T.adt");
  EXPECT_EQ(ErrorKind::kInUse, s.kind());
  EXPECT_EQ(32u, s.code());
  EXPECT_EQ("/d/T.adt: in use", s.text());
  const Status ok = Status().Prefixed("/d/T.adt");
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ("", ok.text());
}

}  // namespace
}  // namespace tovin
