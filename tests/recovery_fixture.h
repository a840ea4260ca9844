// What the recovery tests share: an installation of the previous release made by
// tovin-mkinstall and loaded into a MemFileSystem, a file system that crashes at its Nth
// mutating operation (everything after it fails, and what was not synced is then dropped as
// by a power cut), the table passes of a whole update run driven with recovery before each
// folder, and a dump of every table for comparing runs.
#pragma once

#include <atomic>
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

// Forwards to a MemFileSystem and counts the mutating operations (creating opens, writes,
// truncations, syncs and closes, renames, erases, folder syncs, attribute changes). From the
// crash point on, every one of them fails, so nothing more reaches the disk.
class CrashFs : public FileSystem {
 public:
  explicit CrashFs(MemFileSystem& inner) : inner_(inner) {}
  void CrashAt(long n) { crash_at_ = n, ops_ = 0, crashed_ = false; }  // 0: never
  long Ops() const { return ops_; }
  bool Crashed() const { return crashed_; }
  // True when the operation may go ahead.
  bool Step(std::string& message);

  std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                             const ListOptions& options) override {
    return inner_.List(folder, mask, options);
  }
  bool Exists(const std::string& p) override { return inner_.Exists(p); }
  bool FileExists(const std::string& p) override { return inner_.FileExists(p); }
  bool DirExists(const std::string& p) override { return inner_.DirExists(p); }
  bool FileSize(const std::string& p, uint64_t& s) override { return inner_.FileSize(p, s); }
  bool GetAttributes(const std::string& p, FileAttributes& a) override {
    return inner_.GetAttributes(p, a);
  }
  bool SetAttributes(const std::string& p, const FileAttributes& a) override {
    std::string m;
    return Step(m) && inner_.SetAttributes(p, a);
  }
  bool Rename(const std::string& f, const std::string& t, std::string& m) override {
    return Step(m) && inner_.Rename(f, t, m);
  }
  bool Replace(const std::string& f, const std::string& t, std::string& m) override {
    return Step(m) && inner_.Replace(f, t, m);
  }
  bool Erase(const std::string& p, std::string& m) override { return Step(m) && inner_.Erase(p, m); }
  bool MakeDir(const std::string& p, int& e, std::string& m) override {
    return Step(m) && inner_.MakeDir(p, e, m);
  }
  bool SyncDir(const std::string& f, std::string& m) override {
    return Step(m) && inner_.SyncDir(f, m);
  }
  bool FreeSpace(const std::string& p, uint64_t& b, std::string& m) override {
    return inner_.FreeSpace(p, b, m);
  }
  bool Open(const std::string& path, OpenMode mode, Share share, std::unique_ptr<File>& file,
            std::string& message) override;

 private:
  MemFileSystem& inner_;
  std::atomic<long> ops_{0};
  std::atomic<long> crash_at_{0};
  std::atomic<bool> crashed_{false};
};

constexpr const char kRoot[] = "/inst";
std::string SystemFolder();
std::string DataFolder(int n);  // "Scheme01" ...

// The table passes of a whole update run over fs: recovery and the version table in the
// system folder, then recovery and the twelve table steps in each data folder. Each
// folder's recovery notes are added to notes; the first failure's message to failure.
bool RunUpdate(FileSystem& fs, int folders, std::vector<std::string>& notes,
               std::string& failure);

// Every file of the folder by name; tables as their fields and every value of every record,
// other files as their bytes.
std::map<std::string, std::string> DumpFolder(FileSystem& fs, const std::string& folder);

}  // namespace recovery_test
}  // namespace tovin
