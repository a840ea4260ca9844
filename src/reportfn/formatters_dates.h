// Ages, long dates, week boundaries (weeks run Monday to Sunday), processing periods,
// weekday labels and times of day in the five-character form '0830a' that timesheets keep.
#pragma once

#include <cstdint>
#include <string>

#include "shared/date.h"

namespace tovin {

std::string KW_Age(Date dStart, Date dEnd);
std::string KW_RptDate(Date dDate);
Date KW_Monday(Date dDate);
Date KW_Sunday(Date dDate);
std::string KW_ProcessingPeriodFormattedDisplayStr(Date dStartDate, Date dStopDate,
                                                   int16_t siProcWeeks);
std::string KW_FmtDowAbbrPlusDate(const std::string& cRefDate, uint32_t dwDay);
std::string KW_TimeDecimal2Str(double r8Time);
std::string KW_TimeKey2TimeStr(const std::string& cTimeKey);
std::string KW_DiaryTimeKey2TimeStr(const std::string& cTimeKey);

}  // namespace tovin
