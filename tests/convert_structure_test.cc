// The passes over tables of earlier structures: every structure the copy by name converts
// without losing a value converts, with each value where its field is; what it would get
// wrong (a damaged field name, a type it cannot convert, a value that does not fit) is
// refused by every step, naming the table and the field, with the folder left as it was,
// byte for byte, and no temporary table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/table.h"
#include "platform/memfs.h"
#include "shared/numbers.h"
#include "status_assert.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

const char kFolder[] = "/i/Dat/S1";
const char kSystemFolder[] = "/i/Dat/System";

// The value the fixture stores in field number index (0-based) of record rec: short texts
// that fit any CHARACTER field, whole numbers that fit any number type.
FieldValue Value(const FieldRow& f, size_t index, int rec) {
  FieldValue v;
  if (f.type == "CHARACTER") {
    v.SetText((std::to_string(rec) + "-" + std::to_string(index)).substr(0, size_t(f.length)));
  } else if (f.type == "MEMO") {
    v.SetText("memo " + f.name + " " + std::to_string(rec));
  } else {
    v.SetNumber(rec * 100 + double(index));
  }
  return v;
}

// One value that differs from the fixture's: field, record, value.
struct Override {
  std::string field;
  int rec = 0;
  FieldValue value;
};

void MakeTable(FileSystem& fs, const std::string& path, const StructureArray& structure,
               int records, const std::vector<Override>& overrides = {}) {
  std::vector<engine::FieldDesc> fields;
  std::string msg;
  ASSERT_TRUE(engine::ParseFieldDefinitions(FieldDefinitionText(structure), fields, msg)) << msg;
  std::unique_ptr<engine::Table> t;
  ASSERT_TRUE(Ok(engine::Table::Create(fs, path, fields)));
  ASSERT_TRUE(Ok(engine::Table::Open(fs, path, true, t)));
  for (int rec = 1; rec <= records; ++rec) {
    ASSERT_TRUE(t->Append());
    for (size_t f = 0; f < structure.size(); ++f) {
      FieldValue v = Value(structure[f], f, rec);
      for (const Override& o : overrides)
        if (o.field == structure[f].name && o.rec == rec) v = o.value;
      ASSERT_TRUE(t->FieldPut(int(f) + 1, v)) << structure[f].name;
    }
  }
  ASSERT_TRUE(Ok(t->Close()));
}

using Files = std::map<std::string, std::string>;  // name -> bytes

Files Snapshot(FileSystem& fs, const std::string& folder) {
  Files out;
  for (const DirEntry& e : fs.List(folder, "*", ListOptions())) {
    Status s = fs.ReadFile(folder + "/" + e.name, out[e.name]);
    EXPECT_TRUE(s.ok()) << s.text();
  }
  return out;
}

// Every record of a table: upper-case field name -> value, texts without trailing blanks.
using Rows = std::vector<std::map<std::string, FieldValue>>;

Rows ReadAll(FileSystem& fs, const std::string& path, StructureArray* structure = nullptr) {
  std::unique_ptr<engine::Table> t;
  EXPECT_TRUE(Ok(engine::Table::Open(fs, path, false, t)));
  Rows rows;
  if (!t) return rows;
  if (structure) {
    structure->clear();
    for (const engine::FieldDesc& f : t->Fields())
      structure->push_back({f.name, engine::TypeWord(f.type), f.length, f.decimals});
  }
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    std::map<std::string, FieldValue> row;
    for (uint32_t i = 1; i <= t->FCount(); ++i) {
      FieldValue v;
      t->FieldGet(int(i), v);
      if (v.kind == FieldValue::Kind::kText) v.text = TrimRight(v.text);
      row[Upper(t->Fields()[i - 1].name)] = v;
    }
    rows.push_back(row);
  }
  return rows;
}

using Step = bool (*)(ConvertContext&, const std::string&, std::string&);

