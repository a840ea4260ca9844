// Text at the edges of a command-line tool: the words it is given and what it writes for a
// reader. Inside, the tools work in UTF-8 on every system (their JSON is UTF-8, and table
// text crosses into it through shared/json_text.h); these functions are the only places
// where a system's own encodings meet it.
//   POSIX: arguments, terminals and files carry UTF-8 (the locale's), so text passes as it is.
//   Windows: what a user types reaches a program as UTF-16, whatever the console's code
//   page; a program's 8-bit text (its argv, file names, the messages of the "A" calls) is in
//   the ANSI code page (1252 in the West); a console shows 8-bit text in its output code page
//   (437 or 850 unless chcp changed it). Our installations' data is code page 1252.
// Thread rule: any thread; the writes to one stream are not interleaved with each other.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tovin {

// The program's arguments as UTF-8, argv[0] first. Windows: from the wide command line, so a
// letter arrives as typed (argv holds it in the ANSI code page, with a look-alike in place of
// a letter that code page lacks).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// A system's 8-bit text (a file name, a system message) as UTF-8, and back. POSIX: as is.
// Windows: the ANSI code page. Utf8ToNative is false, naming the first character the code
// page lacks (or the text as not UTF-8), when the text has no 8-bit form there.
std::string NativeToUtf8(const std::string& native);
bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& message);

// Writes UTF-8 text for a reader to out (standard output or error) and flushes it; false
// when the write fails. POSIX: as is. Windows: a console is written in UTF-16
// (WriteConsoleW), so the text shows as written whatever its code page; a file or a pipe
// gets the console's output code page, as cmd's own commands write, or the ANSI code page
// when the program has no console; a character the code page lacks becomes "?".
bool WriteText(std::FILE* out, const std::string& utf8);

// Writes UTF-8 data (JSON lines) to out. To a console as WriteText; to a file or a pipe as it
// is, since JSON is UTF-8 whoever reads it and a dump must read back the same.
bool WriteData(std::FILE* out, const std::string& utf8);

}  // namespace tovin
