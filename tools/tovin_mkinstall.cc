// tovin-mkinstall DIR [--folders N] [--records N] [--seed S]
// Makes an installation of the previous release (6.x) under DIR: the system folder, N data
// folders with N timesheets each in the old layouts, and DIR/registry.reg naming DIR as the
// data path. The same seed gives the same installation byte for byte. A failed run removes
// what it made, so the same command can simply be run again.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/table.h"
#include "platform/console_text.h"
#include "platform/fs.h"
#include "shared/cli_options.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/schema/previous.h"
#include "update/tables/rebuild.h"

namespace tovin {
namespace {

// Amounts are kept in cents, as the main program stores them.
double Money(double v) { return KW_RoundReal8(v, 2); }

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  // One generator, seeded once in MakeInstallation, feeds every table of the run. The same seed
  // therefore replays the same sequence of draws, and so the same installation.
  explicit Random(uint64_t seed) : s_(seed) {}
  // The state moves by a fixed step on each call and the result is then mixed. The n-th output
  // depends only on the seed and on n.
  uint64_t Next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Draws once and takes the remainder, giving 0 to n-1; for example, Below(3) gives 0, 1 or 2. An
  // n of zero or less gives 0 without drawing.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // Uses one draw from 0 to 99 and is true when it lands below percent, so Chance(70) holds on
  // about 70 calls in 100.
  bool Chance(int percent) { return Below(100) < percent; }
  // The list's length comes from its type, so a name added to a list needs no count kept
  // elsewhere; each pick uses one draw.
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Below(N)];
  }

 private:
  // The only state of the generator; each Next advances it.
  uint64_t s_;
};

// The lists' lengths enter Below, so adding or removing a name changes which names a given seed
// picks.
const char* const kSurnames[] = {"Nguyen", "Smith",   "Williams", "Brown",  "Wilson", "Taylor",
                                 "Jones",  "Singh",   "Martin",   "Kelly",  "Walker", "Harris",
                                 "Ryan",   "O'Brien", "Chen",     "Murphy", "Patel",  "Lee"};
const char* const kFirstNames[] = {"Olivia", "Jack",  "Amelia", "Noah",  "Charlotte", "Leo",
                                   "Isla",   "Oscar", "Mia",    "Henry", "Ava",       "Lucas",
                                   "Grace",  "Liam",  "Zoe",    "Ethan", "Ruby",      "Max"};
const char* const kStreets[] = {"Church St",  "Bridge Rd",    "Wattle Ave",   "Hill St",
                                "Station Rd", "Banksia Cres", "Macquarie St", "Park Pde"};
const char* const kTowns[] = {"Dubbo", "Orange", "Bathurst", "Mudgee", "Parkes", "Wellington"};
// These notes go on only a few rows: about 2 timesheets in 100 and 10 families in 100.
const char* const kNotes[] = {"Allergic to peanuts.", "Collect from school at 3:15.",
                              "Parents separated: check the court order on file.",
                              "Prefers afternoon naps.", "Asthma puffer in bag."};

// Only the handler writes this flag, and volatile sig_atomic_t is the type a handler may write.
// The work reads it at table and folder boundaries, so an interrupted run stops at the next one
// and is then undone.
volatile sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

// "path: cause", the path said once even when the cause already ends in it.
std::string Cause(const std::string& path, std::string cause) {
  // Example: path "/x/User.adt" and cause "cannot create /x/User.adt" lose the path and the one
  // character before it, giving "/x/User.adt: cannot create". The size test keeps at least one
  // character of the cause ahead of that separator.
  if (cause.size() > path.size() + 1 &&
      cause.compare(cause.size() - path.size(), path.size(), path) == 0)
    cause.erase(cause.size() - path.size() - 1);
  return path + ": " + cause;
}

