// The in-memory file system. A file's bytes and its lock state live in a Data block shared
// by its name and its open File objects, so a rename keeps both, as an inode does. Names are
// kept twice: as they are now and as they were at the last SyncDir of their folder, which
// is what a power cut goes back to.
#include "platform/memfs.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

namespace tovin {

namespace {

struct Data {
  std::string content;
  std::string synced;  // content as of the last sync
  int shared_locks = 0;
  bool exclusive = false;
  int open_count = 0;
};

struct Node {
  bool dir = false;
  bool read_only = false;
  bool hidden = false;  // set by a test; a name starting with "." is hidden anyway
  std::shared_ptr<Data> data;  // files only
};

// "a//b/" -> "a/b", "./a" -> "a", "/" stays; "" and "." are the current folder.
std::string Normalize(const std::string& path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (!part.empty() && part != ".") {
      if (!out.empty() || absolute) out += '/';
      out += part;
    }
    i = j + 1;
  }
  if (absolute && out.empty()) return "/";
  return out;
}

std::string Parent(const std::string& norm) {
  size_t slash = norm.find_last_of('/');
  if (slash == std::string::npos) return norm == "/" ? "/" : "";
  if (slash == 0) return norm == "/" ? "/" : "/";
  return norm.substr(0, slash);
}

std::string Base(const std::string& norm) {
  size_t slash = norm.find_last_of('/');
  return slash == std::string::npos ? norm : norm.substr(slash + 1);
}

bool Fail(int error, std::string& message) {
  message = OsErrorText(error);
  return false;
}

}  // namespace

struct MemFileSystem::Impl {
  std::mutex mu;
  std::map<std::string, Node> nodes;    // now
  std::map<std::string, Node> durable;  // as of the last SyncDir of each folder
  std::map<FsOp, int> fail_countdown;
  uint64_t capacity = UINT64_MAX;
  bool free_set = false;
  uint64_t free_space = 0;

  // True when the arranged failure of op is due now.
  bool Due(FsOp op) {
    auto it = fail_countdown.find(op);
    if (it == fail_countdown.end() || it->second <= 0) return false;
    return --it->second == 0;
  }

  bool IsDir(const std::string& norm) {
    if (norm.empty() || norm == "/") return true;
    auto it = nodes.find(norm);
    return it != nodes.end() && it->second.dir;
  }

  Node* Find(const std::string& norm) {
    auto it = nodes.find(norm);
    return it == nodes.end() ? nullptr : &it->second;
  }

  uint64_t Used() {
    uint64_t used = 0;
    std::set<Data*> seen;
    for (auto& kv : nodes)
      if (kv.second.data && seen.insert(kv.second.data.get()).second)
        used += kv.second.data->content.size();
    return used;
  }

  bool HasChildren(const std::string& norm) {
    for (auto& kv : nodes)
      if (kv.first != norm && Parent(kv.first) == norm) return true;
    return false;
  }

  // Moves from and everything below it to to.
  void Move(const std::string& from, const std::string& to) {
    std::vector<std::pair<std::string, Node>> moved;
    for (auto it = nodes.begin(); it != nodes.end();) {
      const std::string& name = it->first;
      if (name == from || (name.size() > from.size() && name.compare(0, from.size(), from) == 0 &&
                           name[from.size()] == '/')) {
        moved.emplace_back(to + name.substr(from.size()), it->second);
        it = nodes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& m : moved) nodes[m.first] = m.second;
  }

  void MakeParents(const std::string& norm, bool synced) {
    std::string parent = Parent(norm);
    if (parent.empty() || parent == "/" || parent == norm) return;
    MakeParents(parent, synced);
    Node& n = nodes[parent];
    n.dir = true;
    n.data.reset();
    if (synced) durable[parent] = n;
  }
};

namespace {

class MemFile : public File {
 public:
  MemFile(std::shared_ptr<MemFileSystem::Impl> fs, std::shared_ptr<Data> data, bool writable,
          Share share)
      : fs_(std::move(fs)), data_(std::move(data)), writable_(writable), share_(share) {}

  ~MemFile() override { Release(); }

