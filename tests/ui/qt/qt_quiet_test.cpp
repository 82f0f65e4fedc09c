// The start's locale choice: the plain C locale gets a UTF-8 character type before Qt looks, so
// Qt has nothing to switch or warn about; a locale the user chose is left as it is.
#include "ui/qt/qt_quiet.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// What Qt's start sees: the character set of the environment's locale.
std::string CodesetAfterStart() {
    orv::QuietUncausedQtWarnings();
    std::setlocale(LC_ALL, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_ALL, "C");
    return codeset;
}

class StartLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        // A set XDG_RUNTIME_DIR keeps the message filter out of the way of the repeated calls.
        setenv("XDG_RUNTIME_DIR", "/tmp", 1);
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
    }
};

TEST_F(StartLocale, LangCGetsUtf8CharacterType) {
    setenv("LANG", "C", 1);
    EXPECT_EQ(CodesetAfterStart(), "UTF-8");
    EXPECT_STREQ(std::getenv("LANG"), "C");
}

TEST_F(StartLocale, LcAllPosixGetsUtf8CharacterType) {
    setenv("LC_ALL", "POSIX", 1);
    EXPECT_EQ(CodesetAfterStart(), "UTF-8");
}

TEST_F(StartLocale, NoLocaleAtAllGetsUtf8CharacterType) { EXPECT_EQ(CodesetAfterStart(), "UTF-8"); }

TEST_F(StartLocale, AChosenLocaleIsLeftAsItIs) {
    setenv("LANG", "xx_YY.ISO-8859-1", 1);
    orv::QuietUncausedQtWarnings();
    EXPECT_EQ(std::getenv("LC_CTYPE"), nullptr);
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
}

}  // namespace
