// Closes the handles of removed files on a thread of its own. Closing the last handle of a
// removed file is what frees its blocks and its cached pages, and for a table of some
// hundred megabytes that takes tens of milliseconds (on Linux, and under Wine a good part
// of a second's tenth): handed over, it overlaps whatever the caller does next. The name is
// gone before the handle is handed over, so nothing about what is on disk changes; only
// the free space lags until the close. A caller that needs that space waits for it
// (WaitLateCloses), as the file systems do when a write finds the disk full; the free space
// they report counts what the queued closes will free.
// The handle is the platform's own: a file descriptor on POSIX (late_close_posix.cc), a
// HANDLE on Windows (late_close_win32.cc).
// Thread rule: any thread.
#pragma once

#include <cstdint>

namespace tovin {

using LateHandle = intptr_t;

// Takes handle over: it is closed on the closing thread, or here and now when no thread
// can be had. volume: the device (POSIX) or volume serial number (Windows) whose space
// bytes of it hold, freed by the close.
void CloseLater(LateHandle handle, uint64_t volume, uint64_t bytes);

// The space on volume that the handles handed over and not yet closed still hold.
uint64_t LateCloseBytes(uint64_t volume);

// Returns once every handle handed over so far is closed. True when there was any to wait
// for (the space they held may now be free). The caller closes what is still queued
// itself rather than wait on the closing thread, which runs at the lowest priority.
bool WaitLateCloses();

// Test hook: while stalled, the closing thread takes nothing from the queue.
void StallLateClosesForTest(bool stall);

// The platform's part (late_close_posix.cc, late_close_win32.cc).
namespace late_close {
void CloseNow(LateHandle handle);
// Called on the closing thread when it starts: lowers its priority to the bottom.
void LowerThisThread();
// Raises the closing thread (for the close it is in) to normal priority; false when the
// system does not let us. Lower undoes it; both from any thread, after LowerThisThread.
bool RaiseClosingThread();
void LowerClosingThread();
}  // namespace late_close

}  // namespace tovin
