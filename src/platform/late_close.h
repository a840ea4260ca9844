// Closes the handles of removed files on a thread of its own. Closing the last handle of a
// removed file is what frees its blocks and its cached pages, and for a table of some
// hundred megabytes that takes tens of milliseconds: handed over, it overlaps whatever the
// caller does next. The name is gone before the handle is handed over, so nothing about
// what is on disk changes; only the free space lags until the close. A caller that needs
// that space waits for it (WaitLateCloses), as the POSIX file system does when a write
// finds the disk full; the free space it reports counts what the queued closes will free.
// Thread rule: any thread.
#pragma once

#include <cstdint>

namespace tovin {

// Takes fd over: it is closed on the closing thread, or here and now when no thread can
// be had. bytes: the space its file holds on device, freed by the close.
void CloseLater(int fd, uint64_t device, uint64_t bytes);

// The space on device that the handles handed over and not yet closed still hold.
uint64_t LateCloseBytes(uint64_t device);

// Returns once every handle handed over so far is closed. True when there was any to wait
// for (the space they held may now be free). The caller closes what is still queued
// itself rather than wait on the closing thread, which runs at the lowest priority.
bool WaitLateCloses();

// Test hook: while stalled, the closing thread takes nothing from the queue.
void StallLateClosesForTest(bool stall);

}  // namespace tovin
