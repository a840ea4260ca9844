// The library's export table, read from the file itself (ELF dynamic symbols on Linux, the
// PE export directory on Windows), and the catalogue that rpFunctionList hands the designer.
#ifdef _WIN32
#include "pe_file.h"
#else
#include <elf.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "reportfn_host.h"

namespace tovin_test {
namespace {

#ifdef _WIN32
// Names in the export directory: what GetProcAddress finds by name. Every function has a
// name (none is reachable by ordinal only).
bool DefinedExports(const std::string& path, std::set<std::string>* names, std::string* why) {
  PeFile pe;
  if (!pe.Read(path, why)) return false;
  uint32_t functions = 0;
  // The comma operator stores the reason, then returns false.
  if (!pe.Exports(names, &functions)) return *why = "no readable export directory", false;
  // More functions than collected names means some exports can be reached only by ordinal, which
  // GetProcAddress by name cannot find.
  if (functions != names->size()) return *why = "exports without a name", false;
  return true;
}
#else
// Names defined in .dynsym: what a host can find with dlsym.
bool DefinedExports(const std::string& path, std::set<std::string>* names, std::string* why) {
  // A missing or unreadable file gives an empty vector, which fails the size check below.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(Elf64_Ehdr)) return *why = "too short", false;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  // Only 64-bit ELF is parsed; headers are read in place by casting into the buffer.
  if (eh->e_ident[EI_CLASS] != ELFCLASS64) return *why = "not ELF64", false;
  // The section header table must lie within the bytes read before sh is indexed.
  if (eh->e_shoff + eh->e_shnum * sizeof(Elf64_Shdr) > bytes.size())
    return *why = "sections", false;
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_type != SHT_DYNSYM) continue;
    // sh_link of the dynamic symbol section is the index of its string table, and each st_name is
    // an offset into that table.
    const Elf64_Shdr& strtab = sh[sh[i].sh_link];
    const auto* sym = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sh[i].sh_offset);
    size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
    for (size_t k = 0; k < count; ++k) {
      int bind = ELF64_ST_BIND(sym[k].st_info);
      // Undefined symbols, which are imports, and local bindings are skipped, so only global or
      // weak symbols defined in the library are collected.
      if (sym[k].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      names->insert(bytes.data() + strtab.sh_offset + sym[k].st_name);
    }
    // Only the first SHT_DYNSYM section is read.
    return true;
  }
  return *why = "no .dynsym", false;
}
#endif

TEST(ExportsTest, ExactlyTheDesignersNames) {
  // clang-format off
  static const char* const kWanted[] = {
      "rpFunctionList", "Tovin7RP_ClassInit",
      "KTRP_AddDays", "KTRP_Age", "KTRP_CcmsPreschoolNameFromCode", "KTRP_DiaryTimeKey2TimeStr",
      "KTRP_DsupCalcMethod", "KTRP_FileSize2Str", "KTRP_FmtAbn", "KTRP_FmtAccountItemType",
      "KTRP_FmtAddress", "KTRP_FmtCarerCode", "KTRP_FmtCcbPercentage", "KTRP_FmtChildCode",
      "KTRP_FmtChildSchemeCode", "KTRP_FmtCrn", "KTRP_FmtDiaryEntryType",
      "KTRP_FmtDowAbbrPlusDate", "KTRP_FmtDsupAbbr", "KTRP_FmtFamilyCode",
      "KTRP_FmtFamilySchemeCode", "KTRP_FmtFeeRounding", "KTRP_FmtHourRounding",
      "KTRP_FmtHrsMin", "KTRP_FmtIntegerAsString", "KTRP_FmtName",
      "KTRP_FmtReal8AsDecimalString", "KTRP_FmtReal8AsDecimalString2",
      "KTRP_FmtReal8AsStrToOneDecimal", "KTRP_FmtReceiptCertification", "KTRP_FmtReceiptNo",
      "KTRP_FmtReceiptReason", "KTRP_FmtPaymentCertification", "KTRP_FmtProcessingPeriod",
      "KTRP_FmtSex", "KTRP_FmtTimesheetNo", "KTRP_FmtTravelUnit", "KTRP_TsFmtBookedTime",
      "KTRP_Monday", "KTRP_Real8CreditString", "KTRP_RptDate", "KTRP_RoundFloat",
      "KTRP_RoundReal8", "KTRP_StoD", "KTRP_Sunday", "KTRP_TimeKey2TimeStr",
      "KTRP_TimesheetSubsidyStatus", "KTRP_TsCalcJfaHrs", "KTRP_TsExtractFlag",
      "KTRP_TsExtractTimeStr", "KTRP_TsFmtAbsenceFlag", "KTRP_TsFmtBaSchoolFlag",
      "KTRP_TsFmtBookingWeek", "KTRP_TsFmtBookingType", "KTRP_TsFmtCasualFlag",
      "KTRP_TsFmtOn24HrFlag", "KTRP_TsFmtReal8Value", "KTRP_TsFmtFsType", "KTRP_TsFmtTime",
      "KW_Age", "KW_CcmsPreschoolNameFromCode", "KW_DiaryTimeKey2TimeStr", "KW_FileSize2Str",
      "KW_FmtAbn", "KW_FmtAccountItemType", "KW_FmtAddress", "KW_FmtCarerCode",
      "KW_FmtCcbPercentage", "KW_FmtChildCode", "KW_FmtChildSchemeCode", "KW_FmtCrn",
      "KW_FmtDiaryEntryType", "KW_FmtDowAbbrPlusDate", "KW_FmtDsupAbbr", "KW_FmtFamilyCode",
      "KW_FmtFamilySchemeCode", "KW_FmtFeeRounding", "KW_FmtHourRounding",
      "KW_FmtIntegerAsString", "KW_FmtName", "KW_FmtPaymentCertification",
      "KW_FmtReal8AsDecimalString", "KW_FmtReal8AsStrToOneDecimal",
      "KW_FmtReceiptCertification", "KW_FmtReceiptNo", "KW_FmtReceiptReason", "KW_FmtSex",
      "KW_FmtTimesheetNo", "KW_FmtTravelUnit", "KW_HrsMin", "KW_Monday",
      "KW_ProcessingPeriodFormattedDisplayStr", "KW_Real8CreditString", "KW_Real8ZeroValue",
      "KW_RndFeeComboBoxArray", "KW_RndHrsComboBoxArray", "KW_RoundFloat", "KW_RoundReal8",
      "KW_RptDate", "KW_ShortDayStr", "KW_StoD", "KW_Sunday", "KW_TimeDecimal2Str",
      "KW_TimeKey2TimeStr", "KW_TimesheetSubsidyStatus", "KW_TsCalcJfaHrs", "KW_TsExtractFlag",
      "KW_TsExtractTimeStr", "KW_TsFmtAbsenceFlag", "KW_TsFmtBaSchoolFlag",
      "KW_TsFmtBookingType", "KW_TsFmtBookingWeek", "KW_TsFmtCasualFlag", "KW_TsFmtFsType",
      "KW_TsFmtOn24HrFlag"};
  // clang-format on
  std::set<std::string> wanted(std::begin(kWanted), std::end(kWanted));
  // The set drops duplicates, so a duplicate in kWanted would leave fewer than the 115 entries
  // listed.
  ASSERT_EQ(115u, wanted.size()) << "the list itself has a duplicate";
  std::set<std::string> exported;
  std::string why;
#ifdef _WIN32
  const std::string file = tovin::ProgramFolder() + TOVIN7RP_PATH;  // loaded from beside us
#else
  const std::string file = TOVIN7RP_PATH;
#endif
  ASSERT_TRUE(DefinedExports(file, &exported, &why)) << why;
  // Checking in both directions means a new export fails the test until it is added to kWanted,
  // and a dropped one fails as well.
  for (const std::string& name : wanted) EXPECT_TRUE(exported.count(name)) << "missing " << name;
  for (const std::string& name : exported) EXPECT_TRUE(wanted.count(name)) << "extra " << name;
  // Besides appearing in the file's table, each name must be found through Find at run time.
  for (const std::string& name : wanted) EXPECT_NE(nullptr, Find(name.c_str())) << name;
}

