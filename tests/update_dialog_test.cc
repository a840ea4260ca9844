// Whole update runs through the scripted face on small installations.
#include "update/window/update_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <signal.h>

#include "engine/table.h"
#include "install_fixture.h"
#include "platform/stop_signals.h"
#include "platform/winsys_fake.h"
#include "shared/paths.h"
#include "status_assert.h"
#include "update/run_log.h"
#include "update/tables/dbserver.h"
#include "update/ui/logging_view.h"
#include "update/ui/scripted_view.h"
#include "update/versions/override_code.h"
#include "update/window/app.h"

namespace tovin {
namespace {

using testing_fixture::Installation;
using Action = ScriptedView::Action;
using Kind = ScriptedView::Box::Kind;

// Caption expected on the main window, on every message box checked here and on the override
// prompt.
const std::string kTitle = "Kelvora Tovin (CCMS) Data Update";

// Bundles one fixture installation, one scripted view and the step set a run uses. Each test or
// case builds a fresh Harness, so no state carries over between runs.
struct Harness {
  Installation inst;
  ScriptedView view;
  UpdateSteps steps = StandInUpdateSteps();
  // Queues the view's actions, builds the environment from the installation with the current steps
  // and command line, and returns the app's exit code. The default single Update press starts one
  // run. An empty command line means no auto start.
  int Start(std::vector<Action> actions = {Action::kUpdate}, const std::string& cmd = "") {
    view.actions = std::move(actions);
    UpdateEnv env = inst.Env(steps);
    env.command_line = cmd;
    // The app lives only inside this call, so everything a test checks afterwards is the state
    // after the window has closed and the engine has shut down.
    CM_App app(view, env);
    return app.Start();
  }
  // The texts of the information boxes, in order.
  std::vector<std::string> Infos() const {
    // Filters view.boxes down to info boxes, keeping their order, so question and error boxes do
    // not shift the indexes a test compares.
    std::vector<std::string> out;
    for (const auto& b : view.boxes)
      if (b.kind == Kind::kInfo) out.push_back(b.text);
    return out;
  }
  // True when no other handle holds the access file: either it is absent, or it can be opened
  // exclusively here. The handle opened for the probe is dropped on return.
  bool AccessFree() {
    std::unique_ptr<File> f;
    // An absent access file counts as free, so refusals that come before the file is created still
    // pass this check.
    if (!inst.fs.FileExists(inst.System() + "/Access.Dat")) return true;
    return inst.fs.Open(inst.System() + "/Access.Dat", OpenMode::kRead, Share::kExclusive, f).ok();
  }
};

// Each case arranges one fault on a fresh installation. It expects exit code 1, exactly one info
// box carrying the message, no result list, released resources and an untouched version stamp.
TEST(UpdateRun, RefusalsStopTheRunWithTheirMessage) {
  static const struct {
    const char* label;
    void (*arrange)(Installation&);
    // Example of the prefix rule: "Current Data Version: 0.00\n..." only compares "Update
    // cancelled!\n\nCurrent Data Version: 0.00\n" against the start of the box text.
    const char* message;  // what follows "Update cancelled!\n\n"; a prefix when ends with "..."
  } cases[] = {
      {"no data path", [](Installation& i) { i.SetDataPath(""); },
       "The Kelvora Tovin data path has not been set up in Registry.\n\nYou must run the Kelvora "
       "Tovin Client installation program on this workstation before you can update the data."
       "\n\n(/etc/registry.reg: no value \"DataPath\" in "
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders])"},
      {"registry without its byte-order mark",
       [](Installation& i) {
         // Builds UTF-16LE text by appending a zero byte after each ASCII character. For example
         // "W" becomes "W\0". The leading FF FE mark is left out on purpose.
         std::string utf16;
         for (char c : std::string("Windows Registry Editor Version 5.00\r\n")) utf16 += {c, '\0'};
         i.fs.AddFile("/etc/registry.reg", utf16);
       },
       "The Kelvora Tovin data path has not been set up in Registry.\n\nYou must run the Kelvora "
       "Tovin Client installation program on this workstation before you can update the data."
       "\n\n(/etc/registry.reg: UTF-16 text without its byte-order mark (FF FE))"},
      {"registry is a folder",
       [](Installation& i) {
         (void)i.fs.Erase("/etc/registry.reg");
         // Puts a directory where the registry file was, so the path exists but cannot be read as
         // a file.
         i.fs.AddDir("/etc/registry.reg");
       },
       "The Kelvora Tovin data path has not been set up in Registry.\n\nYou must run the Kelvora "
       "Tovin Client installation program on this workstation before you can update the data."
       "\n\n(/etc/registry.reg: a folder, not a registry file)"},
      {"missing path", [](Installation& i) { i.SetDataPath("/nowhere"); },
       "The Kelvora Tovin path:\n\n/nowhere\n\ndoes not exist or does not contain the mandatory "
       "Kelvora folder structure."},
      {"no Dat",
       [](Installation& i) {
         // The Other subfolder makes /empty exist, so the refusal is about the missing Data folder
         // and not the missing path.
         i.fs.AddDir("/empty/Other");
         i.SetDataPath("/empty");
       },
       "The Kelvora Tovin path:\n\n/empty\n\ndoes not contain the Data folder."},
      {"no System",
       [](Installation& i) {
         // The X subfolder makes /bare/Dat exist without a System folder inside it.
         i.fs.AddDir("/bare/Dat/X");
         i.SetDataPath("/bare");
       },
       "The Kelvora Tovin path:\n\n/bare/Dat\n\ndoes not contain the System folder."},
      {"no Message.adt", [](Installation& i) { (void)i.fs.Erase(i.System() + "/Message.adt"); },
       "The following file does not exist:\n\n/inst/Dat/System/Message.adt"},
      {"Internet server", [](Installation& i) { i.SetServerType(" internet "); },
       "The Advantage Database server type has not been set up in the Kelvora System INI "
       "file.\n\nYou must run the Kelvora Tovin Server installation program before you can "
       "update the data."},
      {"unknown server", [](Installation& i) { i.SetServerType("Cloud"); },
       "The Advantage Database server type has not been set up in the Kelvora System INI..."},
      {"connect refused", [](Installation& i) { i.tables.connect_ok = false; }, "connect refused"},
      {"version 5.90", [](Installation& i) { i.SetSystemVersion("5.90"); },
       "Current Data Version: 5.90\nThis Update Version: 7.04\n\nVersion 6.00 must be installed "
       "before installing this update.\n\nPlease contact Kelvora Support on 1 800 555 019."},
      {"version empty", [](Installation& i) { i.SetSystemVersion("        "); },
       "Current Data Version: 0.00\n..."},
      {"version table empty",
       [](Installation& i) { i.tables.records[i.System() + "/Version.adt"].clear(); },
       "A record does not exist in the Version file to verify the version."},
      {"version table locked",
       [](Installation& i) { i.tables.locked.insert(i.System() + "/Version.adt"); },
       "Unable to obtain exclusive access to the Version file. /inst/Dat/System/Version.adt"},
      {"folder table locked",
       [](Installation& i) { i.tables.locked.insert(i.System() + "/Folder.adt"); },
       "Unable to obtain exclusive access to the Data Folder file. /inst/Dat/System/Folder.adt"},
  };
  // Each case gets its own Harness, because a refusal leaves state in the view and the tables that
  // would taint the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness run;
    c.arrange(run.inst);
    // Every refusal ends the program with exit code 1, whichever check raised it.
    EXPECT_EQ(1, run.Start());
    std::vector<std::string> infos = run.Infos();
    ASSERT_EQ(1u, infos.size());
    std::string want = std::string("Update cancelled!\n\n") + c.message;
    // A message ending in "..." is compared as a prefix only. Messages of three characters or
    // fewer are always compared whole.
    if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
      EXPECT_EQ(want.substr(0, want.size() - 3), infos[0].substr(0, want.size() - 3));
    else EXPECT_EQ(want, infos[0]);
    EXPECT_EQ(kTitle, run.view.boxes[0].title);
    // No result list appears, because refusals happen before the folder phase.
    EXPECT_TRUE(run.view.result_lists.empty());
    // The access file is released and no table is left open, whichever check refused.
    EXPECT_TRUE(run.AccessFree());
    EXPECT_EQ(0, run.inst.tables.open_tables);
    // The engine is shut down after a run that connected, and when the window closes.
    bool connected = run.inst.tables.connects > 0 && run.inst.tables.connect_ok;
    EXPECT_EQ(connected ? 2 : 1, run.inst.tables.exits);
    // After a refusal the Update button is enabled again and is the default, so the user can retry
    // from the same window.
    EXPECT_TRUE(run.view.enabled[kIdUpdateButton]);
    EXPECT_EQ(kIdUpdateButton, run.view.default_button);
    auto& version = run.inst.tables.records[run.inst.System() + "/Version.adt"];
    // A refused run must not have stamped this release's version. The check is skipped when the
    // version table was emptied, and for the folder-table case.
    if (!version.empty() && std::string(c.label) != "folder table locked") {
      EXPECT_NE("7.04", version[0]["Ve_VerNum"]);
    }
  }
}

