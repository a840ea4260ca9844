// The code tables of the formatters: a code and the text a report prints for it, looked up
// exactly (codes are case-sensitive), with the text for an unknown code given per table.
#pragma once

#include <cstddef>
#include <string>

namespace tovin {

struct CodeText {
  const char* code;
  const char* text;
};

template <size_t N>
std::string Lookup(const std::string& code, const CodeText (&table)[N], const char* none) {
  for (const CodeText& row : table) {
    if (code == row.code) return row.text;
  }
  return none;
}

}  // namespace tovin
