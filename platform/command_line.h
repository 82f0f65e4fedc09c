#pragma once
// --help and --version, which every program of ours answers before it starts anything else, so
// that both work on a terminal without a display and never open a port.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The version of the whole package (the build's project version).
std::string_view OrvVersion();

// When args (the arguments after the program name) hold --help or -h, out gets usage; when they
// hold --version, out gets "<program> <version>" and a line end. Either gives exit status 0;
// any other arguments give nullopt and leave out alone.
std::optional<int> HelpOrVersion(const std::vector<std::string_view>& args,
                                 std::string_view program, std::string_view usage,
                                 std::string& out);

// HelpOrVersion over main's arguments, printing to stdout.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program,
                                       std::string_view usage);

}  // namespace orv