// Another handle keeps the access file open exclusively for the whole run, so the run's own
// exclusive open is refused.
TEST(UpdateRun, AccessFileHeldByAnotherOpenerRefuses) {
  Harness run;
  std::unique_ptr<File> other;
  run.inst.fs.AddFile(run.inst.System() + "/Access.Dat", "x");
  // The other handle stays open until the test ends, which covers the whole of Start.
  ASSERT_TRUE(Ok(run.inst.fs.Open(run.inst.System() + "/Access.Dat", OpenMode::kRead,
                                  Share::kExclusive, other)));
  EXPECT_EQ(1, run.Start());
  ASSERT_EQ(1u, run.Infos().size());
  // Only the prefix is compared, since the error number inside the brackets comes from the file
  // layer. The closing bracket is checked separately.
  const std::string want =
      "Update cancelled!\n\nThe update program cannot gain exclusive access to the Kelvora "
      "Tovin System. \n\n(DOS Error: ";
  EXPECT_EQ(want, run.Infos()[0].substr(0, want.size()));
  EXPECT_EQ(')', run.Infos()[0].back());
  // The access-file refusal comes before any database connect.
  EXPECT_EQ(0, run.inst.tables.connects);
}

TEST(UpdateRun, CompletedRunStampsVersionsShowsListAndExitsZero) {
  Harness run;
  run.inst.AddFolder("Scheme A", "SchemeA");
  // An index file in System and a leftover in Tmp are both expected to be gone after a completed
  // run.
  run.inst.fs.AddFile(run.inst.System() + "/Old.adi", "i");
  // This INI carries ServerType=Remote. The recorded "R" below shows that this file's value was
  // the one read.
  run.inst.fs.AddFile(run.inst.System() + "/KT6-System.ini", "[Advantage]\nServerType=Remote\n");
  run.inst.fs.AddFile(run.inst.data_path + "/Tmp/left.tmp", "t");
  EXPECT_EQ(0, run.Start());
  EXPECT_TRUE(run.Infos().empty());
  // A completed run ends the dialog with result 1, against 0 when the window is closed without
  // one.
  EXPECT_EQ(1, run.view.result);
  EXPECT_EQ("7.04", run.inst.tables.records[run.inst.System() + "/Version.adt"][0]["Ve_VerNum"]);
  EXPECT_EQ("Booking",
            run.inst.tables.records[run.inst.System() + "/Version.adt"][0]["Ve_BoLabel"]);
  EXPECT_EQ("7.04", run.inst.FolderVersion("SchemeA"));
  EXPECT_FALSE(run.inst.fs.FileExists(run.inst.System() + "/Old.adi"));
  EXPECT_FALSE(run.inst.fs.FileExists(run.inst.data_path + "/Tmp/left.tmp"));
  // The previous release's INI replaced the current one before the type was read.
  EXPECT_EQ("R", run.inst.tables.server_type_calls);
  // The access file stays on disk after the run but is no longer held.
  EXPECT_TRUE(run.inst.fs.FileExists(run.inst.System() + "/Access.Dat"));
  EXPECT_TRUE(run.AccessFree());
  // The bool from the comparison is compared with 1, so this asserts that at least one engine exit
  // happened.
  EXPECT_EQ(1, run.inst.tables.exits >= 1);
  ASSERT_EQ(1u, run.view.result_lists.size());
  EXPECT_EQ(kTitle, run.view.caption);
}

// Auto start depends only on the end of the command line. Trailing spaces and letter case are
// ignored, so "/x /Auto  " and "NOTAUTO" start, while "AUTO more" does not.
TEST(UpdateRun, AutoStartsOnceAndOnlyWhenTheCommandLineEndsWithAuto) {
  static const struct {
    const char* cmd;
    bool starts;
  } cases[] = {
      {"auto", true}, {"/x /Auto  ", true}, {"AUTO more", false}, {"", false}, {"NOTAUTO", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    Harness run;
    run.inst.AddFolder("A", "A");
    // No actions are queued, so only auto start can run the update. Without it the window closes
    // unrun and the exit code is 1.
    EXPECT_EQ(c.starts ? 0 : 1, run.Start({}, c.cmd));
    EXPECT_EQ(c.starts ? 1u : 0u, run.view.result_lists.size());
    // Auto start arms a 500 ms timer. No timer is set otherwise.
    EXPECT_EQ(c.starts ? 500 : 0, run.view.timer_millis);
  }
}

TEST(UpdateRun, SystemVersionAtThisReleaseAsks) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    Harness run;
    run.inst.SetSystemVersion("7.04");
    // Only one answer is queued, for the single "already installed" question.
    run.view.yes_no_answers = {yes};
    // Yes lets the run go on to exit 0. No adds a second, info box and exits 1.
    EXPECT_EQ(yes ? 0 : 1, run.Start());
    ASSERT_FALSE(run.view.boxes.empty());
    EXPECT_EQ(Kind::kYesNo, run.view.boxes[0].kind);
    EXPECT_EQ(
        "Version 7.04 has already been installed.\n\nAre you sure you want to continue "
        "with this update?",
        run.view.boxes[0].text);
    if (!yes) {
      ASSERT_EQ(1u, run.Infos().size());
      EXPECT_EQ("Update cancelled!\n\nVersion 7.04 has already been installed.", run.Infos()[0]);
    }
  }
}

