// A pass over a table whose fields are not the ones it converts: one field renamed by a
// flipped bit, missing, joined by a field nobody knows, of another type or of another
// length. Each step must refuse it, name the table and the field, and leave the folder as
// it was, byte for byte, with no temporary table.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/table.h"
#include "platform/memfs.h"
#include "status_assert.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

const char kFolder[] = "/i/Dat/S1";
const char kSystemFolder[] = "/i/Dat/System";

void MakeTable(FileSystem& fs, const std::string& path, const StructureArray& structure) {
  std::vector<engine::FieldDesc> fields;
  std::string msg;
  Status e;
  ASSERT_TRUE(engine::ParseFieldDefinitions(FieldDefinitionText(structure), fields, msg)) << msg;
  std::unique_ptr<engine::Table> t;
  ASSERT_TRUE(Ok(engine::Table::Create(fs, path, fields)));
  ASSERT_TRUE(Ok(engine::Table::Open(fs, path, true, t)));
  FieldValue v;
  for (int i = 1; i <= 3; ++i) {
    t->Append();
    for (size_t f = 0; f < structure.size(); ++f) {
      if (structure[f].type != "CHARACTER") continue;
      v.SetText(std::to_string(i).substr(0, structure[f].length));
      ASSERT_TRUE(t->FieldPut(static_cast<int>(f) + 1, v));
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

using Step = bool (*)(ConvertContext&, const std::string&, std::string&);

// The damages, each made to one field of the table's previous structure, and the reason
// the step must give for each.
enum class Damage { kNone, kRenamed, kMissing, kExtra, kWrongType, kWrongLength };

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
      case Damage::kWrongLength:
        --r.length;
        break;
    }
    return s;
  }
  ADD_FAILURE() << field << " is not in the structure";
  return s;
}

std::string Reason(const FieldRow& r, Damage damage) {
  std::string renamed = r.name;
  renamed.back() = static_cast<char>(renamed.back() ^ 1);
  const std::string shape = r.type + " " + std::to_string(r.length);
  switch (damage) {
    case Damage::kNone:
      return "";
    case Damage::kRenamed:
      return "the field " + r.name + " is missing; the field " + renamed + " is unknown";
    case Damage::kMissing:
      return "the field " + r.name + " is missing";
    case Damage::kExtra:
      return "the field Zz_Extra is unknown";
    case Damage::kWrongType:
      return "the field " + r.name + " is DOUBLE 8, expected " + shape;
    case Damage::kWrongLength:
      return "the field " + r.name + " is CHARACTER " + std::to_string(r.length - 1) +
             ", expected " + shape;
  }
  return "";
}

TEST(ConvertStructureTest, EveryPassRefusesATableWhoseStructureIsNotThePrevious) {
  static const struct {
    const char* label;  // as the step's failure names it
    Step step;
    const char* folder;
    const char* file;
    StructureArray (*previous)();
    const char* field;  // a field the pass copies by name
  } kPasses[] = {
      {"System", UpdateSystemFile, kFolder, "System.adt", PreviousStructureSystem, "Sy_Name"},
      {"Diary Address", UpdateAddressFile, kFolder, "Address.adt",
       [] { return PreviousStructureAddress(false); }, "Ad_Name"},
      {"Family", UpdateFamilyFile, kFolder, "Family.adt", PreviousStructureFamily, "Fa_Code"},
      {"Child", UpdateChildFile, kFolder, "Child.adt", PreviousStructureChild, "Ch_FaCode"},
      {"Fee Levy", UpdateFeeLevyFile, kFolder, "FeeLevy.adt", PreviousStructureFeeLevy,
       "Fe_StartDate"},
      {"Actual Timesheet", UpdateActualTimesheetFile, kFolder, "ActualTs.adt",
       PreviousStructureActualTs, "Ts_FaCode"},
      {"Booking Timesheet", UpdateBookingTimesheetFile, kFolder, "CldBoTs.adt",
       PreviousStructureCldBoTs, "Bo_BoCode"},
      {"Updating Version File", UpdateVersionFile, kSystemFolder, "Version.adt",
       PreviousStructureVersion, "Ve_AlLabel"},
  };
  static const struct {
    const char* label;
    Damage damage;
  } kDamages[] = {{"undamaged", Damage::kNone},       {"renamed", Damage::kRenamed},
                  {"missing", Damage::kMissing},      {"extra field", Damage::kExtra},
                  {"wrong type", Damage::kWrongType}, {"wrong length", Damage::kWrongLength}};
  for (const auto& pass : kPasses) {
    for (const auto& d : kDamages) {
      SCOPED_TRACE(std::string(pass.file) + ", " + d.label);
      MemFileSystem fs;
      fs.AddDir(kSystemFolder);
      fs.AddDir(kFolder);
      // The address step reads the scheme's details first.
      if (std::string(pass.file) == "Address.adt")
        MakeTable(fs, std::string(kFolder) + "/System.adt", ArrayStructureSystem());
      const std::string path = std::string(pass.folder) + "/" + pass.file;
      const StructureArray previous = pass.previous();
      MakeTable(fs, path, Damaged(previous, pass.field, d.damage));
      const Files before = Snapshot(fs, pass.folder);

      TableEngine engine(fs);
      std::string message;
      ASSERT_TRUE(engine.AdsConnectToServer("/i", "L", 0, message)) << message;
      EngineStore store(engine);
      NullProgress progress;
      ConvertContext ctx{store, progress};
      const bool ok = pass.step(ctx, pass.folder, message);
      engine.AdsDisconnectConnection();

      FieldRow row{pass.field, "", 0, 0};
      for (const FieldRow& r : previous)
        if (r.name == pass.field) row = r;
      if (d.damage == Damage::kNone) {
        EXPECT_TRUE(ok) << message;
        continue;
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ("(" + std::string(pass.label) + " File Update) Unexpected structure of the table " +
                    path + ", left as it was: " + Reason(row, d.damage),
                message);
      EXPECT_TRUE(before == Snapshot(fs, pass.folder)) << "the folder changed";
    }
  }
}

}  // namespace
}  // namespace tovin
