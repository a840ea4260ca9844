// UpdateDialog: the controller of one update program window and of its runs. It owns the
// run's state (flags, server type, access file, connection), every operation of the run and
// the progress texts; the screen is reached only through UpdateView. CM_App is the process's
// application object: settings, the main sequence, the event pump, the override prompt.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "update/installation.h"
#include "update/structure.h"
#include "update/ui/view.h"
#include "update/window/table_access.h"
#include "update/window/update_steps.h"

namespace tovin {

class CM_App;
class KW_DbServer;
class RegStore;
class RunLog;
class TableAccess;

// What one window runs on. Null members mean the process defaults.
struct UpdateEnv {
  FileSystem* fs = nullptr;
  Clock* clock = nullptr;
  RegStore* registry = nullptr;
  TableAccess* tables = nullptr;  // null: the table layer (MakeEngineTableAccess)
  RunLog* log = nullptr;          // null: the run is not logged
  std::string command_line;       // the whole command line after the program name
  // The release's conversions unless a test asks for others (StandInUpdateSteps).
  UpdateSteps steps = ReleaseUpdateSteps();
};

// Where the window's run stands. A close request means something different in each: in
// kIdle it closes the window; in kChecks and kSystemFolder it is held until the run returns
// (a step is using the connection and the access file); in kDataFolders it is the cancel
// question; in kClosed nothing is left to do. kChecks also covers the run's end after the
// folder loop (the result list, the release of the access file).
enum class RunPhase { kIdle, kChecks, kSystemFolder, kDataFolders, kClosed };
const char* RunPhaseName(RunPhase phase);

// One status row of the result list.
struct StatusRow {
  std::string folder_name;
  std::string folder_path;
  std::string status;  // "V" updated, "I" not
  std::string comment;
  std::string elapsed;
};

// State of the remaining-time estimate of one table, kept by the step that converts it.
struct RemainingEstimate {
  bool restart = true;
  int count = 0;
  double remaining = 0;     // seconds
  double window_start = 0;  // seconds since midnight
  int window_start_record = 0;
};

constexpr double kThisRelease = 7.04;
// The build date of this program, as the window and "--version" show it.
constexpr char kBuildDate[] = "06 November 2014";
// The window's caption once set up: also the title another copy looks for.
constexpr char kUpdateCaption[] = "Kelvora Tovin (CCMS) Data Update";
constexpr double kLowestRelease = 6.00;
constexpr int kFolderTasks = 18;

class UpdateDialog : public UpdateEvents {
 public:
  UpdateDialog(CM_App& app, UpdateView& view, const UpdateEnv& env);
  ~UpdateDialog() override;
  UpdateDialog(const UpdateDialog&) = delete;
  UpdateDialog& operator=(const UpdateDialog&) = delete;

  // --- window (the run's spine) ---
  bool Setup();
  void EnableDisableControls(bool allow);
  void UpdateDataButton();
  void CancelButton();
  bool CloseDialog();
  bool ValidUpdate() const { return valid_update_; }
  // Shows the window modally; returns its result (1 after a completed run).
  int ShowModal();

  // --- UpdateEvents (called by the face) ---
  void OnShowWindow() override;
  void OnTimer() override;
  void OnUpdateButton() override { UpdateDataButton(); }
  void OnCancelButton() override { CancelButton(); }
  void OnCloseBox() override { OnClose(); }
  void OnClose();

  // --- folder phases ---
  bool UpdateSystemFolder(std::string& message);
  bool UpdateDataFolders(std::string& message);
  bool UpdateDataFolderControl(const std::string& folder_name, const std::string& folder_path,
                               int& folder_task, std::string& message);
  void CloseAndEraseTmpDataFolderFiles();
  const std::vector<StatusRow>& StatusRows() const { return status_rows_; }

  // --- installation checks ---
  std::string FolderDat() const;
  std::string FolderDatSystem() const;
  std::string FolderTmp() const;
  std::string ServerTypeName() const;
  const std::string& ServerTypeCode() const { return inst_.server_type; }
  bool ValidFolders(std::string& message);
  bool ValidSystemFile(const std::string& file, const std::string& description,
                       std::string& message);
  void RemoveReadOnlyStatus(const std::string& folder, const std::string& mask);
  bool SystemAccessLock(std::string& message);
  bool SystemAccessClose();
  bool SetServerType(std::string& message);
  bool CheckDiskSpace(const std::string& folder, const std::vector<std::string>& tables,
                      std::string& message);
  bool HoldsAccessFile() const { return access_file_ != nullptr; }

  // --- version records ---
  bool ValidSystemVersionNumber(std::string& message);
  bool UpdateSystemVersionNumber(std::string& message);
  bool ValidFolderVersionNumber(const std::string& folder, std::string& message);
  bool UpdateFolderVersionNumber(const std::string& folder, std::string& message);

