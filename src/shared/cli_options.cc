/*
 * Builds a getopt_long table from the caller's CliOption list plus a built-in "--help", reads argv
 * into a CliArgs map and an operand list, and renders the usage text. The printing overload
 * delegates to the text-returning one and only picks the stream: standard output for help (code
 * 0), standard error for errors (code 2). ParseCount is a separate range check for whole decimal
 * numbers.
 */
#include "shared/cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovin {

std::string UsageText(const CliUsage& usage, const std::vector<CliOption>& options) {
  std::string out = "Usage: ";
  // A newline followed by more synopsis text gets seven spaces, the width of "Usage: ", so later
  // lines line up under the first.
  for (const char* p = usage.synopsis; *p; ++p) {
    out += *p;
    if (*p == '\n' && p[1]) out += "       ";
  }
  if (out.back() != '\n') out += '\n';
  std::vector<std::pair<std::string, std::string>> rows;
  size_t width = 0;
  for (const CliOption& o : options) {
    std::string left = std::string("--") + o.name;
    if (o.value_name) left += std::string(" ") + o.value_name;
    width = std::max(width, left.size());
    rows.emplace_back(left, o.help);
  }
  rows.emplace_back("--help", "show this text and exit");
  // The floor of 6 is the length of "--help"; each help text starts two spaces past the widest
  // left column, e.g. widest "--file FILE" (11) puts help at column 15.
  width = std::max<size_t>(width, 6);
  out += "\nOptions:\n";
  for (const auto& r : rows) {
    out += "  " + r.first + std::string(width + 2 - r.first.size(), ' ') + r.second + "\n";
  }
  if (usage.epilogue && *usage.epilogue) {
    out += "\n";
    out += usage.epilogue;
    if (out.back() != '\n') out += '\n';
  }
  return out;
}

int ParseCommandLine(int argc, char** argv, const CliUsage& usage,
                     const std::vector<CliOption>& options, CliArgs& args) {
  std::string text;
  const int code = ParseCommandLine(argc, argv, usage, options, args, text);
  if (code >= 0) std::fputs(text.c_str(), code == 0 ? stdout : stderr);
  return code;
}

int ParseCommandLine(int argc, char** argv, const CliUsage& usage,
                     const std::vector<CliOption>& options, CliArgs& args, std::string& text) {
  text.clear();
  std::vector<option> table;
  for (const CliOption& o : options)
    table.push_back({o.name, o.value_name ? required_argument : no_argument, nullptr, 0});
  table.push_back({"help", no_argument, nullptr, 0});
  table.push_back({nullptr, 0, nullptr, 0});

  args = CliArgs();
  opterr = 0;  // our own messages name the option
  optind = 0;  // glibc: start afresh, so a process (or a test) may parse more than once
  for (;;) {
    int index = -1;
    // A leading "+" makes getopt_long stop at the first operand when options_first is set.
    int c = getopt_long(argc, argv, usage.options_first ? "+" : "", table.data(), &index);
    if (c == -1) break;
    if (c == '?' || c == ':') {
      const char* word = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
      std::string given = word;
      // The name is cut between "--" and any "=", so "--file=x" looks up "file"; with no "=" find
      // gives npos and the rest of the word is kept.
      if (given.rfind("--", 0) == 0) given = given.substr(2, given.find('=') - 2);
      const option* known = nullptr;
      for (const option& o : table)
        if (o.name && given == o.name) known = &o;
      const std::string program = usage.program;
      if (known && known->has_arg == no_argument)
        text = program + ": option '--" + given + "' takes no value\n";
      else if (known) text = program + ": option '--" + given + "' needs a value\n";
      else if (optopt > 0)
        text = program + ": unknown option '-" + static_cast<char>(optopt) + "'\n";
      else text = program + ": unknown option '" + word + "'\n";
      text += "Try '" + program + " --help' for more information.\n";
      return 2;
    }
    const std::string name = table[index].name;
    if (name == "help") {
      text = UsageText(usage, options);
      return 0;
    }
    args.options[name] = optarg ? optarg : "";
  }
  // Everything from optind on is an operand, kept in order.
  for (int i = optind; i < argc; ++i) args.operands.push_back(argv[i]);
  return -1;
}

bool ParseCount(const std::string& text, long minimum, long maximum, long& value) {
  // Digits only, so signs and blanks that strtol would accept are refused; at most 18 digits keeps
  // the value below 10^18.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (errno != 0 || v < minimum || v > maximum) return false;
  value = v;
  return true;
}

}  // namespace tovin
