#include "ui/qt/qt_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QTranslator>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/texts.h"

namespace orv {
namespace {

constexpr const char* kContext = "orv";

class CQtCatalogue : public ITextCatalogue {
  public:
    bool Load(const QString& programDir) {
        std::lock_guard lock(mutex_);
        cache_.clear();
        const QStringList dirs{programDir, programDir + "/" ORV_TRANSLATIONS_REL_DIR};
        for (const QString& dir : dirs)
            if (translator_.load(QStringLiteral("orv_en"), QDir::cleanPath(dir))) return true;
        return false;
    }

    const std::string* Find(std::string_view source) const override {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(source); it != cache_.end()) return &it->second;
        // Only translations are kept: texts made at run time (numbers, names) are looked up
        // and shown as they are, so the cache stays as small as the catalogue.
        const std::string key(source);
        const QString text = translator_.translate(kContext, key.c_str());
        if (text.isEmpty()) return nullptr;
        return &cache_.emplace(key, text.toStdString()).first->second;
    }

  private:
    QTranslator translator_;
    mutable std::mutex mutex_;
    // Node-based, so the strings handed out stay where they are as the cache grows.
    mutable std::map<std::string, std::string, std::less<>> cache_;
};

}  // namespace

bool UseLanguageOfEnvironment(const QString& programDir) {
    static CQtCatalogue catalogue;
    UseTextCatalogue(nullptr);
    if (ChooseLanguage([](const char* name) -> const char* { return std::getenv(name); }) !=
        Language::English)
        return true;
    if (!catalogue.Load(programDir)) return false;
    UseTextCatalogue(&catalogue);
    return true;
}

bool UseLanguageOfEnvironment() {
    // The program's own folder, known before any QCoreApplication exists.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return UseLanguageOfEnvironment(QFileInfo(program).path());
}

}  // namespace orv