  // --- progress (the table steps call these) ---
  void ShowFolderStatusControls(bool show);
  void ShowFileStatusControls(bool show);
  void SetFolderStartTime();
  void IncrementFolderTask(int& counter);
  void SetFileStartTime(const std::string& label);
  // Range of the file bar; a table step sets 1 .. the old table's record count.
  void SetFileBarRange(int minimum, int maximum);
  void IncrementFileTask(const std::string& label, int& counter);
  void SetFileRemainingTime(RemainingEstimate& estimate, double now, int current_record,
                            int last_record);
  void SetElapsedTime(const std::string& start_time, int text_id);
  // Seconds since midnight now, for the callers' once-a-second throttle.
  int SecondsOfDay();
  // "hh:mm:ss" of now.
  std::string TimeOfDay();
  void ChangeDefaultPushButton(int button_id);  // 0: none
  int DefaultPushButton() const { return default_button_; }

  // --- connection and rebuild (forwarded to the table layer) ---
  bool AdsConnectToServer(std::string& message);
  void AdsDisconnectConnection();
  void AdsApplicationExit();
  bool AdsCreateTable(const StructureArray& structure, const std::string& path,
                      std::string& message);
  bool UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                         std::unique_ptr<KW_DbServer>& table, std::string& message);
  bool UpdRenameOpenFile(const std::string& from, const std::string& to,
                         std::unique_ptr<KW_DbServer>& table, std::string& message);
  bool AdsAppendEmptyRecord(KW_DbServer& table, std::string& message);
  bool RenameFile(const std::string& from, const std::string& to);
  // Opens a table of the run exclusively; the caller tests IsOpen.
  std::unique_ptr<KW_DbServer> OpenTable(const std::string& path);

  // --- what the run works on ---
  TableAccess& Tables() { return *tables_; }
  CM_App& App() { return app_; }
  UpdateView& View() { return view_; }
  FileSystem& Fs() { return *fs_; }
  Clock& Time() { return *clock_; }
  RegStore* Registry() { return registry_; }
  // The event pump of the application object.
  void EventPump();

  // The texts of the window as last set (control 105 holds the data path; 111 the folder
  // elapsed text that the status row keeps).
  std::string ControlText(int id) const;
  void SetControlText(int id, const std::string& text);
  std::string Caption() const { return caption_; }
  int BarPosition(int id) const;
  int BarMaximum(int id) const;
  RunPhase Phase() const { return phase_; }
  bool DataFolderPhaseRunning() const { return phase_ == RunPhase::kDataFolders; }
  bool CancelRequested() const { return cancel_requested_; }
  bool RunInProgress() const {
    return phase_ == RunPhase::kChecks || phase_ == RunPhase::kSystemFolder ||
           phase_ == RunPhase::kDataFolders;
  }
  // The installation as Setup read it.
  const UpdateInstallation& Installation() const { return inst_; }
  // Writes one entry to the run's log (nothing without a log).
  void Log(const std::string& text);
  RunLog* Logger() { return log_; }

 private:
  void SetBarRange(int id, int minimum, int maximum);
  void SetBarPosition(int id, int position);
  void ShowStatusList();
  void RunFolderSequence(const std::string& name, const std::string& path, StatusRow& row);
  void CloseIdle();
  // A stop signal that arrived since the last look becomes a confirmed cancel.
  void TakeStopSignal();
  // Brings back what an interrupted pass left in folder; false with message when it cannot.
  bool RecoverFolder(const std::string& folder, std::string& message);
  // Whether the system folder holds files an interrupted table pass left ("ZzTmp...").
  bool SystemFolderHasLeftovers();
  bool RunStep(const std::string& name, const std::function<bool(std::string&)>& step,
               std::string& message);

  CM_App& app_;
  UpdateView& view_;
  FileSystem* fs_;
  Clock* clock_;
  RegStore* registry_;
  RunLog* log_;
  std::string command_line_;
  UpdateSteps steps_;
  TableAccess* tables_;
  std::unique_ptr<TableAccess> own_tables_;

  std::string caption_;
  std::map<int, std::string> texts_;
  struct Bar {
    int minimum = 0, maximum = 100, position = 0;
  };
  std::map<int, Bar> bars_;
  int default_button_ = kIdUpdateButton;

  RunPhase phase_ = RunPhase::kIdle;
  bool cancel_requested_ = false;  // confirmed: later folders are listed as cancelled
  bool close_pending_ = false;     // a close that came during kChecks / kSystemFolder
  UpdateInstallation inst_;
  std::unique_ptr<File> access_file_;
  int access_state_ = 0;  // 0 none, -1 the last open failed, 1 held
  bool connected_ = false;
  std::string folder_start_time_;
  std::string file_start_time_;
  // The last elapsed text of each elapsed control: the progress asks many times a second,
  // the text changes once a second.
  struct ElapsedText {
    int id = 0;
    int now = -1;
    std::string start, text;
  };
  ElapsedText elapsed_texts_[2];
  bool file_range_set_ = false;  // the running step set the file bar's range
  bool auto_mode_ = false;
  bool auto_start_pending_ = false;
  bool valid_update_ = false;
  int stop_seen_ = 0;  // the stop signal already acted on
  std::vector<StatusRow> status_rows_;
};

}  // namespace tovin
