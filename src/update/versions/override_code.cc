// The routine's constants. Changing any of them invalidates every code support hands out:
// keep docs/override-code.md in step.
#include "update/versions/override_code.h"

#include <cstdio>

#include "shared/numbers.h"

namespace tovin {

namespace {

constexpr char kBaseLetter = 'K';  // digit 0 -> K, 1 -> L ... 9 -> T
constexpr char kSeparator = 'X';
constexpr char kSubstitute = '-';  // users type it for the separator

}  // namespace

std::string KW_OverrideCode(Date date) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year() % 10000, date.month(),
                date.day());
  // d(1) .. d(8): the date's digits Y Y Y Y M M D D.
  auto d = [&](int position) { return digits[position - 1] - '0'; };
  auto piece = [&](int position) { return d(position) * 10 + d(position + 1); };

  long first = (d(8) * 10 + d(5)) + (d(7) * 10 + d(3)) + (d(4) * 10 + d(6));
  long second = piece(3) + piece(5) + piece(7);
  long product = first * second;
  long half = product / 2;

  std::string code;
  for (char c : std::to_string(half)) code += static_cast<char>(kBaseLetter + (c - '0'));
  if (!code.empty()) code += kSeparator;
  code += std::to_string(product);
  return code;
}

bool KW_ValidOverrideCode(const std::string& entered, Date date) {
  std::string text = entered;
  for (char& c : text)
    if (c == kSubstitute) c = kSeparator;
  return Upper(Trim(text)) == Upper(KW_OverrideCode(date));
}

}  // namespace tovin
