// The installation checks of an update, as functions over the file system, the run's table
// services and the installation value: the window's run, "--check" and "--info" call the
// same code. Each check returns false with the system's own message on failure. Owned by the
// checks module; the controller (UpdateDialog) only sequences them.
#pragma once

#include <cstdint>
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

// Whether "Access.Dat" could be taken now: opened with no sharing and closed at once. Creates
// nothing (a missing file passes: a run creates it). For "--check".
bool AccessFileFree(FileSystem& fs, const UpdateInstallation& inst, std::string& message);
// Whether a running update holds "Access.Dat": the file exists and even a shared open is
// refused, which only the exclusive hold of a run causes. The probe takes a shared lock for
// an instant and creates nothing; it never waits.
bool AccessFileHeldByUpdate(FileSystem& fs, const UpdateInstallation& inst);
// The failure text of the access file, in the system's words around the reason.
std::string AccessRefusal(const std::string& reason);

// The tables whose rebuild needs the most room, in the order they are measured.
const std::vector<std::string>& DiskCheckTables();

// What the disk-space check of a folder found.
struct DiskSpaceNeed {
  bool measured = false;  // false: a share or relative path, not measured
  uint64_t required = 0;  // the largest rebuilt table with its memo file, plus the margin
  uint64_t available = 0;
  std::string largest;    // the table that sets the requirement
};
// The free space for rebuilding the largest of tables: each table's size after its rebuild
// (this release's record length times its records, header and memo file) plus 100,000 bytes.
bool CheckDiskSpace(FileSystem& fs, const std::string& folder,
                    const std::vector<std::string>& tables, std::string& message,
                    DiskSpaceNeed* need = nullptr);

// The size a table of this release's structure takes with records records (and memo bytes);
// 0 for a name this release does not rebuild.
uint64_t RebuiltTableSize(const std::string& table, uint64_t records, uint64_t memo_bytes);
}  // namespace tovin
