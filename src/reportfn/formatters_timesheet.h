// One day out of a timesheet's packed week fields (seven 5-character time slots, seven
// one-letter flags, Monday first) and the labels of flags, booking types and weeks, the FS
// type and the JFA hours of a day.
#pragma once

#include <cstdint>
#include <string>

namespace tovin {

std::string KW_TsExtractTimeStr(const std::string& cStr, uint32_t dwDay);
std::string KW_TsExtractFlag(const std::string& cStr, uint32_t dwDay);
std::string KW_TsFmtAbsenceFlag(const std::string& flag);
std::string KW_TsFmtBaSchoolFlag(const std::string& flag);
std::string KW_TsFmtCasualFlag(const std::string& flag);
std::string KW_TsFmtOn24HrFlag(const std::string& flag);
std::string KW_TsFmtBookingType(const std::string& cBoType);
std::string KW_TsFmtBookingWeek(const std::string& cBoType, const std::string& cWeek);
std::string KW_TsFmtFsType(const std::string& cFsType);
double KW_TsCalcJfaHrs(double r8StdHrs, double r8NonStdHrs, const std::string& cJfaIndicator,
                       double r8JfaMaxHrs);

// The rules of the report functions that have no worker.
std::string TsFmtTimeSlot(const std::string& slot);  // '0830a' -> '08:30a'
std::string TsFmtBookedSlot(const std::string& slot, const std::string& booked);
std::string TsFmtReal8(double r8Value);  // '1,234.50'

}  // namespace tovin
