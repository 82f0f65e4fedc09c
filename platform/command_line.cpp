/*
 * Answers the help and version options before a program does its real work. HelpOrVersion only
 * builds the text, and AnswerHelpOrVersion prints it; a returned value is the exit status, and no
 * value means the program should carry on.
 */
#include "platform/command_line.h"

#include <cstdio>

namespace orv {

std::string_view OrvVersion() { return ORV_VERSION; }

std::optional<int> HelpOrVersion(const std::vector<std::string_view>& args,
                                 std::string_view program, std::string_view usage,
                                 std::string& out) {
    // The first match wins, so "--version --help" prints the version.
    for (std::string_view arg : args) {
        if (arg == "--") break;  // what follows is not an option
        if (arg == "--help" || arg == "-h") {
            out = usage;
            if (!out.empty() && out.back() != '\n') out += '\n';
            return 0;
        }
        if (arg == "--version") {
            out.assign(program).append(" ").append(OrvVersion()).append("\n");
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program,
                                       std::string_view usage) {
    // Skips the program name; with argc 0 both ends are argv and the list is empty.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string out;
    const std::optional<int> status = HelpOrVersion(args, program, usage, out);
    if (status) std::fputs(out.c_str(), stdout);
    return status;
}

}  // namespace orv
