#pragma once
// The command-line tools' arguments and standard output, alike on every system: arguments as
// UTF-8 (on Windows taken from the wide command line, so file names in any script arrive whole)
// and output bytes written as they are (no "\n" to "\r\n" on Windows, and a console that shows
// UTF-8 text).
#include <string>
#include <vector>

namespace orv {

// Call first thing in main.
void PrepareConsole();
// main's arguments, the program name first, as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace orv
