// How a Qt dialog program starts: Qt's own dialogs speak the programs' language, and a start
// without a display is told, not aborted.
#include "ui/qt/dialog_program.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/ui/qt/qt_app.h"
#include "tests/ui/qt/scoped_language.h"

namespace orv {
namespace {

// The texts a user meets in Qt's own boxes: a Yes/No question and a save dialog.
struct QtOwnTexts {
    QString yes, cancel, lookIn;
};

QtOwnTexts ShownTexts() {
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    QString lookIn;
    for (QLabel* label : files.findChildren<QLabel*>())
        if (label->objectName() == QLatin1String("lookInLabel")) lookIn = label->text();
    QString cancel;
    for (QPushButton* b : files.findChildren<QPushButton*>())
        if (b->text().contains(QLatin1String("Cancel")) ||
            b->text().contains(QStringLiteral("取消")))
            cancel = b->text();
    return {box.button(QMessageBox::Yes)->text(), cancel, lookIn};
}

TEST(DialogProgram, QtsOwnDialogsSpeakTheLanguageOfTheProgramsTexts) {
    TestApp();
    struct Case {
        const char* lang;
        bool chinese;
    };
    for (const Case c : {Case{"C", true}, Case{"zh_CN.UTF-8", true}, Case{"en_US.UTF-8", false},
                         Case{"C", true}}) {
        test::ScopedLanguage language(c.lang);
        ASSERT_TRUE(UseQtCatalogueOfLanguage()) << c.lang;
        const QtOwnTexts t = ShownTexts();
        if (c.chinese) {
            EXPECT_TRUE(t.yes.contains(QStringLiteral("是")))
                << c.lang << ": " << t.yes.toStdString();
            EXPECT_TRUE(t.cancel.contains(QStringLiteral("取消")))
                << c.lang << ": " << t.cancel.toStdString();
            EXPECT_FALSE(t.lookIn.contains(QLatin1String("Look in"))) << c.lang;
        } else {
            EXPECT_EQ(t.yes, QStringLiteral("&Yes")) << c.lang;
            EXPECT_TRUE(t.cancel.contains(QLatin1String("Cancel"))) << t.cancel.toStdString();
            EXPECT_TRUE(t.lookIn.contains(QLatin1String("Look in"))) << t.lookIn.toStdString();
        }
    }
}

// The variables a platform is chosen by, unset for a stretch and set back after.
class ScopedNoDisplay {
  public:
    ScopedNoDisplay() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~ScopedNoDisplay() {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            saved_[i] ? setenv(kNames[i], saved_[i]->c_str(), 1) : unsetenv(kNames[i]);
    }

  private:
    static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(DialogProgram, StartWithoutADisplayIsToldAndNamesTheHeadlessDriver) {
    ScopedNoDisplay none;
    testing::internal::CaptureStderr();
    const std::optional<int> status = PrepareDialogProgram("kestrow", "kestrow-headless");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(told.find("kestrow: no display"), std::string::npos) << told;
    EXPECT_NE(told.find("kestrow-headless"), std::string::npos) << told;
    // A recording or log into a pipe whose reader left must fail its write, not end the program.
    EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_IGN);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        setenv(name, name[0] == 'Q' ? "offscreen" : ":0", 1);
        EXPECT_EQ(PrepareDialogProgram("kestrow", "kestrow-headless"), std::nullopt) << name;
        unsetenv(name);
    }
}

}  // namespace
}  // namespace orv
