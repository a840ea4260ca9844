// Path and file helpers every table path, index mask and temporary name is built with.
// Two path styles: Windows (backslash, drives, shares), the style the rules were written in,
// and POSIX ("/", root "/"), the native style on Linux and the default wherever a path
// reaches the file system. On Windows a path naming its drive or share ("Z:\...") is taken in
// the Windows style whatever the style asked for.
#pragma once

#include <cstddef>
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

// The path rules of the system the program runs on: kWindows on Windows, kPosix elsewhere.
// (Not the native style: on Windows too the program writes its own paths with "/".)
PathStyle SystemPathStyle();
// The longest path the system takes, in characters.
size_t SystemMaxPathLength();

// A path from a setting (the registry's data path) as the programs use it, by the rules of
// style; trailing blanks removed. POSIX: an absolute path ("/srv/tovin") as it is. Windows: a
// drive path ("C:\Tovin"; "/" taken as "\", so "C:/Tovin" is "C:\Tovin"), a share
// ("\\server\share\Tovin"), a path from the root of the current drive ("\Tovin" becomes
// current_root + "Tovin", so that every check and the connection see one drive), or one the
// program's own "/" style roots ("/Tovin", kept as it is). False for a relative path ("Tovin",
// ".\Tovin", "C:Tovin", which names the drive's own current folder), with resolved the path
// as given.
bool ResolveAbsolutePath(const std::string& path, PathStyle style, const std::string& current_root,
                         std::string& resolved);
// ResolveAbsolutePath by the system's rules and its current drive.
bool ResolveSystemPath(const std::string& path, std::string& resolved);

// Whether relative, a path below a folder (a data folder's FOLD_PATH below "Dat"), stays
// within the folder levels above that folder once KW_FullPath joins it: "\" and "/" both
// separate (what Windows reads), ".." climbs one folder, "." and empty parts stay, one
// leading separator is dropped as the join drops it. A path that names a drive ("C:...") or
// a share or root of its own ("\\srv", "//x") leaves, as does one whose ".." parts climb
// above at any point.
bool RelativePathStaysWithin(const std::string& relative, int levels);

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