// One table being written: positions looked up by name as the rows are filled. The first
// failure is kept and reported by Close; the calls after it do nothing.
class Writer {
 public:
  // Creates the table empty from the layout's field definitions and then opens it for writing.
  // error_ is cleared first, so one Writer serves one table after another. On failure msg names
  // the path.
  bool Open(FileSystem& fs, const std::string& path, const StructureArray& s, std::string& msg) {
    // Checked before anything is created, so an interruption here leaves no half-made table
    // behind.
    if (g_interrupted) return (msg = "interrupted", false);
    std::vector<engine::FieldDesc> fields;
    error_.clear();
    if (!engine::ParseFieldDefinitions(FieldDefinitionText(s), fields, msg))
      return (msg = Cause(path, msg), false);
    Status e = engine::Table::Create(fs, path, fields);
    if (e.ok()) e = engine::Table::Open(fs, path, true, t_);
    if (!e.ok()) {
      msg = Cause(path, e.text());
      return false;
    }
    return true;
  }
  // Starts the row that the following Text and Num calls fill. Once a failure is kept, nothing
  // more is appended.
  void Append() {
    if (error_.empty() && !t_->Append()) error_ = Cause(t_->Path(), t_->LastError().text());
  }
  void Text(const char* field, const std::string& v) {
    FieldValue fv;
    fv.SetText(v);
    Put(field, fv);
  }
  void Num(const char* field, double v) {
    FieldValue fv;
    fv.SetNumber(v);
    Put(field, fv);
  }
  // An interruption seen here counts as a failure even when every write worked, so the run goes on
  // to undo. On success the table is committed and then closed; a failed Commit skips the Close.
  bool Close(std::string& msg) {
    if (g_interrupted && error_.empty()) error_ = "interrupted";
    if (!error_.empty()) {
      msg = error_;
      t_.reset();  // the tree goes anyway
      return false;
    }
    // Commit before Close: Close alone is not relied on to keep the rows.
    Status e = t_->Commit();
    if (e.ok()) e = t_->Close();
    if (!e.ok()) return (msg = Cause(t_->Path(), e.text()), false);
    t_.reset();
    return true;
  }

 private:
  // The field is looked up by name on every put, and a position of 0 is taken as no such field. A
  // misspelt name in the callers fails the run with "(no such field)" rather than being dropped.
  void Put(const char* field, const FieldValue& v) {
    if (!error_.empty()) return;
    const int pos = t_->FieldPos(field);
    if (pos == 0 || !t_->FieldPut(pos, v))
      error_ = t_->Path() + ": cannot store " + field +
               (pos == 0 ? " (no such field)" : ": " + t_->LastError().text());
  }
  // The open table; it is reset after each Close.
  std::unique_ptr<engine::Table> t_;
  // The first failure since Open; it stays empty while all goes well.
  std::string error_;
};

// Zero-pads to width: Digits(7, 5) is "00007". A value wider than width prints whole:
// Digits(123456, 4) is "123456".
std::string Digits(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// The Sunday ending week w, counted back from 29 June 2014 (a Sunday), as YYYYMMDD.
std::string WeekEnd(int w) {
  // February gets its leap day from y % 4 alone. That rule holds for the years near 2014 that
  // these week counts reach.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = 2014, m = 6, d = 29;
  // Walks back one day per step, w * 7 steps. Example: w = 5 goes 35 days back from 29 June; 29
  // steps reach 31 May and six more give 20140525.
  for (int i = 0; i < w * 7; ++i) {
    if (--d == 0) {
      if (--m == 0) m = 12, --y;
      d = kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    }
  }
  return Digits(y, 4) + Digits(m, 2) + Digits(d, 2);
}

// A whole number of quarter hours from 0 to max_quarters: Hours(r, 24) gives 0 to 6 hours in steps
// of 0.25.
double Hours(Random& r, int max_quarters) { return r.Below(max_quarters + 1) * 0.25; }

// The defaults match the ranges listed in kEpilogue.
struct Options {
  std::string dir;
  int folders = 3;
  int records = 2000;
  uint64_t seed = 1;
};

// Writes the four system tables and then the ini into sys, drawing user names and folder towns
// from r. It runs before any data folder, so its draws come first in the sequence.
bool MakeSystemFolder(FileSystem& fs, const std::string& sys, const Options& o, Random& r,
                      std::string& msg) {
  Writer w;
  if (!w.Open(fs, KW_FullPath(sys, "User.adt"), PreviousStructureUser(), msg)) return false;
  // Three users: ADMIN at level 9, USER01 and USER02 at level 1.
  for (int i = 0; i < 3; ++i) {
    w.Append();
    w.Text("Del_Status", "N");
    w.Text("Us_UserId", i == 0 ? "ADMIN" : "USER" + Digits(i, 2));
    w.Text("Us_Name", std::string(r.Pick(kFirstNames)) + " " + r.Pick(kSurnames));
    w.Num("Us_Level", i == 0 ? 9 : 1);
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, KW_FullPath(sys, "Folder.adt"), PreviousStructureFolder(), msg)) return false;
  for (int f = 1; f <= o.folders; ++f) {
    w.Append();
    w.Text("Del_Status", "N");
    w.Text("FOLD_NAME", std::string(r.Pick(kTowns)) + " Scheme " + std::to_string(f));
    // "Scheme01" and so on match the folders MakeDataFolder makes for the same f, so each live row
    // names a folder that exists on disk.
    w.Text("FOLD_PATH", "Scheme" + Digits(f, 2));
  }
  // A folder deleted long ago: listed, marked, and never touched by the update.
  w.Append();
  // No folder is made on disk for this row.
  w.Text("Del_Status", "Y");
  w.Text("FOLD_NAME", "Closed Scheme");
  w.Text("FOLD_PATH", "Closed");
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, KW_FullPath(sys, "Message.adt"), PreviousStructureMessage(), msg)) return false;
  w.Append();
  w.Text("Del_Status", "N");
  w.Text("Me_Code", "00000001");
  w.Text("Me_Date", "20140630");
  w.Text("Me_Text", "End of financial year: run the annual subsidy reports.");
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, KW_FullPath(sys, "Version.adt"), PreviousStructureVersion(), msg)) return false;
  w.Append();
  // The release number that the layouts written here belong to.
  w.Text("Ve_VerNum", "6.50");
  w.Text("Ve_AlLabel", "Alert");
  w.Text("Ve_FdLabel", "Family");
  w.Text("Ve_TrLabel", "Trans");
  w.Text("Ve_ToLabel", "Total");
  if (!w.Close(msg)) return false;

  const std::string ini = KW_FullPath(sys, "KT-System.ini");
  // The atomic write leaves no partial ini behind; the lines end in CR LF.
  if (Status s = fs.WriteFileAtomic(ini, "[Advantage]\r\nServerType=Local\r\n"); !s.ok())
    return (msg = Cause(ini, s.text()), false);
  return true;
}

