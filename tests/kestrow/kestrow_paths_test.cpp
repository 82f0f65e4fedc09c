/*
 * Checks how KestrowPaths::For turns the folders picked by ChooseAppDirs into file paths. One
 * AppDirsInput is altered step by step, so later cases keep what earlier ones left in it.
 */
#include <gtest/gtest.h>

#include "kestrow/kestrow_settings.h"
#include "platform/app_dirs.h"

namespace orv {
namespace {

// Both layouts of the rule in platform/app_dirs.h, as kestrow and kestrow-headless name their
// files.
TEST(KestrowPaths, BuildTreeKeepsEverythingBesideTheProgramInstalledUsesTheUsersFolders) {
    AppDirsInput in{"/src/build/default/bin", true, "/home/u/.config", "", "/home/u", "../lib/orv"};
    const KestrowPaths tree = KestrowPaths::For(ChooseAppDirs(in), "kestrow-headless");
    EXPECT_EQ(tree.dir, "/src/build/default/bin");
    EXPECT_EQ(tree.iniPath, "/src/build/default/bin/kestrow.ini");
    // Of the four paths, this one takes the name passed to For; iniPath is kestrow.ini under
    // either name.
    EXPECT_EQ(tree.paramsPath, "/src/build/default/bin/kestrow-headless.ini");
    EXPECT_EQ(tree.debugPath, "/src/build/default/bin/KestrowDlg.txt");

    in.programDir = "/usr/bin";
    in.hasMarker = false;
    const KestrowPaths installed = KestrowPaths::For(ChooseAppDirs(in), "kestrow");
    // The relative folder is joined to programDir as it stands, with the ".." left in.
    EXPECT_EQ(installed.dir, "/usr/bin/../lib/orv");
    EXPECT_EQ(installed.iniPath, "/home/u/.config/orv/kestrow.ini");
    EXPECT_EQ(installed.paramsPath, "/home/u/.config/orv/kestrow.ini");
    EXPECT_EQ(installed.debugPath, "/home/u/.local/state/orv/KestrowDlg.txt");

    // dir needs no home, so it stays filled while the three per-user paths come out empty.
    in.home.clear();
    in.xdgConfigHome.clear();
    const KestrowPaths homeless = KestrowPaths::For(ChooseAppDirs(in), "kestrow");
    EXPECT_EQ(homeless.dir, "/usr/bin/../lib/orv");
    EXPECT_TRUE(homeless.iniPath.empty());
    EXPECT_TRUE(homeless.paramsPath.empty());
    EXPECT_TRUE(homeless.debugPath.empty());
}

}  // namespace
}  // namespace orv
