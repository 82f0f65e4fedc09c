// The program's own name, for message box captions: a renamed copy says its own name.
#include "platform/program_path.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ProgramName, IsTheFileNameWithoutAWindowsExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/usr/bin/zintra", "zintra"},
        {"/home/me/bin/zintra-test", "zintra-test"},
        {"/opt/orv/zintra-2.1", "zintra-2.1"},
        {"C:\\Orv\\Zintra.EXE", "Zintra"},
        {"zintra.exe", "zintra"},
        {"/tmp/.exe", ".exe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramNameOf(c.path), c.name) << c.path;
}

TEST(ProgramName, OfTheRunningProgramIsItsFileName) {
    EXPECT_EQ(ProgramName("fallback"), "platform_test");
}

}  // namespace
}  // namespace orv
