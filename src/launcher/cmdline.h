// The launcher's command line: split Windows-style, joined again for the main program.
// Linux hands a program its arguments already split, so the process command line is
// rebuilt once from argv (SetProcessCommandLine) in the form Windows would have given.
#pragma once

#include <string>
#include <vector>

namespace tovin {

// Quotes each argument that needs it so that KW_CmdLineSplit gives it back unchanged
// (blank and empty arguments excepted, which the split drops).
std::string WindowsCommandLine(const std::vector<std::string>& argv);

void SetProcessCommandLine(const std::string& command_line);
const std::string& ProcessCommandLine();

// Splits at blanks and tabs outside double quotes, with the backslash rules of Windows;
// blank and empty arguments are dropped. cmd_line empty: the process command line.
// with_program false drops the first element (the program path).
std::vector<std::string> KW_CmdLineSplit(const std::string& cmd_line, bool with_program);

// The arguments of the process command line joined by single spaces, quotes not restored.
std::string KW_CmdLineParameterString();

// How the started program receives an unquoted parameter text: split at every blank.
std::vector<std::string> SplitAtBlanks(const std::string& parameters);

}  // namespace tovin
