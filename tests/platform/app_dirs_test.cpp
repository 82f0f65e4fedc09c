#include "platform/app_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/command_line.h"
#include "platform/program_path.h"

namespace orv {
namespace {
namespace fs = std::filesystem;

struct DirsCase {
    const char* what;
    AppDirsInput in;
    AppDirs want;
};

TEST(AppDirs, TheRuleChoosesBesideTheProgramOnlyWithTheMarker) {
    const std::string bin = "/usr/bin";
    const std::string rel = "../lib/x86_64-linux-gnu/orv";
    const std::string filter = "/usr/bin/../lib/x86_64-linux-gnu/orv";
    const DirsCase cases[] = {
        {"build tree",
         {"/src/build/default/bin", true, "/cfg", "/st", "/home/u", rel},
         {true, "/src/build/default/bin", "/src/build/default/bin", "/src/build/default/bin",
          "/src/build/default/bin"}},
        {"installed, XDG folders set",
         {bin, false, "/cfg", "/st", "/home/u", rel},
         {false, bin, filter, "/cfg/orv", "/st/orv"}},
        {"installed, XDG folders unset",
         {bin, false, "", "", "/home/u", rel},
         {false, bin, filter, "/home/u/.config/orv", "/home/u/.local/state/orv"}},
        {"relative XDG values are ignored",
         {bin, false, "cfg", "st", "/home/u", rel},
         {false, bin, filter, "/home/u/.config/orv", "/home/u/.local/state/orv"}},
        {"no home folder: nothing to write to",
         {bin, false, "", "", "", rel},
         {false, bin, filter, "", ""}},
        {"unknown program path: no files at all",
         {"", true, "/cfg", "/st", "/home/u", rel},
         {false, "", "", "", ""}},
    };
    for (const DirsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const AppDirs got = ChooseAppDirs(c.in);
        EXPECT_EQ(got.besideProgram, c.want.besideProgram);
        EXPECT_EQ(got.programDir, c.want.programDir);
        EXPECT_EQ(got.filterDir, c.want.filterDir);
        EXPECT_EQ(got.configDir, c.want.configDir);
        EXPECT_EQ(got.stateDir, c.want.stateDir);
    }
}

TEST(AppDirs, InstalledFilterFolderIsRelativeToTheProgram) {
    const std::string rel(InstalledFilterRelDir());
    ASSERT_FALSE(rel.empty());
    EXPECT_NE(rel.front(), '/');
    EXPECT_EQ(rel.rfind("../", 0), 0u) << rel;
    EXPECT_EQ(fs::path(rel).filename(), "orv");
}

// The test program's folder holds no marker, so it runs as an installed program would.
TEST(AppDirs, InstalledProgramCreatesItsPerUserFoldersPrivately) {
    const fs::path root = fs::temp_directory_path() / ("orv-appdirs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    const AppDirs dirs = CurrentAppDirs();
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");

    EXPECT_FALSE(dirs.besideProgram);
    EXPECT_EQ(dirs.programDir, ProgramDir());
    EXPECT_EQ(dirs.filterDir, ProgramDir() + "/" + std::string(InstalledFilterRelDir()));
    EXPECT_EQ(dirs.configDir, (root / "config" / "orv").string());
    EXPECT_EQ(dirs.stateDir, (root / "state" / "orv").string());
    for (const fs::path& dir : {root / "config", root / "config" / "orv", root / "state" / "orv"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    fs::remove_all(root);
}

TEST(CommandLine, HelpAndVersionAreAnsweredAndOtherArgumentsLeftAlone) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<int> status;
        std::string out;
    };
    const std::string version = "tool " + std::string(OrvVersion()) + "\n";
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{"--com", "3"}, std::nullopt, ""},
        {{"--help"}, 0, "usage: tool\n"},
        {{"--com", "3", "-h"}, 0, "usage: tool\n"},
        {{"--version"}, 0, version},
        {{"--version", "--help"}, 0, version},
        {{"--", "--help"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(HelpOrVersion(c.args, "tool", "usage: tool", out), c.status);
        EXPECT_EQ(out, c.out);
    }
    EXPECT_FALSE(OrvVersion().empty());
}

}  // namespace
}  // namespace orv
