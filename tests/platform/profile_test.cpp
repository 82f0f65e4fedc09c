/*
 * Checks reading and writing of settings files made of [section] headers and key=value lines. The
 * fixture gives a test its own folder and a path to app.ini, which does not exist until Write or
 * the code under test creates it. Expected files are compared byte for byte, line endings
 * included. Two ways to read a number are covered: a lenient one that takes the leading digits,
 * and a strict one that accepts only a whole number in range and otherwise falls back to the
 * default.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace orv {
namespace {

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("orv-profile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "app.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps \r\n and \n as given. The stream is a temporary that closes at the end of
    // the statement, so the text is in the file before anything reads it.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
    // Nothing has been written yet, so this covers the missing file.
    EXPECT_EQ(GetPrivateProfileInt("Com", "port", 3, path_), 3);
    Write("[Com]\nport=5\n");
    EXPECT_EQ(GetPrivateProfileInt("dev", "port", 7, path_), 7);
    EXPECT_EQ(GetPrivateProfileInt("Com", "baud", 9600, path_), 9600);
}

TEST_F(ProfileTest, SectionsAndKeysAreCaseInsensitive) {
    // The port in [other] comes first and must not be picked up. The wanted line has blanks around
    // key and value and a carriage return at its end.
    Write("[other]\nport=1\n[COM]\r\n  Port = 12 \r\n");
    EXPECT_EQ(GetPrivateProfileInt("com", "PORT", 0, path_), 12);
}

// Reading stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
// Values wrap to 32 bits: 4294967295 is 2^32 - 1 and becomes -1.
TEST(ProfileParse, SignDigitsAndPrefixesLikeThePlatform) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},   {"  -7", -7}, {"+9", 9},          {"12abc", 12}, {"abc", 0},
        {"0x1F", 31}, {"0b101", 5}, {"4294967295", -1}, {"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

// An empty optional tells "not a number" apart from a real 0. Both ends of the int range are
// accepted, and one step beyond either is refused, not wrapped.
TEST(ProfileParse, WholeNumbersOnlyWhenEveryCharacterBelongsToThem) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"42", 42},
        {"  -7 ", -7},
        {"+9", 9},
        {"0x1F", 31},
        {"-2147483648", -2147483648LL},
        {"2147483647", 2147483647},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"4294967295", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseWholeProfileInt(c.text), c.value) << c.text;
}

TEST_F(ProfileTest, SettingOutsideItsRangeOrNotANumberGivesTheDefault) {
    Write("[Com]\nport=15\nbaud=16\nnum=-1\nbig=4294967299\nword=two\nempty=\n");
    // The limits are inclusive: 15 passes as the upper one, while 16 in the next line gives the
    // default 2.
    EXPECT_EQ(GetProfileIntInRange("Com", "port", 2, 0, 15, path_), 15);
    EXPECT_EQ(GetProfileIntInRange("Com", "baud", 2, 0, 15, path_), 2);
    EXPECT_EQ(GetProfileIntInRange("Com", "num", 2, 0, 15, path_), 2);
    EXPECT_EQ(GetProfileIntInRange("Com", "big", 2, 0, 15, path_), 2)
        << "2^32 + 3 must not wrap to 3";
    EXPECT_EQ(GetProfileIntInRange("Com", "word", 2, 0, 15, path_), 2);
    EXPECT_EQ(GetProfileIntInRange("Com", "empty", 2, 0, 15, path_), 2);
    EXPECT_EQ(GetProfileIntInRange("Com", "missing", 2, 0, 15, path_), 2);
}

TEST_F(ProfileTest, EmptyValueGivesTheDefault) {
    // The key exists but has no value, which must count as missing and not as 0.
    Write("[Main]\nCommPort=\n");
    EXPECT_EQ(GetPrivateProfileInt("Main", "CommPort", 4, path_), 4);
}

TEST_F(ProfileTest, WriteCreatesTheFileAndSection) {
    ASSERT_TRUE(WritePrivateProfileString("Main", "CommPort", "4", path_));
    EXPECT_EQ(Read(), "[Main]\nCommPort=4\n");
    EXPECT_EQ(GetPrivateProfileInt("Main", "CommPort", 0, path_), 4);
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLine) {
    // The file uses \r\n, and added lines must follow suit. A replaced line takes the caller's
    // spelling of the key (BAUD), while the section header keeps its own (Com). A new key goes to
    // the end of its section, a new section to the end of the file.
    Write("; settings\r\n[Com]\r\nport=3\r\nbaud=9600\r\n\r\n[dev]\r\nnum=0\r\n");
    ASSERT_TRUE(WritePrivateProfileString("com", "BAUD", "115200", path_));
    ASSERT_TRUE(WritePrivateProfileString("dev", "kind", "1", path_));
    ASSERT_TRUE(WritePrivateProfileString("New", "x", "-1", path_));
    EXPECT_EQ(Read(),
              "; settings\r\n[Com]\r\nport=3\r\nBAUD=115200\r\n\r\n[dev]\r\nnum=0\r\nkind=1\r\n"
              "[New]\r\nx=-1\r\n");
}

// A settings file is small: reads stop at 64 KiB, so a huge file cannot hold up a start that reads
// many settings; a write still keeps every line.
TEST_F(ProfileTest, HugeFileIsReadOnlyAsFarAsASettingsFileReachesAndKeptWholeByAWrite) {
    const std::string junk(200, 'j');
    // One setting sits at the very top, within reach of a read; the other follows about 4 MiB of
    // comment lines, far past the limit.
    std::string text = "[Main]\nnear=7\n";
    while (text.size() < 64 * 1024 - 100) text += "; " + junk + "\n";
    while (text.size() < 4 * 1024 * 1024) text += "; " + junk + "\n";
    text += "[Far]\nbeyond=9\n";
    Write(text);
    EXPECT_EQ(GetPrivateProfileInt("Main", "near", 0, path_), 7);
    EXPECT_EQ(GetProfileIntInRange("Main", "near", 0, 0, 10, path_), 7);
    // The key is in the file, but the read stops before it, so the default -1 comes back.
    EXPECT_EQ(GetPrivateProfileInt("Far", "beyond", -1, path_), -1);
    EXPECT_EQ(GetProfileIntInRange("Far", "beyond", -1, 0, 10, path_), -1);
    ASSERT_TRUE(WritePrivateProfileString("Main", "near", "5", path_));
    const std::string after = Read();
    // The new value 5 is as long as the old 7, so an unchanged size shows that no line was lost or
    // added.
    EXPECT_EQ(after.size(), text.size());
    EXPECT_NE(after.find("[Far]\nbeyond=9\n"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileInt("Main", "near", 0, path_), 5);
}

TEST_F(ProfileTest, WriteIntoUnwritableFolderFails) {
    // The parent folder does not exist, and a write does not create it.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", (dir_ / "missing" / "x.ini").string()));
}

// A program without a settings folder (no home folder) has an empty path: nothing may be
// written, not even a temporary file in the current folder.
TEST_F(ProfileTest, WriteWithoutAPathFailsAndLeavesTheCurrentFolderAlone) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // Uses EXPECT, not ASSERT, so that a failure still reaches the next line: the current folder
    // belongs to the whole process and must be put back for later tests.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", ""));
    std::filesystem::current_path(cwd);
    // The fixture creates the folder but no file in it, so anything found here came from the
    // write.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace orv
