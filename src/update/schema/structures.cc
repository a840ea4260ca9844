// The structures this release installs, each kept as one table of rows so that the code
// reads like the data model it creates. The recurring transaction rows are derived from the
// transaction rows rather than written out twice.
#include "update/schema/structures.h"

#include <cstring>
#include <iterator>

namespace tovin {
namespace {

// One field as the tables below spell it: name, type word, length and decimals. All of it is fixed
// at compile time, so each table is a constant array that Build turns into FieldRow values on
// request. The row order inside a table is the field order the structure array hands out.
struct Row {
  // Points at a string literal. Build copies it into FieldRow::name, and
  // ArrayStructureRecurringTransaction compares it with strcmp, so the spelling, case included,
  // has to match exactly.
  const char* name;
  // Always one of the five constants C, D, I, S or M below, never free text in this file.
  const char* type;
  // In this file every DOUBLE row has 8, every INTEGER row 4, every SHORTINT row 2 and every MEMO
  // row 9. Only CHARACTER rows vary, from 1 up to 200 (Em_Subject).
  int length;
  // Nonzero only on a few DOUBLE rows, all with 2: Sy_MaxEligHrs, Fe_AdmRndFee, Fe_AdmMaxFee, the
  // Ts_StdHrs day and total rows, and Ts_NonStdHrsTot.
  int decimals;
};

// The type words are held as the schema spells them, and the single letters keep most rows on one
// line. Changing a spelling here changes it in every table at once.
constexpr const char* C = "CHARACTER";
constexpr const char* D = "DOUBLE";
// INTEGER appears only in kSystem's six rows from Sy_ReceiptNo to Sy_BatchNo and in kEmail's
// Em_Size.
constexpr const char* I = "INTEGER";
constexpr const char* S = "SHORTINT";
// MEMO rows appear in kFamily, kAddress, kEmail, kChild and kActualTs; kCldBoTs and the other
// tables have none.
constexpr const char* M = "MEMO";

// clang-format off: one field a line, as the structures are read
const Row kSystem[] = {
    {"Sy_Name", C, 50, 0},
    {"Sy_Street", C, 60, 0},
    {"Sy_Town", C, 25, 0},
    {"Sy_State", C, 3, 0},
    {"Sy_Pcode", C, 4, 0},
    {"Sy_ServiceType", C, 3, 0},
    {"Sy_Crn", C, 10, 0},
    {"Sy_Abn", C, 11, 0},
    {"Sy_Phone", C, 14, 0},
    {"Sy_Fax", C, 14, 0},
    {"Sy_Email", C, 70, 0},
    {"Sy_SerialNo", C, 10, 0},
    {"Sy_InHomeCareFees", C, 1, 0},
    {"Sy_VerNum", C, 8, 0},
    {"Sy_ReceiptNo", I, 4, 0},
    {"Sy_TimesheetNo", I, 4, 0},
    {"Sy_AdjNum", I, 4, 0},
    {"Sy_EnrolmentReference", I, 4, 0},
    {"Sy_AttendanceReference", I, 4, 0},
    {"Sy_BatchNo", I, 4, 0},
    {"Sy_MaxEligHrs", D, 8, 2},
    {"Sy_AnEndMonth", S, 2, 0},
    {"Sy_ProcWeeks", S, 2, 0},
    {"Sy_AbsPubHol", C, 1, 0},
    {"Sy_SubRevDays", S, 2, 0},
    {"Sy_TsAutoCopy", C, 1, 0},
    {"Sy_TsUseHours", C, 1, 0},
    {"Sy_WeekEnd", C, 8, 0},
    {"Sy_Freeze", C, 1, 0},
    {"Sy_Debtor", C, 1, 0},
    {"Sy_UpdateAccounts", C, 1, 0},
    {"Sy_FreezeAfterPaySumRpt", C, 1, 0},
    {"Sy_BaseRateDate", C, 8, 0},
    {"Sy_BaseRate1", D, 8, 0},
    {"Sy_BaseRate2", D, 8, 0},
    {"Sy_BaseSaRate", D, 8, 0},
    {"Sy_JfaRate1", D, 8, 0},
    {"Sy_JfaRate2", D, 8, 0},
    {"Sy_JfaHourlyCap1", D, 8, 0},
    {"Sy_JfaHourlyCap2", D, 8, 0},
    {"Sy_Loading", D, 8, 0},
    {"Sy_24HrLimit", S, 2, 0},
    {"Sy_MaxHoursPerSession", D, 8, 0},
    {"Sy_RndTotFee", D, 8, 0},
    {"Sy_RndSub", D, 8, 0},
    {"Sy_RndFeeChg", D, 8, 0},
    {"Sy_RndDsups", D, 8, 0},
    {"Sy_RndStdHrs", C, 1, 0},
    {"Sy_RndBaHrs", C, 1, 0},
    {"Sy_RndNonStdHrs", C, 1, 0},
    {"Sy_RndSatHrs", C, 1, 0},
    {"Sy_RndSunHrs", C, 1, 0},
    {"Sy_SlideHrs", C, 1, 0},
    {"Sy_MinStdHrs", D, 8, 0},
    {"Sy_MinBaHrs", D, 8, 0},
    {"Sy_OnStartTime", C, 5, 0},
    {"Sy_OnEndTime", C, 5, 0},
    {"Sy_SfCalculation", C, 1, 0},
    {"Sy_SfRate", C, 1, 0},
    {"Sy_SfStartTime", C, 5, 0},
    {"Sy_SfEndTime", C, 5, 0},
    {"Sy_AbsType", C, 1, 0},
    {"Sy_AbsRate", D, 8, 0},
    {"Sy_AbsApplyFood", C, 1, 0},
    {"Sy_AbsApplyTravel", C, 1, 0},
    {"Sy_AbsFullFeeFood", C, 1, 0},
    {"Sy_AbsFullFeeTravel", C, 1, 0},
    {"Sy_AbsLimit", S, 2, 0},
    {"Sy_AbsWarning", S, 2, 0},
    {"LockCnt", S, 2, 0},
    {"Sy_CcbApprovalId", C, 15, 0},
    {"Sy_CcbApprovalStartDate", C, 8, 0},
};

// Like kSystem above, kVersion has no Del_Status row, and it ends with LockCnt. kSystem instead
// puts LockCnt before its last two fields, Sy_CcbApprovalId and Sy_CcbApprovalStartDate.
const Row kVersion[] = {
    {"Ve_VerNum", C, 8, 0},   {"Ve_AlLabel", C, 6, 0},  {"Ve_FdLabel", C, 10, 0},
    {"Ve_TrLabel", C, 10, 0}, {"Ve_BoLabel", C, 10, 0}, {"Ve_ToLabel", C, 6, 0},
    {"Ve_CaLabel", C, 10, 0}, {"LockCnt", S, 2, 0},
};

// From here on every table starts with Del_Status (CHARACTER 1) and ends with LockCnt (SHORTINT
// 2). kFamily also holds the Pa_ rows in the same record, after the Fa_ ones, and its only memo is
// Fa_Note.
const Row kFamily[] = {
    {"Del_Status", C, 1, 0},      {"Fa_Code", C, 5, 0},
    {"Fa_Sname", C, 30, 0},       {"Fa_Fname", C, 25, 0},
    {"Fa_PostName", C, 30, 0},    {"Fa_Street", C, 60, 0},
    {"Fa_Town", C, 25, 0},        {"Fa_State", C, 3, 0},
    {"Fa_Pcode", C, 4, 0},        {"Fa_HomePhone", C, 14, 0},
    {"Fa_MobilePhone", C, 14, 0}, {"Fa_WorkPhone", C, 14, 0},
    {"Fa_Email", C, 70, 0},       {"Fa_DoNotEmailReports", C, 1, 0},
    {"Fa_DelDate", C, 8, 0},      {"Fa_SchemeCode", C, 5, 0},
    {"Fa_MedicareNo", C, 15, 0},  {"Fa_Note", M, 9, 0},
    {"Fa_AnSubCalc", C, 1, 0},    {"Fa_AmbulanceNo", C, 15, 0},
    {"Pa_Name", C, 30, 0},        {"Pa_Street", C, 60, 0},
    {"Pa_Town", C, 25, 0},        {"Pa_State", C, 3, 0},
    {"Pa_Pcode", C, 4, 0},        {"Pa_HomePhone", C, 14, 0},
    {"Pa_MobilePhone", C, 14, 0}, {"Pa_WorkPhone", C, 14, 0},
    {"LockCnt", S, 2, 0},
};

// Fourteen rows; Ad_Code has the same width, 5, as Fa_Code.
const Row kAddress[] = {
    {"Del_Status", C, 1, 0},      {"Ad_Code", C, 5, 0},       {"Ad_Name", C, 40, 0},
    {"Ad_Street", C, 60, 0},      {"Ad_Town", C, 25, 0},      {"Ad_State", C, 3, 0},
    {"Ad_Pcode", C, 4, 0},        {"Ad_HomePhone", C, 14, 0}, {"Ad_WorkPhone", C, 14, 0},
    {"Ad_MobilePhone", C, 14, 0}, {"Ad_Fax", C, 14, 0},       {"Ad_Email", C, 70, 0},
    {"Ad_Note", M, 9, 0},         {"LockCnt", S, 2, 0},
};

// Four memo rows here (message, attachment, last error, raw) against one in most tables. Em_Code
// is 8 wide, the same as in kEmailAddress below.
const Row kEmail[] = {
    {"Del_Status", C, 1, 0},   {"Em_Code", C, 8, 0},     {"Em_Status", C, 1, 0},
    {"Em_Date", C, 8, 0},      {"Em_Time", C, 5, 0},     {"Em_ToAddress", C, 100, 0},
    {"Em_Subject", C, 200, 0}, {"Em_Message", M, 9, 0},  {"Em_Attachment", M, 9, 0},
    {"Em_UserId", C, 8, 0},    {"Em_SentDate", C, 8, 0}, {"Em_SentTime", C, 5, 0},
    {"Em_LastError", M, 9, 0}, {"Em_Raw", M, 9, 0},      {"Em_Size", I, 4, 0},
    {"LockCnt", S, 2, 0},
};

// Six rows. It shares the name and width of Em_Code with kEmail, and Em_EntryCode is 5 wide like
// the family and address codes.
const Row kEmailAddress[] = {
    {"Del_Status", C, 1, 0},   {"Em_Code", C, 8, 0},      {"Em_EntryType", C, 1, 0},
    {"Em_EntryCode", C, 5, 0}, {"Em_Address", C, 100, 0}, {"LockCnt", S, 2, 0},
};

// Ch_FaCode (5) and Ch_ChCode (4) have the same widths that Tr_FaCode, Ts_FaCode and Ts_ChCode
// use.
const Row kChild[] = {
    {"Del_Status", C, 1, 0},       {"Ch_FaCode", C, 5, 0},   {"Ch_ChCode", C, 4, 0},
    {"Ch_Sname", C, 30, 0},        {"Ch_Fname", C, 25, 0},   {"Ch_Sex", C, 1, 0},
    {"Ch_Dob", C, 8, 0},           {"Ch_FsCode", C, 5, 0},   {"Ch_ScCode", C, 3, 0},
    {"Ch_StartDate", C, 8, 0},     {"Ch_StopDate", C, 8, 0}, {"Ch_SchemeChildCode", C, 2, 0},
    {"Ch_AsStartDate", C, 8, 0},   {"Ch_Note", M, 9, 0},     {"Ch_24HrOverride", C, 1, 0},
    {"Ch_24HrStartDate", C, 8, 0}, {"Ch_24HrDays", S, 2, 0}, {"Ch_EstimateCcr", C, 1, 0},
    {"LockCnt", S, 2, 0},
};

// Its four time rows are CHARACTER 25, narrower than the 35 the timesheet tables give their time
// rows.
const Row kChildPreschool[] = {
    {"Del_Status", C, 1, 0},     {"Ch_FaCode", C, 5, 0},
    {"Ch_ChCode", C, 4, 0},      {"Ch_StartDateMonday", C, 8, 0},
    {"Ch_StartDate", C, 8, 0},   {"Ch_StopDate", C, 8, 0},
    {"Ch_StartTime1", C, 25, 0}, {"Ch_EndTime1", C, 25, 0},
    {"Ch_StartTime2", C, 25, 0}, {"Ch_EndTime2", C, 25, 0},
    {"Ch_Indicator", C, 7, 0},   {"Ch_Comment", C, 30, 0},
    {"LockCnt", S, 2, 0},
};

// Fe_AdmRndFee and Fe_AdmMaxFee keep 2 decimals, while the other DOUBLE rows here keep 0.
const Row kFeeLevy[] = {
    {"Del_Status", C, 1, 0},    {"Fe_StartDate", C, 8, 0},   {"Fe_AdmRndHrs", C, 1, 0},
    {"Fe_AdmRndFee", D, 8, 2},  {"Fe_AdmFixedFee", D, 8, 0}, {"Fe_AdmVarFee", D, 8, 0},
    {"Fe_AdmVarUnit", C, 1, 0}, {"Fe_AdmMinFee", D, 8, 0},   {"Fe_AdmMaxFee", D, 8, 2},
    {"Fe_AdmAbsHrs", C, 1, 0},  {"Fe_AdmSubOnly", C, 1, 0},  {"Fe_AdmFee", D, 8, 0},
    {"Fe_AdmUnit", C, 1, 0},    {"LockCnt", S, 2, 0},
};

// Eighteen rows, and also the source of the recurring transaction structure. Any row added here
// appears in that array too, unless its name goes into kNotRecurring.
const Row kTransaction[] = {
    {"Del_Status", C, 1, 0},    {"Tr_TrDate", C, 8, 0},     {"Tr_Name", C, 30, 0},
    {"Tr_ItCode", C, 4, 0},     {"Tr_ItType", C, 1, 0},     {"Tr_BusAmt", D, 8, 0},
    {"Tr_BusGstAmt", D, 8, 0},  {"Tr_CalcGst", C, 1, 0},    {"Tr_GstRate", D, 8, 0},
    {"Tr_PrivateAmt", D, 8, 0}, {"Tr_PrivatePer", D, 8, 0}, {"Tr_Reference", C, 20, 0},
    {"Tr_FaCode", C, 5, 0},     {"Tr_WeekEnd", C, 8, 0},    {"Tr_EntryDate", C, 8, 0},
    {"Tr_BasDate", C, 8, 0},    {"Tr_ReceiptNo", C, 8, 0},  {"LockCnt", S, 2, 0},
};

// 133 rows. kCldBoTs below repeats most of them but is not a copy. In place of Ts_WeekEnd,
// Ts_FaCode, Ts_ChCode, Ts_TsCode and Ts_ReceiptNo it has Bo_BoCode and Bo_Week, and it leaves out
// Ts_Note. A change to a shared row therefore lands in one list only unless it is repeated in the
// other.
const Row kActualTs[] = {
    {"Del_Status", C, 1, 0},
    {"Ts_WeekEnd", C, 8, 0},
    {"Ts_FaCode", C, 5, 0},
    {"Ts_ChCode", C, 4, 0},
    {"Ts_TsCode", C, 8, 0},
    {"Ts_ReceiptNo", C, 8, 0},
    {"Ts_FsCode", C, 5, 0},
    {"Ts_StartTime1", C, 35, 0},
    {"Ts_EndTime1", C, 35, 0},
    {"Ts_StartTime2", C, 35, 0},
    {"Ts_EndTime2", C, 35, 0},
    {"Ts_StdHrsMon", D, 8, 2},
    {"Ts_StdHrsTue", D, 8, 2},
    {"Ts_StdHrsWed", D, 8, 2},
    {"Ts_StdHrsThu", D, 8, 2},
    {"Ts_StdHrsFri", D, 8, 2},
    {"Ts_StdHrsTot", D, 8, 2},
    {"Ts_NonStdHrsMon", D, 8, 0},
    {"Ts_NonStdHrsTue", D, 8, 0},
    {"Ts_NonStdHrsWed", D, 8, 0},
    {"Ts_NonStdHrsThu", D, 8, 0},
    {"Ts_NonStdHrsFri", D, 8, 0},
    {"Ts_NonStdHrsSat", D, 8, 0},
    {"Ts_NonStdHrsSun", D, 8, 0},
    {"Ts_NonStdHrsTot", D, 8, 2},
    {"Ts_BaSchool", C, 7, 0},
    {"Ts_Casual", C, 7, 0},
    {"Ts_On24Hr", C, 7, 0},
    {"Ts_Absence", C, 7, 0},
    {"Ts_AbsenceReason", C, 7, 0},
    {"Ts_FoodMon", D, 8, 0},
    {"Ts_FoodTue", D, 8, 0},
    {"Ts_FoodWed", D, 8, 0},
    {"Ts_FoodThu", D, 8, 0},
    {"Ts_FoodFri", D, 8, 0},
    {"Ts_FoodSat", D, 8, 0},
    {"Ts_FoodSun", D, 8, 0},
    {"Ts_TravelMon", D, 8, 0},
    {"Ts_TravelTue", D, 8, 0},
    {"Ts_TravelWed", D, 8, 0},
    {"Ts_TravelThu", D, 8, 0},
    {"Ts_TravelFri", D, 8, 0},
    {"Ts_TravelSat", D, 8, 0},
    {"Ts_TravelSun", D, 8, 0},
    {"Ts_TravelUnit", C, 1, 0},
    {"Ts_StdAdj", D, 8, 0},
    {"Ts_NonStdAdj", D, 8, 0},
    {"Ts_NonEligAdj", D, 8, 0},
    {"Ts_StdHrsOverride", D, 8, 0},
    {"Ts_StdFee", D, 8, 0},
    {"Ts_NonStdFee", D, 8, 0},
    {"Ts_FoodFee", D, 8, 0},
    {"Ts_TravelFee", D, 8, 0},
    {"Ts_AdjFee", D, 8, 0},
    {"Ts_EligFee", D, 8, 0},
    {"Ts_TotFee", D, 8, 0},
    {"Ts_TotHrs", D, 8, 0},
    {"Ts_TotPreschoolHrs", D, 8, 0},
    {"Ts_MaxEligHrs", D, 8, 0},
    {"Ts_AdmLevyHrs", D, 8, 0},
    {"Ts_AdmLevyAmt", D, 8, 0},
    {"Ts_AdmOverride", C, 1, 0},
    {"Ts_24HrOverride", C, 1, 0},
    {"Ts_24HrBal", D, 8, 0},
    {"Ts_RehOverride", C, 1, 0},
    {"Ts_RehHrs", D, 8, 0},
    {"Ts_CarerFeeOverride", C, 1, 0},
    {"Ts_CarerStdRate", D, 8, 0},
    {"Ts_CarerNonStdRate", D, 8, 0},
    {"Ts_JfaIndicator", C, 7, 0},
    {"Ts_JfaMaxHrsMon", D, 8, 0},
    {"Ts_JfaMaxHrsTue", D, 8, 0},
    {"Ts_JfaMaxHrsWed", D, 8, 0},
    {"Ts_JfaMaxHrsThu", D, 8, 0},
    {"Ts_JfaMaxHrsFri", D, 8, 0},
    {"Ts_JfaMaxHrsSat", D, 8, 0},
    {"Ts_JfaMaxHrsSun", D, 8, 0},
    {"Ts_JfaDays", C, 7, 0},
    {"Ts_JfaHrsMon", D, 8, 0},
    {"Ts_JfaHrsTue", D, 8, 0},
    {"Ts_JfaHrsWed", D, 8, 0},
    {"Ts_JfaHrsThu", D, 8, 0},
    {"Ts_JfaHrsFri", D, 8, 0},
    {"Ts_JfaHrsSat", D, 8, 0},
    {"Ts_JfaHrsSun", D, 8, 0},
    {"Ts_JfaHrsTot", D, 8, 0},
    {"Ts_CcbCalcOvrMethod", C, 1, 0},
    {"Ts_CcbCalcOvrValue", D, 8, 0},
    {"Ts_OthSubOvrApply", C, 1, 0},
    {"Ts_OthSubOvrCalc", C, 1, 0},
    {"Ts_OthSubOvrValue", D, 8, 0},
    {"Ts_DiscountOvrApply", C, 1, 0},
    {"Ts_DiscountOvrValue", D, 8, 0},
    {"Ts_Note", M, 9, 0},
    {"Ts_Cic", S, 2, 0},
    {"Ts_AnSubPer", D, 8, 0},
    {"Ts_AnSaPer", D, 8, 0},
    {"Ts_DiscountAmt", D, 8, 0},
    {"Ts_FeeChg", D, 8, 0},
    {"Ts_AtSchool", C, 1, 0},
    {"Ts_OthStdEligHrs", D, 8, 0},
    {"Ts_BaseRate", D, 8, 0},
    {"Ts_Loading", D, 8, 0},
    {"Ts_JfaRate", D, 8, 0},
    {"Ts_CcbStdHrs", D, 8, 0},
    {"Ts_CcbStdFee", D, 8, 0},
    {"Ts_CcbStdAmt", D, 8, 0},
    {"Ts_CcbNonStdHrs", D, 8, 0},
    {"Ts_CcbNonStdFee", D, 8, 0},
    {"Ts_CcbNonStdAmt", D, 8, 0},
    {"Ts_JfaStdHrs", D, 8, 0},
    {"Ts_JfaNonStdHrs", D, 8, 0},
    {"Ts_JfaStdAmt", D, 8, 0},
    {"Ts_JfaStdFee", D, 8, 0},
    {"Ts_JfaNonStdFee", D, 8, 0},
    {"Ts_JfaNonStdAmt", D, 8, 0},
    {"Ts_ActCcbAmt", D, 8, 0},
    {"Ts_ActJfaAmt", D, 8, 0},
    {"Ts_ActCcrAmt", D, 8, 0},
    {"Ts_ActOthSubAmt", D, 8, 0},
    {"Ts_ActTotSubAmt", D, 8, 0},
    {"Ts_EstCcbAmt", D, 8, 0},
    {"Ts_EstJfaAmt", D, 8, 0},
    {"Ts_EstCcrAmt", D, 8, 0},
    {"Ts_EstOthSubAmt", D, 8, 0},
    {"Ts_EstTotSubAmt", D, 8, 0},
    {"Ts_CcbAmt", D, 8, 0},
    {"Ts_JfaAmt", D, 8, 0},
    {"Ts_CcrAmt", D, 8, 0},
    {"Ts_OthSubAmt", D, 8, 0},
    {"Ts_TotSubAmt", D, 8, 0},
    {"Ts_SubsidyConfirmed", C, 1, 0},
    {"LockCnt", S, 2, 0},
};

// 129 rows, in their own order. The Ts_OthSubOvrApply, Ts_OthSubOvrCalc and Ts_OthSubOvrValue rows
// come after Ts_JfaNonStdAmt here but after Ts_CcbCalcOvrValue in kActualTs. Because of that, the
// two cannot be built from one list the way the recurring transaction rows are.
const Row kCldBoTs[] = {
    {"Del_Status", C, 1, 0},
    {"Bo_BoCode", C, 8, 0},
    {"Bo_Week", C, 1, 0},
    {"Ts_FsCode", C, 5, 0},
    {"Ts_StartTime1", C, 35, 0},
    {"Ts_EndTime1", C, 35, 0},
    {"Ts_StartTime2", C, 35, 0},
    {"Ts_EndTime2", C, 35, 0},
    {"Ts_StdHrsMon", D, 8, 2},
    {"Ts_StdHrsTue", D, 8, 2},
    {"Ts_StdHrsWed", D, 8, 2},
    {"Ts_StdHrsThu", D, 8, 2},
    {"Ts_StdHrsFri", D, 8, 2},
    {"Ts_StdHrsTot", D, 8, 2},
    {"Ts_NonStdHrsMon", D, 8, 0},
    {"Ts_NonStdHrsTue", D, 8, 0},
    {"Ts_NonStdHrsWed", D, 8, 0},
    {"Ts_NonStdHrsThu", D, 8, 0},
    {"Ts_NonStdHrsFri", D, 8, 0},
    {"Ts_NonStdHrsSat", D, 8, 0},
    {"Ts_NonStdHrsSun", D, 8, 0},
    {"Ts_NonStdHrsTot", D, 8, 2},
    {"Ts_BaSchool", C, 7, 0},
    {"Ts_Casual", C, 7, 0},
    {"Ts_On24Hr", C, 7, 0},
    {"Ts_Absence", C, 7, 0},
    {"Ts_AbsenceReason", C, 7, 0},
    {"Ts_FoodMon", D, 8, 0},
    {"Ts_FoodTue", D, 8, 0},
    {"Ts_FoodWed", D, 8, 0},
    {"Ts_FoodThu", D, 8, 0},
    {"Ts_FoodFri", D, 8, 0},
    {"Ts_FoodSat", D, 8, 0},
    {"Ts_FoodSun", D, 8, 0},
    {"Ts_TravelMon", D, 8, 0},
    {"Ts_TravelTue", D, 8, 0},
    {"Ts_TravelWed", D, 8, 0},
    {"Ts_TravelThu", D, 8, 0},
    {"Ts_TravelFri", D, 8, 0},
    {"Ts_TravelSat", D, 8, 0},
    {"Ts_TravelSun", D, 8, 0},
    {"Ts_TravelUnit", C, 1, 0},
    {"Ts_StdAdj", D, 8, 0},
    {"Ts_NonStdAdj", D, 8, 0},
    {"Ts_NonEligAdj", D, 8, 0},
    {"Ts_StdHrsOverride", D, 8, 0},
    {"Ts_StdFee", D, 8, 0},
    {"Ts_NonStdFee", D, 8, 0},
    {"Ts_FoodFee", D, 8, 0},
    {"Ts_TravelFee", D, 8, 0},
    {"Ts_AdjFee", D, 8, 0},
    {"Ts_EligFee", D, 8, 0},
    {"Ts_TotFee", D, 8, 0},
    {"Ts_TotHrs", D, 8, 0},
    {"Ts_TotPreschoolHrs", D, 8, 0},
    {"Ts_MaxEligHrs", D, 8, 0},
    {"Ts_AdmLevyHrs", D, 8, 0},
    {"Ts_AdmLevyAmt", D, 8, 0},
    {"Ts_AdmOverride", C, 1, 0},
    {"Ts_24HrOverride", C, 1, 0},
    {"Ts_24HrBal", D, 8, 0},
    {"Ts_RehOverride", C, 1, 0},
    {"Ts_RehHrs", D, 8, 0},
    {"Ts_CarerFeeOverride", C, 1, 0},
    {"Ts_CarerStdRate", D, 8, 0},
    {"Ts_CarerNonStdRate", D, 8, 0},
    {"Ts_JfaIndicator", C, 7, 0},
    {"Ts_JfaMaxHrsMon", D, 8, 0},
    {"Ts_JfaMaxHrsTue", D, 8, 0},
    {"Ts_JfaMaxHrsWed", D, 8, 0},
    {"Ts_JfaMaxHrsThu", D, 8, 0},
    {"Ts_JfaMaxHrsFri", D, 8, 0},
    {"Ts_JfaMaxHrsSat", D, 8, 0},
    {"Ts_JfaMaxHrsSun", D, 8, 0},
    {"Ts_JfaDays", C, 7, 0},
    {"Ts_JfaHrsMon", D, 8, 0},
    {"Ts_JfaHrsTue", D, 8, 0},
    {"Ts_JfaHrsWed", D, 8, 0},
    {"Ts_JfaHrsThu", D, 8, 0},
    {"Ts_JfaHrsFri", D, 8, 0},
    {"Ts_JfaHrsSat", D, 8, 0},
    {"Ts_JfaHrsSun", D, 8, 0},
    {"Ts_JfaHrsTot", D, 8, 0},
    {"Ts_CcbCalcOvrMethod", C, 1, 0},
    {"Ts_CcbCalcOvrValue", D, 8, 0},
    {"Ts_DiscountOvrApply", C, 1, 0},
    {"Ts_DiscountOvrValue", D, 8, 0},
    {"Ts_Cic", S, 2, 0},
    {"Ts_AnSubPer", D, 8, 0},
    {"Ts_AnSaPer", D, 8, 0},
    {"Ts_DiscountAmt", D, 8, 0},
    {"Ts_FeeChg", D, 8, 0},
    {"Ts_AtSchool", C, 1, 0},
    {"Ts_OthStdEligHrs", D, 8, 0},
    {"Ts_BaseRate", D, 8, 0},
    {"Ts_Loading", D, 8, 0},
    {"Ts_JfaRate", D, 8, 0},
    {"Ts_CcbStdHrs", D, 8, 0},
    {"Ts_CcbStdFee", D, 8, 0},
    {"Ts_CcbStdAmt", D, 8, 0},
    {"Ts_CcbNonStdHrs", D, 8, 0},
    {"Ts_CcbNonStdFee", D, 8, 0},
    {"Ts_CcbNonStdAmt", D, 8, 0},
    {"Ts_JfaStdHrs", D, 8, 0},
    {"Ts_JfaNonStdHrs", D, 8, 0},
    {"Ts_JfaStdAmt", D, 8, 0},
    {"Ts_JfaStdFee", D, 8, 0},
    {"Ts_JfaNonStdFee", D, 8, 0},
    {"Ts_JfaNonStdAmt", D, 8, 0},
    {"Ts_OthSubOvrApply", C, 1, 0},
    {"Ts_OthSubOvrCalc", C, 1, 0},
    {"Ts_OthSubOvrValue", D, 8, 0},
    {"Ts_ActCcbAmt", D, 8, 0},
    {"Ts_ActJfaAmt", D, 8, 0},
    {"Ts_ActCcrAmt", D, 8, 0},
    {"Ts_ActOthSubAmt", D, 8, 0},
    {"Ts_ActTotSubAmt", D, 8, 0},
    {"Ts_EstCcbAmt", D, 8, 0},
    {"Ts_EstJfaAmt", D, 8, 0},
    {"Ts_EstCcrAmt", D, 8, 0},
    {"Ts_EstOthSubAmt", D, 8, 0},
    {"Ts_EstTotSubAmt", D, 8, 0},
    {"Ts_CcbAmt", D, 8, 0},
    {"Ts_JfaAmt", D, 8, 0},
    {"Ts_CcrAmt", D, 8, 0},
    {"Ts_OthSubAmt", D, 8, 0},
    {"Ts_TotSubAmt", D, 8, 0},
    {"Ts_SubsidyConfirmed", C, 1, 0},
    {"LockCnt", S, 2, 0},
};
// clang-format on

template <size_t N>
StructureArray Build(const Row (&rows)[N]) {
  // The template takes the array by reference, so N is deduced as its row count: 8 for kVersion,
  // 133 for kActualTs. Passing a pointer instead would not compile.
  StructureArray out;
  // Reserving N up front means the loop below never reallocates.
  out.reserve(N);
  // Each FieldRow gets its own std::string copies of name and type. The vector owns everything,
  // and nothing in it points back into the constant tables.
  for (const Row& r : rows) out.push_back(FieldRow{r.name, r.type, r.length, r.decimals});
  // A new vector on each call with no cache, so editing one result never shows in another.
  return out;
}

}  // namespace

// Each accessor runs Build afresh on every call, so a caller that needs an array many times pays
// for the copy each time.
StructureArray ArrayStructureSystem() { return Build(kSystem); }
StructureArray ArrayStructureVersion() { return Build(kVersion); }
StructureArray ArrayStructureFamily() { return Build(kFamily); }
StructureArray ArrayStructureAddress() { return Build(kAddress); }
StructureArray ArrayStructureEmail() { return Build(kEmail); }
StructureArray ArrayStructureEmailAddress() { return Build(kEmailAddress); }
StructureArray ArrayStructureChild() { return Build(kChild); }
StructureArray ArrayStructureChildPreschool() { return Build(kChildPreschool); }
StructureArray ArrayStructureFeeLevy() { return Build(kFeeLevy); }
StructureArray ArrayStructureTransaction() { return Build(kTransaction); }
StructureArray ArrayStructureActualTs() { return Build(kActualTs); }
StructureArray ArrayStructureCldBoTs() { return Build(kCldBoTs); }

// Copies kTransaction in order, leaving out the six names below. Traced: of the 18 transaction
// rows, Tr_TrDate, Tr_FaCode, Tr_WeekEnd, Tr_EntryDate, Tr_BasDate and Tr_ReceiptNo drop out. That
// leaves 12, from Del_Status and Tr_Name through Tr_Reference to LockCnt, with each kept row's
// type, length and decimals unchanged.
StructureArray ArrayStructureRecurringTransaction() {
  // A recurring transaction is a transaction not yet dated, posted or receipted.
  static const char* const kNotRecurring[] = {"Tr_TrDate",    "Tr_FaCode",  "Tr_WeekEnd",
                                              "Tr_EntryDate", "Tr_BasDate", "Tr_ReceiptNo"};
  // No reserve here, since how many rows survive is known only after the filter.
  StructureArray out;
  for (const Row& r : kTransaction) {
    // keep starts true and can only turn false, so a row survives only when its name matches none
    // of the six.
    bool keep = true;
    // The && stops the strcmp calls once a match is found. A name in kNotRecurring that
    // kTransaction lacks removes nothing and raises no error.
    for (const char* n : kNotRecurring) keep = keep && std::strcmp(n, r.name) != 0;
    // The same copy as in Build, so the recurring rows get their own strings.
    if (keep) out.push_back(FieldRow{r.name, r.type, r.length, r.decimals});
  }
  return out;
}

}  // namespace tovin
