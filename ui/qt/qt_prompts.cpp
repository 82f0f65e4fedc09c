/*
 * Shows messages and the save-file question as modal Qt dialogs. Captions, messages and titles
 * pass through Tr, while the detail text and the default file name appear as given. A save
 * request's filter is first rewritten into Qt's form, and cancelling the dialog returns nullopt.
 */
#include "ui/qt/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "platform/texts.h"

namespace orv {

QStringList ToQtNameFilters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString description = parts[i];
        QString patterns = description;
        // A part starting with '*' takes no partner: "Text|*.txt;*.log||" becomes "Text (*.txt
        // *.log)", while a lone "*.txt" becomes "*.txt (*.txt)".
        if (!description.startsWith('*') && i + 1 < parts.size()) patterns = parts[++i];
        patterns.replace(';', ' ');
        // As a wildcard "*.*" demands a dot, which would hide names without an extension.
        if (patterns == "*.*") patterns = "*";
        out << QString("%1 (%2)").arg(description, patterns);
    }
    return out;
}

void CQtPrompts::MessageBox(const std::string& text) { MessageBoxDetail(text, {}); }

void CQtPrompts::MessageBoxDetail(const std::string& text, const std::string& detail) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(Tr(caption_.c_str())),
                    QString::fromUtf8(Tr(text.c_str())), QMessageBox::Ok);
    if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

std::optional<std::string> CQtPrompts::AskSavePath(const SaveFileRequest& request) {
    QFileDialog dialog(nullptr, QString::fromUtf8(Tr(request.title.c_str())), QString(),
                       ToQtNameFilters(request.filter).join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The description already names its patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.selectFile(QString::fromStdString(request.defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace orv