// The code is derived for the same day the fixture clock reports in the log test. A later system
// version must be unlocked with it before the run proceeds.
TEST(UpdateRun, LaterSystemVersionNeedsTheOverrideCode) {
  const std::string code = KW_OverrideCode(Date::FromYmd(2026, 12, 11));
  const std::string later =
      "Current Data Version: 7.10\nThis Update Version: 7.04\n\nA later version has already "
      "been installed.\n\nTo proceed with this update you will need to obtain a special "
      "override code from Kelvora Support on 02 5550 4190.";
  const std::string refused =
      "Update cancelled!\n\nVersion: 7.10, which is a later update, has already been installed.";
  const std::string invalid = "Invalid override code.";
  const std::string exceeded =
      "You have exceeded the number of allowable attempts to enter the override code.";
  struct Case {
    const char* label;
    // Each element is one reply to the prompt. std::nullopt stands for cancelling the prompt.
    std::vector<std::optional<std::string>> answers;
    int exit;
    std::vector<std::string> infos;
  };
  // Three wrong tries are allowed. After the third, the "exceeded" and "refused" boxes follow, so
  // a right code given fourth is never accepted. An empty reply also counts as a wrong try.
  const Case cases[] = {
      {"right", {code}, 0, {later}},
      {"lower case with the substitute",
       {" " + code.substr(0, code.find('X')) + "-" + code.substr(code.find('X') + 1) + " "},
       0,
       {later}},
      {"two wrong then right", {"AAX1", "", code}, 0, {later, invalid, invalid}},
      {"four wrong",
       {"A", "B", "C", "D"},
       1,
       {later, invalid, invalid, invalid, exceeded, refused}},
      {"fourth right is too late",
       {"A", "B", "C", code},
       1,
       {later, invalid, invalid, invalid, exceeded, refused}},
      {"cancel", {std::nullopt}, 1, {later, refused}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Harness run;
    run.inst.SetSystemVersion("7.10");
    // The optional replies are copied into the view's queue, which hands them out one per prompt.
    run.view.override_answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(c.exit, run.Start());
    EXPECT_EQ(c.infos, run.Infos());
    ASSERT_FALSE(run.view.override_prompts.empty());
    // Outside test mode the prompt starts with an empty field.
    EXPECT_EQ(kTitle, run.view.override_prompts[0]);  // the caption is the option text
    EXPECT_EQ("", run.view.override_prefills[0]);
  }
}

// In test mode the prompt comes pre-filled with the code for the clock's day, and accepting it
// unchanged completes the run.
TEST(UpdateRun, TestModeFillsInTodaysCode) {
  Harness run;
  run.inst.SetSystemVersion("7.10");
  run.inst.SetTestMode(true);
  run.view.override_answers.push_back(KW_OverrideCode(Date::FromYmd(2026, 12, 11)));
  EXPECT_EQ(0, run.Start());
  ASSERT_EQ(1u, run.view.override_prefills.size());
  EXPECT_EQ(KW_OverrideCode(Date::FromYmd(2026, 12, 11)), run.view.override_prefills[0]);
}

// Folder steps that record their calls and fail where told.
struct StepLog {
  // One entry per step call, in the form "step@folder".
  std::vector<std::string> calls;
  std::string fail_step;  // "UpdateAddressFile" ... fails the first time it runs
  UpdateSteps Steps() {
    UpdateSteps s = StandInUpdateSteps();
    for (auto& step : s.folder_steps) {
      if (step.name == "UpdateFolderVersionNumber") continue;
      std::string name = step.name;
      // Captures this, so the StepLog must outlive the run. The name is captured by value because
      // the step entries are rewritten in the loop.
      step.run = [this, name](UpdateDialog&, const std::string& folder, std::string& message) {
        calls.push_back(name + "@" + folder);
        if (name == fail_step) {
          // Cleared before failing, so only the first folder to reach the named step fails and
          // later folders run through.
          fail_step.clear();
          message = name + " failed";
          return false;
        }
        return true;
      };
    }
    return s;
  }
};

TEST(UpdateRun, FolderLoopRowsAndTaskCounter) {
  Harness run;
  StepLog log;
  log.fail_step = "UpdateAddressFile";
  run.steps = log.Steps();
  // Seven folders are added, but the result list has five rows. The deleted folder and the one
  // without a family table are not listed. The rest keep the order they were added in.
  run.inst.AddFolder("Good", "Good");
  run.inst.AddFolder("Deleted", "Deleted", "6.50", /*deleted=*/true);
  run.inst.AddFolder("NoFamily", "NoFamily", "6.50", false, /*family=*/false);
  run.inst.AddFolder("Next", "Next");  // the failure was Good's only
  run.inst.AddFolder("Later", "Later", "7.10");
  run.inst.AddFolder("Old", "Old", "5.00");
  run.inst.AddFolder("Again", "Again", "7.04");
  EXPECT_EQ(0, run.Start());
  ASSERT_EQ(1u, run.view.result_lists.size());
  const ResultListModel& list = run.view.result_lists[0];
  ASSERT_EQ(5u, list.rows.size());
  const std::string dat = run.inst.Dat();
  // The first four columns are folder name, "Yes" or "No", message and full path.
  EXPECT_EQ((std::vector<std::string>{"Good", "No", "UpdateAddressFile failed", dat + "/Good"}),
            std::vector<std::string>(list.rows[0].begin(), list.rows[0].begin() + 4));
  EXPECT_EQ("Yes", list.rows[1][1]);
  EXPECT_EQ("Data successfully updated.", list.rows[1][2]);
  // Folders above or below the accepted range are reported with their version and no steps run for
  // them.
  EXPECT_EQ("Invalid version data version: (7.10)", list.rows[2][2]);
  EXPECT_EQ("Invalid version data version: (5.00)", list.rows[3][2]);
  EXPECT_EQ("Yes", list.rows[4][1]);  // a folder at this release is rebuilt again
  // With the fixture's clock the elapsed column comes out as 00 seconds.
  EXPECT_EQ("Elapsed: 00 seconds", list.rows[1][4]);
  EXPECT_EQ("6.50", run.inst.FolderVersion("Good"));
  EXPECT_EQ("7.04", run.inst.FolderVersion("Next"));
  EXPECT_EQ("7.10", run.inst.FolderVersion("Later"));
  EXPECT_EQ("6.50", run.inst.FolderVersion("Deleted"));
  // A mix of updated and failed folders gives the "Not all" warning, shown, with the first row
  // selected.
  EXPECT_EQ("WARNING:  Not all the data was updated.", list.warning);
  EXPECT_TRUE(list.warning_shown);
  EXPECT_EQ(0, list.selected_row);
  // Good stopped after 5 checks and 6 steps: the sixth step is the first address run.
  int good_steps = 0;
  // Adding the bool counts the recorded calls made in Good's folder.
  for (const auto& c : log.calls) good_steps += c.find("@" + dat + "/Good") != std::string::npos;
  EXPECT_EQ(6, good_steps);
  EXPECT_EQ(0, run.inst.tables.open_tables);
}

// Counter examples: 18 is 5 checks plus 13 steps. Failing at UpdateAddressFile gives 5 + 6 = 11.
// Failing at the first step gives 5 + 1 = 6. A 7.10 folder fails a check and starts no step,
// giving 5.
TEST(UpdateRun, FolderTaskCounterCountsChecksAndStartedSteps) {
  static const struct {
    const char* fail_step;
    const char* version;
    int tasks;  // the counter when the folder ends
  } cases[] = {{"", "6.50", 18},
               {"UpdateAddressFile", "6.50", 11},
               {"CreateChildPreschoolFile", "6.50", 6},
               {"", "7.10", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fail_step) + " " + c.version);
    Harness run;
    StepLog log;
    log.fail_step = c.fail_step;
    run.steps = log.Steps();
    run.inst.AddFolder("F", "F", c.version);
    run.Start();
    // The folder bar follows the counter; the folder's end then moves it to the maximum.
    std::vector<int> folder_bar;
    // bar_log holds (control id, position) pairs in the order they were set. Only the folder bar's
    // positions are kept.
    for (const auto& [id, pos] : run.view.bar_log)
      if (id == kIdFolderBar) folder_bar.push_back(pos);
    ASSERT_GE(folder_bar.size(), 2u);
    // The second-to-last position is the counter where the folder ended. The last is the maximum,
    // 18, set when the folder finishes.
    EXPECT_EQ(c.tasks, folder_bar[folder_bar.size() - 2]);
    EXPECT_EQ(18, folder_bar.back());
    // Steps started = counter - 5 checks (the version stamp is not logged).
    size_t logged = log.calls.size() + (c.tasks == 18 ? 1 : 0);
    EXPECT_EQ(size_t(c.tasks - 5), logged);
  }
}