// Runs the step over the folder on the real engine.
bool RunStep(MemFileSystem& fs, Step step, const std::string& folder, std::string& message) {
  TableEngine engine(fs);
  if (!engine.AdsConnectToServer("/i", "L", 0, message)) return false;
  EngineStore store(engine);
  NullProgress progress;
  ConvertContext ctx{store, progress};
  const bool ok = step(ctx, folder, message);
  engine.AdsDisconnectConnection();
  return ok;
}

struct Pass {
  const char* label;  // as the step's failure names it
  Step step;
  const char* folder;
  const char* file;
  StructureArray (*previous)();
  StructureArray (*current)();
  const char* field;  // a CHARACTER field the pass copies by name
  // Fields of the new table the table's rules write: their values are the rules' business.
  std::vector<std::string> ruled;
};

// What the timesheet rules write ("*": every field beginning so).
std::vector<std::string> TimesheetRuled() {
  return {"Ts_24Hr*",   "Ts_Est*",         "Ts_Act*",       "Ts_CcbAmt",
          "Ts_JfaAmt",  "Ts_CcrAmt",       "Ts_OthSubAmt",  "Ts_TotPreschoolHrs",
          "Ts_JfaDays", "Ts_JfaIndicator", "Ts_JfaMaxHrs*", "Ts_JfaHrs*"};
}

const std::vector<Pass>& Passes() {
  static const std::vector<Pass> passes = {
      {"System",
       UpdateSystemFile,
       kFolder,
       "System.adt",
       PreviousStructureSystem,
       ArrayStructureSystem,
       "Sy_Name",
       {"Sy_MaxHoursPerSession", "Sy_JfaHourlyCap1", "Sy_JfaHourlyCap2", "Sy_BaseRateDate",
        "Sy_BaseRate1", "Sy_BaseRate2", "Sy_JfaRate1", "Sy_JfaRate2", "Sy_AbsLimit",
        "Sy_AbsWarning"}},
      {"Diary Address",
       UpdateAddressFile,
       kFolder,
       "Address.adt",
       [] { return PreviousStructureAddress(false); },
       ArrayStructureAddress,
       "Ad_Name",
       {"Ad_Code"}},
      {"Family",
       UpdateFamilyFile,
       kFolder,
       "Family.adt",
       PreviousStructureFamily,
       ArrayStructureFamily,
       "Fa_Code",
       {"Fa_Email", "Fa_DoNotEmailReports"}},
      {"Child",
       UpdateChildFile,
       kFolder,
       "Child.adt",
       PreviousStructureChild,
       ArrayStructureChild,
       "Ch_FaCode",
       {"Ch_EstimateCcr"}},
      {"Fee Levy",
       UpdateFeeLevyFile,
       kFolder,
       "FeeLevy.adt",
       PreviousStructureFeeLevy,
       ArrayStructureFeeLevy,
       "Fe_StartDate",
       {"Fe_AdmFixedFee", "Fe_AdmVarFee", "Fe_AdmVarUnit", "Fe_AdmMinFee"}},
      {"Actual Timesheet", UpdateActualTimesheetFile, kFolder, "ActualTs.adt",
       PreviousStructureActualTs, ArrayStructureActualTs, "Ts_FaCode", TimesheetRuled()},
      {"Booking Timesheet", UpdateBookingTimesheetFile, kFolder, "CldBoTs.adt",
       PreviousStructureCldBoTs, ArrayStructureCldBoTs, "Bo_BoCode", TimesheetRuled()},
      {"Updating Version File",
       UpdateVersionFile,
       kSystemFolder,
       "Version.adt",
       PreviousStructureVersion,
       ArrayStructureVersion,
       "Ve_AlLabel",
       {"Ve_CaLabel"}},
  };
  return passes;
}

bool Ruled(const Pass& pass, const std::string& field) {
  for (const std::string& r : pass.ruled)
    if (r == field || (r.back() == '*' && field.compare(0, r.size() - 1, r, 0, r.size() - 1) == 0))
      return true;
  return false;
}