  bool Read(uint64_t offset, size_t n, char* buf, size_t& got, std::string& message) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    if (!data_) return Fail(EBADF, message);
    const std::string& c = data_->content;
    if (offset >= c.size()) {
      got = 0;
      return true;
    }
    got = std::min<uint64_t>(n, c.size() - offset);
    std::copy(c.begin() + offset, c.begin() + offset + got, buf);
    return true;
  }

  bool Write(uint64_t offset, const char* data, size_t n, std::string& message) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    if (!data_ || !writable_) return Fail(EBADF, message);
    if (fs_->Due(FsOp::kWrite)) return Fail(EIO, message);
    std::string& c = data_->content;
    uint64_t end = offset + n;
    uint64_t grow = end > c.size() ? end - c.size() : 0;
    if (grow && fs_->Used() + grow > fs_->capacity) return Fail(ENOSPC, message);
    if (end > c.size()) c.resize(end, '\0');
    std::copy(data, data + n, c.begin() + offset);
    return true;
  }

  bool Size(uint64_t& size, std::string& message) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    if (!data_) return Fail(EBADF, message);
    size = data_->content.size();
    return true;
  }

  bool Truncate(uint64_t size, std::string& message) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    if (!data_ || !writable_) return Fail(EBADF, message);
    if (fs_->Due(FsOp::kTruncate)) return Fail(EIO, message);
    uint64_t now = data_->content.size();
    if (size > now && fs_->Used() + (size - now) > fs_->capacity) return Fail(ENOSPC, message);
    data_->content.resize(size, '\0');
    return true;
  }

  bool Sync(std::string& message) override {
    std::lock_guard<std::mutex> l(fs_->mu);
    if (!data_) return Fail(EBADF, message);
    if (fs_->Due(FsOp::kSync)) return Fail(EIO, message);
    data_->synced = data_->content;
    return true;
  }

  bool Close(std::string& message) override {
    if (!data_) return true;
    bool ok = true;
    {
      std::lock_guard<std::mutex> l(fs_->mu);
      if (fs_->Due(FsOp::kSync))
        ok = Fail(EIO, message);
      else
        data_->synced = data_->content;
    }
    Release();
    return ok;
  }

 private:
  void Release() {
    if (!data_) return;
    std::lock_guard<std::mutex> l(fs_->mu);
    if (share_ == Share::kShared) --data_->shared_locks;
    if (share_ == Share::kExclusive) data_->exclusive = false;
    --data_->open_count;
    data_.reset();
  }

  std::shared_ptr<MemFileSystem::Impl> fs_;
  std::shared_ptr<Data> data_;
  bool writable_;
  Share share_;
};

}  // namespace

MemFileSystem::MemFileSystem() : impl_(std::make_shared<Impl>()) {}
MemFileSystem::~MemFileSystem() = default;

std::vector<DirEntry> MemFileSystem::List(const std::string& folder, const std::string& mask,
                                          const ListOptions& options) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::vector<DirEntry> out;
  std::string dir = Normalize(folder);
  if (!impl_->IsDir(dir)) return out;
  for (auto& kv : impl_->nodes) {
    if (kv.first == dir || Parent(kv.first) != dir) continue;
    DirEntry e;
    e.name = Base(kv.first);
    if (!MatchMask(e.name, mask)) continue;
    e.is_dir = kv.second.dir;
    e.hidden = kv.second.hidden || e.name[0] == '.';
    e.read_only = kv.second.read_only;
    e.size = kv.second.data ? kv.second.data->content.size() : 0;
    if (e.is_dir && !options.include_dirs) continue;
    if (e.hidden && !options.include_hidden) continue;
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

bool MemFileSystem::Exists(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string n = Normalize(path);
  return impl_->IsDir(n) || impl_->Find(n);
}

bool MemFileSystem::FileExists(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Node* n = impl_->Find(Normalize(path));
  return n && !n->dir;
}

bool MemFileSystem::DirExists(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->IsDir(Normalize(path));
}

bool MemFileSystem::FileSize(const std::string& path, uint64_t& size) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Node* n = impl_->Find(Normalize(path));
  if (!n || n->dir) return false;
  size = n->data->content.size();
  return true;
}

