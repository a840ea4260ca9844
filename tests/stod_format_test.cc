// KTRP_StoD borrows the process's date format for its call: linked in-process here, so the
// test can set a format of its own first.
#include "gtest/gtest.h"
#include "shared/date.h"
#include "tovin7rp.h"

namespace {

TEST(StoDFormatTest, FormatInForceBeforeTheCallIsBack) {
  static const char* const formats[] = {"MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YY", "DD/MM/YYYY"};
  tovin::FormatSettings& settings = tovin::CurrentFormat();
  Tovin7RP_ClassInit();
  for (const char* format : formats) {
    settings.date_format = format;
    ReportValue text{};
    text.kind = TOVIN_RV_TEXT;
    text.as.text = "20130705";
    text.count = 8;
    ReportValue date = KTRP_StoD(1, &text);
    EXPECT_EQ(TOVIN_RV_DATE, date.kind) << format;
    EXPECT_EQ(tovin::Date::FromYmd(2013, 7, 5).day_number(), date.as.date) << format;
    EXPECT_EQ(format, settings.date_format);
  }
}

}  // namespace