TEST(UpdateRun, CancelConfirmedDuringTheThirdOfFiveFolders) {
  Harness run;
  for (const char* f : {"One", "Two", "Three", "Four", "Five"}) run.inst.AddFolder(f, f);
  bool pressed = false;
  // The folder-name control tells which folder is current. The pressed flag keeps the cancel to a
  // single occasion.
  run.steps.folder_steps[6].run = [&](UpdateDialog& d, const std::string&, std::string&) {
    if (!pressed && d.ControlText(kIdFolderName) == "Three") {
      pressed = true;
      // The Yes is queued before pressing, so the cancel question gets confirmed.
      run.view.yes_no_answers = {true};
      run.view.events->OnCancelButton();
      // After a confirmed cancel, a second request only shows an info box. That is why exactly two
      // boxes are expected.
      run.view.events->OnCloseBox();  // a second request only informs
    }
    return true;
  };
  EXPECT_EQ(1, run.Start());
  ASSERT_EQ(1u, run.view.result_lists.size());
  const auto& rows = run.view.result_lists[0].rows;
  ASSERT_EQ(5u, rows.size());
  // The third folder still finishes, because cancelling takes effect after the current folder.
  for (int i = 0; i < 3; ++i) EXPECT_EQ("Data successfully updated.", rows[i][2]) << i;
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ("No", rows[i][1]);
    EXPECT_EQ("Update cancelled by user.", rows[i][2]);
    // Cancelled folders have an empty elapsed column.
    EXPECT_EQ("", rows[i][4]);
  }
  EXPECT_EQ("7.04", run.inst.FolderVersion("Three"));
  EXPECT_EQ("6.50", run.inst.FolderVersion("Four"));
  ASSERT_EQ(2u, run.view.boxes.size());
  EXPECT_EQ(
      "The update program will stop as soon as the current Folder is completed.\n\n"
      "Are you sure you want to cancel the update?",
      run.view.boxes[0].text);
  EXPECT_EQ(Kind::kInfo, run.view.boxes[1].kind);
  EXPECT_EQ("The update program will stop as soon as the current Folder is completed.",
            run.view.boxes[1].text);
}

TEST(UpdateRun, CancelDeclinedGoesOn) {
  Harness run;
  run.inst.AddFolder("One", "One");
  run.inst.AddFolder("Two", "Two");
  run.steps.folder_steps[0].run = [&](UpdateDialog&, const std::string&, std::string&) {
    // Since the No answer is given in the first folder, the run continues and the second folder
    // still updates.
    run.view.events->OnCloseBox();  // no answer queued: No
    return true;
  };
  EXPECT_EQ(0, run.Start());
  EXPECT_EQ("Yes", run.view.result_lists.at(0).rows.at(1)[1]);
}

TEST(UpdateRun, CloseDuringTheChecksWaitsForTheRunToEnd) {
  // Closing while the system folder is rebuilt must not pull the connection or the access
  // file from under the step; the window closes once the run has failed and cleaned up.
  Harness run;
  bool held_during_step = false;
  // This callback fails the system-folder step after a close request arrives during it. It also
  // records whether the access file was still held and the window still open at that moment.
  run.steps.update_version_file = [&](UpdateDialog& d, std::string& message) {
    run.view.events->OnCloseBox();
    held_during_step = d.HoldsAccessFile() && !run.view.ended;
    message = "version table failed";
    return false;
  };
  // The second Update press is queued but must never be used, because the window closes after the
  // failed run. The connects count below confirms it.
  EXPECT_EQ(1, run.Start({Action::kUpdate, Action::kUpdate}));
  EXPECT_TRUE(held_during_step);
  EXPECT_EQ(std::vector<std::string>{"Update cancelled!\n\nversion table failed"}, run.Infos());
  EXPECT_TRUE(run.view.ended);
  EXPECT_EQ(0, run.view.result);
  EXPECT_EQ(1, run.inst.tables.connects);  // the second "Update Data" never ran
}

