/*
 * Test helpers for recovery tests, built around a path-to-contents map of an installation.
 * MakeInstallation runs the tovin-mkinstall program into a temporary directory, reads the tree
 * back into such a map keyed under a chosen root, and caches it. Load puts a map into a memory
 * file system, and WriteFiles puts one onto any file system under another root. RunUpdate connects
 * an engine at kRoot, recovers and updates the system folder and then each numbered data folder.
 * DumpFolder renders a folder as text, tables decoded row by row, so two runs can be compared.
 */
#include "recovery_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/table.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "status_assert.h"
#include "temp_dir.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/tables/recovery.h"

namespace tovin {
namespace recovery_test {
namespace {

// Recurses through dir on the real file system. Each key is the path below the starting directory
// and begins with "/". A directory is recorded as its key plus a trailing "/" with empty contents,
// so Load can tell it from a file.
void ReadTree(const std::string& dir, const std::string& below, Files& out) {
  FileSystem& real = *FileSystem::Default();
  ListOptions all;
  all.include_dirs = true;
  for (const DirEntry& e : real.List(dir, "*", all)) {
    const std::string path = KW_FullPath(dir, e.name), rel = below + "/" + e.name;
    if (e.is_dir) {
      out[rel + "/"] = "";
      ReadTree(path, rel, out);
    } else {
      std::string data;
      ASSERT_TRUE(Ok(real.ReadFile(path, data)));
      out[rel] = data;
    }
  }
}

// The command line that makes an installation at dir; the shell's quoting on each system.
std::string MkinstallCommand(const std::string& dir, const std::string& args) {
#ifdef _WIN32
  // tovin-mkinstall.exe is built beside the test. cmd.exe drops the outer pair of quotes.
  char self[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string bin = self;
  bin = bin.substr(0, bin.find_last_of("\\/") + 1) + "tovin-mkinstall.exe";
  return "\"\"" + bin + "\" \"" + dir + "\" " + args + " >NUL\"";
#else
  // The directory is single-quoted so a path with spaces stays one argument, and the program's
  // output is discarded.
  return std::string(TOVIN_MKINSTALL) + " '" + dir + "' " + args + " >/dev/null";
#endif
}

}  // namespace

// Keyed on args and root together, so each distinct installation is built only once per process.
// The returned reference points into a static std::map, whose elements stay put when later entries
// are inserted.
const Files& MakeInstallation(const std::string& args, const std::string& root) {
  static std::map<std::string, Files> made;
  auto it = made.find(args + "|" + root);
  if (it != made.end()) return it->second;
  const std::string top = MakeTempDir("tovin_recovery_");
  EXPECT_FALSE(top.empty());
  const std::string dir = KW_FullPath(top, "inst");
  const std::string cmd = MkinstallCommand(dir, args);
  EXPECT_EQ(0, std::system(cmd.c_str())) << cmd;
  Files raw, files;
  ReadTree(dir, "", raw);
  // The tree on disk is removed as soon as it is read, so only the in-memory copy remains.
  RemoveTree(top);
  // Re-keys under root. For example, "/Dat/System/" becomes root + "/Dat/System/".
  for (const auto& kv : raw) files[root + kv.first] = kv.second;
  return made[args + "|" + root] = files;
}

// A key ending in "/" becomes a directory, named without the slash; any other key becomes a file
// with its contents.
void Load(MemFileSystem& fs, const Files& files) {
  for (const auto& kv : files) {
    if (!kv.first.empty() && kv.first.back() == '/')
      fs.AddDir(kv.first.substr(0, kv.first.size() - 1));
    else fs.AddFile(kv.first, kv.second);
  }
}

// Every key must start with kRoot, which is swapped for root. Files are opened with kCreateNew, so
// writing over an existing file fails the test rather than overwriting it.
void WriteFiles(FileSystem& fs, const Files& files, const std::string& root) {
  const std::string from = kRoot;
  for (const auto& kv : files) {
    ASSERT_EQ(0u, kv.first.rfind(from, 0)) << kv.first;
    const std::string path = root + kv.first.substr(from.size());
    if (!path.empty() && path.back() == '/') {
      ASSERT_TRUE(Ok(fs.MakeDir(path.substr(0, path.size() - 1)))) << path;
      continue;
    }
    std::unique_ptr<File> f;
    ASSERT_TRUE(Ok(fs.Open(path, OpenMode::kCreateNew, Share::kExclusive, f))) << path;
    ASSERT_TRUE(Ok(f->Write(0, kv.second.data(), kv.second.size()))) << path;
    ASSERT_TRUE(Ok(f->Close())) << path;
  }
}

std::string SystemFolder() { return std::string(kRoot) + "/Dat/System"; }

// The number is zero-padded to two digits. DataFolder(3) gives root + "/Dat/Scheme03", and 100 or
// more simply gives three digits.
std::string DataFolder(int n, const std::string& root) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Scheme%02d", n);
  return root + "/Dat/" + buf;
}

// Returns true only if every step succeeded. A failed connect returns false with the engine's
// message in failure.
bool RunUpdate(FileSystem& fs, int folders, std::vector<std::string>& notes, std::string& failure) {
  TableEngine engine(fs);
  std::string m;
  if (!engine.AdsConnectToServer(kRoot, "L", 0, m)) return failure = m, false;
  EngineStore store(engine);
  NullProgress progress;
  ConvertContext ctx{store, progress};
  bool all = true;
  // Only the first failure's message is kept; later ones just keep all false.
  auto fail = [&](const std::string& message) {
    if (all) failure = message;
    all = false;
  };
  // UpdateVersionFile runs only if the system folder recovered, through the short-circuit. Either
  // failure clears all, so the data-folder loop below never starts.
  if (!RecoverTableFolder(fs, SystemFolder(), notes, m) ||
      !UpdateVersionFile(ctx, SystemFolder(), m))
    fail(m);
  // A failure in folder f clears all, so the loop ends after that folder. Both the continue and
  // the break lead out of it.
  for (int f = 1; all && f <= folders; ++f) {
    if (!RecoverTableFolder(fs, DataFolder(f), notes, m)) {
      fail(m);
      continue;
    }
    // The table steps run in the order kDataFolderTableSteps lists them, and the first failing
    // step ends that folder.
    for (const TableStepEntry& step : kDataFolderTableSteps) {
      if (!step.run(ctx, DataFolder(f), m)) {
        fail(m);
        break;
      }
    }
  }
  engine.AdsDisconnectConnection();
  return all;
}

// Each entry maps to text. A .ADT table (any case) gives a line of name,TYPE,length; entries, then
// one line per record with '|' after each field. A table that fails to open gives "cannot open: "
// and the reason. .ADM files get an empty entry, and any other file gets its raw contents.
std::map<std::string, std::string> DumpFolder(FileSystem& fs, const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const DirEntry& e : fs.List(folder, "*", ListOptions())) {
    const std::string path = KW_FullPath(folder, e.name);
    std::string& text = out[e.name];
    const bool table = e.name.size() > 4 && Upper(e.name.substr(e.name.size() - 4)) == ".ADT";
    std::unique_ptr<engine::Table> t;
    Status error;
    if (!table) {
      // For a name shorter than four characters, the whole name is compared.
      if (Upper(e.name.substr(e.name.size() > 4 ? e.name.size() - 4 : 0)) != ".ADM")
        (void)fs.ReadFile(path, text);
      continue;
    }
    if (!(error = engine::Table::Open(fs, path, false, t)).ok()) {
      text = "cannot open: " + error.text();
      continue;
    }
    for (const engine::FieldDesc& f : t->Fields())
      text += f.name + "," + engine::TypeWord(f.type) + "," + std::to_string(f.length) + ";";
    text += "\n";
    FieldValue v;
    for (t->GoTop(); !t->EoF(); t->Skip(1)) {
      for (uint32_t i = 1; i <= t->FCount(); ++i) {
        t->FieldGet(int(i), v);
        // Numbers come out through std::to_string, so 1.25 reads as "1.250000".
        text += v.kind == FieldValue::Kind::kText ? v.text : std::to_string(v.number);
        text += '|';
      }
      text += '\n';
    }
  }
  return out;
}

}  // namespace recovery_test
}  // namespace tovin
