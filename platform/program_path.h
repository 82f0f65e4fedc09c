#pragma once
// Where the running program lives: settings files and the filter library sit beside it.
#include <string>

namespace orv {

// Absolute path of the running executable (from /proc/self/exe); empty when unknown.
std::string ProgramPath();
// Its folder, without a trailing slash; empty when unknown.
std::string ProgramDir();
// The running program file's name without its extension, for message-box captions, so that a
// renamed copy says its own name; empty when unknown.
std::string ProgramName();
// The file name of path without its ".exe" extension (any case), the only extension a program
// file has; other dots belong to the name ("kestrow-2.0" stays as it is).
std::string ProgramNameOf(const std::string& path);

}  // namespace orv
