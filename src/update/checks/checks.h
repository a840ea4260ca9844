// The installation checks of an update, as functions over the file system, the run's table
// services and the installation value: the window's run, "--check" and "--info" call the
// same code. Each check returns false with the system's own message on failure. Owned by the
// checks module; the controller (UpdateDialog) only sequences them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "update/installation.h"

namespace tovin {

// The system side of a run, in order: data path, "Dat", "System", the system tables, "Tmp"
// (created when missing unless create_tmp is false: then a missing "Tmp" passes, because a
// run would create it), the server type.
bool ValidFolders(FileSystem& fs, const UpdateInstallation& inst, bool create_tmp,
                  std::string& message);
// The file exists in the system folder.
bool ValidSystemFile(FileSystem& fs, const UpdateInstallation& inst, const std::string& file,
                     std::string& message);
// Clears the hidden and read-only attributes of the ordinary files matching mask.
void RemoveReadOnlyStatus(FileSystem& fs, const std::string& folder, const std::string& mask);
// The message of SetServerType for a code the engine cannot be told; "" when it can.
std::string ServerTypeRefusal(const std::string& code);

// The access file of the installation: "Access.Dat" in the system folder.
std::string AccessFilePath(const UpdateInstallation& inst);
// Its one line, as a run writes it.
const std::string& AccessFileLine();

// Whether "Access.Dat" could be taken now, without taking it from anyone: a shared open for
// an instant, which only an exclusive holder (a running update) refuses. A starting run
// that meets the probe waits for it (OpenAccessFile), so the probe never makes a run fail.
// Creates nothing (a missing file passes: a run creates it). For "--check".
bool AccessFileFree(FileSystem& fs, const UpdateInstallation& inst, std::string& message);
// Whether a running update holds "Access.Dat": the file exists and even a shared open is
// refused, which only the exclusive hold of a run causes. The probe takes a shared lock for
// an instant and creates nothing; it never waits.
bool AccessFileHeldByUpdate(FileSystem& fs, const UpdateInstallation& inst);
// The failure text of the access file, in the system's words around the reason.
std::string AccessRefusal(const std::string& reason);

// Opens the access file read-only with no sharing, as a run holds it. While another opener
// has it, tries again for up to retry_ms: the probes above hold it for an instant, and a run
// that starts in that instant must not take them for another program. reason gets the last
// refusal.
bool OpenAccessFile(FileSystem& fs, const std::string& path, std::unique_ptr<File>& held,
                    std::string& reason, int retry_ms = 1000);
// Creates the access file whole or not at all: its line goes to a temporary beside it, is
// synced and renamed into place, so a full disk leaves no empty file behind. A file that
// appeared meanwhile (another run created it first) is kept as it is.
bool CreateAccessFile(FileSystem& fs, const std::string& path, std::string& reason);
// held holds path exclusively. Removes the temporaries a run stopped while writing the file
// left beside it. When the file is shorter than its line (an older release left it empty on
// a full disk), writes it whole again the same way, over the old one, and takes the new
// file into held. False with the reason when that failed: held still holds
// the old file when the rewrite failed, and is empty when the new file could not be taken
// (another run has it now).
bool RepairAccessFile(FileSystem& fs, const std::string& path, std::unique_ptr<File>& held,
                      std::string& reason);

// What a folder listed in the folder table is to a run.
enum class FolderKind {
  kDataFolder,     // holds "Family.adt"
  kNotDataFolder,  // can be read and holds no family table (or does not exist)
  kUnreadable,     // the family table cannot be reached: reason says why
  kOutside,        // its FOLD_PATH leads out of the data path: never looked into
};

// The folder a record of the folder table names: the data directory joined with FOLD_PATH
// (KW_FullPath), into path whatever the verdict. The folder table is data that can be
// damaged or edited: a FOLD_PATH that leads out of the data path ("../../outside",
// "..\..\outside", a drive or a share of its own) gives false with the message a run, "--check"
// and "--info" give for it, and nothing there may be touched, not even looked into.
bool DataFolderPath(const UpdateInstallation& inst, const std::string& fold_path, std::string& path,
                    std::string& message);
struct DataFolderState {
  FolderKind kind = FolderKind::kNotDataFolder;
  std::string reason;  // for kUnreadable: the message of the failed folder, path and cause
};
// Whether folder is a data folder, without reading any table.
DataFolderState DataFolderStateOf(FileSystem& fs, const std::string& folder);

// A table that would not open, in the system's words (words) followed by the table's path
// and the engine's or the system's reason, as "<words> <path>: <reason>".
std::string OpenRefusal(const std::string& words, const std::string& path,
                        const std::string& reason);

// The tables of the Part's disk-space check, in the order they are looked at.
const std::vector<std::string>& DiskCheckTables();

// What the disk-space check of a folder found.
struct DiskSpaceNeed {
  bool measured = false;  // false: a share or relative path, not measured
  // What the folder's conversion needs free when its check runs: the most it adds at any
  // moment of its steps, plus the margin of 100,000 bytes, plus before.
  uint64_t required = 0;
  uint64_t available = 0;
  std::string largest;  // the table whose rebuild sets the requirement
  uint64_t before = 0;  // written_before, as the caller gave it
  uint64_t growth = 0;  // what the folder's tables take more once all its steps are done
};

// The free space for converting folder, as its steps will use it: the tables it creates,
// then each rebuild in the run's order, each new table written beside the old one before
// the old one goes (its size in this release's layout, its memo file, the intent record),
// every file taken in whole blocks of 4 KiB; the most that adds at any moment, plus 100,000
// bytes. written_before: what a run writes on the same disk before it measures this folder
// (a look ahead of the run, "--check", gives it; the run itself has written it already).
// Every table of tables and of the folder's rebuilds is looked at through the engine's
// checked look (table_peek.h): one that is missing counts as empty, one the engine would
// refuse (a damaged header, a record count its size disagrees with) fails the check with
// the table's path and the engine's reason, never as a lack of space.
bool CheckDiskSpace(FileSystem& fs, const std::string& folder,
                    const std::vector<std::string>& tables, std::string& message,
                    DiskSpaceNeed* need = nullptr, uint64_t written_before = 0);

// What a run writes on the disk of the data path before it measures its first data folder,
// beyond the version table's growth: the log, the access file, the temporary folder, the
// intent records and the file system's own blocks for them.
constexpr uint64_t kRunWritesBefore = 256 * 1024;

// The growth of the system folder's version table once converted, in whole blocks.
uint64_t SystemFolderGrowth(FileSystem& fs, const std::string& system_folder);

// The size a table of this release's structure takes with records records (and memo bytes);
// 0 for a name this release does not rebuild.
uint64_t RebuiltTableSize(const std::string& table, uint64_t records, uint64_t memo_bytes);
}  // namespace tovin
