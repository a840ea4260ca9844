/*
 * Checks the calendar date type: conversion between year, month and day and a running day number,
 * the weekday, the valid range from year 1 to 9999, day arithmetic, and the text forms shown to
 * users and stored in tables. Any date that is impossible or falls outside that range comes out as
 * the empty date, which reports year 0 and weekday 0.
 */
#include "shared/date.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

// Each case is checked both ways: FromYmd must give the day number and the weekday, and
// FromDayNumber must give back the same year, month and day.
TEST(DateTest, YmdAndDayNumbersAgree) {
  static const struct {
    int y, m, d;
    int32_t jdn;
    // For example, 2000-01-01 was a Saturday, so it expects 7.
    int weekday;  // 1 = Sunday
  } cases[] = {
      {2000, 1, 1, 2451545, 7},   {2013, 7, 5, 2456479, 6}, {1970, 1, 1, 2440588, 5},
      {2000, 2, 29, 2451604, 3},  {1, 1, 1, 1721426, 2},    {9999, 12, 31, 5373484, 6},
      {1858, 11, 17, 2400001, 4},
  };
  for (const auto& c : cases) {
    Date date = Date::FromYmd(c.y, c.m, c.d);
    EXPECT_EQ(c.jdn, date.day_number()) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(c.weekday, date.DayOfWeek()) << c.y << "-" << c.m << "-" << c.d;
    Date back = Date::FromDayNumber(c.jdn);
    EXPECT_EQ(c.y, back.year()) << c.jdn;
    EXPECT_EQ(c.m, back.month()) << c.jdn;
    EXPECT_EQ(c.d, back.day()) << c.jdn;
  }
}

// 1900 is not a leap year because of the century rule. Year 0 and year 10000 fall outside the
// range.
TEST(DateTest, ImpossibleDatesAreEmpty) {
  static const struct {
    int y, m, d;
  } cases[] = {{2013, 2, 29}, {1900, 2, 29}, {2013, 4, 31}, {2013, 0, 1}, {2013, 13, 1},
               {2013, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Date::FromYmd(c.y, c.m, c.d).empty()) << c.y << "-" << c.m << "-" << c.d;
  }
  Date empty;
  EXPECT_EQ(0, empty.year());
  EXPECT_EQ(0, empty.DayOfWeek());
  EXPECT_TRUE(empty.AddDays(5).empty());
  EXPECT_TRUE(Date::FromDayNumber(0).empty());
  EXPECT_TRUE(Date::FromDayNumber(-3).empty());
  EXPECT_TRUE(Date::FromDayNumber(1721425).empty());  // before year 1
}

TEST(DateTest, AddDaysCrossesMonthsAndStopsAtTheRange) {
  Date d = Date::FromYmd(2012, 2, 28);
  EXPECT_EQ(Date::FromYmd(2012, 2, 29), d.AddDays(1));
  EXPECT_EQ(Date::FromYmd(2012, 3, 1), d.AddDays(2));
  // Going back 28 days reaches 2012-01-31, and 31 more reach 2011-12-31: 28 + 31 = 59.
  EXPECT_EQ(Date::FromYmd(2011, 12, 31), d.AddDays(-59));
  EXPECT_TRUE(Date::FromYmd(9999, 12, 31).AddDays(1).empty());
  // Adding either extreme of int32 must give the empty date rather than a day number that has
  // wrapped around.
  EXPECT_TRUE(Date::FromYmd(2000, 1, 1).AddDays(INT32_MAX).empty());
  EXPECT_TRUE(Date::FromYmd(2000, 1, 1).AddDays(INT32_MIN).empty());
}

