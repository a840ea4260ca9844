// tovin-mkinstall DIR [--folders N] [--records N] [--seed S]
// Makes an installation of the previous release (6.x) under DIR: the system folder, N data
// folders with N timesheets each in the old layouts, and DIR/registry.reg naming DIR as the
// data path. The same seed gives the same installation byte for byte.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/table.h"
#include "platform/fs.h"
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
  explicit Random(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) { return list[Below(N)]; }

 private:
  uint64_t s_;
};

const char* const kSurnames[] = {"Nguyen", "Smith",  "Williams", "Brown",  "Wilson", "Taylor",
                                 "Jones",  "Singh",  "Martin",   "Kelly",  "Walker", "Harris",
                                 "Ryan",   "O'Brien", "Chen",    "Murphy", "Patel",  "Lee"};
const char* const kFirstNames[] = {"Olivia", "Jack",  "Amelia", "Noah", "Charlotte", "Leo",
                                   "Isla",   "Oscar", "Mia",    "Henry", "Ava",     "Lucas",
                                   "Grace",  "Liam",  "Zoe",    "Ethan", "Ruby",    "Max"};
const char* const kStreets[] = {"Church St", "Bridge Rd", "Wattle Ave", "Hill St",
                                "Station Rd", "Banksia Cres", "Macquarie St", "Park Pde"};
const char* const kTowns[] = {"Dubbo", "Orange", "Bathurst", "Mudgee", "Parkes", "Wellington"};
const char* const kNotes[] = {"Allergic to peanuts.", "Collect from school at 3:15.",
                              "Parents separated: check the court order on file.",
                              "Prefers afternoon naps.", "Asthma puffer in bag."};

// One table being written: positions looked up by name as the rows are filled.
class Writer {
 public:
  bool Open(FileSystem& fs, const std::string& path, const StructureArray& s, std::string& msg) {
    std::vector<engine::FieldDesc> fields;
    engine::Error e;
    if (!engine::ParseFieldDefinitions(FieldDefinitionText(s), fields, msg)) return false;
    if (!engine::Table::Create(fs, path, fields, e) ||
        !engine::Table::Open(fs, path, true, t_, e)) {
      msg = path + ": " + e.text;
      return false;
    }
    return true;
  }
  void Append() { t_->Append(); }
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
  bool Close(std::string& msg) {
    engine::Error e;
    if (!t_->Close(e)) return (msg = e.text, false);
    return true;
  }

 private:
  void Put(const char* field, const FieldValue& v) {
    const int pos = t_->FieldPos(field);
    if (pos == 0 || !t_->FieldPut(pos, v)) {
      std::fprintf(stderr, "tovin-mkinstall: cannot store %s in %s\n", field,
                   t_->Path().c_str());
      std::exit(2);
    }
  }
  std::unique_ptr<engine::Table> t_;
};

std::string Digits(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// The Sunday ending week w, counted back from 29 June 2014 (a Sunday), as YYYYMMDD.
std::string WeekEnd(int w) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = 2014, m = 6, d = 29;
  for (int i = 0; i < w * 7; ++i) {
    if (--d == 0) {
      if (--m == 0) m = 12, --y;
      d = kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    }
  }
  return Digits(y, 4) + Digits(m, 2) + Digits(d, 2);
}

double Hours(Random& r, int max_quarters) { return r.Below(max_quarters + 1) * 0.25; }

struct Options {
  std::string dir;
  int folders = 3;
  int records = 2000;
  uint64_t seed = 1;
};

bool MakeSystemFolder(FileSystem& fs, const std::string& sys, const Options& o, Random& r,
                      std::string& msg) {
  Writer w;
  if (!w.Open(fs, KW_FullPath(sys, "User.adt"), PreviousStructureUser(), msg)) return false;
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
    w.Text("FOLD_PATH", "Scheme" + Digits(f, 2));
  }
  // A folder deleted long ago: listed, marked, and never touched by the update.
  w.Append();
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
  w.Text("Ve_VerNum", "6.50");
  w.Text("Ve_AlLabel", "Alert");
  w.Text("Ve_FdLabel", "Family");
  w.Text("Ve_TrLabel", "Trans");
  w.Text("Ve_ToLabel", "Total");
  if (!w.Close(msg)) return false;

  return fs.WriteFileAtomic(KW_FullPath(sys, "KT-System.ini"),
                            "[Advantage]\r\nServerType=Local\r\n", msg);
}

