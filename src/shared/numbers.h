// Number and text helpers shared by the update program and the report library: rounding
// half away from zero, the two-decimal zero test, compact dates, weekday names, file sizes
// and version numbers as text.
#pragma once

#include <cstdint>
#include <string>

#include "shared/date.h"

namespace tovin {

// The remainder that takes the sign of the divisor; divisor 0 gives the dividend.
double FlooredRemainder(double dividend, double divisor);

// The nearest double to 10^power: 0 below 10^-323, infinity above 10^308. Exact from
// 10^0 to 10^22; the same bits on every platform, since no C library function makes them.
double TenToThe(int32_t power);

// Half away from zero at liPlaces decimals (negative: tens, hundreds ...), with a 1E-10
// tolerance for binary representation errors. The two differ only in their report kind.
double KW_RoundFloat(double fNumber, int32_t liPlaces);
double KW_RoundReal8(double fNumber, int32_t liPlaces);
// True when the value rounds to 0 at two decimals.
bool KW_Real8ZeroValue(double r8Value);

// 'YYYYMMDD' to a date under the current date format; the empty date when not a date.
Date KW_StoD(const std::string& cDate);
// 1 "Mon" .. 7 "Sun"; anything else "???".
std::string KW_ShortDayStr(uint32_t nDay);
// '1,023 bytes', '1.50 Kb', '4.77 Mb'.
std::string KW_FileSize2Str(double fBytes);
// '7.04'
std::string KW_FmtVersionNumberAsString(double r8Version);

// Reads a number the way the system's VAL does: leading blanks skipped, reading stops at
// the first character that cannot continue a number, no digits give 0.
double ReadNumber(const std::string& text);

// Text helpers with the system's meaning of "blank" (space only) and "empty" (only spaces,
// tabs, carriage returns, line feeds, or nothing).
std::string TrimRight(const std::string& text);  // trailing spaces only
std::string TrimLeft(const std::string& text);   // leading spaces only
std::string Trim(const std::string& text);       // both ends
bool IsEmptyText(const std::string& text);
bool IsEmptyText(const char* text, size_t n);
std::string Upper(const std::string& text);  // ASCII letters only
std::string Lower(const std::string& text);

}  // namespace tovin
