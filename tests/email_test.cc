/*
 * Checks KW_EmailValAddress against a table. Blank text, and text with exactly one '@' and no
 * inner blank, is accepted with the message untouched. Each refused row returns false and sets the
 * message to the fixed refusal text.
 */
#include "shared/email.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(EmailTest, AcceptsOneAtAndNoBlanks) {
  const std::string kRefused =
      "If you enter an E-Mail Address, it must contain only one '@' character and no spaces.";
  static const struct {
    const char* address;
    bool ok;
  } cases[] = {
      {"", true},
      {"    ", true},
      {" \t\r\n", true},
      {"anna@example.com", true},
      {"  anna@example.com   ", true},
      {"@", true},  // a shape test only
      {"anna example@x.com", false},
      {"anna@exa\tmple.com", false},
      {"anna.example.com", false},
      {"anna@@example.com", false},
      {"a@b@c", false},
      {"x", false},
  };
  for (const auto& c : cases) {
    // The sentinel "before" shows whether an accepted address left the message unwritten.
    std::string message = "before";
    EXPECT_EQ(c.ok, KW_EmailValAddress(c.address, message)) << "'" << c.address << "'";
    EXPECT_EQ(c.ok ? "before" : kRefused, message) << "'" << c.address << "'";
  }
}

}  // namespace
}  // namespace tovin
