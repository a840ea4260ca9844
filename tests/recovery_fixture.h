// What the recovery tests share: an installation of the previous release made by
// tovin-mkinstall and loaded into a MemFileSystem, the table passes of a whole update run
// driven with recovery before each folder, and a dump of every table for comparing runs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/memfs.h"

namespace tovin {
namespace recovery_test {

// Files of an installation made by tovin-mkinstall (path below root -> bytes).
using Files = std::map<std::string, std::string>;
// Makes the installation on disk once per arguments and returns its files, rooted at root.
const Files& MakeInstallation(const std::string& mkinstall_args, const std::string& root);
void Load(MemFileSystem& fs, const Files& files);
// The files of an installation made at kRoot written at root instead, through fs (the real
// file system, say), each folder made and each file written as a program writes it.
void WriteFiles(FileSystem& fs, const Files& files, const std::string& root);

constexpr const char kRoot[] = "/inst";
std::string SystemFolder();
std::string DataFolder(int n, const std::string& root = kRoot);  // "<root>/Dat/Scheme01" ...

// The table passes of a whole update run over fs: recovery and the version table in the
// system folder, then recovery and the twelve table steps in each data folder. Each
// folder's recovery notes are added to notes; the first failure's message to failure.
bool RunUpdate(FileSystem& fs, int folders, std::vector<std::string>& notes, std::string& failure);

// Every file of the folder by name; tables as their fields and every value of every record,
// other files as their bytes.
std::map<std::string, std::string> DumpFolder(FileSystem& fs, const std::string& folder);

}  // namespace recovery_test
}  // namespace tovin
