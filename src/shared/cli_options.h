// One way to read a command line for every program of the project: a table of options read
// with getopt_long. "--help" prints the usage on standard output and ends the program with 0;
// an unknown option, or one without its value, is named on standard error and ends it with 2.
// Operands (words without a leading "-") are kept in their order.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tovin {

struct CliOption {
  const char* name;        // the long name without "--"
  const char* value_name;  // null for a flag; else the value's name in the usage ("FILE")
  const char* help;        // one line for the usage
};

struct CliUsage {
  const char* program;   // "TovinUpd"
  const char* synopsis;  // lines after "Usage: ", each starting with the program's name
  const char* epilogue;  // printed after the options; may be null
  // Options only before the first operand; the words from there on are all operands (the
  // operands of a command word, or expressions that may begin with "-").
  bool options_first = false;
};

struct CliArgs {
  std::map<std::string, std::string> options;  // given options; a flag's value is ""
  std::vector<std::string> operands;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Value(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  }
};

// Reads argv by the table (plus "--help"); "--" ends the options. Returns -1 when the program goes
// on with args filled; otherwise the exit code to end with, after the usage or the error was
// printed. A value-taking option given twice keeps the last value.
int ParseCommandLine(int argc, char** argv, const CliUsage& usage,
                     const std::vector<CliOption>& options, CliArgs& args);

// The same, with what it would print (the usage, or the error and its hint) handed back in
// text instead: for a program that may have nowhere to print it (a windowed program started
// from a shortcut, which shows it in a message box).
int ParseCommandLine(int argc, char** argv, const CliUsage& usage,
                     const std::vector<CliOption>& options, CliArgs& args, std::string& text);

// The usage text as "--help" prints it.
std::string UsageText(const CliUsage& usage, const std::vector<CliOption>& options);

// Reads a whole decimal number in [minimum, maximum]; false for anything else.
bool ParseCount(const std::string& text, long minimum, long maximum, long& value);

}  // namespace tovin
