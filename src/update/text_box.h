// Where the update program's words go when nobody reads its standard streams. On Windows
// TovinUpd.exe is a windowed program: started from a shortcut or the Run box it has no
// console (AttachStartingConsole finds none), and its standard output and error lead
// nowhere, so what it would print there (its help, a command line it cannot use) is shown
// in a message box instead. On Linux a program started from a desktop writes to the
// session's log, and a terminal is where its users look.
#pragma once

#include <string>

namespace tovin {

// True when standard output and standard error both lead somewhere: a console, a file or a
// pipe. POSIX: always.
bool StandardStreamsReachSomeone();

// Shows text in a message box titled title, with the error icon when error (else the
// information icon), and returns when it is closed; false, showing nothing, where no user
// could see it (a service or a task without a desktop of its own, whose box would wait
// forever). POSIX: false.
bool ShowTextBox(const std::string& title, const std::string& text, bool error);

}  // namespace tovin