TEST(UpdateRun, CloseDuringTheSystemPhaseBecomesTheCancelQuestion) {
  Harness run;
  run.inst.AddFolder("One", "One");
  run.inst.AddFolder("Two", "Two");
  // The close request during the system step is turned into the cancel question. Answering Yes
  // cancels the run before any folder is updated.
  run.steps.update_version_file = [&](UpdateDialog&, std::string&) {
    run.view.events->OnCloseBox();
    return true;
  };
  run.view.yes_no_answers = {true};
  EXPECT_EQ(1, run.Start());
  ASSERT_EQ(1u, run.view.boxes.size());
  EXPECT_EQ(Kind::kYesNo, run.view.boxes[0].kind);
  const auto& rows = run.view.result_lists.at(0).rows;
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("Update cancelled by user.", rows[0][2]);
  EXPECT_EQ("6.50", run.inst.FolderVersion("One"));
}

// Another window counts as a running copy when its class name matches and its title begins with
// the dialog title. That is why the "- busy" title matches and the shorter title does not.
TEST(UpdateRun, AnotherCopyIsBroughtToTheFront) {
  static const struct {
    const char* title;
    const char* class_name;
    bool found;
  } cases[] = {{"Kelvora Tovin (CCMS) Data Update", "TovinUpd", true},
               {"Kelvora Tovin (CCMS) Data Update - busy", "TovinUpd", true},
               {"Kelvora Tovin (CCMS) Data Update", "Other", false},
               {"Kelvora Tovin", "TovinUpd", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + std::string(" / ") + c.class_name);
    testing_fixture::Installation inst;
    ScriptedView view;
    view.actions = {Action::kUpdate};
    inst.AddFolder("A", "A");
    FakeWindowSystem windows;
    WindowId other = windows.Add(c.title, c.class_name);
    // The fake window system is passed so the app searches it for another running copy.
    CM_App app(view, inst.Env(), &windows);
    // When another copy is found, the app exits 1 without running and brings that window to the
    // front exactly once.
    EXPECT_EQ(c.found ? 1 : 0, app.Start());
    EXPECT_EQ(c.found, view.result_lists.empty());
    EXPECT_EQ(c.found ? std::vector<WindowId>{other} : std::vector<WindowId>{},
              windows.brought_to_front());
  }
}

TEST(UpdateRun, ClosedFromIdleWithoutARun) {
  Harness run;
  // Cancel from idle closes the window without any box, with exit code 1 and dialog result 0.
  EXPECT_EQ(1, run.Start({Action::kCancel}));
  EXPECT_TRUE(run.view.boxes.empty());
  EXPECT_EQ(0, run.view.result);
  EXPECT_EQ("7.04  Update", run.view.texts[kIdVersionText]);
  EXPECT_EQ("06 November 2014", run.view.texts[kIdBuildText]);
  EXPECT_EQ("/inst", run.view.texts[kIdPathText]);
  // Both progress bars stay hidden until a run starts.
  EXPECT_FALSE(run.view.shown[kIdFolderBar]);
  EXPECT_FALSE(run.view.shown[kIdFileRemaining]);
}

TEST(UpdateRun, ResultListWarning) {
  static const struct {
    std::vector<const char*> versions;
    bool shown;
    const char* warning;
  } cases[] = {
      {{}, false, ""},
      {{"6.50", "6.50"}, false, ""},
      {{"6.50", "9.00", "6.50"}, true, "WARNING:  Not all the data was updated."},
      {{"9.00", "1.00"}, true, "WARNING:  The data was not updated."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.versions.size());
    Harness run;
    int n = 0;
    for (const char* v : c.versions) {
      std::string name = "F" + std::to_string(n++);
      run.inst.AddFolder(name, name, v);
    }
    // The exit code is 0 even when folders fail. It reflects a completed run, not folder success.
    EXPECT_EQ(0, run.Start());
    ASSERT_EQ(1u, run.view.result_lists.size());
    const ResultListModel& list = run.view.result_lists[0];
    EXPECT_EQ("Kelvora Tovin Update Status", list.caption);
    EXPECT_EQ(c.shown, list.warning_shown);
    EXPECT_EQ(c.warning, list.warning);
    EXPECT_EQ(c.versions.empty() ? -1 : 0, list.selected_row);
    ASSERT_EQ(5u, list.columns.size());
    EXPECT_EQ("Total Time", list.columns[4].caption);
    EXPECT_EQ(ListColumn::Align::kCentre, list.columns[1].align);
  }
}

TEST(UpdateRun, EveryEntryPointGetsTheReleasesSteps) {
  // A window set up without naming its steps runs the release's conversions: the system
  // phase rebuilds the version table, which the fixture's fake file is not.
  UpdateEnv plain;
  // A default-constructed environment already holds one folder step per name in FolderStepNames.
  ASSERT_EQ(FolderStepNames().size(), plain.steps.folder_steps.size());
  Harness run;
  run.inst.AddFolder("A", "A");
  UpdateEnv env = run.inst.Env();
  env.steps = UpdateEnv().steps;
  run.view.actions = {Action::kUpdate, Action::kCancel};
  CM_App app(run.view, env);
  EXPECT_EQ(1, app.Start());
  ASSERT_EQ(1u, run.Infos().size());
  EXPECT_NE(std::string::npos, run.Infos()[0].find("(Updating Version File File Update)"))
      << run.Infos()[0];
}

TEST(UpdateRun, PhaseFollowsTheRun) {
  Harness run;
  run.inst.AddFolder("A", "A");
  std::vector<RunPhase> seen;
  // Taken from the system step, so the result-list callback can read the phase after the steps are
  // done.
  UpdateDialog* dialog = nullptr;
  run.steps.update_version_file = [&](UpdateDialog& d, std::string&) {
    dialog = &d;
    seen.push_back(d.Phase());
    return true;
  };
  run.steps.folder_steps[0].run = [&](UpdateDialog& d, const std::string&, std::string&) {
    seen.push_back(d.Phase());
    return true;
  };
  // By the time the result list is shown, the phase reads kChecks.
  run.view.on_result_list = [&](const ResultListModel&) { seen.push_back(dialog->Phase()); };
  EXPECT_EQ(0, run.Start());
  EXPECT_EQ(
      (std::vector<RunPhase>{RunPhase::kSystemFolder, RunPhase::kDataFolders, RunPhase::kChecks}),
      seen);
}

