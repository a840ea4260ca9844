// The in-memory file system as a tree of inodes: a folder maps names to inodes twice, as
// they are now and as they were at its last SyncDir; a file keeps its bytes twice, now and
// as of its last sync. Open File objects share the inode, so a rename or an erase keeps
// their data as it does on POSIX. A crash rebuilds the tree from the durable halves.
#include "platform/memfs.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <vector>

namespace tovin {

namespace {

struct Inode;
using Node = std::shared_ptr<Inode>;

// Files and folders share this struct, and dir says which fields matter. Names and open MemFile
// objects hold the same inode through shared_ptr, so its data lives while any of them does.
struct Inode {
  bool dir = false;
  bool read_only = false;
  bool hidden = false;  // set by a test; a name starting with "." is hidden anyway
  // Files.
  std::string content;
  // Sync and Close copy content here, and RollBack copies it back, so bytes written after the last
  // sync are lost at Restart.
  std::string synced;  // content as of the last sync
  // OpenLocked checks and raises these, and MemFile::Release lowers them. OpenCount reports
  // open_count for tests.
  int shared_locks = 0;
  bool exclusive = false;
  int open_count = 0;
  // Folders.
  std::map<std::string, Node> entries;  // now
  // SyncDir copies entries here and RollBack restores entries from it. A create, rename or erase
  // not followed by SyncDir of its folder is therefore undone.
  std::map<std::string, Node> durable;  // as of the last SyncDir
};

Node NewDir() {
  Node n = std::make_shared<Inode>();
  n->dir = true;
  return n;
}

// The fake fails as the real one does, with the errno that POSIX would give.
Status Fail(int error) { return PosixError(error); }

// "a//b/" -> {a, b}; "." components dropped; absolute when it starts with "/".
std::vector<std::string> Split(const std::string& path, bool& absolute) {
  // "/a//./b/" gives absolute true and {a, b}. "" gives no parts and false.
  absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  for (size_t i = 0; i < path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    // Empty components from doubled or trailing slashes are skipped, and so is ".". ".." is kept
    // as an ordinary name.
    if (j > i && !(j - i == 1 && path[i] == '.')) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// The entry of dir that name denotes: the exact name, else one in another case.
std::map<std::string, Node>::iterator FindEntry(Inode& dir, const std::string& name) {
  // The exact spelling wins, so "Foo" and "foo" can both exist and each is reached by its own
  // spelling.
  auto it = dir.entries.find(name);
  if (it != dir.entries.end()) return it;
  std::vector<std::string> names;
  for (auto& kv : dir.entries) names.push_back(kv.first);
  std::string found = PickName(names, name);
  // An empty result from PickName is taken as no match.
  return found.empty() ? dir.entries.end() : dir.entries.find(found);
}

// Where a path leads: its folder, the name in that folder (the existing spelling when an
// entry matches, else as given) and the entry (null when missing). error is set when a
// folder on the way is missing (ENOENT) or a file (ENOTDIR).
struct Where {
  Node parent;
  std::string name;
  Node node;
  // Rename and Replace search this to refuse moving a folder under itself. It holds the folder
  // being searched even when the walk fails.
  std::vector<Inode*> chain;  // the folders from the root down to parent
  int error = 0;
};

}  // namespace

// Every member is guarded by mu. MemFile objects hold a shared_ptr to Impl, so it outlives the
// MemFileSystem while any file is open.
struct MemFileSystem::Impl {
  std::mutex mu;
  Node root = NewDir();  // "/"
  // cwd is a separate tree, not a folder under root, so relative and absolute paths never reach
  // each other's entries.
  Node cwd = NewDir();   // "." : where relative paths start
  // Set by FailNth. A value of n makes the n-th later call of that operation fail with EIO; zero
  // or less means no failure.
  std::map<FsOp, int> fail_countdown;
  // UINT64_MAX means unlimited: Fits skips walking the tree, and FreeSpace reports a fixed 1 << 40
  // bytes.
  uint64_t capacity = UINT64_MAX;
  bool free_set = false;
  uint64_t free_space = 0;
  // Crash mode.
  uint64_t ops = 0;
  uint64_t crash_at = 0;  // 0: no crash arranged
  bool crashed = false;
  uint64_t generation = 0;  // bumped by Restart: File objects of older ones are dead

  // True when the arranged failure of op is due now.
  bool Due(FsOp op) {
    // After FailNth(kWrite, 2), the first write takes the count to 1 and passes. The second takes
    // it to 0 and fails. Later writes see 0 and pass, so the failure happens once.
    auto it = fail_countdown.find(op);
    if (it == fail_countdown.end() || it->second <= 0) return false;
    return --it->second == 0;
  }

  // Counts a mutating operation; the device error once the machine is down.
  Status Mutate() {
    // After a crash every mutating call fails with EIO until Restart. The call that reaches
    // crash_at is itself the first to fail, and it changes nothing.
    if (crashed) return Fail(EIO);
    ++ops;
    // With ops at 10, CrashAtOp(3) sets crash_at to 13: ops 11 and 12 succeed and the 13th fails.
    if (crash_at != 0 && ops == crash_at) {
      crashed = true;
      return Fail(EIO);
    }
    return Status();
  }

  Where Locate(const std::string& path) {
    Where w;
    bool absolute = false;
    std::vector<std::string> parts = Split(path, absolute);
    Node at = absolute ? root : cwd;
    // "/", "." or "" give the start folder as node with no parent. Callers that need a parent
    // refuse them.
    if (parts.empty()) {
      w.node = at;
      return w;
    }
    // Every component but the last must be an existing folder. The last may be missing, so
    // creating calls still get the parent and the given name.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      w.chain.push_back(at.get());
      auto it = FindEntry(*at, parts[i]);
      if (it == at->entries.end()) return (w.error = ENOENT, w);
      if (!it->second->dir) return (w.error = ENOTDIR, w);
      at = it->second;
    }
    w.chain.push_back(at.get());
    w.parent = at;
    auto it = FindEntry(*at, parts.back());
    if (it != at->entries.end()) {
      w.name = it->first;
      w.node = it->second;
    } else {
      w.name = parts.back();
    }
    return w;
  }

  // Exactly as spelt, for the test controls; makes missing folders when make is set.
  Where LocateExact(const std::string& path, bool make) {
    // Case-sensitive, unlike Locate. With make, a missing folder is created in both entries and
    // durable, and a file standing where a folder is needed is replaced by a new folder.
    Where w;
    bool absolute = false;
    std::vector<std::string> parts = Split(path, absolute);
    Node at = absolute ? root : cwd;
    if (parts.empty()) return (w.node = at, w);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      auto it = at->entries.find(parts[i]);
      if (it == at->entries.end() || !it->second->dir) {
        if (!make) return (w.error = ENOENT, w);
        Node d = NewDir();
        at->entries[parts[i]] = d;
        at->durable[parts[i]] = d;
        at = d;
      } else {
        if (make) at->durable[parts[i]] = it->second;  // what a test adds is durable
        at = it->second;
      }
    }
    w.parent = at;
    w.name = parts.back();
    auto it = at->entries.find(w.name);
    if (it != at->entries.end()) w.node = it->second;
    return w;
  }

