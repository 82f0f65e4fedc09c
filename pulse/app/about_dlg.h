#pragma once
// The About box: the application icon, "Kestrow 2.0.0.2 版" and an OK button. GUI thread only.
#include <QDialog>

namespace orv {

inline constexpr const char* kAboutCaption = "关于 Kestrow";
inline constexpr const char* kAboutVersion = "Kestrow 2.0.0.2 版";

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace orv
