// What both benchmarks measure with: the clock, peak memory, the plain copy they are held
// against, and the median and fastest of repeated rounds (the disks and the host here vary
// from run to run, so each figure is taken several times, interleaved).
#pragma once

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace tovin {
namespace bench {

inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double PeakMb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS m{};
  m.cb = sizeof m;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m)) return 0;
  return m.PeakWorkingSetSize / (1024.0 * 1024.0);
#else
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
#endif
}

// Processor time of this process so far, user and system, in seconds.
inline double ProcessSeconds() {
#ifdef _WIN32
  FILETIME created, ended, system, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &system, &user)) return 0;
  auto seconds = [](const FILETIME& t) {
    return ((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(user) + seconds(system);
#else
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
#endif
}

// Processor time of this process so far, its user and its system (kernel) part, in seconds.
inline void CpuSeconds(double& user, double& system) {
#ifdef _WIN32
  FILETIME created, ended, kernel, usr;
  user = system = 0;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &usr)) return;
  auto seconds = [](const FILETIME& t) {
    return ((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  user = seconds(usr);
  system = seconds(kernel);
#else
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  user = u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6;
  system = u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
#endif
}

inline unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// The host's load averages over 1, 5 and 15 minutes ("/proc/loadavg"), as text; under Wine
// the Linux host's, through drive Z:. Empty where nobody reports them.
inline std::string LoadAverages() {
  FILE* f = fopen(
#ifdef _WIN32
      "Z:\\proc\\loadavg",
#else
      "/proc/loadavg",
#endif
      "r");
  if (!f) return "";
  double a = 0, b = 0, c = 0;
  const int got = fscanf(f, "%lf %lf %lf", &a, &b, &c);
  fclose(f);
  if (got != 3) return "";
  char buf[64];
  snprintf(buf, sizeof buf, "%.2f %.2f %.2f", a, b, c);
  return buf;
}

[[noreturn]] inline void Die(const char* bench, const std::string& what) {
  fprintf(stderr, "%s: %s\n", bench, what.c_str());
  exit(1);
}

// The file's bytes into a new file in 1 MB pieces, synced: what a user's copy costs.
inline Status PlainCopy(const std::string& from, const std::string& to) {
  FileSystem& fs = *FileSystem::Default();
  std::unique_ptr<File> in, out;
  Status s = fs.Open(from, OpenMode::kRead, Share::kAny, in);
  if (s.ok()) s = fs.Open(to, OpenMode::kCreateTruncate, Share::kAny, out);
  std::vector<char> buf(1 << 20);
  for (uint64_t at = 0; s.ok();) {
    size_t got = 0;
    s = in->Read(at, buf.size(), buf.data(), got);
    if (!s.ok() || got == 0) break;
    s = out->Write(at, buf.data(), got);
    at += got;
  }
  return s.ok() ? out->Close() : s;
}

// Starts a timed piece from a quiet disk and, as far as can be arranged, with memory the
// system can hand out at once. The virtual machines we measure on give freed memory back to
// their host, and the first touch of such a page costs some microseconds; touching and
// freeing the bytes the piece will write just before it lets each piece begin on memory
// taken back. The host may still take some of it again meanwhile, which is why the fastest
// rounds are printed beside the medians.
inline void Settle(uint64_t writes_bytes) {
#ifdef _WIN32
  // Windows has no fork: the bytes are touched in this process (its peak memory is not
  // printed by the benchmarks built there), in pieces, as many as its address space holds.
  const uint64_t n = writes_bytes + writes_bytes / 4;
  constexpr size_t kPiece = 64u << 20;
  std::vector<void*> pieces;
  for (uint64_t done = 0; done < n; done += kPiece) {
    void* p = VirtualAlloc(nullptr, kPiece, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) break;
    for (size_t at = 0; at < kPiece; at += 4096) static_cast<volatile char*>(p)[at] = 0;
    pieces.push_back(p);
  }
  for (void* p : pieces) VirtualFree(p, 0, MEM_RELEASE);
#else
  sync();
  // In a child, so that the figures of peak memory stay our own.
  const pid_t child = fork();
  if (child == 0) {
    const size_t n = size_t(writes_bytes + writes_bytes / 4);
    if (n)
      mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
#endif
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline std::string Spread(const std::vector<double>& v) {
  if (v.empty()) return "";
  char buf[64];
  snprintf(buf, sizeof buf, "(%.3f .. %.3f)", *std::min_element(v.begin(), v.end()),
           *std::max_element(v.begin(), v.end()));
  return buf;
}

inline double Fastest(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// "1.23 (medians), 1.10 (fastest of each)": the disk and the host only ever add time, so
// the fastest rounds are the steadiest view of what the programs themselves cost.
inline std::string Ratio(const std::vector<double>& a, const std::vector<double>& b) {
  char buf[80];
  snprintf(buf, sizeof buf, "%5.2f (medians), %.2f (fastest of each)", Median(a) / Median(b),
           Fastest(a) / Fastest(b));
  return buf;
}

// The number of rounds: TOVIN_BENCH_ROUNDS, else 5.
inline int Rounds(int fallback = 5) {
  const char* r = getenv("TOVIN_BENCH_ROUNDS");
  int n = r ? atoi(r) : fallback;
  return n < 1 ? 1 : n;
}

// Processor time the host has taken from this virtual machine so far ("steal" in
// /proc/stat), in seconds of all its processors together; 0 where nobody reports it. A
// busy host slows every round unevenly, so the figures say how busy it was.
inline double StolenSeconds() {
#ifdef _WIN32
  return 0;
#else
  FILE* f = fopen("/proc/stat", "r");
  if (!f) return 0;
  unsigned long long v[8] = {};
  const int got = fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                         &v[3], &v[4], &v[5], &v[6], &v[7]);
  fclose(f);
  const long hz = sysconf(_SC_CLK_TCK);
  return got == 8 && hz > 0 ? double(v[7]) / double(hz) : 0;
#endif
}

}  // namespace bench
}  // namespace tovin