// Writes one timesheet row. actual selects the ActualTs fields (week, family, child and timesheet
// codes); otherwise the CldBoTs fields (booking code and week 1 or 2). Both share the hours and
// amounts. Every value comes from draws in a fixed order, so moving, adding or removing a draw
// changes all later data for a seed.
void TimesheetRow(Writer& w, Random& r, bool actual, int i, int families) {
  w.Append();
  w.Text("Del_Status", r.Chance(3) ? "Y" : "N");
  if (actual) {
    // Rows go family by family within a week. With 50 families, rows 0 to 49 end on 20140629 and
    // rows 50 to 99 on 20140622, so 2000 rows cover 40 weeks.
    w.Text("Ts_WeekEnd", WeekEnd(i / families));
    w.Text("Ts_FaCode", Digits(1 + i % families, 5));
    w.Text("Ts_ChCode", Digits(1 + r.Below(3), 4));
    w.Text("Ts_TsCode", Digits(i + 1, 8));
    if (r.Chance(60)) w.Text("Ts_ReceiptNo", Digits(100000 + i, 8));
    if (r.Chance(2)) w.Text("Ts_Note", r.Pick(kNotes));
  } else {
    // Rows come in pairs that share a booking code: rows 0 and 1 both carry 00000001, one as week
    // 1 and one as week 2.
    w.Text("Bo_BoCode", Digits(1 + i / 2, 8));
    w.Text("Bo_Week", i % 2 ? "2" : "1");
  }
  w.Text("Ts_FsCode", Digits(1 + r.Below(40), 5));
  static const char* const kDay[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  double std_tot = 0, non_std_tot = 0;
  for (int d = 0; d < 7; ++d) {
    // Care comes on about 70 weekdays in 100 and 8 weekend days in 100.
    const bool care = d < 5 ? r.Chance(70) : r.Chance(8);
    double std_h = 0, non_std = 0;
    if (care && d < 5) std_h = 4 + Hours(r, 24);  // 4 to 10 hours
    // Every weekend day with care has non-standard hours, and so do about 15 weekdays with care in
    // 100. Because || stops early, the Chance(15) draw is made only for a weekday with care, so
    // whether it draws depends on earlier draws.
    if (care && (d >= 5 || r.Chance(15))) non_std = 1 + Hours(r, 12);
    // Only weekdays have a standard-hours field; the names are built as "Ts_StdHrsMon" and so on.
    if (d < 5) w.Num((std::string("Ts_StdHrs") + kDay[d]).c_str(), std_h);
    w.Num((std::string("Ts_NonStdHrs") + kDay[d]).c_str(), non_std);
    std_tot += std_h;
    non_std_tot += non_std;
  }
  w.Num("Ts_StdHrsTot", std_tot);
  w.Num("Ts_NonStdHrsTot", non_std_tot);
  w.Num("Ts_TotHrs", std_tot + non_std_tot);
  // Example: 20 standard and 2 non-standard hours give fees of 156.00 and 18.20 (total 174.20), a
  // levy on 22 hours of 12.10, and CCB amounts of 78.00 and 7.80.
  const double std_fee = Money(std_tot * 7.80), non_std_fee = Money(non_std_tot * 9.10);
  w.Num("Ts_StdFee", std_fee);
  w.Num("Ts_NonStdFee", non_std_fee);
  w.Num("Ts_TotFee", Money(std_fee + non_std_fee));
  w.Num("Ts_AdmLevyHrs", std_tot + non_std_tot);
  w.Num("Ts_AdmLevyAmt", Money((std_tot + non_std_tot) * 0.55));
  const double ccb_std = Money(std_tot * 3.90), ccb_non = Money(non_std_tot * 3.90);
  w.Num("Ts_CcbStdHrs", std_tot);
  w.Num("Ts_CcbStdAmt", ccb_std);
  w.Num("Ts_CcbNonStdHrs", non_std_tot);
  w.Num("Ts_CcbNonStdAmt", ccb_non);
  double jfa_std = 0, jfa_non = 0, jfa_max = 0;
  // About one row in five gets JFA. The maximum is 10, 15 and so on up to 40 hours, and the amount
  // is the standard hours capped at that maximum, at 1.00 an hour: 27.5 hours with a maximum of 20
  // give 20.
  if (r.Chance(20)) {
    jfa_max = 10 + 5 * r.Below(7);  // 10 to 40 hours a week
    jfa_std = std::min(std_tot, jfa_max) * 1.00;
    jfa_non = 0;
  }
  w.Num("Ts_JfaMaxHrs", jfa_max);
  w.Num("Ts_JfaStdAmt", jfa_std);
  w.Num("Ts_JfaNonStdAmt", jfa_non);
  // 5 to 24 on about one row in ten, since Below(20) gives 0 to 19.
  const double oth = r.Chance(10) ? 5 + r.Below(20) : 0;
  w.Num("Ts_OthSubAmt", oth);
  const double est = Money(ccb_std + ccb_non + jfa_std + jfa_non + oth);
  const bool confirmed = r.Chance(70);
  w.Num("Ts_TotEstSubAmt", est);
  // The ternary evaluates only one branch, so the Below draw is made only for confirmed rows. The
  // actual amount is the estimate less 0, 1 or 2.
  w.Num("Ts_TotActSubAmt", confirmed ? est - r.Below(3) : 0);
  w.Num("Ts_TotSubAmt", est);
  w.Text("Ts_SubsidyConfirmed", confirmed ? "Y" : "N");
  w.Num("Ts_FeeChg", Money(std_fee + non_std_fee - est));
  // 2.5, 5, 7.5 or 10 hours, on about 30 rows in 100.
  if (r.Chance(30)) w.Num("Ts_TotPreschoolHrs", 2.5 * (1 + r.Below(4)));
  w.Num("Ts_Cic", 0);
  w.Num("LockCnt", 0);
}

// Makes SchemeNN under dat and writes its tables in a fixed order, ending with the ini. The town
// is drawn once per folder and serves as the scheme name and in every address.
bool MakeDataFolder(FileSystem& fs, const std::string& dat, int f, const Options& o, Random& r,
                    std::string& msg) {
  const std::string folder = KW_FullPath(dat, "Scheme" + Digits(f, 2));
  if (Status s = fs.MakeDir(folder); !s.ok()) return (msg = Cause(folder, s.text()), false);
  auto path = [&](const char* file) { return KW_FullPath(folder, file); };
  const std::string town = r.Pick(kTowns);
  const std::string scheme = town + " Family Day Care";
  // 2000 records give 50 families; any count under 80 gives 1. Timesheet family codes cycle
  // through them.
  const int families = std::max(1, o.records / 40);
  Writer w;

  if (!w.Open(fs, path("Carer.adt"), PreviousStructureCarer(), msg)) return false;
  for (int i = 0; i < 40; ++i) {
    w.Append();
    // Rows 12, 25 and 38 (codes 00013, 00026 and 00039) are marked deleted.
    w.Text("Del_Status", i % 13 == 12 ? "Y" : "N");
    w.Text("CA_CODE", Digits(i + 1, 5));
    w.Text("CA_SNAME", r.Pick(kSurnames));
    w.Text("CA_FNAME", r.Pick(kFirstNames));
    // Only the first carer row carries a version: 6.50 in odd folders and 7.03 in even ones.
    if (i == 0) w.Text("CA_VERNUM", f % 2 ? "6.50" : "7.03");
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("System.adt"), PreviousStructureSystem(), msg)) return false;
  w.Append();
  w.Text("Sy_Name", scheme);
  w.Text("Sy_Street", std::to_string(1 + r.Below(200)) + " " + r.Pick(kStreets));
  w.Text("Sy_Town", town);
  w.Text("Sy_State", "NSW");
  w.Text("Sy_Pcode", Digits(2800 + r.Below(100), 4));
  w.Text("Sy_Phone", "02 5550 " + Digits(r.Below(10000), 4));
  // Every third folder has an empty email.
  w.Text("Sy_Email", f % 3 == 0 ? "" : "office@" + std::to_string(f) + "fdc.org.au");
  w.Text("Sy_VerNum", "6.50");
  // Equals the last Ts_TsCode written, since row i gets code i + 1.
  w.Num("Sy_TimesheetNo", o.records);
  w.Num("Sy_MaxEligHrs", 50);
  // One folder already has rates of a later date, which the update must leave alone.
  w.Text("Sy_BaseRateDate", f == 2 ? "20150706" : "20140707");
  w.Num("Sy_BaseRate1", 3.95);
  w.Num("Sy_BaseRate2", 3.95);
  // Even folders get an absence limit of 30 with a warning at 25; odd folders get 0 for both.
  w.Num("Sy_AbsLimit", f % 2 ? 0 : 30);
  w.Num("Sy_AbsWarning", f % 2 ? 0 : 25);
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("Family.adt"), PreviousStructureFamily(), msg)) return false;
  for (int i = 0; i < families; ++i) {
    w.Append();
    w.Text("Del_Status", r.Chance(5) ? "Y" : "N");
    w.Text("Fa_Code", Digits(i + 1, 5));
    w.Text("Fa_Sname", r.Pick(kSurnames));
    w.Text("Fa_Fname", r.Pick(kFirstNames));
    w.Text("Fa_Street", std::to_string(1 + r.Below(300)) + " " + r.Pick(kStreets));
    w.Text("Fa_Town", town);
    w.Text("Fa_State", "NSW");
    w.Text("Fa_Pcode", Digits(2800 + r.Below(100), 4));
    w.Text("Fa_MobilePhone", "04" + Digits(r.Below(100000000), 8));
    if (r.Chance(10)) w.Text("Fa_Note", r.Pick(kNotes));
  }
  if (!w.Close(msg)) return false;

  // Every other folder still has the address book of before the address codes.
  if (!w.Open(fs, path("Address.adt"), PreviousStructureAddress(f % 2 == 0), msg)) return false;
  for (int i = 0; i < 12; ++i) {
    w.Append();
    w.Text("Del_Status", i == 5 ? "Y" : "N");
    // Where codes exist, rows 2, 5, 8 and 11 (i % 3 == 2) get none, so coded and uncoded rows mix
    // in one table.
    if (f % 2 == 0 && i % 3 != 2) w.Text("Ad_Code", Digits(i + 1, 5));
    w.Text("Ad_Name",
           std::string(i % 2 ? "Dr " : "") + r.Pick(kFirstNames) + " " + r.Pick(kSurnames));
    w.Text("Ad_Town", town);
    w.Text("Ad_WorkPhone", "02 5551 " + Digits(r.Below(10000), 4));
    if (i == 0) w.Text("Ad_Note", "After-hours contact only.");
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("Child.adt"), PreviousStructureChild(), msg)) return false;
  // Two children per family: rows 2k and 2k+1 carry family code k+1 and child codes 0001 and 0002,
  // matching the Fa_Code values above.
  for (int i = 0; i < families * 2; ++i) {
    w.Append();
    w.Text("Del_Status", r.Chance(5) ? "Y" : "N");
    w.Text("Ch_FaCode", Digits(1 + i / 2, 5));
    w.Text("Ch_ChCode", Digits(1 + i % 2, 4));
    w.Text("Ch_Sname", r.Pick(kSurnames));
    w.Text("Ch_Fname", r.Pick(kFirstNames));
    w.Text("Ch_Sex", r.Chance(50) ? "F" : "M");
    // Days go only up to 28, so every drawn date exists.
    w.Text("Ch_Dob",
           Digits(2009 + r.Below(5), 4) + Digits(1 + r.Below(12), 2) + Digits(1 + r.Below(28), 2));
    w.Num("Ch_24HrDays", 0);
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("FeeLevy.adt"), PreviousStructureFeeLevy(), msg)) return false;
  static const char* const kUnits[] = {"W", "H", "D"};
  for (int i = 0; i < 3; ++i) {
    w.Append();
    w.Text("Del_Status", "N");
    // The start dates are 20120701, 20130701 and 20140701.
    w.Text("Fe_StartDate", Digits(2012 + i, 4) + "0701");
    // The first row's fee has three decimals (12.345); the later rows get 0.60 and 0.65.
    w.Num("Fe_AdmFee", i == 0 ? 12.345 : 0.55 + 0.05 * i);
    w.Text("Fe_AdmUnit", kUnits[i]);
    w.Num("Fe_AdmMaxFee", 25);
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("ActualTs.adt"), PreviousStructureActualTs(), msg)) return false;
  for (int i = 0; i < o.records; ++i) TimesheetRow(w, r, true, i, families);
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("CldBoTs.adt"), PreviousStructureCldBoTs(), msg)) return false;
  // A quarter of the timesheet count, at least one: 2000 gives 500.
  for (int i = 0; i < std::max(1, o.records / 4); ++i) TimesheetRow(w, r, false, i, families);
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("Tran.adt"), PreviousStructureTransaction(), msg)) return false;
  for (int i = 0; i < families; ++i) {
    w.Append();
    w.Text("Del_Status", "N");
    // One payment per family, dated within the 20 weeks that end on 29 June 2014; receipts run
    // from 00100000 upward.
    w.Text("Tr_TrDate", WeekEnd(r.Below(20)));
    w.Text("Tr_Name", "Fee payment");
    w.Text("Tr_ItCode", "PAY");
    w.Text("Tr_ItType", "R");
    w.Num("Tr_BusAmt", 50 + r.Below(300));
    w.Text("Tr_FaCode", Digits(1 + i, 5));
    w.Text("Tr_ReceiptNo", Digits(100000 + i, 8));
  }
  if (!w.Close(msg)) return false;
  // Written after all the tables.
  const std::string ini = KW_FullPath(folder, "KT6-Data.ini");
  if (Status s = fs.WriteFileAtomic(ini, "[Data]\r\nScheme=" + scheme + "\r\n"); !s.ok())
    return (msg = Cause(ini, s.text()), false);
  return true;
}

