// Test helper: the report library loaded at run time (dlopen, LoadLibrary) and called by
// name, as the report designer calls it. Values come back copied, since the library keeps only the
// last one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dynlib.h"
#include "tovin7rp.h"

namespace tovin_test {

struct Out {
  int kind = TOVIN_RV_NIL;
  std::string text;
  double number = 0;
  int32_t whole = 0;  // integer, date, logical
  std::vector<std::string> items;
};

inline const tovin::DynamicLibrary* Library() {
  static std::string why;
  static std::unique_ptr<tovin::DynamicLibrary> library =
      tovin::DynamicLibrary::Open(TOVIN7RP_PATH, why);
  if (library == nullptr) ADD_FAILURE() << "cannot load " << TOVIN7RP_PATH << ": " << why;
  return library.get();
}

// The address of an export; null when the library or the export is missing.
inline void* Find(const char* name) {
  const tovin::DynamicLibrary* library = Library();
  return library == nullptr ? nullptr : library->Find(name);
}

template <typename Fn>
Fn Sym(const char* name) {
  const tovin::DynamicLibrary* library = Library();
  if (library == nullptr) return nullptr;
  void* symbol = library->Find(name);
  if (symbol == nullptr) ADD_FAILURE() << "no export " << name;
  return reinterpret_cast<Fn>(symbol);
}

inline ReportValue T(const char* text) {
  ReportValue v{};
  v.kind = TOVIN_RV_TEXT;
  v.as.text = text;
  v.count = static_cast<int32_t>(std::char_traits<char>::length(text));
  return v;
}
inline ReportValue I(int32_t value) {
  ReportValue v{};
  v.kind = TOVIN_RV_INTEGER;
  v.as.integer = value;
  return v;
}
inline ReportValue F(double value) {
  ReportValue v{};
  v.kind = TOVIN_RV_FLOAT;
  v.as.number = value;
  return v;
}
inline ReportValue L(bool value) {
  ReportValue v{};
  v.kind = TOVIN_RV_LOGICAL;
  v.as.logical = value;
  return v;
}
inline ReportValue D(int32_t day_number) {
  ReportValue v{};
  v.kind = TOVIN_RV_DATE;
  v.as.date = day_number;
  return v;
}
inline ReportValue Nil() { return ReportValue{}; }

// Julian day number of a calendar date.
inline int32_t Jdn(int y, int m, int d) {
  int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

inline Out Call(const char* name, std::vector<ReportValue> args) {
  Out out;
  auto fn = Sym<Tovin7RP_ReportFunction>(name);
  if (fn == nullptr) return out;
  ReportValue r = fn(static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
  out.kind = r.kind;
  switch (r.kind) {
    case TOVIN_RV_TEXT:
      out.text.assign(r.as.text, static_cast<size_t>(r.count));
      break;
    case TOVIN_RV_FLOAT:
      out.number = r.as.number;
      break;
    case TOVIN_RV_INTEGER:
      out.whole = r.as.integer;
      break;
    case TOVIN_RV_DATE:
      out.whole = r.as.date;
      break;
    case TOVIN_RV_LOGICAL:
      out.whole = r.as.logical;
      break;
    case TOVIN_RV_ARRAY:
      for (int32_t i = 0; i < r.count; ++i) {
        out.items.emplace_back(r.as.items[i].as.text, static_cast<size_t>(r.as.items[i].count));
      }
      break;
    default:
      break;
  }
  return out;
}

// One text-valued call and what it must give.
struct TextCase {
  const char* function;
  std::vector<ReportValue> args;
  const char* want;
};

inline void CheckTextCases(const std::vector<TextCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const TextCase& c = cases[i];
    Out got = Call(c.function, c.args);
    EXPECT_EQ(TOVIN_RV_TEXT, got.kind) << "case " << i << " " << c.function;
    EXPECT_EQ(std::string(c.want), got.text) << "case " << i << " " << c.function;
  }
}

}  // namespace tovin_test
