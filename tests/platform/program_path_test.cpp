// The program's own name, for message box captions: a renamed copy says its own name.
#include "platform/program_path.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ProgramPath, NameIsTheFileNameWithoutExe) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/usr/bin/kestrow", "kestrow"},
        {"/home/u/bin/kestrow-copy", "kestrow-copy"},
        {"/opt/orv/Kestrow.EXE", "Kestrow"},
        {"/opt/orv/kestrow-2.0", "kestrow-2.0"},
        {"kestrow.exe", "kestrow"},
        {"/x/.exe", ".exe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramNameOf(c.path), c.name) << c.path;
}

TEST(ProgramName, OfTheRunningProgramIsItsFileName) {
    EXPECT_EQ(ProgramName("fallback"), "platform_test");
}

}  // namespace
}  // namespace orv