  // The seen set visits each inode once even when several names share it. It walks cwd's tree as
  // well because that tree is not under root. Erased files still held open are not reached.
  void ForEachFile(const std::function<void(Inode&)>& fn) {
    std::set<Inode*> seen;
    std::function<void(Inode&)> walk = [&](Inode& d) {
      for (auto& kv : d.entries) {
        if (!seen.insert(kv.second.get()).second) continue;
        if (kv.second->dir) walk(*kv.second);
        else fn(*kv.second);
      }
    };
    walk(*root);
    walk(*cwd);
  }

  // Counts current content only, not synced copies, so unsynced growth uses up capacity.
  uint64_t Used() {
    uint64_t used = 0;
    ForEachFile([&](Inode& f) { used += f.content.size(); });
    return used;
  }

  // Whether growing a file by grow bytes stays within the capacity.
  bool Fits(uint64_t grow) {
    // With capacity 100 and 90 used, growing by 10 fits and growing by 11 gives ENOSPC. Overwrites
    // and shrinks (grow 0) always fit, even when usage is already past the capacity.
    return capacity == UINT64_MAX || grow == 0 || Used() + grow <= capacity;
  }

  // Everything goes back to what is durable.
  void RollBack(bool drop_locks) {
    std::set<Inode*> seen;
    std::function<void(Inode&)> walk = [&](Inode& d) {
      // Entries are restored before descending, so the walk follows the durable tree. A file known
      // only in entries loses its name but keeps its inode for open handles.
      d.entries = d.durable;
      for (auto& kv : d.entries) {
        Inode& n = *kv.second;
        if (!seen.insert(&n).second) continue;
        if (n.dir) {
          walk(n);
        } else {
          n.content = n.synced;
          // DropUnsyncedData keeps locks and open counts because the same process still holds its
          // files. Restart drops them because the old handles are dead.
          if (drop_locks) {
            n.shared_locks = 0;
            n.exclusive = false;
            n.open_count = 0;
          }
        }
      }
    };
    walk(*root);
    walk(*cwd);
  }
};

namespace {

class MemFile : public File {
 public:
  // generation_ records the generation at open; Alive compares it on every call.
  MemFile(std::shared_ptr<MemFileSystem::Impl> fs, Node data, bool writable, Share share)
      : fs_(std::move(fs)),
        data_(std::move(data)),
        writable_(writable),
        share_(share),
        generation_(fs_->generation) {}

