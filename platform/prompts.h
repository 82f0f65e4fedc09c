#pragma once
// What the programs ask of the user: message boxes and save-file dialogs. The Qt programs
// implement it with QMessageBox/QFileDialog; tests answer it without a window.
// Called on the GUI thread only.
#include <optional>
#include <string>

namespace orv {

struct SaveFileRequest {
    std::string title;
    std::string defaultName;
    // Description|pattern|... pairs, e.g. "Text (*.txt)|*.txt|All Files (*.*)|*.*||".
    std::string filter;
    bool overwritePrompt = true;  // ask before replacing an existing file
};

class IPrompts {
  public:
    virtual ~IPrompts() = default;
    // A message box with an OK button and the application's name as caption.
    virtual void MessageBox(const std::string& text) = 0;
    // The same box with a detail under the text (the system's reason for a failure).
    virtual void MessageBoxDetail(const std::string& text, const std::string& detail) {
        MessageBox(detail.empty() ? text : text + "\n\n" + detail);
    }
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> AskSavePath(const SaveFileRequest& request) = 0;
};

}  // namespace orv
