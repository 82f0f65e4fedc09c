/*
 * Checks the text file that carries translations, from writing through parsing to lookup. The
 * format is a header line followed by one line per text, with source and translation split by a
 * tab and special characters escaped. Round trips show that the writer and the parser agree;
 * broken files show that the parser refuses the whole file and names the line at fault.
 */
#include "platform/text_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(TextCatalogue, ReadsBackWhatItWrote) {
    const std::vector<TextPair> texts{
        {"打开串口", "Open port"},
        {"测试要领：\n\n1. 请\t固定好；\r\n", "How to measure:\n\n1. Strap\tit on;\r\n"},
        {"路径 C:\\orv", "path C:\\orv"},
        {"关于 Kestrow(&A)...", "&About Kestrow..."},
    };
    const std::string file = WriteTextCatalogue(texts);
    EXPECT_EQ(file.rfind("orv-texts 1\n", 0), 0u);
    // One line per text: no raw line break or tab inside a field.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5);
    // One separating tab for each of the four texts. The tabs inside the second text are escaped
    // and do not count.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\t'), 4);
    std::string error;
    const auto catalogue = CTextCatalogue::Parse(file, &error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->Size(), texts.size());
    for (const auto& [source, translation] : texts) {
        // Lookup uses the original text, with real line breaks and backslashes, not its escaped
        // form.
        const std::string* found = catalogue->Find(source);
        ASSERT_NE(found, nullptr) << source;
        EXPECT_EQ(*found, translation);
    }
    EXPECT_EQ(catalogue->Find("关闭串口"), nullptr);
    EXPECT_EQ(catalogue->Find(""), nullptr);
}

// The writer has to drop the second pair itself, because the parser refuses a file that gives a
// text twice.
TEST(TextCatalogue, WritesATextGivenTwiceOnceWithItsFirstTranslation) {
    const auto catalogue =
        CTextCatalogue::Parse(WriteTextCatalogue({{"退 出", "Exit"}, {"退 出", "Quit"}}));
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->Size(), 1u);
    EXPECT_EQ(*catalogue->Find("退 出"), "Exit");
}

TEST(TextCatalogue, ReadsCrLfLinesAndAnEmptyCatalogue) {
    const auto crlf = CTextCatalogue::Parse("orv-texts 1\r\n打开\tOpen\r\n关闭\tClose\r\n");
    ASSERT_TRUE(crlf);
    // The carriage return belongs to the line ending; left in, the translation would end with it.
    EXPECT_EQ(*crlf->Find("关闭"), "Close");
    const auto empty = CTextCatalogue::Parse("orv-texts 1\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0u);
}

TEST(TextCatalogue, RefusesAWholeFileThatIsNotOne) {
    struct Case {
        const char* file;
        const char* why;
    };
    // Lines count from 1 with the header as the first. A blank line after the texts is an error
    // too, since it holds no tab, and a backslash at the end of a field is an unfinished escape.
    const Case cases[] = {
        {"", "line 1"},
        {"orv-texts 2\n打开\tOpen\n", "line 1"},
        {"打开\tOpen\n", "line 1"},
        {"orv-texts 1\n打开\tOpen\n关闭 Close\n", "line 3: not one tab"},
        {"orv-texts 1\n打开\tOpen\tnow\n", "line 2: not one tab"},
        {"orv-texts 1\n打开\tOpen\n\n", "line 3: not one tab"},
        {"orv-texts 1\n打开\\x\tOpen\n", "line 2: an unknown escape"},
        {"orv-texts 1\n打开\tOpen\\\n", "line 2: an unknown escape"},
        {"orv-texts 1\n\tOpen\n", "line 2: an empty text"},
        {"orv-texts 1\n打开\t\n", "line 2: an empty text"},
        {"orv-texts 1\n打开\tOpen\n打开\tShow\n", "line 3: a text given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CTextCatalogue::Parse(c.file, &error)) << c.file;
        EXPECT_EQ(error.rfind(c.why, 0), 0u) << c.file << " -> " << error;
    }
}

}  // namespace
}  // namespace orv