bool MemFileSystem::GetAttributes(const std::string& path, FileAttributes& attributes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string norm = Normalize(path);
  Node* n = impl_->Find(norm);
  if (!n) return false;
  attributes.read_only = n->read_only;
  attributes.hidden = n->hidden || Base(norm)[0] == '.';
  return true;
}

bool MemFileSystem::SetAttributes(const std::string& path, const FileAttributes& attributes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string norm = Normalize(path);
  Node* n = impl_->Find(norm);
  if (!n) return false;
  if (attributes.hidden && !n->hidden && Base(norm)[0] != '.') return false;
  n->read_only = attributes.read_only;
  if (!attributes.hidden) n->hidden = false;
  return true;
}

bool MemFileSystem::Rename(const std::string& from, const std::string& to, std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->Due(FsOp::kRename)) return Fail(EIO, message);
  std::string f = Normalize(from), t = Normalize(to);
  if (!impl_->Find(f)) return Fail(ENOENT, message);
  if (impl_->Find(t) || impl_->IsDir(t)) return Fail(EEXIST, message);
  if (!impl_->IsDir(Parent(t))) return Fail(ENOENT, message);
  if (t.compare(0, f.size() + 1, f + "/") == 0) return Fail(EINVAL, message);
  impl_->Move(f, t);
  return true;
}

bool MemFileSystem::Replace(const std::string& from, const std::string& to,
                            std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->Due(FsOp::kReplace)) return Fail(EIO, message);
  std::string f = Normalize(from), t = Normalize(to);
  Node* src = impl_->Find(f);
  if (!src) return Fail(ENOENT, message);
  if (!impl_->IsDir(Parent(t))) return Fail(ENOENT, message);
  if (f == t) return true;
  if (Node* dst = impl_->Find(t)) {
    if (dst->dir != src->dir) return Fail(dst->dir ? EISDIR : ENOTDIR, message);
    if (dst->dir && impl_->HasChildren(t)) return Fail(ENOTEMPTY, message);
    if (!dst->dir && dst->read_only) return Fail(EACCES, message);
    impl_->nodes.erase(t);
  }
  impl_->Move(f, t);
  return true;
}

bool MemFileSystem::Erase(const std::string& path, std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->Due(FsOp::kErase)) return Fail(EIO, message);
  std::string norm = Normalize(path);
  Node* n = impl_->Find(norm);
  if (!n) return Fail(ENOENT, message);
  if (n->dir || n->read_only) return Fail(EACCES, message);
  impl_->nodes.erase(norm);  // open handles keep the data, as unlink does
  return true;
}

bool MemFileSystem::MakeDir(const std::string& path, int& os_error, std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string norm = Normalize(path);
  int error = 0;
  if (impl_->Due(FsOp::kMakeDir))
    error = EIO;
  else if (impl_->IsDir(norm) || impl_->Find(norm))
    error = EEXIST;
  else if (!impl_->IsDir(Parent(norm)))
    error = impl_->Find(Parent(norm)) ? ENOTDIR : ENOENT;
  if (error) {
    os_error = error;
    return Fail(error, message);
  }
  impl_->nodes[norm].dir = true;
  return true;
}

bool MemFileSystem::SyncDir(const std::string& folder, std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->Due(FsOp::kSyncDir)) return Fail(EIO, message);
  std::string dir = Normalize(folder);
  if (!impl_->IsDir(dir)) return Fail(ENOENT, message);
  for (auto it = impl_->durable.begin(); it != impl_->durable.end();) {
    if (it->first != dir && Parent(it->first) == dir && !impl_->Find(it->first))
      it = impl_->durable.erase(it);
    else
      ++it;
  }
  for (auto& kv : impl_->nodes)
    if (kv.first != dir && Parent(kv.first) == dir) impl_->durable[kv.first] = kv.second;
  return true;
}

bool MemFileSystem::FreeSpace(const std::string& path, uint64_t& bytes, std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string norm = Normalize(path);
  if (!impl_->IsDir(norm) && !impl_->Find(norm)) return Fail(ENOENT, message);
  if (impl_->free_set)
    bytes = impl_->free_space;
  else if (impl_->capacity == UINT64_MAX)
    bytes = uint64_t(1) << 40;
  else
    bytes = impl_->capacity - std::min(impl_->capacity, impl_->Used());
  return true;
}