TEST(UpdateRun, CloseRequestsByPhase) {
  // What a close request does in each phase, asked through the pump as a window would.
  static const struct {
    const char* label;
    // 0 presses inside the system-folder step. 1 presses inside the first folder's first step.
    int when;  // 0: during the system folder; 1: during the first folder's steps
    std::vector<bool> answers;
    int presses;
    int exit;
    std::vector<Kind> boxes;
  } cases[] = {
      {"system folder: held, then the question (Yes)", 0, {true}, 1, 1, {Kind::kYesNo}},
      {"folders: question answered No", 1, {false}, 1, 0, {Kind::kYesNo}},
      {"folders: Yes, then a second press informs", 1, {true}, 2, 1, {Kind::kYesNo, Kind::kInfo}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Harness run;
    run.inst.AddFolder("One", "One");
    run.inst.AddFolder("Two", "Two");
    // Sends the cancel request the given number of times, the same way a window's button would.
    auto press = [&] {
      for (int i = 0; i < c.presses; ++i) run.view.events->OnCancelButton();
    };
    bool done = false;
    if (c.when == 0) {
      run.steps.update_version_file = [&](UpdateDialog&, std::string&) {
        press();
        return true;
      };
    } else {
      run.steps.folder_steps[0].run = [&](UpdateDialog&, const std::string&, std::string&) {
        // folder_steps[0] runs once per folder. The done flag limits the presses to the first
        // folder.
        if (!done) press();
        done = true;
        return true;
      };
    }
    run.view.yes_no_answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(c.exit, run.Start());
    std::vector<Kind> kinds;
    for (const auto& b : run.view.boxes) kinds.push_back(b.kind);
    EXPECT_EQ(c.boxes, kinds);
  }
}

// A stop signal (SIGTERM, SIGHUP, SIGINT without a terminal) is a confirmed cancel: no
// question, the folder in progress finishes, later folders are cancelled, exit code 1.
TEST(UpdateRun, StopSignalCancelsAfterTheCurrentFolder) {
  // Each signal is raised while folder Two runs step 6. Two must finish, Three must be cancelled,
  // and no question may be asked.
  for (int signal : {SIGTERM, kStopHangUp}) {
    SCOPED_TRACE(signal);
    Harness run;
    for (const char* f : {"One", "Two", "Three"}) run.inst.AddFolder(f, f);
    run.steps.folder_steps[6].run = [&](UpdateDialog& d, const std::string&, std::string&) {
      if (d.ControlText(kIdFolderName) == "Two") SetStopSignalForTest(signal);
      return true;
    };
    const int exit = run.Start();
    // Reset straight after the run, so no later case or test inherits the pending signal.
    SetStopSignalForTest(0);
    EXPECT_EQ(1, exit);
    EXPECT_TRUE(run.view.boxes.empty());
    const auto& rows = run.view.result_lists.at(0).rows;
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("Data successfully updated.", rows[1][2]);
    EXPECT_EQ("Update cancelled by user.", rows[2][2]);
    EXPECT_EQ("7.04", run.inst.FolderVersion("Two"));
    EXPECT_EQ("6.50", run.inst.FolderVersion("Three"));
    EXPECT_TRUE(run.AccessFree());
  }
}

TEST(UpdateRun, StopSignalBeforeTheFoldersEndsTheRunUntouched) {
  Harness run;
  run.inst.AddFolder("One", "One");
  run.inst.tables.connect_ok = true;
  bool stamped = false;
  // Assigns true and returns it. The step therefore passes if reached, but the flag shows it never
  // was.
  run.steps.update_version_file = [&](UpdateDialog&, std::string&) { return stamped = true; };
  // The signal comes before the checks are done (here: at the first pump).
  run.view.on_pump = [&] { SetStopSignalForTest(SIGTERM); };
  const int exit = run.Start();
  SetStopSignalForTest(0);
  EXPECT_EQ(1, exit);
  EXPECT_FALSE(stamped);
  EXPECT_EQ(std::vector<std::string>{"Update cancelled!\n\nUpdate cancelled by user."},
            run.Infos());
  EXPECT_TRUE(run.view.ended);
  EXPECT_EQ("6.50", run.inst.FolderVersion("One"));
  EXPECT_EQ("6.50", run.inst.tables.records[run.inst.System() + "/Version.adt"][0]["Ve_VerNum"]);
}

TEST(UpdateRun, RecoveryRunsBeforeEachFolderAndItsRefusalFailsTheFolder) {
  Harness run;
  run.inst.AddFolder("One", "One");
  run.inst.AddFolder("Two", "Two");
  run.inst.AddFolder("Gone", "Gone", "6.50", /*deleted=*/true);
  // A family table an interrupted pass left aside: the folder must still be listed.
  run.inst.AddFolder("Hidden", "Hidden", "6.50", false, /*family=*/false);
  const std::string dat = run.inst.Dat();
  // Maps a folder to the message its recovery returns as a refusal. That folder is then reported
  // as failed and no step runs in it.
  run.inst.tables.recovery_refusals[dat + "/Two"] =
      "Unable to bring back Family.adt from ZzTmpOld.adt: damaged";
  StepLog log;
  run.steps = log.Steps();
  std::string hidden = dat + "/Hidden";
  run.inst.tables.recovery_notes[hidden] = {"Family.adt put back from ZzTmpOld.adt"};
  // The fake's recovery puts the family table back, as the real one would.
  run.inst.tables.on_recover = [&](const std::string& folder) {
    if (folder == hidden) run.inst.fs.AddFile(hidden + "/Family.adt", "family");
  };
  EXPECT_EQ(0, run.Start());
  // Recovery runs in System first, then in each listed folder in order. The deleted folder is
  // never recovered.
  EXPECT_EQ((std::vector<std::string>{run.inst.System(), dat + "/One", dat + "/Two", hidden}),
            run.inst.tables.recovered);
  const auto& rows = run.view.result_lists.at(0).rows;
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ("No", rows[1][1]);
  EXPECT_EQ("Unable to bring back Family.adt from ZzTmpOld.adt: damaged", rows[1][2]);
  for (const auto& c : log.calls) EXPECT_EQ(std::string::npos, c.find("/Two")) << c;
  EXPECT_EQ("6.50", run.inst.FolderVersion("Two"));
}

TEST(UpdateRun, AnInterruptedVersionTableIsBroughtBackBeforeTheChecksRefuse) {
  // A pass over "Version.adt" killed half way leaves it as "ZzTmpOld.adt": the system
  // table check alone would refuse this and every later run.
  Harness run;
  run.inst.AddFolder("One", "One");
  const std::string sys = run.inst.System();
  (void)run.inst.fs.Erase(sys + "/Version.adt");
  run.inst.fs.AddFile(sys + "/ZzTmpOld.adt", "old version table");
  bool held = false;
  // Acts only for the System folder while the leftover exists. It records whether the access file
  // is held at that moment, then renames the leftover back to Version.adt.
  run.inst.tables.on_recover = [&](const std::string& folder) {
    if (folder != sys || !run.inst.fs.FileExists(sys + "/ZzTmpOld.adt")) return;
    held = !run.AccessFree();
    (void)run.inst.fs.Rename(sys + "/ZzTmpOld.adt", sys + "/Version.adt");
  };
  EXPECT_EQ(0, run.Start());
  EXPECT_TRUE(held);  // recovery ran under the access file
  EXPECT_TRUE(run.Infos().empty());
  EXPECT_EQ("7.04", run.inst.FolderVersion("One"));
  // Without a leftover the refusal stands and nothing is recovered before it.
  Harness plain;
  (void)plain.inst.fs.Erase(plain.inst.System() + "/Version.adt");
  // The refusal leaves the window open, and the queued Cancel closes it with exit 1.
  EXPECT_EQ(1, plain.Start({Action::kUpdate, Action::kCancel}));
  EXPECT_TRUE(plain.inst.tables.recovered.empty());
  EXPECT_TRUE(plain.AccessFree());
}

TEST(UpdateRun, TheLogTellsTheWholeRun) {
  Harness run;
  run.inst.AddFolder("One", "One");
  run.inst.AddFolder("Old", "Old", "5.00");
  run.inst.SetSystemVersion("7.04");
  run.inst.tables.recovery_notes[run.inst.Dat() + "/One"] = {"ZzTmpNew.adt removed"};
  run.view.yes_no_answers = {true};
  // Step 10 sets the file bar's range to 1..1250. The range maximum is expected to appear as "1250
  // records" in the UpdateActualTimesheetFile log line.
  run.steps.folder_steps[10].run = [](UpdateDialog& d, const std::string&, std::string&) {
    d.SetFileBarRange(1, 1250);
    return true;
  };
  // 4242 is the copy tag written in brackets on each line. With no warning stream given, write
  // failures are not reported.
  RunLog log(&run.inst.fs, &run.inst.clock, nullptr, 4242);
  LoggingView logged(run.view, log);
  UpdateEnv env = run.inst.Env(run.steps);
  env.log = &log;
  // AUTO starts the run without a queued Update press.
  env.command_line = "AUTO";
  {
    CM_App app(logged, env);
    EXPECT_EQ(0, app.Start());
  }
  // The log is kept at the data path's root under a fixed name.
  EXPECT_EQ("/inst/TovinUpd.log", log.Path());
  const std::string text = run.inst.fs.Contents("/inst/TovinUpd.log");
  for (const char* part :
       {"2026-12-11 09:05:00 [4242] TovinUpd 7.04 (build 06 November 2014) started. Registry file: "
        "/etc/registry.reg; data path: /inst; server type: Local Database Server",
        "Check ValidFolders: passed", "Check SystemAccessLock: passed",
        "Question [Kelvora Tovin (CCMS) Data Update]: Version 7.04 has already been installed.\n"
        "\n    Are you sure you want to continue with this update?",
        "Answer: Yes",
        "Folder One (/inst/Dat/One):", "recovery in /inst/Dat/One: ZzTmpNew.adt removed",
        "  UpdateActualTimesheetFile: 1250 records, ", "  UpdateFamilyFile: ",
        "check ValidFolderVersionNumber: failed: Invalid version data version: (5.00)",
        "Result: One | Yes | Data successfully updated. | /inst/Dat/One | Elapsed: 00 seconds",
        "Result: Old | No | Invalid version data version: (5.00) | /inst/Dat/Old",
        "Result list shown: 2 folder(s); WARNING:  Not all the data was updated.",
        "Update run completed; exit code 0."}) {
    EXPECT_NE(std::string::npos, text.find(part)) << part << "\n---\n" << text;
  }
  // A second run appends.
  RunLog again(&run.inst.fs, &run.inst.clock, nullptr);
  again.Open("/inst");
  again.Line("second");
  EXPECT_EQ(0u, run.inst.fs.Contents("/inst/TovinUpd.log").find(text));
}

// A listed folder whose family table cannot be reached is a failed folder, in the list and
// the log; one that can be read and holds no family table is no data folder at all.
TEST(UpdateRun, AnUnreadableFolderIsAFailedFolder) {
  Harness run;
  run.inst.AddFolder("Good", "Good");
  run.inst.AddFolder("Blocked", "Blocked", "6.50", false, /*family=*/false);
  // A directory named Family.adt makes the family table unreadable rather than absent. That turns
  // the folder into a failed folder instead of a skipped one.
  run.inst.fs.AddDir(run.inst.Dat() + "/Blocked/Family.adt");
  run.inst.AddFolder("NoFamily", "NoFamily", "6.50", false, /*family=*/false);
  RunLog log(&run.inst.fs, &run.inst.clock, nullptr);
  LoggingView logged(run.view, log);
  UpdateEnv env = run.inst.Env(run.steps);
  env.log = &log;
  env.command_line = "AUTO";
  {
    CM_App app(logged, env);
    EXPECT_EQ(0, app.Start());
  }
  ASSERT_EQ(1u, run.view.result_lists.size());
  const ResultListModel& list = run.view.result_lists[0];
  // Good and Blocked are listed. NoFamily is not, because a readable folder without a family table
  // is not a data folder.
  ASSERT_EQ(2u, list.rows.size());
  const std::string why =
      "Unable to read the data folder: /inst/Dat/Blocked/Family.adt is a folder, not a file.";
  EXPECT_EQ((std::vector<std::string>{"Blocked", "No", why, "/inst/Dat/Blocked", ""}),
            list.rows[1]);
  EXPECT_EQ("WARNING:  Not all the data was updated.", list.warning);
  EXPECT_EQ("6.50", run.inst.FolderVersion("Blocked"));
  const std::string text = run.inst.fs.Contents("/inst/TovinUpd.log");
  for (const std::string& part :
       {"Folder Blocked (/inst/Dat/Blocked): " + why,
        "Result: Blocked | No | " + why + " | /inst/Dat/Blocked",
        std::string("Folder NoFamily (/inst/Dat/NoFamily): no Family.adt, not a data folder; "
                    "skipped")})
    EXPECT_NE(std::string::npos, text.find(part)) << part << "\n---\n" << text;
  // A skipped folder gets a log line but never a Result line.
  EXPECT_EQ(std::string::npos, text.find("Result: NoFamily")) << text;
}

// The folder table is data that can be damaged or edited: a FOLD_PATH that leads out of the
// data path is a failed folder whose message names it, and nothing there is touched: no
// recovery, no step, no version stamp.
TEST(UpdateRun, AFolderOutsideTheDataPathIsAFailedFolderLeftAlone) {
  // Covers climbing out with either separator, a drive path and a share path.
  static const char* const kPaths[] = {"../../outside", "..\\..\\outside", "Sub/../../../x",
                                       "C:\\outside", "\\\\srv\\share\\Dat"};
  for (const char* fold_path : kPaths) {
    SCOPED_TRACE(fold_path);
    Harness run;
    run.inst.AddFolder("Good", "Good");
    run.inst.AddFolder("Outside", fold_path);
    StepLog log;
    run.steps = log.Steps();
    EXPECT_EQ(0, run.Start());
    // The full path the message names is Dat joined with the raw FOLD_PATH.
    const std::string path = KW_FullPath(run.inst.Dat(), fold_path);
    const auto& rows = run.view.result_lists.at(0).rows;
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"Outside", "No",
                                        "The data folder " + path + " (FOLD_PATH \"" + fold_path +
                                            "\" in Folder.adt) lies outside the data path "
                                            "/inst: it is not updated, and nothing there is "
                                            "touched.",
                                        path, ""}),
              rows[1]);
    EXPECT_EQ("Yes", rows[0][1]);
    // Nothing runs at the outside path: no recovery, no recorded step call, and its stored version
    // remains 6.50.
    for (const std::string& folder : run.inst.tables.recovered) EXPECT_NE(path, folder);
    for (const std::string& call : log.calls) EXPECT_EQ(std::string::npos, call.find(path));
    EXPECT_EQ("6.50", run.inst.FolderVersion(fold_path));
  }
  // Climbing out of Dat within the data path is no leaving it.
  Harness beside;
  // "../Beside" resolves to a folder under /inst, so it is updated normally.
  beside.inst.AddFolder("Beside", "../Beside");
  EXPECT_EQ(0, beside.Start());
  EXPECT_EQ("Yes", beside.view.result_lists.at(0).rows.at(0)[1]);
}

