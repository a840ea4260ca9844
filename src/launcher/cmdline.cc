/*
 * Converts between an argument list and one Windows-style command line. WindowsCommandLine quotes
 * arguments so that KW_CmdLineSplit splits them back; the process command line lives in a
 * function-local static set by SetProcessCommandLine, which KW_CmdLineSplit reads when given an
 * empty line and KW_CmdLineParameterString reads always.
 */
#include "launcher/cmdline.h"

namespace tovin {
namespace {

std::string& StoredCommandLine() {
  static std::string line;
  return line;
}

bool IsBlankOnly(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (i) line += ' ';
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
      line += a;  // backslashes are literal when no quote follows them
      continue;
    }
    line += '"';
    // backslashes counts the run not yet written; before a quote the run is doubled plus one, so
    // a\"b becomes "a\\\"b".
    size_t backslashes = 0;
    for (char c : a) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') backslashes = backslashes * 2 + 1;
      line.append(backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');  // doubled so the closing quote stays a quote
    line += '"';
  }
  return line;
}

void SetProcessCommandLine(const std::string& command_line) { StoredCommandLine() = command_line; }

const std::string& ProcessCommandLine() { return StoredCommandLine(); }

std::vector<std::string> KW_CmdLineSplit(const std::string& cmd_line, bool with_program) {
  const std::string& line = cmd_line.empty() ? ProcessCommandLine() : cmd_line;
  std::vector<std::string> list;
  std::string current;
  size_t n = 0;
  bool in_quotes = false;
  // n counts pending backslashes: before a quote n/2 of them are kept and an odd n makes the quote
  // literal, so \\\" gives one backslash and a quote, while an even n toggles quoting. Before any
  // other character all n are kept.
  for (char c : line) {
    if (c == '\\') {
      ++n;
    } else if (c == '"') {
      current.append(n / 2, '\\');
      if (n % 2) current += '"';
      else in_quotes = !in_quotes;
      n = 0;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      current.append(n, '\\');
      // Empty and blank-only tokens are dropped, so a quoted empty argument "" yields nothing.
      if (!IsBlankOnly(current)) list.push_back(current);
      current.clear();
      n = 0;
    } else {
      current.append(n, '\\');
      current += c;
      n = 0;
    }
  }
  current.append(n, '\\');
  if (!IsBlankOnly(current)) list.push_back(current);
  if (!list.empty() && !with_program) list.erase(list.begin());
  return list;
}

std::string KW_CmdLineParameterString() {
  std::string joined;
  for (const std::string& a : KW_CmdLineSplit(ProcessCommandLine(), false)) {
    if (!joined.empty()) joined += ' ';
    joined += a;
  }
  return joined;
}

std::vector<std::string> SplitAtBlanks(const std::string& parameters) {
  std::vector<std::string> args;
  size_t at = 0;
  while (at < parameters.size()) {
    size_t end = parameters.find_first_of(" \t", at);
    if (end == std::string::npos) end = parameters.size();
    // end > at skips the empty piece between two adjacent blanks.
    if (end > at) args.push_back(parameters.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

}  // namespace tovin
