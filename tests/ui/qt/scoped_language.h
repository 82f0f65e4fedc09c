#pragma once
// A test's stretch in the language one LANG value asks for (LC_ALL, LC_MESSAGES and LANGUAGE
// unset), with the catalogue the build put beside the programs; the environment and the Chinese
// texts come back after.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/texts.h"
#include "ui/qt/qt_texts.h"

namespace orv::test {

class ScopedLanguage {
  public:
    explicit ScopedLanguage(const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
        loaded = UseLanguageOfEnvironment(QStringLiteral(ORV_CATALOGUE_DIR));
    }
    ~ScopedLanguage() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        UseTextCatalogue(nullptr);
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    bool loaded = false;

  private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace orv::test