#ifdef _WIN32
// On Windows both slashes separate path parts.
const char kSeparators[] = "/\\";
#else
const char kSeparators[] = "/";
#endif

// Returns dir unchanged when it is already absolute; otherwise it joins the working folder. getcwd
// with a null buffer allocates, and the result is freed below; a failed getcwd falls back to ".".
std::string Absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
#ifdef _WIN32
  if (dir[0] == '\\' || (dir.size() > 1 && dir[1] == ':')) return dir;
#endif
  char* cwd = ::getcwd(nullptr, 0);
  std::string out = KW_FullPath(cwd ? cwd : ".", dir);
  std::free(cwd);
  return out;
}

// Counts are bounded where the layout or the machine sets a bound: folder paths carry two
// digits ("Scheme01" to "Scheme99"); ten million timesheets make some 11 GB per folder.
constexpr long kMaxFolders = 99;
constexpr long kMaxRecords = 10000000;

#ifdef _WIN32
const char kEpilogue[] =
    "Makes DIR\\Dat\\System (User, Folder, Message and Version tables, KT-System.ini),\n"
    "N data folders Dat\\Scheme01.. of the previous release with --records timesheets\n"
    "each, DIR\\Tmp and DIR\\registry.reg naming DIR as the data path. DIR may exist\n"
    "but must not hold an installation (DIR\\Dat). The same seed gives the same\n"
    "installation byte for byte.\n"
    "Ranges: --folders 1 to 99 (default 3), --records 1 to 10000000 (default 2000),\n"
    "--seed 0 to 999999999999999999 (default 1).\n"
    "On failure the path and the cause are named and what was made is removed again.\n"
    "Exit codes: 0 done, 1 the installation could not be made, 2 usage error.\n"
    "Then register the data path for every program, from an administrator's prompt:\n"
    "  reg import DIR\\registry.reg /reg:32\n"
    "and start TovinUpd; or, in this prompt only, without registering it:\n"
    "  set TOVIN_REGISTRY=DIR\\registry.reg\n"
    "  TovinUpd --console AUTO\n";
