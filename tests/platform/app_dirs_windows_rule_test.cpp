// The Windows rule of where settings go: plain logic, so it is checked on every system.
#include <gtest/gtest.h>

#include "platform/app_dirs.h"

namespace orv {
namespace {

TEST(WindowsAppDirs, BesideTheProgramWithTheMarkerElseInAppData) {
    const std::string bin = "C:\\Program Files\\orv";
    const std::string appData = "C:\\Users\\u\\AppData\\Roaming";
    struct Case {
        const char* what;
        std::string programDir;
        bool marker;
        std::string appData;
        AppDirs want;
    } cases[] = {
        {"unpacked folder",
         "D:\\tools\\orv",
         true,
         appData,
         {true, "D:\\tools\\orv", "D:\\tools\\orv", "D:\\tools\\orv", "D:\\tools\\orv"}},
        {"installed", bin, false, appData, {false, bin, bin, appData + "\\orv", appData + "\\orv"}},
        {"installed, network profile",
         bin,
         false,
         "\\\\srv\\home\\u",
         {false, bin, bin, "\\\\srv\\home\\u\\orv", "\\\\srv\\home\\u\\orv"}},
        {"a relative folder would follow the current folder",
         bin,
         false,
         "Roaming",
         {false, bin, bin, "", ""}},
        {"no application data folder", bin, false, "", {false, bin, bin, "", ""}},
        {"unknown program path: no files at all", "", true, appData, {false, "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppDirs got = ChooseWindowsAppDirs(c.programDir, c.marker, c.appData);
        EXPECT_EQ(got.besideProgram, c.want.besideProgram);
        EXPECT_EQ(got.programDir, c.want.programDir);
        EXPECT_EQ(got.filterDir, c.want.filterDir);
        EXPECT_EQ(got.configDir, c.want.configDir);
        EXPECT_EQ(got.stateDir, c.want.stateDir);
    }
}

TEST(WindowsAppDirs, AbsolutePaths) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {{"C:\\x", true}, {"c:/x", true},  {"\\\\srv\\share", true}, {"C:x", false},
                 {"\\x", false},  {"x\\y", false}, {"/usr/bin", false},      {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsAbsoluteWindowsPath(c.path), c.absolute) << c.path;
}

}  // namespace
}  // namespace orv
