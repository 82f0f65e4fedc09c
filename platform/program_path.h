#pragma once
// Where the running program lives: settings files and the filter library sit beside it.
#include <string>

namespace orv {

// Absolute path of the running executable (from /proc/self/exe); empty when unknown.
std::string ProgramPath();
// Its folder, without a trailing slash; empty when unknown.
std::string ProgramDir();
// The program file's name without a Windows ".exe" ("zintra" for /usr/bin/zintra and for
// C:\bin\zintra.exe): the caption of the program's message boxes, so a renamed copy says its
// own name. fallback when the path is unknown.
std::string ProgramName(const std::string& fallback);
// The same for a given path; any thread.
std::string ProgramNameOf(const std::string& path);

}  // namespace orv
