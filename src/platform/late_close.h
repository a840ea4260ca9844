// Closes the handles of removed files on a thread of its own. Closing the last handle of a
// removed file is what frees its blocks and its cached pages, and for a table of some
// hundred megabytes that takes tens of milliseconds: handed over, it overlaps whatever the
// caller does next. The name is gone before the handle is handed over, so nothing about
// what is on disk changes; only the free space lags until the close. A caller that needs
// that space waits for it (WaitLateCloses), as the POSIX file system does before it reads
// the free space and when a write finds the disk full.
// Thread rule: any thread.
#pragma once

namespace tovin {

// Takes fd over: it is closed on the closing thread, or here and now when no thread can
// be had.
void CloseLater(int fd);

// Returns once every handle handed over so far is closed. True when there was any to wait
// for (the space they held may now be free).
bool WaitLateCloses();

}  // namespace tovin