// When century is false, the year prints as two digits even under YYYY. The empty date prints
// blanks in place of the digits and keeps the separators.
TEST(DateTest, TextFollowsTheFormat) {
  static const struct {
    const char* format;
    bool century;
    int y, m, d;  // 0: the empty date
    const char* want;
  } cases[] = {
      {"DD/MM/YYYY", true, 2013, 7, 5, "05/07/2013"}, {"DD/MM/YYYY", true, 0, 0, 0, "  /  /    "},
      {"MM-DD-YY", true, 2013, 7, 5, "07-05-13"},     {"YYYYMMDD", true, 2013, 12, 25, "20131225"},
      {"DD/MM/YYYY", false, 2013, 7, 5, "05/07/13"},  {"DD.MM.YYYY", true, 5, 1, 9, "09.01.0005"},
  };
  for (const auto& c : cases) {
    FormatSettings s;
    s.date_format = c.format;
    s.century = c.century;
    Date date = c.y ? Date::FromYmd(c.y, c.m, c.d) : Date();
    EXPECT_EQ(c.want, DateToText(date, s)) << c.format << " " << c.y;
  }
}

// With the default settings, two-digit years 00 to 39 read as 20xx and 40 to 99 as 19xx. Any text
// with too few or too many parts, a month name, or digits overflowing a part gives the empty date.
TEST(DateTest, TextToDateReadsWhatUsersType) {
  static const struct {
    const char* format;
    const char* text;
    int y, m, d;  // 0: the empty date
  } cases[] = {
      {"DD/MM/YYYY", "05/07/2013", 2013, 7, 5},  {"DD/MM/YYYY", " 5/7/2013 ", 2013, 7, 5},
      {"DD/MM/YYYY", "05/07/13", 2013, 7, 5},    {"DD/MM/YYYY", "05/07/39", 2039, 7, 5},
      {"DD/MM/YYYY", "05/07/40", 1940, 7, 5},    {"DD/MM/YYYY", "05/07/99", 1999, 7, 5},
      {"DD/MM/YYYY", "29/02/2012", 2012, 2, 29}, {"DD/MM/YYYY", "29/02/2013", 0, 0, 0},
      {"DD/MM/YYYY", "00/00/0000", 0, 0, 0},     {"DD/MM/YYYY", "", 0, 0, 0},
      {"DD/MM/YYYY", "  /  /    ", 0, 0, 0},     {"DD/MM/YYYY", "05/07", 0, 0, 0},
      {"DD/MM/YYYY", "05/07/2013/1", 0, 0, 0},   {"DD/MM/YYYY", "05/Jul/2013", 0, 0, 0},
      {"DD/MM/YYYY", "005/07/2013", 0, 0, 0},    {"DD/MM/YYYY", "05/07/20133", 0, 0, 0},
      {"MM/DD/YYYY", "07/05/2013", 2013, 7, 5},  {"YYYYMMDD", "20130705", 2013, 7, 5},
      {"YYYYMMDD", "2013075", 0, 0, 0},          {"YYYY-MM-DD", "2013-07-05", 2013, 7, 5},
  };
  for (const auto& c : cases) {
    FormatSettings s;
    s.date_format = c.format;
    Date date = TextToDate(c.text, s);
    EXPECT_EQ(c.y, date.year()) << c.format << " '" << c.text << "'";
    EXPECT_EQ(c.m, date.month()) << c.format << " '" << c.text << "'";
    EXPECT_EQ(c.d, date.day()) << c.format << " '" << c.text << "'";
  }
}

// With epoch 1990, a two-digit year lands in the hundred years from 1990 to 2089.
TEST(DateTest, EpochDecidesTheCenturyOfTwoDigitYears) {
  FormatSettings s;
  s.epoch = 1990;
  EXPECT_EQ(1990, TextToDate("01/01/90", s).year());
  EXPECT_EQ(2089, TextToDate("01/01/89", s).year());
  EXPECT_EQ(2000, TextToDate("01/01/00", s).year());
}

TEST(DateTest, StoredFormIsYearMonthDay) {
  EXPECT_EQ("20130705", DateToStored(Date::FromYmd(2013, 7, 5)));
  EXPECT_EQ("00050109", DateToStored(Date::FromYmd(5, 1, 9)));
  // The empty date is stored as eight blanks, the same width as a real date.
  EXPECT_EQ("        ", DateToStored(Date()));
}

}  // namespace
}  // namespace tovin
