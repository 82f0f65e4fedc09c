/*
 * Checks how the interface language is chosen and how texts are then translated. One table feeds
 * environment variables through a fake lookup, another feeds Windows-style language lists and ids,
 * so neither depends on the machine's settings. The last test installs a small catalogue for the
 * whole process and removes it again.
 */
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orv {
namespace {

// Stands in for the process environment. Env reads it, and the loop replaces it for each row.
std::map<std::string, std::string> g_env;

// Returns null for an unset variable, as getenv does, and an empty string for one set to nothing.
// The pointer holds only until g_env is next assigned.
const char* Env(const char* name) {
    auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}

struct Case {
    std::map<std::string, std::string> env;
    Language expected;
};

TEST(ChooseLanguage, FollowsTheEnvironmentInGettextOrder) {
    using L = Language;
    // LC_ALL beats LC_MESSAGES, which beats LANG, and an empty value counts as unset. No locale, C
    // and POSIX give Chinese, while a foreign locale such as de_DE gives English. If LANGUAGE has
    // no known entry, as with fr:de, the locale decides.
    const Case cases[] = {
        {{}, L::Chinese},
        {{{"LANG", "C"}}, L::Chinese},
        {{{"LANG", "C.UTF-8"}}, L::Chinese},
        {{{"LANG", "POSIX"}}, L::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}}, L::Chinese},
        {{{"LANG", "zh_TW"}}, L::Chinese},
        {{{"LANG", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "de_DE.UTF-8"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, L::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, L::English},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "C"}}, L::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}}, L::Chinese},
        // LANGUAGE takes precedence, first known entry wins, but never over a C locale.
        {{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "en"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:zh_CN:en"}}, L::Chinese},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, L::English},
        {{{"LANG", "C"}, {"LANGUAGE", "en"}}, L::Chinese},
        {{{"LANGUAGE", "en"}}, L::Chinese},
    };
    for (const Case& c : cases) {
        g_env = c.env;
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(ChooseLanguage(Env), c.expected) << shown;
    }
}

TEST(ChooseUiLanguage, ChineseForChineseUiLanguagesEnglishOtherwise) {
    using L = Language;
    struct UiCase {
        std::vector<std::string> preferred;
        unsigned languageId;
        Language expected;
    };
    // The primary language is the low ten bits of the id: 0x0C04 and 0x7C04 both reduce to 0x04,
    // Chinese, while 0x0411 reduces to 0x11 and falls to English.
    const UiCase cases[] = {
        {{"zh-CN"}, 0x0804, L::Chinese},
        {{"zh-TW"}, 0x0404, L::Chinese},
        {{"zh-Hans-CN"}, 0x0804, L::Chinese},
        {{"en-US"}, 0x0409, L::English},
        {{"en-GB"}, 0x0809, L::English},
        {{"de-DE"}, 0x0407, L::English},
        // The first Chinese or English entry wins, as in LANGUAGE.
        {{"fr-FR", "zh-CN", "en-US"}, 0x040C, L::Chinese},
        {{"ja-JP", "en-US", "zh-CN"}, 0x0411, L::English},
        {{"ja-JP", "ko-KR"}, 0x0411, L::English},
        // The list says more than the one id: a Chinese id under an English list is English.
        {{"en-US"}, 0x0804, L::English},
        // No list: the id's primary language decides.
        {{}, 0x0804, L::Chinese},
        {{}, 0x0C04, L::Chinese},
        {{}, 0x7C04, L::Chinese},
        {{}, 0x0409, L::English},
        {{}, 0x0411, L::English},
        {{}, 0, L::English},
    };
    for (const UiCase& c : cases) {
        std::string shown;
        for (const std::string& name : c.preferred) shown += name + " ";
        EXPECT_EQ(ChooseUiLanguage(c.preferred, c.languageId), c.expected)
            << shown << std::hex << c.languageId;
    }
}

// Knows a single text, so one object can show both a hit and a miss.
class FakeCatalogue : public ITextCatalogue {
  public:
    const std::string* Find(std::string_view source) const override {
        return source == "打开" ? &open_ : nullptr;
    }

  private:
    // Kept as a member because Find hands out its address, which must stay valid after the call.
    std::string open_ = "Open";
};

TEST(Tr, ShowsTheCatalogueTranslationOrTheSource) {
    EXPECT_STREQ(Tr("打开"), "打开");
    FakeCatalogue catalogue;
    // The catalogue is set for the whole process and is a local object here, so it must be taken
    // out before the test ends.
    UseTextCatalogue(&catalogue);
    EXPECT_STREQ(Tr("打开"), "Open");
    // A text missing from the catalogue is shown as it stands in the source.
    EXPECT_STREQ(Tr("关闭"), "关闭");
    EXPECT_EQ(Tr(std::string_view("打开")), "Open");
    EXPECT_TRUE(TextsTranslated());
    UseTextCatalogue(nullptr);
    EXPECT_STREQ(Tr("打开"), "打开");
    EXPECT_FALSE(TextsTranslated());
}

}  // namespace
}  // namespace orv
