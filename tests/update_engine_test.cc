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

// Adds a real TableEngine to the installation fixture. Tables are created by the engine and filled
// through KW_DbServer, so the run reads and writes actual table files.
struct EngineInstallation : testing_fixture::Installation {
  // Built from the base class's fs, which exists before this member is constructed. The engine and
  // every KW_DbServer below therefore work on one in-memory file system.
  TableEngine engine{fs};
  // Creates the table at path with the given fields, then appends each row and commits once. The
  // ASSERTs here return only from this helper, not from the calling test, so a failure is reported
  // but the test goes on.
  void Table(const std::string& path, const StructureArray& fields,
             const std::vector<std::vector<std::string>>& rows) {
    std::string m;
    // The engine connects on the first table only; every later call reuses the handle.
    if (!engine.ConnectionHandle()) {
      ASSERT_TRUE(engine.AdsConnectToServer(data_path, "L", 0, m)) << m;
    }
    (void)fs.Erase(path);
    // The parent directory, everything before the last '/', is made before the create; every path
    // passed here has one.
    fs.AddDir(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(engine.AdsCreateTable(fields, path, m)) << m;
    KW_DbServer db(path, false, fs);
    ASSERT_TRUE(db.IsOpen());
    for (const auto& row : rows) {
      // Field numbers are 1-based, so row[i] goes to field i+1. A row shorter than the field list
      // leaves the remaining fields as Append made them.
      ASSERT_TRUE(db.Append());
      for (size_t i = 0; i < row.size(); ++i) ASSERT_TRUE(db.FieldPut(int(i) + 1, row[i]));
    }
    // An empty rows vector still creates and commits an empty table, as for the Family tables.
    ASSERT_TRUE(db.Commit(m)) << m;
  }
  // Returns the named field of the first record. CHARACTER fields come back padded to their width,
  // so "7.04" in an 8-wide field reads "7.04    ".
  std::string Read(const std::string& path, const std::string& field) {
    KW_DbServer db(path, false, fs);
    db.GoTop();
    return db.FieldGetSym(field).text;
  }
};

TEST(UpdateOnEngineTables, RunStampsRealRecords) {
  EngineInstallation inst;
  const std::string sys = inst.System();
  // The version record starts at 6.50 with an empty label; both are expected to be rewritten by
  // the run.
  inst.Table(sys + "/Version.adt",
             {{"Ve_VerNum", "CHARACTER", 8, 0}, {"Ve_BoLabel", "CHARACTER", 10, 0}},
             {{"6.50", ""}});
  StructureArray folder = {{"FOLD_NAME", "CHARACTER", 40, 0},
                           {"FOLD_PATH", "CHARACTER", 60, 0},
                           {"Del_Status", "CHARACTER", 1, 0}};
  // "Gone" has Del_Status "Y". Its carer stays at 6.50 and the result list has only two rows, so
  // the run leaves that folder out.
  inst.Table(sys + "/Folder.adt", folder,
             {{"Scheme A", "A", "N"}, {"Gone", "B", "Y"}, {"Later", "C", "N"}});
  for (const char* dir : {"A", "B", "C"}) {
    // Each folder gets an empty Family table and a Carer stamped 6.50, except C, whose 7.10 the
    // run is expected to refuse.
    inst.Table(inst.Dat() + "/" + dir + "/Family.adt", {{"Fa_Code", "CHARACTER", 5, 0}}, {});
    inst.Table(inst.Dat() + "/" + dir + "/Carer.adt", {{"CA_VERNUM", "CHARACTER", 8, 0}},
               {{std::string(dir) == "C" ? "7.10" : "6.50"}});
  }
  ScriptedView view;
  view.actions = {ScriptedView::Action::kUpdate};
  UpdateEnv env = inst.Env();
  env.tables = nullptr;  // the table layer itself
  CM_App app(view, env);
  // 0 even though folder C failed: a refused folder is reported in the list, not as a failed run.
  EXPECT_EQ(0, app.Start());
  EXPECT_EQ("7.04    ", inst.Read(sys + "/Version.adt", "Ve_VerNum"));
  // The label field is filled during the run and padded to its 10 characters.
  EXPECT_EQ("Booking   ", inst.Read(sys + "/Version.adt", "Ve_BoLabel"));
  EXPECT_EQ("7.04    ", inst.Read(inst.Dat() + "/A/Carer.adt", "CA_VERNUM"));
  EXPECT_EQ("6.50    ", inst.Read(inst.Dat() + "/B/Carer.adt", "CA_VERNUM"));
  // One list with the two folders left, A first and then C: A's Updated column reads "Yes", and
  // C's Comment names the version it found.
  ASSERT_EQ(1u, view.result_lists.size());
  const auto& rows = view.result_lists[0].rows;
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("Yes", rows[0][1]);
  EXPECT_EQ("Invalid version data version: (7.10)", rows[1][2]);
}

TEST(UpdateOnEngineTables, FolderTableHeldByAnotherOpener) {
  EngineInstallation inst;
  const std::string sys = inst.System();
  inst.Table(sys + "/Version.adt",
             {{"Ve_VerNum", "CHARACTER", 8, 0}, {"Ve_BoLabel", "CHARACTER", 10, 0}},
             {{"6.50", ""}});
  inst.Table(sys + "/Folder.adt", {{"FOLD_NAME", "CHARACTER", 40, 0}}, {});
  // Held open until the test ends, so it still holds the folder table while Start runs.
  KW_DbServer other(sys + "/Folder.adt", false, inst.fs);
  ASSERT_TRUE(other.IsOpen());
  ScriptedView view;
  view.actions = {ScriptedView::Action::kUpdate};
  UpdateEnv env = inst.Env();
  env.tables = nullptr;
  CM_App app(view, env);
  // 1 marks the cancelled run. The single box carries the fixed words, then the path, then the
  // engine's reason and the system's reason.
  EXPECT_EQ(1, app.Start());
  ASSERT_EQ(1u, view.boxes.size());
  EXPECT_EQ("Update cancelled!\n\nUnable to obtain exclusive access to the Data Folder file. " +
                sys +
                "/Folder.adt: The table is in use by another program. The process cannot "
                "access the file because it is being used by another process.",
            view.boxes[0].text);
}

// A version or folder table that will not open says which file and why, after the words of
// the message: damaged files and read-only ones alike.
TEST(UpdateOnEngineTables, TablesThatWillNotOpenNameTheFileAndTheReason) {
  // Each case spoils one table and says where its message must appear and what it must start with
  // and contain.
  static const struct {
    const char* label;
    const char* table;  // under the data directory
    bool damage;        // garbage in place of the table; else made read-only
    const char* words;
    const char* reason;  // a part of the engine's or the system's reason
    bool in_list;        // the folder's row has it; else the run's refusal
  } cases[] = {
      {"damaged version table", "System/Version.adt", true,
       "Unable to obtain exclusive access to the Version file.", "not a table", false},
      {"damaged folder table", "System/Folder.adt", true,
       "Unable to obtain exclusive access to the Data Folder file.", "not a table", false},
      {"damaged carer table", "A/Carer.adt", true,
       "Unable to obtain exclusive access to the Carer file to validate the version number.",
       "not a table", true},
      {"read-only carer table", "A/Carer.adt", false,
       "Unable to obtain exclusive access to the Carer file to validate the version number.",
       "Access is denied.", true},
  };
  // A fresh installation per case, so a damaged or read-only file never carries into the next
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EngineInstallation inst;
    const std::string sys = inst.System();
    inst.Table(sys + "/Version.adt",
               {{"Ve_VerNum", "CHARACTER", 8, 0}, {"Ve_BoLabel", "CHARACTER", 10, 0}},
               {{"6.50", ""}});
    inst.Table(sys + "/Folder.adt",
               {{"FOLD_NAME", "CHARACTER", 40, 0},
                {"FOLD_PATH", "CHARACTER", 60, 0},
                {"Del_Status", "CHARACTER", 1, 0}},
               {{"Scheme A", "A", "N"}});
    // A's Family table is only an empty file; the four cases check messages about the Version,
    // Folder and Carer tables.
    inst.fs.AddFile(inst.Dat() + "/A/Family.adt", "");
    inst.Table(inst.Dat() + "/A/Carer.adt", {{"CA_VERNUM", "CHARACTER", 8, 0}}, {{"6.50"}});
    // Also the path the message must name straight after its words.
    const std::string path = inst.Dat() + "/" + c.table;
    // 600 bytes of 'x' replace the table; otherwise the intact table is made read-only.
    if (c.damage) inst.fs.AddFile(path, std::string(600, 'x'));
    else inst.fs.SetReadOnly(path, true);
    ScriptedView view;
    view.actions = {ScriptedView::Action::kUpdate};
    UpdateEnv env = inst.Env();
    env.tables = nullptr;
    CM_App app(view, env);
    // The return code is not checked; each case reads its message from the list or from the box
    // instead.
    app.Start();
    std::string message;
    // A Carer failure is one folder's row, in its Comment column; a Version or Folder failure
    // stops the run with a box.
    if (c.in_list) {
      ASSERT_EQ(1u, view.result_lists.size());
      ASSERT_EQ(1u, view.result_lists[0].rows.size());
      message = view.result_lists[0].rows[0][2];
    } else {
      ASSERT_EQ(1u, view.boxes.size());
      // The box's fixed opening is cut off so both routes compare the same message text.
      message = view.boxes[0].text.substr(std::string("Update cancelled!\n\n").size());
    }
    // For example, "Unable to obtain exclusive access to the Version file. " followed by the path
    // and ": ".
    const std::string head = std::string(c.words) + " " + path + ": ";
    EXPECT_EQ(head, message.substr(0, head.size()));
    // The reason is searched for only after the head and may sit anywhere there, since each case
    // gives only a part of it.
    EXPECT_NE(std::string::npos, message.find(c.reason, head.size())) << message;
  }
}

}  // namespace
}  // namespace tovin