  // Releases the lock and open count even when Close was never called.
  ~MemFile() override { Release(); }

  Status Read(uint64_t offset, size_t n, char* buf, size_t& got) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    Status s = Alive();
    if (!s.ok()) return s;
    const std::string& c = data_->content;
    // Reading at or past the end is OK with got 0. With content of 10 bytes, offset 8 and n 5, got
    // is 2.
    if (offset >= c.size()) {
      got = 0;
      return s;
    }
    got = std::min<uint64_t>(n, c.size() - offset);
    std::copy(c.begin() + offset, c.begin() + offset + got, buf);
    return s;
  }

  Status Write(uint64_t offset, const char* data, size_t n) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    Status s = Alive();
    if (!s.ok()) return s;
    // A file opened for reading fails here before the write counts as a mutating operation.
    if (!writable_) return Fail(EBADF);
    // The op is counted before the FailNth and capacity checks, so a refused write still uses up
    // an op number toward crash_at.
    s = fs_->Mutate();
    if (!s.ok()) return s;
    if (fs_->Due(FsOp::kWrite)) return Fail(EIO);
    std::string& c = data_->content;
    uint64_t end = offset + n;
    // Only the part past the current end is charged: content of 10 bytes, offset 8 and n 5 charge
    // 3 bytes.
    if (!fs_->Fits(end > c.size() ? end - c.size() : 0)) return Fail(ENOSPC);
    // Writing past the end fills the gap with zero bytes.
    if (end > c.size()) c.resize(end, '\0');
    std::copy(data, data + n, c.begin() + offset);
    return s;
  }

