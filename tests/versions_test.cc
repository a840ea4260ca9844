// The override code routine, as support computes it by hand (docs/override-code.md).
#include "update/versions/override_code.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(OverrideCode, CodesOfDates) {
  static const struct {
    int y, m, d;
    const char* code;
  } cases[] = {
      {2026, 12, 11, "MKSMX4165"},  // (11+12+62) * (26+12+11) = 85 * 49
      {2014, 11, 6, "LPTQX3193"},   // (61+01+41) * (14+11+06) = 103 * 31
      {2000, 1, 1, "LLX22"},        // (10+00+01) * (00+01+01) = 11 * 2
      {2099, 9, 29, "LOTNNX29866"},  // (90+29+99) * (99+09+29) = 218 * 137: eleven characters
  };
  for (const auto& c : cases) {
    std::string code = KW_OverrideCode(Date::FromYmd(c.y, c.m, c.d));
    EXPECT_EQ(c.code, code) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_LE(code.size(), 11u);
  }
}

TEST(OverrideCode, Validation) {
  const Date day = Date::FromYmd(2026, 12, 11);
  static const struct {
    const char* entered;
    bool valid;
  } cases[] = {
      {"MKSMX4165", true},   {"mksmx4165", true}, {"  MKSMX4165  ", true},
      {"MKSM-4165", true},   {"mksm-4165", true}, {"MKSMX4166", false},
      {"MKSM4165", false},   {"", false},         {"MKSMX41650", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, KW_ValidOverrideCode(c.entered, day)) << c.entered;
  EXPECT_FALSE(KW_ValidOverrideCode("MKSMX4165", Date::FromYmd(2026, 12, 12)));
}

}  // namespace
}  // namespace tovin
