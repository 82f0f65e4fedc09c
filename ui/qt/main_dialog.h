#pragma once
// What the two main dialogs share: Enter and Escape never close them, and their About box is
// reached through the dialog's context menu (the window manager's system menu takes no items
// from Qt). GUI thread only.
#include <QDialog>
#include <QIcon>

#include "ui/dialog_controls.h"

class QMenu;

namespace orv {

// The About box: the program's icon, its version, a note and an OK button.
class CAboutDlg : public QDialog {
  public:
    CAboutDlg(const AboutInfo& info, const QIcon& icon, QWidget* parent = nullptr);
};

class CMainDialog : public QDialog {
  public:
    CMainDialog(const AboutInfo& about, QWidget* parent);
    void ShowAbout();
    // The items of the dialog's system menu: About, then the program's own.
    void FillSystemMenu(QMenu& menu);
    // Only the exit button and the close box end a main dialog.
    void accept() override {}
    void reject() override {}

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Adds the program's own items after About; none by default.
    virtual void AddMenuItems(QMenu&) {}

  private:
    AboutInfo about_;
};

}  // namespace orv