  Status Size(uint64_t& size) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    Status s = Alive();
    if (s.ok()) size = data_->content.size();
    return s;
  }

  Status Truncate(uint64_t size) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    Status s = Alive();
    if (!s.ok()) return s;
    if (!writable_) return Fail(EBADF);
    s = fs_->Mutate();
    if (!s.ok()) return s;
    if (fs_->Due(FsOp::kTruncate)) return Fail(EIO);
    uint64_t now = data_->content.size();
    // Growth is charged like a write; shrinking always fits.
    if (!fs_->Fits(size > now ? size - now : 0)) return Fail(ENOSPC);
    data_->content.resize(size, '\0');
    return s;
  }

  Status Sync() override {
    std::lock_guard<std::mutex> l(fs_->mu);
    Status s = Alive();
    if (s.ok()) s = fs_->Mutate();
    if (!s.ok()) return s;
    if (fs_->Due(FsOp::kSync)) return Fail(EIO);
    // Makes the bytes durable but not the name. A newly created file also needs SyncDir of its
    // folder to survive Restart.
    data_->synced = data_->content;
    return s;
  }

  Status Close() override {
    // A second Close returns OK and does nothing, since Release cleared data_.
    if (!data_) return Status();
    Status s;
    {
      std::lock_guard<std::mutex> l(fs_->mu);
      s = Alive();
      // Close of a read-only handle is not counted as mutating. Any arranged kSync failure hits
      // Close too, and on success Close also copies content into synced.
      if (s.ok() && writable_) s = fs_->Mutate();
      if (s.ok() && fs_->Due(FsOp::kSync)) s = Fail(EIO);
      if (s.ok()) data_->synced = data_->content;
    }
    // Runs even when the sync failed, so the handle's lock is given back either way.
    Release();
    return s;
  }

 private:
  // The device error once the machine crashed or restarted under this file.
  Status Alive() {
    if (!data_) return Fail(EBADF);
    // Files opened before a Restart stay dead even after crashed is cleared.
    if (fs_->crashed || generation_ != fs_->generation) return Fail(EIO);
    return Status();
  }

  void Release() {
    if (!data_) return;
    std::lock_guard<std::mutex> l(fs_->mu);
    // After a restart the locks of the dead process are gone already.
    if (generation_ == fs_->generation) {
      // Restart already zeroed these counters through RollBack(true), so lowering them again would
      // leave them negative.
      if (share_ == Share::kShared) --data_->shared_locks;
      if (share_ == Share::kExclusive) data_->exclusive = false;
      --data_->open_count;
    }
    data_.reset();
  }

  std::shared_ptr<MemFileSystem::Impl> fs_;
  Node data_;
  bool writable_;
  Share share_;
  uint64_t generation_;
};

// A name starting with "." reads as hidden in List and GetAttributes whatever the hidden flag
// says.
bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

}  // namespace

MemFileSystem::MemFileSystem() : impl_(std::make_shared<Impl>()) {}
MemFileSystem::~MemFileSystem() = default;

std::vector<DirEntry> MemFileSystem::List(const std::string& folder, const std::string& mask,
                                          const ListOptions& options) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::vector<DirEntry> out;
  // A crashed machine lists nothing rather than failing.
  if (impl_->crashed) return out;
  Where w = impl_->Locate(folder);
  // A missing path, or a file given as the folder, gives the same empty list as an empty folder.
  if (!w.node) return out;
  if (!w.node->dir) return out;
  for (auto& kv : w.node->entries) {
    DirEntry e;
    e.name = kv.first;
    if (!MatchMask(e.name, mask)) continue;
    const Inode& n = *kv.second;
    e.is_dir = n.dir;
    e.hidden = n.hidden || IsHiddenName(e.name);
    e.read_only = n.read_only;
    e.size = n.dir ? 0 : n.content.size();
    if (e.is_dir && !options.include_dirs) continue;
    if (e.hidden && !options.include_hidden) continue;
    out.push_back(std::move(e));
  }
  // The map keeps byte order already; sorted as every List promises.
  return out;
}

bool MemFileSystem::Exists(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Queries on a crashed machine report nothing there until Restart.
  if (impl_->crashed) return false;
  Where w = impl_->Locate(path);
  return w.node != nullptr;
}

bool MemFileSystem::FileExists(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->crashed) return false;
  Where w = impl_->Locate(path);
  if (!w.node) return false;
  return !w.node->dir;
}

bool MemFileSystem::DirExists(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->crashed) return false;
  Where w = impl_->Locate(path);
  if (!w.node) return false;
  return w.node->dir;
}

bool MemFileSystem::FileSize(const std::string& path, uint64_t& size) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->crashed) return false;
  Where w = impl_->Locate(path);
  if (!w.node) return false;
  if (w.node->dir) return false;
  size = w.node->content.size();
  return true;
}

bool MemFileSystem::GetAttributes(const std::string& path, FileAttributes& attributes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->crashed) return false;
  Where w = impl_->Locate(path);
  if (!w.node) return false;
  attributes.read_only = w.node->read_only;
  attributes.hidden = w.node->hidden || IsHiddenName(w.name);
  return true;
}

