// A whole run on tables made with the engine (no fake table layer): the version records
// and the folder table are real tables in a MemFileSystem.
#include <gtest/gtest.h>

#include "install_fixture.h"
#include "update/tables/dbserver.h"
#include "update/tables/rebuild.h"
#include "update/ui/scripted_view.h"
#include "update/window/app.h"

namespace tovin {
namespace {

struct EngineInstallation : testing_fixture::Installation {
  TableEngine engine{fs};
  void Table(const std::string& path, const StructureArray& fields,
             const std::vector<std::vector<std::string>>& rows) {
    std::string m;
    if (!engine.ConnectionHandle()) {
      ASSERT_TRUE(engine.AdsConnectToServer(data_path, "L", 0, m)) << m;
    }
    (void)fs.Erase(path);
    ASSERT_TRUE(engine.AdsCreateTable(fields, path, m)) << m;
    KW_DbServer db(path, false, fs);
    ASSERT_TRUE(db.IsOpen());
    for (const auto& row : rows) {
      ASSERT_TRUE(db.Append());
      for (size_t i = 0; i < row.size(); ++i) ASSERT_TRUE(db.FieldPut(int(i) + 1, row[i]));
    }
    db.Commit();
  }
  std::string Read(const std::string& path, const std::string& field) {
    KW_DbServer db(path, false, fs);
    db.GoTop();
    return db.FieldGetSym(field).text;
  }
};

TEST(UpdateOnEngineTables, RunStampsRealRecords) {
  EngineInstallation inst;
  const std::string sys = inst.System();
  inst.Table(sys + "/Version.adt", {{"Ve_VerNum", "CHARACTER", 8, 0}, {"Ve_BoLabel", "CHARACTER", 10, 0}},
             {{"6.50", ""}});
  StructureArray folder = {{"FOLD_NAME", "CHARACTER", 40, 0}, {"FOLD_PATH", "CHARACTER", 60, 0},
                           {"Del_Status", "CHARACTER", 1, 0}};
  inst.Table(sys + "/Folder.adt", folder,
             {{"Scheme A", "A", "N"}, {"Gone", "B", "Y"}, {"Later", "C", "N"}});
  for (const char* dir : {"A", "B", "C"}) {
    inst.fs.AddFile(inst.Dat() + "/" + dir + "/Family.adt", "");
    inst.Table(inst.Dat() + "/" + dir + "/Carer.adt", {{"CA_VERNUM", "CHARACTER", 8, 0}},
               {{std::string(dir) == "C" ? "7.10" : "6.50"}});
  }
  ScriptedView view;
  view.actions = {ScriptedView::Action::kUpdate};
  UpdateEnv env = inst.Env();
  env.tables = nullptr;  // the table layer itself
  CM_App app(view, env);
  EXPECT_EQ(0, app.Start());
  EXPECT_EQ("7.04    ", inst.Read(sys + "/Version.adt", "Ve_VerNum"));
  EXPECT_EQ("Booking   ", inst.Read(sys + "/Version.adt", "Ve_BoLabel"));
  EXPECT_EQ("7.04    ", inst.Read(inst.Dat() + "/A/Carer.adt", "CA_VERNUM"));
  EXPECT_EQ("6.50    ", inst.Read(inst.Dat() + "/B/Carer.adt", "CA_VERNUM"));
  ASSERT_EQ(1u, view.result_lists.size());
  const auto& rows = view.result_lists[0].rows;
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("Yes", rows[0][1]);
  EXPECT_EQ("Invalid version data version: (7.10)", rows[1][2]);
}

TEST(UpdateOnEngineTables, FolderTableHeldByAnotherOpener) {
  EngineInstallation inst;
  const std::string sys = inst.System();
  inst.Table(sys + "/Version.adt", {{"Ve_VerNum", "CHARACTER", 8, 0}, {"Ve_BoLabel", "CHARACTER", 10, 0}},
             {{"6.50", ""}});
  inst.Table(sys + "/Folder.adt", {{"FOLD_NAME", "CHARACTER", 40, 0}}, {});
  KW_DbServer other(sys + "/Folder.adt", false, inst.fs);
  ASSERT_TRUE(other.IsOpen());
  ScriptedView view;
  view.actions = {ScriptedView::Action::kUpdate};
  UpdateEnv env = inst.Env();
  env.tables = nullptr;
  CM_App app(view, env);
  EXPECT_EQ(1, app.Start());
  ASSERT_EQ(1u, view.boxes.size());
  EXPECT_EQ("Update cancelled!\n\nUnable to obtain exclusive access to the Data Folder file.",
            view.boxes[0].text);
}

}  // namespace
}  // namespace tovin
