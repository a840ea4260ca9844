// JSON of the tools, read and written with nlohmann-json. Table text is single-byte (code
// page 1252) and crosses into JSON as UTF-8 and back through shared/json_text.h; numbers
// print in the fewest digits that read back as the same double, whole numbers without ".0".
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "shared/json_text.h"

namespace tovin {

// Keys stay in the order they were written: a dump lists fields as the table stores them.
using Json = nlohmann::ordered_json;

// A whole number within the exact range of a double prints as an integer (100, not 100.0
// or 1e+02); anything else as the shortest decimal that reads back the same. The callers
// keep infinities and NaN away; they would print as null.
inline Json JsonNumber(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= 9007199254740992.0)
    return Json(static_cast<int64_t>(value));
  return Json(value);
}

inline Json JsonText(const std::string& table_text) { return Json(TableTextToUtf8(table_text)); }

// One line of JSON output, UTF-8 as it stands (the texts came through TableTextToUtf8).
inline std::string JsonLine(const Json& value) { return value.dump() + "\n"; }

// Parses text as one JSON value. False with the reason (position included) when the text
// is not JSON; a number too large for a double ("1e999") is refused with the key of the
// top-level object it stood under, when there is one.
inline bool ParseJson(const std::string& text, Json& out, std::string& message) {
  std::string key;
  try {
    out = Json::parse(text, [&key](int depth, Json::parse_event_t event, Json& parsed) {
      if (event == Json::parse_event_t::key && depth == 1) key = parsed.get<std::string>();
      return true;
    });
    return true;
  } catch (const Json::out_of_range& e) {
    // "number overflow parsing '1e999'"
    std::string what = e.what();
    const size_t open = what.find('\''), close = what.rfind('\'');
    const std::string number =
        open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
    message = (key.empty() ? std::string() : "field \"" + key + "\": ") + "the number " + number +
              " is too large to be stored (it reads as infinity)";
    return false;
  } catch (const Json::exception& e) {
    message = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..." reads better
    // without the bracketed identifier.
    const size_t close = message.find("] ");
    if (message.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
      message.erase(0, close + 2);
    // The text is one line, which the caller names: only the column says more.
    const std::string one_line = "parse error at line 1, column ";
    if (message.rfind(one_line, 0) == 0)
      message = "not JSON at column " + message.substr(one_line.size());
    return false;
  }
}

}  // namespace tovin