bool MemFileSystem::SetAttributes(const std::string& path, const FileAttributes& attributes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Counted as a mutating operation, so it returns false once crashed.
  if (!impl_->Mutate().ok()) return false;
  Where w = impl_->Locate(path);
  if (!w.node) return false;
  // Hidden can be set only where the name is already hidden. For ".x" with the flag clear, asking
  // for hidden succeeds and leaves the flag clear.
  if (attributes.hidden && !w.node->hidden && !IsHiddenName(w.name)) return false;
  w.node->read_only = attributes.read_only;
  if (!attributes.hidden) w.node->hidden = false;
  return true;
}

Status MemFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Status s = impl_->Mutate();
  if (!s.ok()) return s;
  if (impl_->Due(FsOp::kRename)) return Fail(EIO);
  Where f = impl_->Locate(from);
  // "/" or "." as source has no parent and gives ENOENT.
  if (!f.node || !f.parent) return Fail(f.error ? f.error : ENOENT);
  Where t = impl_->Locate(to);
  // The target's folder must exist. "/" or "." as target has no parent and gives EEXIST.
  if (t.error || !t.parent) return Fail(t.error ? t.error : EEXIST);
  std::string name = t.name;
  // Locate matches case-insensitively, so a target spelt like the source in another case finds the
  // source itself. Renaming "a.txt" to "A.TXT" is allowed; any other existing target is refused.
  if (t.node) {
    // Only the case of the name changes: the entry takes the given spelling.
    if (t.node != f.node) return Fail(EEXIST);
    bool absolute = false;
    // Takes the last component as typed, since t.name holds the existing spelling.
    name = Split(to, absolute).back();
    if (name == f.name) return Fail(EEXIST);  // onto itself, as rename refuses
  }
  // chain lists the target's folders from the root down. Finding the moved node there would hang
  // the folder inside its own subtree.
  if (std::find(t.chain.begin(), t.chain.end(), f.node.get()) != t.chain.end())
    return Fail(EINVAL);  // a folder into itself
  Node moved = f.node;
  // Erase comes before insert, so a case-only rename drops the old spelling and adds the new one.
  f.parent->entries.erase(f.name);
  t.parent->entries[name] = moved;
  return Status();
}

// Unlike Rename, overwrites an existing target of the same kind: an empty folder, or a file not
// marked read-only. The replaced inode lives on only in open files.
Status MemFileSystem::Replace(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Status s = impl_->Mutate();
  if (!s.ok()) return s;
  if (impl_->Due(FsOp::kReplace)) return Fail(EIO);
  Where f = impl_->Locate(from);
  if (!f.node || !f.parent) return Fail(f.error ? f.error : ENOENT);
  Where t = impl_->Locate(to);
  if (t.error || !t.parent) return Fail(t.error ? t.error : ENOENT);
  // The same inode, even under a spelling in another case, returns OK with no change, so Replace
  // never changes only the case.
  if (t.node == f.node) return Status();
  if (Node dst = t.node) {
    if (dst->dir != f.node->dir) return Fail(dst->dir ? EISDIR : ENOTDIR);
    if (dst->dir && !dst->entries.empty()) return Fail(ENOTEMPTY);
    if (!dst->dir && dst->read_only) return Fail(EACCES);
  }
  if (std::find(t.chain.begin(), t.chain.end(), f.node.get()) != t.chain.end()) return Fail(EINVAL);
  Node moved = f.node;
  f.parent->entries.erase(f.name);
  // When the target exists, t.name is its existing spelling, so the entry keeps the target's case.
  t.parent->entries[t.name] = moved;
  return Status();
}

Status MemFileSystem::Erase(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Status s = impl_->Mutate();
  if (!s.ok()) return s;
  if (impl_->Due(FsOp::kErase)) return Fail(EIO);
  Where w = impl_->Locate(path);
  if (!w.node || !w.parent) return Fail(w.error ? w.error : ENOENT);
  // Folders cannot be removed through Erase.
  if (w.node->dir || w.node->read_only) return Fail(EACCES);
  w.parent->entries.erase(w.name);  // open handles keep the data, as unlink does
  return Status();
}

Status MemFileSystem::MakeDir(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Status s = impl_->Mutate();
  if (!s.ok()) return s;
  if (impl_->Due(FsOp::kMakeDir)) return Fail(EIO);
  Where w = impl_->Locate(path);
  if (w.error) return Fail(w.error);
  // "/" or "." have a node and fail here, so w.parent is set from here on.
  if (w.node) return Fail(EEXIST);
  w.parent->entries[w.name] = NewDir();
  return s;
}