MemFileSystem* NewFolder(std::unique_ptr<MemFileSystem>& fs, const Pass& pass) {
  fs = std::make_unique<MemFileSystem>();
  fs->AddDir(kSystemFolder);
  fs->AddDir(kFolder);
  // The address step reads the scheme's details first; without a scheme name it adds no
  // address of its own.
  if (std::string(pass.file) == "Address.adt")
    MakeTable(*fs, std::string(kFolder) + "/System.adt", {{"Sy_Name", "CHARACTER", 50, 0}}, 0);
  return fs.get();
}

StructureArray Without(StructureArray s, const std::string& name) {
  s.erase(std::remove_if(s.begin(), s.end(), [&](const FieldRow& r) { return r.name == name; }),
          s.end());
  return s;
}

StructureArray Resized(StructureArray s, const std::string& name, int delta) {
  for (FieldRow& r : s)
    if (r.name == name) r.length += delta;
  return s;
}

// Older structures of every rebuilt table: each converts as a copy by name, every value the
// old table holds in a field this release keeps arrives in that field, the fields it lacks
// start empty (or as the table's rules fill them), its extra fields are dropped.
TEST(ConvertStructureTest, EarlierStructuresConvertAsACopyByName) {
  struct Variant {
    const char* label;
    std::function<StructureArray(const Pass&)> make;
  };
  const Variant variants[] = {
      {"the previous release's", [](const Pass& p) { return p.previous(); }},
      {"this release's", [](const Pass& p) { return p.current(); }},
      {"fields in reverse order, and one this release does not know",
       [](const Pass& p) {
         StructureArray s = p.previous();
         std::reverse(s.begin(), s.end());
         s.push_back({"Zz_Extra", "CHARACTER", 10, 0});
         s.push_back({"Zz_Note", "MEMO", 9, 0});
         return s;
       }},
      {"older: without the field the pass copies, nor the first one",
       [](const Pass& p) {
         StructureArray s = Without(p.previous(), p.field);
         return Without(s, s.front().name);
       }},
      {"a CHARACTER field narrower, widened by the copy",
       [](const Pass& p) { return Resized(p.previous(), p.field, -1); }},
      {"a CHARACTER field wider, whose values fit",
       [](const Pass& p) { return Resized(p.previous(), p.field, 20); }},
      {"LockCnt an INTEGER holding whole numbers",
       [](const Pass& p) {
         StructureArray s = p.previous();
         for (FieldRow& r : s)
           if (r.name == "LockCnt") r = {"LockCnt", "INTEGER", 4, 0};
         return s;
       }},
  };
  for (const Pass& pass : Passes()) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(pass.file) + ": " + v.label);
      std::unique_ptr<MemFileSystem> owner;
      MemFileSystem& fs = *NewFolder(owner, pass);
      const std::string path = std::string(pass.folder) + "/" + pass.file;
      const StructureArray old_structure = v.make(pass);
      MakeTable(fs, path, old_structure, 3);
      const Rows before = ReadAll(fs, path);

      std::string message;
      ASSERT_TRUE(RunStep(fs, pass.step, pass.folder, message)) << message;
      StructureArray got;
      const Rows after = ReadAll(fs, path, &got);
      std::vector<std::string> names, wanted;
      for (const FieldRow& r : got) names.push_back(r.name);
      for (const FieldRow& r : pass.current()) wanted.push_back(r.name);
      EXPECT_EQ(wanted, names);
      ASSERT_EQ(before.size(), after.size());
      for (size_t rec = 0; rec < after.size(); ++rec) {
        for (const FieldRow& f : pass.current()) {
          if (Ruled(pass, f.name)) continue;
          SCOPED_TRACE(f.name + " of record " + std::to_string(rec + 1));
          const FieldValue& now = after[rec].at(Upper(f.name));
          auto was = before[rec].find(Upper(f.name));
          if (was == before[rec].end()) {  // starts empty
            EXPECT_TRUE(now.kind == FieldValue::Kind::kNumber ? now.number == 0 : now.text.empty());
          } else if (was->second.kind == FieldValue::Kind::kNumber) {
            EXPECT_EQ(was->second.number, now.number);
          } else {
            EXPECT_EQ(was->second.text, now.text);
          }
        }
      }
      EXPECT_EQ(std::vector<std::string>{pass.file}, [&] {
        std::vector<std::string> tables;
        for (const DirEntry& e : fs.List(pass.folder, "*.adt", ListOptions()))
          if (e.name != "System.adt" || std::string(pass.file) == "System.adt")
            tables.push_back(e.name);
        return tables;
      }());
    }
  }
}

