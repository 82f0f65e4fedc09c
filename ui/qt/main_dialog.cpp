/*
 * Builds the About box and gives main dialogs their shared key handling and context menu. A
 * context menu request fills a temporary menu, About first and a derived class's items after it.
 * Choosing About runs the box modally over the dialog, with the dialog's own window icon.
 */
#include "ui/qt/main_dialog.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include "platform/texts.h"

namespace orv {

CAboutDlg::CAboutDlg(const AboutInfo& info, const QIcon& icon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QString::fromUtf8(Tr(info.caption)));
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(32, 32));
    auto* version = new QLabel(QString::fromUtf8(Tr(info.version)), this);
    version->setObjectName("version");
    auto* note = new QLabel(QString::fromUtf8(Tr(info.note)), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(version, 0, 1);
    grid->addWidget(note, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    // Comes last because the size hint depends on the translated texts already in the layout.
    setFixedSize(sizeHint());
}

CMainDialog::CMainDialog(const AboutInfo& about, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      about_(about) {}

void CMainDialog::ShowAbout() {
    CAboutDlg about(about_, windowIcon(), this);
    about.exec();
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Accepting the event without calling QDialog keeps Enter from pressing a default
            // button and stops the key from travelling on to a parent widget.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CMainDialog::FillSystemMenu(QMenu& menu) {
    menu.addAction(QString::fromUtf8(Tr(about_.menuText)), this, [this] { ShowAbout(); });
    AddMenuItems(menu);
}

void CMainDialog::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillSystemMenu(menu);
    // Blocks until the menu closes, so the menu on the stack outlives the choice made in it.
    menu.exec(event->globalPos());
}

}  // namespace orv
