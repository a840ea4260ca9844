// Path and file helpers every table path, index mask and temporary name is built with.
// Two path styles: Windows (backslash, drives, shares), the style the rules were written in,
// and POSIX ("/", root "/"), the native style on Linux and the default wherever a path
// reaches the file system.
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
// empty when the path has none. use_current_drive answers for "\" and one-letter paths
// ("/" in the POSIX style).
std::string KW_RootPathName(const std::string& path, bool use_current_drive,
                            PathStyle style = kNativeStyle);
// Everything before the last "." (wherever it stands), or the whole text.
std::string KW_ParseAllWoExt(const std::string& file);

// Erases the ordinary files of folder matching mask; true when no erase failed.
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