#else
const char kEpilogue[] =
    "Makes DIR/Dat/System (User, Folder, Message and Version tables, KT-System.ini),\n"
    "N data folders Dat/Scheme01.. of the previous release with --records timesheets\n"
    "each, DIR/Tmp and DIR/registry.reg naming DIR as the data path. DIR may exist\n"
    "but must not hold an installation (DIR/Dat). The same seed gives the same\n"
    "installation byte for byte.\n"
    "Ranges: --folders 1 to 99 (default 3), --records 1 to 10000000 (default 2000),\n"
    "--seed 0 to 999999999999999999 (default 1).\n"
    "On failure the path and the cause are named and what was made is removed again.\n"
    "Exit codes: 0 done, 1 the installation could not be made, 2 usage error.\n"
    "Then: TOVIN_REGISTRY=DIR/registry.reg TovinUpd --console AUTO\n";
#endif

// Up to 18 digits: wider than a long on Windows, so not through ParseCount.
bool ParseSeed(const std::string& text, uint64_t& seed) {
  // At most 18 digits keep v below 10^18, far under 2^64 (about 1.8 × 10^19), so v * 10 cannot
  // overflow. An empty text, a sign or any other character is refused; leading zeros are accepted.
  if (text.empty() || text.size() > 18) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  seed = v;
  return true;
}

