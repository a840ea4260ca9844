// The width of the terminal a stream writes to, for text that is folded to fit it. Output
// to a pipe or a file is not folded at all: grep and copy-paste need whole lines.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tovin {

// The columns of the terminal out writes to; 0 when out is not a terminal. A terminal that
// does not say its width counts as 80 columns.
size_t TerminalColumns(FILE* out);
// Whether stream is a terminal (on Windows: a console, not just any character device).
bool IsTerminal(FILE* stream);

}  // namespace tovin
