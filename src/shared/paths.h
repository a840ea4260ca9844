// Path and file helpers every table path, index mask and temporary name is built with.
// Two path styles: Windows (backslash, drives, shares), the style the rules were written in,
// and POSIX ("/", root "/"), the native style on Linux and the default wherever a path
// reaches the file system. On Windows a path naming its drive or share ("Z:\...") is taken in
// the Windows style whatever the style asked for.
#pragma once

#include <string>

#include "platform/fs.h"

namespace tovin {

enum class PathStyle { kWindows, kPosix };
constexpr PathStyle kNativeStyle = PathStyle::kPosix;

// Joins folder and file with exactly one separator; see the header of paths.cc for the rules.
std::string KW_FullPath(const std::string& folder, const std::string& file,
                        PathStyle style = kNativeStyle);
// Root of a drive or share ("C:\", "\\srv\share\"), or "/" for an absolute POSIX path;
// empty when the path has none. use_current_drive answers for "\" and one-letter paths in
// the Windows style; in the POSIX style "/" is the only root and the flag does not apply.
std::string KW_RootPathName(const std::string& path, bool use_current_drive,
                            PathStyle style = kNativeStyle);
// Everything before the last "." (wherever it stands), or the whole text.
std::string KW_ParseAllWoExt(const std::string& file);
// The memo file beside a table: its extension replaced by ".adm". Unlike KW_ParseAllWoExt a
// "." in a folder name is never taken for the extension ("/d/My.Data/T" -> "/d/My.Data/T.adm").
std::string MemoFileName(const std::string& table, PathStyle style = kNativeStyle);
// The root of the current drive: "/" in the POSIX style; in the Windows style the drive of the
// working directory on Windows, "C:\" elsewhere.
std::string CurrentDriveRoot(PathStyle style = kNativeStyle);

// Erases the ordinary files of folder matching mask; true when no erase failed. A blank
// folder erases nothing and gives false (it would name the root of the file system).
bool KW_DeleteFiles(const std::string& folder, const std::string& mask,
                    FileSystem& fs = *FileSystem::Default());
// Clears hidden and read-only where set; failures are ignored (what follows reports).
void KW_RemoveHiddenReadOnlyFileAttrib(const std::string& file,
                                       FileSystem& fs = *FileSystem::Default());
// Renames a table and its ".adm" memo file, with the system's checks and messages.
bool KW_RenameFileAndMemo(const std::string& from, const std::string& to, std::string& message,
                          FileSystem& fs = *FileSystem::Default());
// Erases a table and its memo; a missing file is no failure.
bool KW_DeleteFileAndMemo(const std::string& file, std::string& message,
                          FileSystem& fs = *FileSystem::Default());

}  // namespace tovin
