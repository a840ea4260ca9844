// What the other threads of this test process do with the stop signals, read from
// /proc/self/task: a worker must block SIGINT, SIGTERM and SIGHUP, so that they reach the
// thread that waits for the user.
#pragma once

#ifndef _WIN32
#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>

namespace tovin {
namespace testing_fixture {

struct ThreadScan {
  int others = 0;  // threads besides the caller
  int taking = 0;  // ... of them, those that would take a stop signal
};

inline ThreadScan ScanThreads() {
  ThreadScan scan;
#ifndef _WIN32  // Windows has no stop signals for a thread to take: nothing to find
  const std::string self = std::to_string(::syscall(SYS_gettid));
  DIR* d = ::opendir("/proc/self/task");
  while (dirent* e = d ? ::readdir(d) : nullptr) {
    const std::string tid = e->d_name;
    if (tid == "." || tid == ".." || tid == self) continue;
    std::ifstream status("/proc/self/task/" + tid + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigBlk:", 0) != 0) continue;
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      ++scan.others;
      for (int s : {SIGINT, SIGTERM, SIGHUP})
        if (!(mask & (1ull << (s - 1)))) {
          ++scan.taking;
          break;
        }
    }
  }
  if (d) ::closedir(d);
#endif
  return scan;
}

}  // namespace testing_fixture
}  // namespace tovin
