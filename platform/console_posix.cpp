/*
 * Copies main's arguments byte for byte and leaves the output streams alone.
 */
#include "platform/console.h"

namespace orv {

void PrepareConsole() {}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace orv