bool MemFileSystem::Open(const std::string& path, OpenMode mode, Share share,
                         std::unique_ptr<File>& file, std::string& message) {
  // The File the caller held may be closed by the assignment, which takes the mutex.
  std::unique_ptr<File> made;
  if (!OpenLocked(path, mode, share, made, message)) return false;
  file = std::move(made);
  return true;
}

bool MemFileSystem::OpenLocked(const std::string& path, OpenMode mode, Share share,
                               std::unique_ptr<File>& file, std::string& message) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->Due(FsOp::kOpen)) return Fail(EIO, message);
  std::string norm = Normalize(path);
  Node* n = impl_->Find(norm);
  if (n && n->dir) return Fail(EACCES, message);
  if (!n && impl_->IsDir(norm)) return Fail(EACCES, message);
  bool create = mode == OpenMode::kCreateNew || mode == OpenMode::kCreateTruncate;
  if (n && mode == OpenMode::kCreateNew) return Fail(EEXIST, message);
  if (!n && !create) return Fail(ENOENT, message);
  if (n && n->read_only && mode != OpenMode::kRead) return Fail(EACCES, message);
  if (!n) {
    std::string parent = Parent(norm);
    if (!impl_->IsDir(parent)) return Fail(impl_->Find(parent) ? ENOTDIR : ENOENT, message);
  }
  std::shared_ptr<Data> data = n ? n->data : std::make_shared<Data>();
  if ((share != Share::kAny && data->exclusive) ||
      (share == Share::kExclusive && data->shared_locks > 0))
    return Fail(EWOULDBLOCK, message);
  if (!n) {
    Node& created = impl_->nodes[norm];
    created.data = data;
  }
  if (mode == OpenMode::kCreateTruncate) data->content.clear();
  if (share == Share::kShared) ++data->shared_locks;
  if (share == Share::kExclusive) data->exclusive = true;
  ++data->open_count;
  file.reset(new MemFile(impl_, data, mode != OpenMode::kRead, share));
  return true;
}

void MemFileSystem::FailNth(FsOp op, int n) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->fail_countdown[op] = n;
}

void MemFileSystem::SetCapacity(uint64_t bytes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->capacity = bytes;
}

void MemFileSystem::SetFreeSpace(uint64_t bytes) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->free_set = true;
  impl_->free_space = bytes;
}

void MemFileSystem::DropUnsyncedData() {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->nodes = impl_->durable;
  std::set<Data*> seen;
  for (auto& kv : impl_->nodes)
    if (kv.second.data && seen.insert(kv.second.data.get()).second)
      kv.second.data->content = kv.second.data->synced;
}

void MemFileSystem::AddFile(const std::string& path, const std::string& content) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string norm = Normalize(path);
  impl_->MakeParents(norm, true);
  Node& n = impl_->nodes[norm];
  n.dir = false;
  if (!n.data) n.data = std::make_shared<Data>();
  n.data->content = content;
  n.data->synced = content;
  impl_->durable[norm] = n;
}

void MemFileSystem::AddDir(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::string norm = Normalize(path);
  if (norm.empty() || norm == "/") return;
  impl_->MakeParents(norm, true);
  Node& n = impl_->nodes[norm];
  n.dir = true;
  n.data.reset();
  impl_->durable[norm] = n;
}

std::string MemFileSystem::Contents(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Node* n = impl_->Find(Normalize(path));
  return n && n->data ? n->data->content : std::string();
}

void MemFileSystem::SetHidden(const std::string& path, bool hidden) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (Node* n = impl_->Find(Normalize(path))) n->hidden = hidden;
}

void MemFileSystem::SetReadOnly(const std::string& path, bool read_only) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (Node* n = impl_->Find(Normalize(path))) n->read_only = read_only;
}

int MemFileSystem::OpenCount(const std::string& path) {
  std::lock_guard<std::mutex> l(impl_->mu);
  Node* n = impl_->Find(Normalize(path));
  return n && n->data ? n->data->open_count : 0;
}

}  // namespace tovin
