#pragma once
// A windowed program started from a console answers --help and --version there: its standard
// output goes to the parent's console unless it was redirected (a pipe or a file).
namespace orv {

void UseParentConsole();

}  // namespace orv