// The table layer's error box is one more box of the view: the script sees it and the log
// has it, as with every other box.
TEST(UpdateRun, TheTableLayersErrorBoxIsShownAndLogged) {
  Harness run;
  run.inst.AddFolder("One", "One");
  // Creates a one-field table and then asks for a misspelled field name, so the table layer raises
  // its own error box in the middle of a folder step. If the table cannot be created, the step
  // fails instead.
  run.steps.folder_steps[6].run = [](UpdateDialog& d, const std::string& folder, std::string&) {
    std::vector<engine::FieldDesc> fields;
    std::string m;
    Status e;
    if (!engine::ParseFieldDefinitions("Name,CHARACTER,4,0", fields, m) ||
        !(e = engine::Table::Create(d.Fs(), folder + "/Probe.adt", fields)).ok())
      return false;
    KW_DbServer probe(folder + "/Probe.adt", false, d.Fs());
    probe.FieldGetSym("Nmae");
    return true;
  };
  RunLog log(&run.inst.fs, &run.inst.clock, nullptr);
  LoggingView logged(run.view, log);
  UpdateEnv env = run.inst.Env(run.steps);
  env.log = &log;
  run.view.actions = {Action::kUpdate};
  {
    CM_App app(logged, env);
    EXPECT_EQ(0, app.Start());
  }
  ASSERT_EQ(1u, run.view.boxes.size());
  EXPECT_EQ(Kind::kError, run.view.boxes[0].kind);
  EXPECT_EQ("KW_DbServer:FieldGetSym()", run.view.boxes[0].title);
  // The text is checked exactly as the table layer formats it.
  EXPECT_EQ("Field not found: #Nmae)", run.view.boxes[0].text);
  const std::string text = run.inst.fs.Contents("/inst/TovinUpd.log");
  // Error boxes are logged as "Error [title]: text".
  EXPECT_NE(std::string::npos,
            text.find("Error [KW_DbServer:FieldGetSym()]: Field not found: #Nmae)\n"))
      << text;
}