void TimesheetRow(Writer& w, Random& r, bool actual, int i, int families) {
  w.Append();
  w.Text("Del_Status", r.Chance(3) ? "Y" : "N");
  if (actual) {
    w.Text("Ts_WeekEnd", WeekEnd(i / families));
    w.Text("Ts_FaCode", Digits(1 + i % families, 5));
    w.Text("Ts_ChCode", Digits(1 + r.Below(3), 4));
    w.Text("Ts_TsCode", Digits(i + 1, 8));
    if (r.Chance(60)) w.Text("Ts_ReceiptNo", Digits(100000 + i, 8));
    if (r.Chance(2)) w.Text("Ts_Note", r.Pick(kNotes));
  } else {
    w.Text("Bo_BoCode", Digits(1 + i / 2, 8));
    w.Text("Bo_Week", i % 2 ? "2" : "1");
  }
  w.Text("Ts_FsCode", Digits(1 + r.Below(40), 5));
  static const char* const kDay[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  double std_tot = 0, non_std_tot = 0;
  for (int d = 0; d < 7; ++d) {
    const bool care = d < 5 ? r.Chance(70) : r.Chance(8);
    double std_h = 0, non_std = 0;
    if (care && d < 5) std_h = 4 + Hours(r, 24);  // 4 to 10 hours
    if (care && (d >= 5 || r.Chance(15))) non_std = 1 + Hours(r, 12);
    if (d < 5) w.Num((std::string("Ts_StdHrs") + kDay[d]).c_str(), std_h);
    w.Num((std::string("Ts_NonStdHrs") + kDay[d]).c_str(), non_std);
    std_tot += std_h;
    non_std_tot += non_std;
  }
  w.Num("Ts_StdHrsTot", std_tot);
  w.Num("Ts_NonStdHrsTot", non_std_tot);
  w.Num("Ts_TotHrs", std_tot + non_std_tot);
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
  if (r.Chance(20)) {
    jfa_max = 10 + 5 * r.Below(7);  // 10 to 40 hours a week
    jfa_std = std::min(std_tot, jfa_max) * 1.00;
    jfa_non = 0;
  }
  w.Num("Ts_JfaMaxHrs", jfa_max);
  w.Num("Ts_JfaStdAmt", jfa_std);
  w.Num("Ts_JfaNonStdAmt", jfa_non);
  const double oth = r.Chance(10) ? 5 + r.Below(20) : 0;
  w.Num("Ts_OthSubAmt", oth);
  const double est = Money(ccb_std + ccb_non + jfa_std + jfa_non + oth);
  const bool confirmed = r.Chance(70);
  w.Num("Ts_TotEstSubAmt", est);
  w.Num("Ts_TotActSubAmt", confirmed ? est - r.Below(3) : 0);
  w.Num("Ts_TotSubAmt", est);
  w.Text("Ts_SubsidyConfirmed", confirmed ? "Y" : "N");
  w.Num("Ts_FeeChg", Money(std_fee + non_std_fee - est));
  if (r.Chance(30)) w.Num("Ts_TotPreschoolHrs", 2.5 * (1 + r.Below(4)));
  w.Num("Ts_Cic", 0);
  w.Num("LockCnt", 0);
}

bool MakeDataFolder(FileSystem& fs, const std::string& dat, int f, const Options& o, Random& r,
                    std::string& msg) {
  const std::string folder = KW_FullPath(dat, "Scheme" + Digits(f, 2));
  int err = 0;
  if (!fs.MakeDir(folder, err, msg)) return false;
  auto path = [&](const char* file) { return KW_FullPath(folder, file); };
  const std::string town = r.Pick(kTowns);
  const std::string scheme = town + " Family Day Care";
  const int families = std::max(1, o.records / 40);
  Writer w;

  if (!w.Open(fs, path("Carer.adt"), PreviousStructureCarer(), msg)) return false;
  for (int i = 0; i < 40; ++i) {
    w.Append();
    w.Text("Del_Status", i % 13 == 12 ? "Y" : "N");
    w.Text("CA_CODE", Digits(i + 1, 5));
    w.Text("CA_SNAME", r.Pick(kSurnames));
    w.Text("CA_FNAME", r.Pick(kFirstNames));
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
  w.Text("Sy_Email", f % 3 == 0 ? "" : "office@" + std::to_string(f) + "fdc.org.au");
  w.Text("Sy_VerNum", "6.50");
  w.Num("Sy_TimesheetNo", o.records);
  w.Num("Sy_MaxEligHrs", 50);
  // One folder already has rates of a later date, which the update must leave alone.
  w.Text("Sy_BaseRateDate", f == 2 ? "20150706" : "20140707");
  w.Num("Sy_BaseRate1", 3.95);
  w.Num("Sy_BaseRate2", 3.95);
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
    if (f % 2 == 0 && i % 3 != 2) w.Text("Ad_Code", Digits(i + 1, 5));
    w.Text("Ad_Name", std::string(i % 2 ? "Dr " : "") + r.Pick(kFirstNames) + " " +
                          r.Pick(kSurnames));
    w.Text("Ad_Town", town);
    w.Text("Ad_WorkPhone", "02 5551 " + Digits(r.Below(10000), 4));
    if (i == 0) w.Text("Ad_Note", "After-hours contact only.");
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("Child.adt"), PreviousStructureChild(), msg)) return false;
  for (int i = 0; i < families * 2; ++i) {
    w.Append();
    w.Text("Del_Status", r.Chance(5) ? "Y" : "N");
    w.Text("Ch_FaCode", Digits(1 + i / 2, 5));
    w.Text("Ch_ChCode", Digits(1 + i % 2, 4));
    w.Text("Ch_Sname", r.Pick(kSurnames));
    w.Text("Ch_Fname", r.Pick(kFirstNames));
    w.Text("Ch_Sex", r.Chance(50) ? "F" : "M");
    w.Text("Ch_Dob", Digits(2009 + r.Below(5), 4) + Digits(1 + r.Below(12), 2) +
                         Digits(1 + r.Below(28), 2));
    w.Num("Ch_24HrDays", 0);
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("FeeLevy.adt"), PreviousStructureFeeLevy(), msg)) return false;
  static const char* const kUnits[] = {"W", "H", "D"};
  for (int i = 0; i < 3; ++i) {
    w.Append();
    w.Text("Del_Status", "N");
    w.Text("Fe_StartDate", Digits(2012 + i, 4) + "0701");
    w.Num("Fe_AdmFee", i == 0 ? 12.345 : 0.55 + 0.05 * i);
    w.Text("Fe_AdmUnit", kUnits[i]);
    w.Num("Fe_AdmMaxFee", 25);
  }
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("ActualTs.adt"), PreviousStructureActualTs(), msg)) return false;
  for (int i = 0; i < o.records; ++i) TimesheetRow(w, r, true, i, families);
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("CldBoTs.adt"), PreviousStructureCldBoTs(), msg)) return false;
  for (int i = 0; i < std::max(1, o.records / 4); ++i) TimesheetRow(w, r, false, i, families);
  if (!w.Close(msg)) return false;

  if (!w.Open(fs, path("Tran.adt"), PreviousStructureTransaction(), msg)) return false;
  for (int i = 0; i < families; ++i) {
    w.Append();
    w.Text("Del_Status", "N");
    w.Text("Tr_TrDate", WeekEnd(r.Below(20)));
    w.Text("Tr_Name", "Fee payment");
    w.Text("Tr_ItCode", "PAY");
    w.Text("Tr_ItType", "R");
    w.Num("Tr_BusAmt", 50 + r.Below(300));
    w.Text("Tr_FaCode", Digits(1 + i, 5));
    w.Text("Tr_ReceiptNo", Digits(100000 + i, 8));
  }
  if (!w.Close(msg)) return false;
  return fs.WriteFileAtomic(KW_FullPath(folder, "KT6-Data.ini"), "[Data]\r\nScheme=" + scheme +
                                                                     "\r\n",
                            msg);
}