TEST(ExportsTest, CatalogueInOrderFreshOnEveryCall) {
  // rpFunctionList takes no arguments and returns an array of 57 signature texts, whose order is
  // pinned by the indexed checks below.
  Out list = Call("rpFunctionList", {});
  ASSERT_EQ(TOVIN_RV_ARRAY, list.kind);
  ASSERT_EQ(57u, list.items.size());
  EXPECT_EQ("KTRP_AddDays( dDate, nDays )", list.items[0]);
  EXPECT_EQ("KTRP_DSupCalcMethod( cDsupCalc )", list.items[4]);
  EXPECT_EQ("KTRP_FmtIntegerAsString( liValue, lBlankZero)", list.items[22]);
  EXPECT_EQ("KTRP_FmtReal8AsDecimalString2( r8Value, lBlankZero)", list.items[25]);
  EXPECT_EQ("KTRP_FmtPaymentCertification( cPayCertifyCode, cPaidReceived, cDollarValue )",
            list.items[30]);
  EXPECT_EQ("KTRP_TsFmtTime( cTimeStr, dwDay )", list.items[56]);
  // Every signature names an export (the designer's language ignores case).
  for (const std::string& text : list.items) {
    // The export name is the text before "( "; for example "KTRP_AddDays( dDate, nDays )" gives
    // "KTRP_AddDays".
    std::string name = text.substr(0, text.find("( "));
    ASSERT_NE(std::string::npos, text.find("( ")) << text;
    // The catalogue spells this one "DSup" while the export is "Dsup", so the name is mapped
    // before lookup.
    if (name == "KTRP_DSupCalcMethod") name = "KTRP_DsupCalcMethod";
    EXPECT_NE(nullptr, Find(name.c_str())) << text;
  }
  // The result is discarded; only the call's happening between the two lists matters.
  Call("KTRP_FmtName", {T("a"), T("b")});  // a call in between must not spoil the next list
  // Comparing whole item vectors checks both content and order.
  EXPECT_EQ(list.items, Call("rpFunctionList", {}).items);
}

TEST(ExportsTest, ClassInitEntryCanBeCalledFirstAndAgain) {
  auto init = Sym<void (*)(void)>("Tovin7RP_ClassInit");
  ASSERT_TRUE(init);
  // Calling init twice checks that a repeat still leaves the formatters working, as the
  // KTRP_FmtName result then shows.
  init();
  init();
  EXPECT_EQ("SMITH, John", Call("KTRP_FmtName", {T("john"), T("smith")}).text);
}

}  // namespace
}  // namespace tovin_test