// Each line says which copy wrote it; the program's code page 1252 is written as UTF-8.
TEST(UpdateRun, TwoCopiesAppendingToOneLogLoseNothingAndCanBeToldApart) {
  Installation inst;
  RunLog first(&inst.fs, &inst.clock, nullptr, 101), second(&inst.fs, &inst.clock, nullptr, 202);
  // This line is written before Open. The expected file shows it kept and written first, once the
  // log is opened.
  first.Line("first starts");
  first.Open("/inst");
  second.Open("/inst");
  second.Line("second ends");
  // The single byte 0xFC from code page 1252 is expected in the file as the two UTF-8 bytes C3 BC.
  first.Line("Folder M\xfcller:");
  EXPECT_EQ(
      "2026-12-11 09:05:00 [101] first starts\n2026-12-11 09:05:00 [202] second ends\n"
      "2026-12-11 09:05:00 [101] Folder M\xc3\xbcller:\n",
      inst.fs.Contents("/inst/TovinUpd.log"));
  // Without an explicit tag the log uses the process id.
  RunLog own(&inst.fs, &inst.clock, nullptr);
  own.Open("/inst");
  own.Line("own");
  EXPECT_NE(
      std::string::npos,
      inst.fs.Contents("/inst/TovinUpd.log").find(" [" + std::to_string(getpid()) + "] own\n"));
}

TEST(UpdateRun, ALogThatCannotBeWrittenWarnsOnceAndTheRunGoesOn) {
  Harness run;
  run.inst.AddFolder("One", "One");
  // A directory at the log's path makes every write fail.
  run.inst.fs.AddDir("/inst/TovinUpd.log");  // a name the log cannot take
  // A temporary stream collects the log's warnings so they can be read back.
  FILE* warn = std::tmpfile();
  ASSERT_NE(nullptr, warn);
  RunLog log(&run.inst.fs, &run.inst.clock, warn);
  UpdateEnv env = run.inst.Env(run.steps);
  env.log = &log;
  run.view.actions = {Action::kUpdate};
  {
    CM_App app(run.view, env);
    EXPECT_EQ(0, app.Start());
  }
  std::string warned;
  std::rewind(warn);
  for (int c; (c = std::fgetc(warn)) != EOF;) warned += static_cast<char>(c);
  std::fclose(warn);
  EXPECT_EQ(0u, warned.find("TovinUpd: the log /inst/TovinUpd.log cannot be written (")) << warned;
  // Exactly one newline means a single warning line, however many lines the run tried to log.
  EXPECT_EQ(1, std::count(warned.begin(), warned.end(), '\n'));
  // After the failure the log stops trying to write, and the update itself still completes.
  EXPECT_FALSE(log.Writing());
  EXPECT_EQ("7.04", run.inst.FolderVersion("One"));
}

TEST(UpdateRun, AnswerYesAnswersQuestionsButNeverTheOverrideCode) {
  for (const char* version : {"7.04", "7.10"}) {
    SCOPED_TRACE(version);
    Harness run;
    run.inst.AddFolder("One", "One");
    run.inst.SetSystemVersion(version);
    // AnswerYesView answers every question with Yes. The override prompt still reaches the
    // scripted view, which has no answer queued, and the run ends with exit code 1.
    AnswerYesView yes(run.view, nullptr);
    // The Cancel closes the window after the override refusal. In the 7.04 case it is left unused
    // after the completed run.
    run.view.actions = {Action::kUpdate, Action::kCancel};
    CM_App app(yes, run.inst.Env(run.steps));
    EXPECT_EQ(std::string(version) == "7.04" ? 0 : 1, app.Start());
    EXPECT_EQ(std::string(version) == "7.04" ? 0u : 1u, run.view.override_prompts.size());
  }
}

}  // namespace
}  // namespace tovin