Status MemFileSystem::SyncDir(const std::string& folder) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Status s = impl_->Mutate();
  if (!s.ok()) return s;
  if (impl_->Due(FsOp::kSyncDir)) return Fail(EIO);
  Where w = impl_->Locate(folder);
  if (!w.node) return Fail(w.error ? w.error : ENOENT);
  if (!w.node->dir) return Fail(ENOTDIR);
  // Only this folder's own entries become durable. Subfolders and file bytes need their own
  // SyncDir or Sync.
  w.node->durable = w.node->entries;
  return Status();
}

Status MemFileSystem::FreeSpace(const std::string& path, uint64_t& bytes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->crashed) return Fail(EIO);
  Where w = impl_->Locate(path);
  if (!w.node) return Fail(w.error ? w.error : ENOENT);
  // The order is: a SetFreeSpace value, else 1 << 40 when unlimited, else capacity minus used,
  // which is zero when usage exceeds a lowered capacity.
  if (impl_->free_set) bytes = impl_->free_space;
  else if (impl_->capacity == UINT64_MAX) bytes = uint64_t(1) << 40;
  else bytes = impl_->capacity - std::min(impl_->capacity, impl_->Used());
  return Status();
}

Status MemFileSystem::Open(const std::string& path, OpenMode mode, Share share,
                           std::unique_ptr<File>& file) {
  // The File the caller held may be closed by the assignment, which takes the mutex.
  std::unique_ptr<File> made;
  Status s = OpenLocked(path, mode, share, made);
  if (s.ok()) file = std::move(made);
  return s;
}

Status MemFileSystem::OpenLocked(const std::string& path, OpenMode mode, Share share,
                                 std::unique_ptr<File>& file) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // After a crash reads are refused but not counted. Every other mode counts as mutating, even
  // when it then fails.
  if (mode == OpenMode::kRead && impl_->crashed) return Fail(EIO);
  Status s = mode == OpenMode::kRead ? Status() : impl_->Mutate();
  if (!s.ok()) return s;
  if (impl_->Due(FsOp::kOpen)) return Fail(EIO);
  Where w = impl_->Locate(path);
  if (w.error) return Fail(w.error);
  Node n = w.node;
  // Folders cannot be opened as files, and neither can "/" or ".".
  if (n && n->dir) return Fail(EACCES);
  if (!w.parent) return Fail(EACCES);  // "/" or "."
  bool create = mode == OpenMode::kCreateNew || mode == OpenMode::kCreateTruncate;
  if (n && mode == OpenMode::kCreateNew) return Fail(EEXIST);
  if (!n && !create) return Fail(ENOENT);
  if (n && n->read_only && mode != OpenMode::kRead) return Fail(EACCES);
  Node data = n ? n : std::make_shared<Inode>();
  // kAny ignores all locks. kShared is refused while someone holds the file exclusively.
  // kExclusive is also refused while any shared lock is held. For a file held kShared, another
  // kShared open succeeds while a kExclusive one gets EWOULDBLOCK.
  if ((share != Share::kAny && data->exclusive) ||
      (share == Share::kExclusive && data->shared_locks > 0))
    return Fail(EWOULDBLOCK);
  // A new inode is named only after the lock checks pass, so a refused open leaves no file behind.
  if (!n) w.parent->entries[w.name] = data;
  // Leaves synced as it was, so a crash before Sync or Close brings the old bytes back.
  if (mode == OpenMode::kCreateTruncate) data->content.clear();
  if (share == Share::kShared) ++data->shared_locks;
  if (share == Share::kExclusive) data->exclusive = true;
  ++data->open_count;
  file.reset(new MemFile(impl_, data, mode != OpenMode::kRead, share));
  return Status();
}

void MemFileSystem::FailNth(FsOp op, int n) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // n of 1 fails the next call of op (see Due).
  impl_->fail_countdown[op] = n;
}

void MemFileSystem::SetCapacity(uint64_t bytes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Lowering the capacity below current use keeps the data; only later growth fails.
  impl_->capacity = bytes;
}

