// Writes a table's full record windows on a thread of its own while the table fills the
// next one, so that moving the bytes into the system's file cache overlaps the work of a
// long append run instead of following it. One write is in flight at a time. A write that
// fails is kept and retried by the next Wait or Submit, so nothing handed over is lost
// while the table is open. Behind a run of contiguous writes it lets the system drop from
// its cache what was written well back (and is on disk by then), so a long run recycles a
// little memory rather than filling the cache with the whole table; an owner that would
// only wait for the writer does that dropping itself meanwhile. Owned by the Table whose
// file it writes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/threads.h"

namespace tovin {
namespace engine {

// Thread rule: Submit and Wait belong to the owner's thread; between a Submit and the next
// Wait the owner must not touch the file (the writer does). The file's DropWritten may be
// called by both threads at once, on different ranges. The file must outlive this.
class WriteBehind {
 public:
  explicit WriteBehind(File& file) : file_(file) {}
  // Waits for the write in flight; its result is dropped (call Wait before to have it).
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Waits as Wait does, then hands over the first n bytes of buffer to be written at
  // offset: buffer is swapped with the writer's spare, whose contents are stale. The
  // failure, and buffer untouched, when an earlier write still cannot be made.
  Status Submit(uint64_t offset, std::vector<char>& buffer, size_t n);
  // Returns once nothing is in flight: ok when every byte handed over is written (a write
  // that failed is tried once more here), else the failure, whichever thread met it.
  Status Wait();

 private:
  void Run();
  Status WriteNow();  // the held bytes, then their writeback started
  void Advance();     // with mu_ held, after WriteNow: the held bytes count as written
  // With mu_ held: takes over the written range well behind the last write, to be dropped
  // by the caller; false when there is not enough of it yet.
  bool ClaimDrop(uint64_t& from, uint64_t& to);
  // Drops a claimed range, with mu_ held on entry and exit but not meanwhile; a failure
  // breaks the writer.
  void Drop(std::unique_lock<WorkLock>& lock, uint64_t from, uint64_t to);

  File& file_;
  // Handed over a window at a time: the platform's cheapest lock and signal.
  WorkLock mu_;
  WorkSignal cv_;
  std::unique_ptr<WorkerTask> writer_;  // Run, from the first Submit on, on a kept worker
  // Guarded by mu_. buffer_ holds the bytes in flight (or failed), else the spare.
  std::vector<char> buffer_;
  uint64_t offset_ = 0;
  size_t n_ = 0;
  bool queued_ = false;  // handed over, the thread has not taken it yet
  bool busy_ = false;    // queued or being written
  Status failed_;        // why the bytes in buffer_ could not be written
  bool stop_ = false;
  bool owner_waiting_ = false;  // the owner is blocked in Wait for the write in flight
  // A failed writing out of bytes already written: they cannot be handed over again, so
  // every later Wait and Submit fails with it. Guarded by mu_.
  Status broken_;
  // The contiguous written range whose cache has not been dropped (or claimed) yet.
  // Guarded by mu_.
  uint64_t cached_from_ = 0, written_to_ = 0;
};

}  // namespace engine
}  // namespace tovin
