#pragma once
// Where the running program lives: settings files and the filter library sit beside it.
#include <string>

namespace orv {

// Absolute path of the running executable (from /proc/self/exe); empty when unknown.
std::string ProgramPath();
// Its folder, without a trailing slash; empty when unknown.
std::string ProgramDir();

}  // namespace orv