void MemFileSystem::SetFreeSpace(uint64_t bytes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->free_set = true;
  impl_->free_space = bytes;
}

void MemFileSystem::DropUnsyncedData() {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Names and bytes return to their durable state while open handles and locks remain valid.
  impl_->RollBack(false);
}

void MemFileSystem::CrashAtOp(uint64_t n) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // n counts from now: ops already done are added, and 0 cancels.
  impl_->crash_at = n == 0 ? 0 : impl_->ops + n;
}

void MemFileSystem::Crash() {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Nothing is rolled back yet, and Contents still shows the current bytes until Restart.
  impl_->crashed = true;
}

bool MemFileSystem::Crashed() {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->crashed;
}

uint64_t MemFileSystem::MutatingOps() {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->ops;
}

void MemFileSystem::Restart() {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Bumping generation kills every existing MemFile. Crash settings and failure countdowns start
  // fresh.
  impl_->RollBack(true);
  ++impl_->generation;
  impl_->crashed = false;
  impl_->crash_at = 0;
  impl_->ops = 0;
  impl_->fail_countdown.clear();
}

std::unique_ptr<MemFileSystem> MemFileSystem::DurableClone() {
  std::unique_ptr<MemFileSystem> out(new MemFileSystem);
  std::lock_guard<std::mutex> l(impl_->mu);
  // Maps each source inode to its copy so that shared inodes stay shared in the clone.
  std::map<const Inode*, Node> made;  // one copy per inode, as names may share one
  std::function<Node(const Node&)> copy = [&](const Node& from) {
    auto it = made.find(from.get());
    if (it != made.end()) return it->second;
    Node to = std::make_shared<Inode>();
    made[from.get()] = to;
    to->dir = from->dir;
    to->read_only = from->read_only;
    to->hidden = from->hidden;
    // Only synced bytes and durable entries are copied, so the clone looks as this machine would
    // after a crash. Its ops, crash and failure settings start fresh.
    to->content = to->synced = from->synced;
    for (auto& kv : from->durable) to->entries[kv.first] = copy(kv.second);
    to->durable = to->entries;
    return to;
  };
  out->impl_->root = copy(impl_->root);
  out->impl_->cwd = copy(impl_->cwd);
  out->impl_->capacity = impl_->capacity;
  out->impl_->free_set = impl_->free_set;
  out->impl_->free_space = impl_->free_space;
  return out;
}

void MemFileSystem::AddFile(const std::string& path, const std::string& content) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Where w = impl_->LocateExact(path, true);
  if (!w.parent) return;
  // An existing file inode is reused, so open MemFile objects see the new bytes. A folder at that
  // name is replaced by a new file.
  Node n = w.node && !w.node->dir ? w.node : std::make_shared<Inode>();
  n->content = content;
  n->synced = content;
  w.parent->entries[w.name] = n;
  // Making the name durable lets files added by a test survive Restart without Sync or SyncDir.
  w.parent->durable[w.name] = n;
}

void MemFileSystem::AddDir(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Where w = impl_->LocateExact(path, true);
  if (!w.parent) return;
  // An existing folder keeps its contents and is only marked durable.
  if (w.node && w.node->dir) {
    w.parent->durable[w.name] = w.node;
    return;
  }
  Node d = NewDir();
  w.parent->entries[w.name] = d;
  w.parent->durable[w.name] = d;
}

std::string MemFileSystem::Contents(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Where w = impl_->LocateExact(path, false);
  // Returns the current bytes, not the synced ones, by exact spelling. It works even on a crashed
  // machine.
  return w.node && !w.node->dir ? w.node->content : std::string();
}

void MemFileSystem::SetHidden(const std::string& path, bool hidden) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Where w = impl_->LocateExact(path, false);
  if (w.node) w.node->hidden = hidden;
}

void MemFileSystem::SetReadOnly(const std::string& path, bool read_only) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Where w = impl_->LocateExact(path, false);
  if (w.node) w.node->read_only = read_only;
}

int MemFileSystem::OpenCount(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Where w = impl_->LocateExact(path, false);
  // Counts open MemFile objects; Restart resets it to zero.
  return w.node && !w.node->dir ? w.node->open_count : 0;
}

}  // namespace tovin
