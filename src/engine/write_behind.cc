#include "engine/write_behind.h"

#include <system_error>

#include "platform/threads.h"

namespace tovin {
namespace engine {

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<WorkLock> lock(mu_);
    stop_ = true;
  }
  cv_.NotifyAll();
  writer_.reset();  // waits for Run to end
}

namespace {
// How far behind the last write the cache is dropped, and in what steps: far enough that
// the writing out started then is mostly done (what is still being written stays cached;
// nothing waits for it), near enough that the run keeps reusing the same few megabytes of
// memory. Memory the system has not handed out for a while can cost far more to touch
// than to reuse (measured on virtual machines: the run's system time fell by a third
// from a lag of 32 MB to one of 4 MB).
constexpr uint64_t kDropLag = 4u << 20, kDropStep = 1u << 20;
}  // namespace

Status WriteBehind::WriteNow() {
  Status s = file_.Write(offset_, buffer_.data(), n_);
  // Written out while the table goes on, so a commit after a long run does not wait long.
  if (s.ok()) file_.StartWriteback(offset_, n_);
  return s;
}

void WriteBehind::Advance() {
  if (offset_ != written_to_) cached_from_ = offset_;  // a new run begins here
  written_to_ = offset_ + n_;
}

bool WriteBehind::ClaimDrop(uint64_t& from, uint64_t& to) {
  if (written_to_ < cached_from_ + kDropLag + kDropStep) return false;
  from = cached_from_;
  to = cached_from_ = written_to_ - kDropLag;
  return true;
}

void WriteBehind::Drop(std::unique_lock<WorkLock>& lock, uint64_t from, uint64_t to) {
  lock.unlock();
  Status s = file_.DropWritten(from, to - from);
  lock.lock();
  if (!s.ok() && broken_.ok()) broken_ = std::move(s);
}

void WriteBehind::Run() {
  std::unique_lock<WorkLock> lock(mu_);
  while (true) {
    cv_.Wait(lock, [this] { return queued_ || stop_; });
    if (!queued_) return;  // stopping with nothing handed over
    queued_ = false;
    // The owner leaves buffer_ alone while busy_, so the write needs no lock.
    lock.unlock();
    Status s = WriteNow();
    lock.lock();
    const bool ok = s.ok();
    failed_ = std::move(s);
    uint64_t from, to;
    if (ok) Advance();
    // An owner already waiting would only wait longer: it drops on its next hand-over.
    if (ok && !owner_waiting_ && ClaimDrop(from, to)) Drop(lock, from, to);
    busy_ = false;
    cv_.NotifyAll();
  }
}

Status WriteBehind::Wait() {
  std::unique_lock<WorkLock> lock(mu_);
  owner_waiting_ = busy_;
  cv_.Wait(lock, [this] { return !busy_; });
  owner_waiting_ = false;
  if (!broken_.ok()) return broken_;
  if (failed_.ok()) return Status();
  // The thread is idle and takes nothing until the next Submit: the retry is ours.
  failed_ = WriteNow();
  if (failed_.ok()) Advance();
  return failed_;
}

Status WriteBehind::Submit(uint64_t offset, std::vector<char>& buffer, size_t n) {
  {
    // Rather than only wait for a busy writer, the owner lets go of what was written well
    // back.
    std::unique_lock<WorkLock> lock(mu_);
    uint64_t from, to;
    if (busy_ && ClaimDrop(from, to)) Drop(lock, from, to);
  }
  Status s = Wait();
  if (!s.ok()) return s;
  std::unique_lock<WorkLock> lock(mu_);
  buffer_.swap(buffer);
  offset_ = offset;
  n_ = n;
  queued_ = busy_ = true;
  if (!writer_) {
    try {
      writer_ = RunOnWorker([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the bytes are written here and now, as without a writer.
      queued_ = busy_ = false;
      s = WriteNow();
      if (s.ok()) Advance();
      else buffer_.swap(buffer);  // back to the owner, who keeps them as unwritten
      return s;
    }
  }
  lock.unlock();
  cv_.NotifyAll();
  return s;
}

}  // namespace engine
}  // namespace tovin