// The damages, each made to one field of the table's previous structure, and how the step
// takes each: a missing field starts empty, a field nobody knows is dropped, a narrower one
// is widened; a renamed field, a field of a type the copy cannot convert and values that do
// not fit are refused.
enum class Damage {
  kNone,
  kRenamed,
  kMissing,
  kExtra,
  kWrongType,
  kNarrower,
  kTooLong,
  kNotWhole,
  kBadName
};

StructureArray Damaged(StructureArray s, const std::string& field, Damage damage) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].name != field) continue;
    FieldRow& r = s[i];
    switch (damage) {
      case Damage::kNone:
        break;
      case Damage::kRenamed:
        r.name.back() = static_cast<char>(r.name.back() ^ 1);
        break;
      case Damage::kMissing:
        s.erase(s.begin() + i);
        break;
      case Damage::kExtra:
        s.insert(s.begin() + i + 1, {"Zz_Extra", "CHARACTER", 10, 0});
        break;
      case Damage::kWrongType:
        r = {r.name, "DOUBLE", 8, 0};
        break;
      case Damage::kNarrower:
        --r.length;
        break;
      case Damage::kTooLong:
        r.length += 40;
        break;
      case Damage::kNotWhole:
        for (FieldRow& lock : s)
          if (lock.name == "LockCnt") lock = {"LockCnt", "DOUBLE", 8, 0};
        break;
      case Damage::kBadName:
        r.name[2] = '-';
        break;
    }
    return s;
  }
  ADD_FAILURE() << field << " is not in the structure";
  return s;
}

std::vector<Override> Values(const FieldRow& r, Damage damage) {
  FieldValue v;
  if (damage == Damage::kTooLong) {
    v.SetText(std::string(r.length + 3, 'x'));
    return {{r.name, 2, v}};
  }
  if (damage == Damage::kNotWhole) {
    v.SetNumber(1.5);
    return {{"LockCnt", 2, v}};
  }
  return {};
}

std::string Reason(const FieldRow& r, Damage damage) {
  std::string renamed = r.name;
  renamed.back() = static_cast<char>(renamed.back() ^ 1);
  std::string bad = r.name;
  bad[2] = '-';
  const std::string shape = r.type + " " + std::to_string(r.length);
  switch (damage) {
    case Damage::kRenamed:
      return "the field " + renamed + " is unknown and differs in one character from " + r.name +
             " (" + shape +
             "), which is missing: a damaged or renamed field, whose values the copy would lose";
    case Damage::kWrongType:
      return "the field " + r.name +
             " is DOUBLE 8, which the copy cannot convert into this "
             "release's " +
             shape;
    case Damage::kTooLong:
      return "the field " + r.name + " holds a text of " + std::to_string(r.length + 3) +
             " characters in record 2, which does not fit " + shape;
    case Damage::kNotWhole:
      return "the field LockCnt holds the number 1.5 in record 2, which does not fit SHORTINT 2";
    case Damage::kBadName:
      return "the field name \"" + bad + "\" holds characters a field name cannot hold";
    default:
      return "";
  }
}

