#pragma once
// Message boxes and the save-file dialog with Qt widgets. GUI thread only.
#include <QStringList>

#include "platform/prompts.h"

namespace orv {

// "description|pattern|...||" as Qt name filters; a lone pattern is its own description.
QStringList ToQtNameFilters(const std::string& filter);

class CQtPrompts : public IPrompts {
  public:
    explicit CQtPrompts(std::string caption) : caption_(std::move(caption)) {}
    void MessageBox(const std::string& text) override;
    void MessageBoxDetail(const std::string& text, const std::string& detail) override;
    std::optional<std::string> AskSavePath(const SaveFileRequest& request) override;

  private:
    std::string caption_;
};

}  // namespace orv