// Messages name files as the system spells them (its code page on Windows).
void Say(std::FILE* out, const std::string& text) { WriteText(out, NativeToUtf8(text)); }

// Returns 2, the usage exit code.
int UsageError(const std::string& what) {
  Say(stderr,
      "tovin-mkinstall: " + what + "\nTry 'tovin-mkinstall --help' for more information.\n");
  return 2;
}

// What this run made, removed again when it fails: DIR itself when it made it, else the
// entries it added to DIR.
class Undo {
 public:
  void Made(const std::string& path) { made_.push_back(path); }
  // Removes entries in reverse order, so anything inside DIR goes before DIR itself. A failed
  // removal is reported and the rest are still tried.
  void Run() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      std::error_code ec;
      std::filesystem::remove_all(*it, ec);
      if (ec) Say(stderr, "tovin-mkinstall: could not remove " + *it + ": " + ec.message() + "\n");
    }
  }

 private:
  std::vector<std::string> made_;
};

// The file doubles as the input of "reg import" on Windows, which reads the older header
// in the system's 8-bit code page, as the program's arguments come.
#ifdef _WIN32
const char kRegHeader[] = "REGEDIT4";
#else
const char kRegHeader[] = "Windows Registry Editor Version 5.00";
#endif

// A string as the registry file quotes it: backslash and quote escaped.
std::string RegString(const std::string& text) {
  // Example: C:\Tovin is written as C:\\Tovin inside the quotes.
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Refuses an existing Dat, a DIR that is a file and a missing parent before making anything. It
// then makes DIR when needed, then Dat, Tmp and System, the tables and the registry file. Each new
// entry goes into undo as soon as it exists; System is not listed because removing Dat takes it
// along.
bool MakeInstallation(FileSystem& fs, const Options& o, Undo& undo, std::string& msg) {
  const std::string dat = KW_FullPath(o.dir, "Dat"), sys = KW_FullPath(dat, "System");
  const std::string tmp = KW_FullPath(o.dir, "Tmp"), reg = KW_FullPath(o.dir, "registry.reg");
  if (fs.Exists(dat)) return (msg = o.dir + ": already holds an installation (" + dat + ")", false);
  if (fs.Exists(o.dir) && !fs.DirExists(o.dir))
    return (msg = o.dir + ": is a file, not a folder", false);
  const bool had_registry_file = fs.Exists(reg);  // replaced at the end, kept on failure
  if (!fs.DirExists(o.dir)) {
    // Only DIR itself is made: a missing parent is named rather than "cannot find the file".
    const size_t slash = o.dir.find_last_not_of(kSeparators) == std::string::npos
                             ? std::string::npos
                             : o.dir.find_last_of(kSeparators, o.dir.find_last_not_of(kSeparators));
    // Example: "/srv/inst" has its last separator at 4, so the parent is "/srv"; "/inst" has it at
    // 0, so the parent is "/"; a name without a separator gives ".".
    const std::string parent =
        slash == std::string::npos ? "." : o.dir.substr(0, slash ? slash : 1);
    if (!fs.DirExists(parent))
      return (msg = o.dir + ": the folder it goes in, " + parent + ", does not exist", false);
    if (Status s = fs.MakeDir(o.dir); !s.ok()) return (msg = Cause(o.dir, s.text()), false);
    undo.Made(o.dir);
  }
  if (Status s = fs.MakeDir(dat); !s.ok()) return (msg = Cause(dat, s.text()), false);
  // Everything made under Dat (System and the data folders) goes with it on undo.
  undo.Made(dat);
  // Tmp may already exist; only a Tmp made by this run is removed on failure.
  if (!fs.DirExists(tmp)) {
    if (Status s = fs.MakeDir(tmp); !s.ok()) return (msg = Cause(tmp, s.text()), false);
    undo.Made(tmp);
  }
  if (Status s = fs.MakeDir(sys); !s.ok()) return (msg = Cause(sys, s.text()), false);
  // One generator for the whole run, drawn by the system folder first and then by folders 1 to N
  // in turn. A folder's data depends on every folder before it and on --records, which sets how
  // many draws each folder uses.
  Random r(o.seed);
  if (!MakeSystemFolder(fs, sys, o, r, msg)) return false;
  // Progress shows only when stderr is a terminal: \r rewrites one line, and a newline ends it
  // after the loop.
  const bool progress = isatty(2);
  for (int f = 1; f <= o.folders; ++f) {
    if (g_interrupted) return (msg = "interrupted", false);
    if (!MakeDataFolder(fs, dat, f, o, r, msg)) return false;
    if (progress) std::fprintf(stderr, "\rdata folder %d of %d", f, o.folders);
  }
  if (progress) std::fputc('\n', stderr);
  const std::string text = std::string(kRegHeader) +
                           "\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin]\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]\r\n"
                           "\"DataPath\"=\"" +
                           RegString(o.dir) +
                           "\"\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\General]\r\n"
                           "\"TestMode\"=\"N\"\r\n";
  // Recorded before the write, and only when no file was there before, so undo never removes a
  // file this run did not create; the atomic write keeps an older file intact on failure.
  if (!had_registry_file) undo.Made(reg);
  if (Status s = fs.WriteFileAtomic(reg, text); !s.ok()) return (msg = Cause(reg, s.text()), false);
  return true;
}

int Main(int argc, char** argv) {
  const CliUsage usage = {
      "tovin-mkinstall", "tovin-mkinstall DIR [--folders N] [--records N] [--seed S]\n", kEpilogue};
  CliArgs args;
  int code = ParseCommandLine(argc, argv, usage,
                              {{"folders", "N", "data folders to make (1 to 99)"},
                               {"records", "N", "timesheets in each data folder"},
                               {"seed", "S", "seed of the sample data"}},
                              args);
  // A non-negative code from ParseCommandLine ends the run with that code.
  if (code >= 0) return code;
  if (args.operands.size() > 1) return UsageError("unexpected operand '" + args.operands[1] + "'");
  if (args.operands.empty()) return UsageError("expected one DIR");
  // Options left out keep the defaults of Options.
  Options o;
  long n = 0;
  if (args.Has("folders")) {
    if (!ParseCount(args.Value("folders"), 1, kMaxFolders, n))
      return UsageError("--folders takes a whole number from 1 to 99, not '" +
                        args.Value("folders") + "'");
    o.folders = int(n);
  }
  if (args.Has("records")) {
    if (!ParseCount(args.Value("records"), 1, kMaxRecords, n))
      return UsageError("--records takes a whole number from 1 to 10000000, not '" +
                        args.Value("records") + "'");
    o.records = int(n);
  }
  if (args.Has("seed")) {
    if (!ParseSeed(args.Value("seed"), o.seed))
      return UsageError("--seed takes a whole number from 0 to 999999999999999999, not '" +
                        args.Value("seed") + "'");
  }
  // Checked before Absolute, whose Windows branch reads dir[0].
  if (args.operands[0].empty()) return UsageError("DIR is empty");
  // Made absolute because the registry file records it as the data path. Trailing separators are
  // stripped next, though a lone "/" stays.
  o.dir = Absolute(args.operands[0]);
  while (o.dir.size() > 1 && std::strchr(kSeparators, o.dir.back())) o.dir.pop_back();

#ifdef _WIN32
  signal(SIGINT, OnSignal);  // Ctrl+C; closing the console ends the process
  signal(SIGTERM, OnSignal);
#else
  // The handler only sets the flag, so no flags or mask are needed.
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
#endif

  // Filled by MakeInstallation and run only when it fails.
  Undo undo;
  std::string msg;
  if (!MakeInstallation(*FileSystem::Default(), o, undo, msg)) {
    undo.Run();
    // The "interrupted" message from the Writer or the folder loop names no path, so DIR is added.
    if (msg == "interrupted") msg = o.dir + ": interrupted";
    Say(stderr, "tovin-mkinstall: " + msg + "\n");
    return 1;
  }
  // The same path that MakeInstallation wrote.
  const std::string reg = KW_FullPath(o.dir, "registry.reg");
#ifdef _WIN32
  // The programs read the system registry: the data path goes there with reg.exe (the
  // 32-bit view, which 32-bit programs see), or TOVIN_REGISTRY names the file instead.
  Say(stdout, o.dir + ": " + std::to_string(o.folders) + " data folders, " +
                  std::to_string(o.records) +
                  " timesheets each\nregister the data path with: reg import \"" + reg +
                  "\" /reg:32\n(or set TOVIN_REGISTRY=" + reg + ")\n");
#else
  Say(stdout, o.dir + ": " + std::to_string(o.folders) + " data folders, " +
                  std::to_string(o.records) + " timesheets each; TOVIN_REGISTRY=" + reg + "\n");
#endif
  return 0;
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) { return tovin::Main(argc, argv); }
