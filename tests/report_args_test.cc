// How the report functions take what the designer passes: defaults for missing and
// wrongly typed arguments, odd argument vectors, and the date format KTRP_StoD borrows.
#include <cmath>
#include <limits>

#include "reportfn_host.h"

namespace tovin_test {
namespace {

ReportValue Array() {
  static const ReportValue items[1] = {T("x")};
  ReportValue v{};
  v.kind = TOVIN_RV_ARRAY;
  v.count = 1;
  v.as.items = items;
  return v;
}

ReportValue Kind(int kind) {
  ReportValue v = T("B");  // the payload of a text, under a kind nobody knows
  v.kind = kind;
  return v;
}

TEST(ReportArgsTest, DefaultsForMissingAndWronglyTypedArguments) {
  CheckTextCases({
      {"KTRP_FmtFamilyCode", {}, "F"},
      {"KTRP_FmtPaymentCertification", {}, " "},
      {"KTRP_RptDate", {}, "          "},
      {"KTRP_TimesheetSubsidyStatus", {}, "Estimate"},
      {"KTRP_FmtSex", {I(1)}, "Unknown"},
      {"KTRP_FmtSex", {Array()}, "Unknown"},
      {"KTRP_FmtSex", {Kind(99)}, "Unknown"},
      {"KTRP_FmtSex", {Kind(-1)}, "Unknown"},
      {"KTRP_FmtName", {D(5), L(true)}, " "},
      {"KTRP_FmtName", {Nil(), T("smith")}, "SMITH"},
      {"KTRP_FmtFamilySchemeCode", {T(""), T("no")}, ""},  // lNullIfEmpty defaults to true
      {"KTRP_FmtFamilySchemeCode", {T(""), I(0)}, ""},
      {"KTRP_FmtIntegerAsString", {T("5"), L(true)}, "....."},
      {"KTRP_FmtReal8AsDecimalString", {L(true), T("x")}, "0.00"},
      {"KTRP_FmtDiaryEntryType", {F(1)}, "Unknown"},
      {"KTRP_TsFmtBookingType", {I(2)}, "Unknown"},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), T("1")}, ""},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), F(-1)}, ""},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), F(4294967297.0)}, ""},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), F(std::nan(""))}, ""},
      {"KTRP_FmtProcessingPeriod",
       {D(-7), D(std::numeric_limits<int32_t>::max()), F(1e9)},
       "  /  /      to    /  /      (*** weeks)"},
  });
}

TEST(ReportArgsTest, OddArgumentVectorsAreNoArguments) {
  auto fn = Sym<Tovin7RP_ReportFunction>("KTRP_FmtFamilyCode");
  ASSERT_TRUE(fn);
  ReportValue r = fn(3, nullptr);
  EXPECT_EQ(std::string("F"), std::string(r.as.text, static_cast<size_t>(r.count)));
  ReportValue one = T("12");
  r = fn(-1, &one);
  EXPECT_EQ(std::string("F"), std::string(r.as.text, static_cast<size_t>(r.count)));
  ReportValue broken{};
  broken.kind = TOVIN_RV_TEXT;  // a text with no bytes behind it
  broken.count = 5;
  r = fn(1, &broken);
  EXPECT_EQ(std::string("F"), std::string(r.as.text, static_cast<size_t>(r.count)));
  // Texts may hold any byte, NUL included; only their count says where they end.
  ReportValue nul{};
  nul.kind = TOVIN_RV_TEXT;
  nul.as.text = "1\0002";
  nul.count = 3;
  r = fn(1, &nul);
  EXPECT_EQ(std::string("F1\0002", 4), std::string(r.as.text, static_cast<size_t>(r.count)));
  EXPECT_EQ('\0', r.as.text[r.count]);  // and every text result is NUL-terminated
}

TEST(ReportArgsTest, TypedWorkersTakeNullAsTheEmptyText) {
  auto name = Sym<const char* (*)(const char*, const char*)>("KW_FmtName");
  auto zero = Sym<int32_t (*)(double)>("KW_Real8ZeroValue");
  auto day = Sym<const char* (*)(uint32_t)>("KW_ShortDayStr");
  auto stod = Sym<int32_t (*)(const char*)>("KW_StoD");
  ASSERT_TRUE(name && zero && day && stod);
  EXPECT_STREQ(" ", name(nullptr, nullptr));
  EXPECT_STREQ("SMITH", name(nullptr, "smith"));
  EXPECT_EQ(1, zero(0.004));
  EXPECT_EQ(0, zero(-0.005));
  EXPECT_STREQ("Sun", day(7));
  EXPECT_STREQ("???", day(8));
  EXPECT_EQ(Jdn(2013, 7, 5), stod("20130705"));
  EXPECT_EQ(0, stod(nullptr));
}

}  // namespace
}  // namespace tovin_test