std::string Absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
  char* cwd = ::getcwd(nullptr, 0);
  std::string out = KW_FullPath(cwd ? cwd : ".", dir);
  std::free(cwd);
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: tovin-mkinstall DIR [--folders N] [--records N] [--seed S]\n");
  return 2;
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&](long long& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      out = std::strtoll(argv[++i], &end, 10);
      return *end == '\0' && out >= 0;
    };
    long long n = 0;
    if (a == "--folders" || a == "--records" || a == "--seed") {
      if (!number(n) || (a != "--seed" && (n < 1 || n > 10000000))) return Usage();
      if (a == "--folders") o.folders = static_cast<int>(std::min(n, 99LL));
      if (a == "--records") o.records = static_cast<int>(n);
      if (a == "--seed") o.seed = static_cast<uint64_t>(n);
    } else if (o.dir.empty() && !a.empty() && a[0] != '-') {
      o.dir = a;
    } else {
      return Usage();
    }
  }
  if (o.dir.empty()) return Usage();
  o.dir = Absolute(o.dir);

  FileSystem& fs = *FileSystem::Default();
  std::string msg;
  int err = 0;
  const std::string dat = KW_FullPath(o.dir, "Dat"), sys = KW_FullPath(dat, "System");
  if (fs.Exists(dat)) {
    std::fprintf(stderr, "tovin-mkinstall: %s already holds an installation\n", o.dir.c_str());
    return 1;
  }
  if (!fs.DirExists(o.dir)) fs.MakeDir(o.dir, err, msg);
  Random r(o.seed);
  bool ok = fs.MakeDir(dat, err, msg) && fs.MakeDir(sys, err, msg) &&
            fs.MakeDir(KW_FullPath(o.dir, "Tmp"), err, msg) && MakeSystemFolder(fs, sys, o, r, msg);
  for (int f = 1; ok && f <= o.folders; ++f) ok = MakeDataFolder(fs, dat, f, o, r, msg);
  if (ok) {
    std::string reg = "Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin]\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]\r\n"
                      "\"DataPath\"=\"" + o.dir + "\"\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\General]\r\n"
                      "\"TestMode\"=\"N\"\r\n";
    ok = fs.WriteFileAtomic(KW_FullPath(o.dir, "registry.reg"), reg, msg);
  }
  if (!ok) {
    std::fprintf(stderr, "tovin-mkinstall: %s\n", msg.c_str());
    return 1;
  }
  std::printf("%s: %d data folders, %d timesheets each; TOVIN_REGISTRY=%s\n", o.dir.c_str(),
              o.folders, o.records, KW_FullPath(o.dir, "registry.reg").c_str());
  return 0;
}