TEST(ConvertStructureTest, EveryPassRefusesWhatTheCopyWouldGetWrong) {
  static const struct {
    const char* label;
    Damage damage;
  } kDamages[] = {{"undamaged", Damage::kNone},
                  {"renamed", Damage::kRenamed},
                  {"missing", Damage::kMissing},
                  {"extra field", Damage::kExtra},
                  {"wrong type", Damage::kWrongType},
                  {"narrower", Damage::kNarrower},
                  {"a text too long", Damage::kTooLong},
                  {"not a whole number", Damage::kNotWhole},
                  {"a name no field has", Damage::kBadName}};
  for (const Pass& pass : Passes()) {
    for (const auto& d : kDamages) {
      SCOPED_TRACE(std::string(pass.file) + ", " + d.label);
      std::unique_ptr<MemFileSystem> owner;
      MemFileSystem& fs = *NewFolder(owner, pass);
      const std::string path = std::string(pass.folder) + "/" + pass.file;
      const StructureArray previous = pass.previous();
      FieldRow row{pass.field, "", 0, 0};
      for (const FieldRow& r : previous)
        if (r.name == pass.field) row = r;
      MakeTable(fs, path, Damaged(previous, pass.field, d.damage), 3, Values(row, d.damage));
      const Files before = Snapshot(fs, pass.folder);

      std::string message;
      const bool ok = RunStep(fs, pass.step, pass.folder, message);
      const std::string reason = Reason(row, d.damage);
      if (reason.empty()) {
        EXPECT_TRUE(ok) << message;
        continue;
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ("(" + std::string(pass.label) + " File Update) Unexpected structure of the table " +
                    path + ", left as it was: " + reason,
                message);
      EXPECT_TRUE(before == Snapshot(fs, pass.folder)) << "the folder changed";
    }
  }
}

// Fields a rule reads by name that an earlier table lacks read as empty, as the copy leaves
// a missing field: the rules run as for a blank value and nothing else is touched.
TEST(ConvertStructureTest, RulesReadAFieldTheOldTableLacksAsEmpty) {
  std::unique_ptr<MemFileSystem> owner;
  const Pass& version = Passes().back();
  MemFileSystem& fs = *NewFolder(owner, version);
  // The version table of a release before the booking and carer labels.
  const std::string path = std::string(kSystemFolder) + "/Version.adt";
  MakeTable(fs, path, Without(Without(ArrayStructureVersion(), "Ve_BoLabel"), "Ve_CaLabel"), 1);
  std::string message;
  ASSERT_TRUE(RunStep(fs, UpdateVersionFile, kSystemFolder, message)) << message;
  Rows rows = ReadAll(fs, path);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("Educator", rows[0]["VE_CALABEL"].text);
  EXPECT_EQ("", rows[0]["VE_BOLABEL"].text);
  EXPECT_EQ("1-0", rows[0]["VE_VERNUM"].text);

  // Old timesheets without the weekly JFA maximum nor the per-day ones, without the
  // subsidy totals but one: no JFA hours, the subsidy split reading the missing amounts as 0.
  const std::string ts = std::string(kFolder) + "/ActualTs.adt";
  StructureArray old =
      Without(Without(PreviousStructureActualTs(), "Ts_JfaMaxHrs"), "Ts_TotActSubAmt");
  MakeTable(fs, ts, old, 1, {{"Ts_SubsidyConfirmed", 1, [] {
                                FieldValue v;
                                v.SetText("Y");
                                return v;
                              }()}});
  ASSERT_TRUE(RunStep(fs, UpdateActualTimesheetFile, kFolder, message)) << message;
  rows = ReadAll(fs, ts);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("NNNNNNN", rows[0]["TS_JFAINDICATOR"].text);
  EXPECT_EQ(0, rows[0]["TS_JFAHRSTOT"].number);
  EXPECT_EQ(0, rows[0]["TS_ACTTOTSUBAMT"].number);
  EXPECT_EQ(0, rows[0]["TS_CCBAMT"].number);  // confirmed: the actual amount, which is none
  EXPECT_NE(0, rows[0]["TS_ESTTOTSUBAMT"].number);
}

}  // namespace
}  // namespace tovin
