#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_io.h"
#include "platform/program_path.h"
#include "platform/texts.h"
#include "platform/win32_api.h"
#include "platform/win32_language.h"

namespace orv {
namespace {

// The tests run with LC_ALL=C.UTF-8, for which Wine reports an en-US UI language: English is
// chosen and the catalogue beside the program is read, or the texts stay as written.
TEST(Win32Language, AnEnglishUiReadsTheCatalogueBesideTheProgram) {
    if ((::GetUserDefaultUILanguage() & 0x3FF) == 0x04) GTEST_SKIP() << "a Chinese UI language";
    const std::string path = ProgramDir() + "\\" + kEnglishCatalogueFile;
    struct Case {
        const char* file;  // nullptr: none there
        bool used;
        const char* shown;
        const char* why;
    };
    const Case cases[] = {
        {"orv-texts 1\n打开\tOpen\n", true, "Open", ""},
        {"orv-texts 1\n打开 Open\n", false, "打开", "line 2: not one tab"},
        {"", false, "打开", "line 1"},
        {nullptr, false, "打开", "cannot be opened"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(FsPath(path));
        if (c.file) std::ofstream(FsPath(path), std::ios::binary) << c.file;
        std::string error;
        EXPECT_EQ(UseLanguageOfUser(&error), c.used) << (c.file ? c.file : "no file");
        EXPECT_STREQ(Tr("打开"), c.shown);
        EXPECT_EQ(TextsTranslated(), c.used);
        if (!c.used) {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
    std::filesystem::remove(FsPath(path));
    UseTextCatalogue(nullptr);
}

}  // namespace
}  // namespace orv
