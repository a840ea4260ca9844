/*
 * Checks the picture formatting of shared/picture.h: numbers laid into a digit template, dates by
 * a date picture or the settings' date format, and texts by an "@R" template. A number that does
 * not fit, or is not finite, fills its digit places with asterisks while separators and literals
 * such as "%" and "$" stay. The expected texts also pin down decimal rounding and where a minus
 * sign goes.
 */
#include "shared/picture.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(PictureTest, Numbers) {
  // 1.005 and 2.675 are stored just below the half in binary, yet their rows want 1.01 and 2.68,
  // so the rounding must not follow the binary value.
  static const struct {
    double value;
    const char* picture;
    const char* want;
  } cases[] = {
      {1234.5, "999,999,999.99", "      1,234.50"},
      {0, "999,999,999", "          0"},
      {1023, "999,999,999", "      1,023"},
      {1234567, "999,999,999", "  1,234,567"},
      {1234567, "999999,999", "  1234,567"},
      {123, "999,999", "    123"},
      {-12.5, "999,999,999.99", "        -12.50"},
      {-1234, "9,999,999", "   -1,234"},
      {-123, "9,999", " -123"},  // the sign takes the separator left blank
      {-12345, "999,999", "-12,345"},
      {-0.004, "999.99", "  0.00"},  // rounds to zero: no sign
      {1.005, "9.99", "1.01"},
      {2.675, "9.99", "2.68"},
      {7.26, "999,999,999.9", "          7.3"},
      {50, "999,999.99%", "     50.00%"},
      {0.5, ".99", ".50"},
      {0.5, "9.99", "0.50"},
      {999.995, "999.99", "***.**"},  // rounds up to 1000.00
      {999.994, "999.99", "999.99"},
      // Digits at both sides of 2^50 units of the last decimal, and fractions of a cent.
      {1125899906842.62, "9999999999999.99", "1125899906842.62"},
      {11258999068426.25, "99999999999999.99", "11258999068426.25"},
      {0.000123, "9.999999", "0.000123"},
      {10000, "9,999", "*****"},
      {-123456, "999,999", "*******"},  // no room for the sign
      {-5, "9", "*"},
      {-0.5, "9.99", "*.**"},
      {1e20, "999,999,999.99", "***********.**"},
      {12, "99%", "12%"},
      {3, "$9.99", "$3.00"},
      {-300, "$999", "$***"},
  };
  for (const auto& c : cases) {
    std::string got = PictureNumber(c.value, c.picture);
    EXPECT_EQ(c.want, got) << c.value << " in \"" << c.picture << "\"";
    // Every result, an overflow included, has exactly the picture's length.
    EXPECT_EQ(std::string(c.picture).size(), got.size()) << c.value << " in " << c.picture;
  }
}

TEST(PictureTest, NumbersThatAreNotFinite) {
  // Not-finite values are formatted as an overflow, the decimal point kept.
  EXPECT_EQ("***.**", PictureNumber(std::numeric_limits<double>::infinity(), "999.99"));
  EXPECT_EQ("***.**", PictureNumber(std::nan(""), "999.99"));
}

TEST(PictureTest, SeparatorsComeFromTheSettings) {
  FormatSettings s;
  s.decimal_separator = ',';
  s.thousands_separator = '.';
  // The picture's "," and "." are places, not characters: the settings decide what is printed
  // there.
  EXPECT_EQ("      1.234,50", PictureNumber(1234.5, "999,999,999.99", s));
  // 1e12 needs 13 integer digits where the picture has 9.
  EXPECT_EQ("***********,**", PictureNumber(1e12, "999,999,999.99", s));
}

TEST(PictureTest, Dates) {
  // Under the default settings "@D" prints day/month/year, and an empty Date prints only the
  // separators.
  EXPECT_EQ("05/07/2013", PictureDate(Date::FromYmd(2013, 7, 5), "@D"));
  EXPECT_EQ("  /  /    ", PictureDate(Date(), "@D"));
  EXPECT_EQ("2013-07-05", PictureDate(Date::FromYmd(2013, 7, 5), "YYYY-MM-DD"));
  FormatSettings s;
  s.date_format = "MM/DD/YY";
  EXPECT_EQ("07/05/13", PictureDate(Date::FromYmd(2013, 7, 5), "@D", s));
}

TEST(PictureTest, TextTemplates) {
  static const struct {
    const char* text;
    const char* picture;
    const char* want;
  } cases[] = {
      {"123456789A", "@R 999-999-999X", "123-456-789A"},
      {"12345678901", "@R 99-999-999-999", "12-345-678-901"},
      {"1234", "@R 99-999-999-999", "12-34 -   -   "},
      {"", "@R 99:99", "  :  "},
      {"123456", "@R 99:99", "12:34"},
      {"ab cd", "@R aa-Xa", "ab- c"},
      {"1234", "99/99", "12/34"},
  };
  // In "@R" templates, 9, a and X each take the next character and other characters are literal; a
  // short text leaves blanks ("1234" in "@R 99:99"-like pictures), and a long one is cut, as
  // "123456" gives "12:34".
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, PictureText(c.text, c.picture)) << "'" << c.text << "' in " << c.picture;
  }
}

}  // namespace
}  // namespace tovin
