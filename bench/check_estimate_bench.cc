// The time estimate of "TovinUpd --check" against the real update, end to end through the
// programs: each round makes a fresh previous-release installation with tovin-mkinstall,
// asks "--check --json" for its estimate, runs the update ("--console AUTO") and times it.
//   check_estimate_bench [--records N] [--folders F] [--rounds R] [--dir D]
// Defaults: 1,000,000 timesheets in all over 2 folders, 3 rounds, $TMPDIR. Prints each
// round's estimate, real seconds and their ratio, then the median ratio; the estimate is
// meant to stay within 30% of the real run.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/bench_util.h"

namespace {

using tovin::bench::Now;

void Die(const std::string& what) { tovin::bench::Die("check_estimate_bench", what); }

int Shell(const std::string& command, std::string* output = nullptr) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    if (output) output->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  long records = 1000000, folders = 2, rounds = 3;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/check_estimate_bench." +
                    std::to_string(::getpid());
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--records") records = std::atol(argv[i + 1]);
    else if (a == "--folders") folders = std::atol(argv[i + 1]);
    else if (a == "--rounds") rounds = std::atol(argv[i + 1]);
    else if (a == "--dir") dir = argv[i + 1];
    else Die("unknown option " + a);
  }
  if (records < folders || folders < 1 || rounds < 1) Die("bad counts");
  const std::string env = "TOVIN_REGISTRY='" + dir + "/registry.reg' ";
  std::vector<double> ratios;
  std::printf("check_estimate_bench: %ld timesheets over %ld folders, %ld rounds\n", records,
              folders, rounds);
  for (long round = 1; round <= rounds; ++round) {
    Shell("rm -rf '" + dir + "'");
    std::string out;
    if (Shell(std::string(TOVIN_MKINSTALL) + " '" + dir + "' --folders " + std::to_string(folders) +
                  " --records " + std::to_string(records / folders) + " --seed " +
                  std::to_string(round) + " 2>&1",
              &out) != 0)
      Die("tovin-mkinstall failed: " + out);
    Shell("sync");
    out.clear();
    if (Shell(env + TOVIN_UPD + " --check --json", &out) != 0) Die("--check refused: " + out);
    const double estimate = nlohmann::json::parse(out).at("estimated_seconds").get<double>();
    const double start = Now();
    out.clear();
    const int code = Shell(env + TOVIN_UPD + " --console AUTO < /dev/null 2>&1", &out);
    const double real = Now() - start;
    if (code != 0) Die("the update ended with " + std::to_string(code) + ": " + out);
    ratios.push_back(estimate / real);
    std::printf("round %ld: estimate %.2f s, real %.2f s, estimate/real %.2f\n", round, estimate,
                real, estimate / real);
    std::fflush(stdout);
  }
  Shell("rm -rf '" + dir + "'");
  std::sort(ratios.begin(), ratios.end());
  size_t within = 0;
  for (double r : ratios) within += r >= 0.7 && r <= 1.3;
  std::printf("median estimate/real %.2f (min %.2f, max %.2f); %zu of %zu rounds within 30%%\n",
              ratios[ratios.size() / 2], ratios.front(), ratios.back(), within, ratios.size());
  return 0;
}
