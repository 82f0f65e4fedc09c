/*
 * Builds the whole About box in its constructor; every widget gets the dialog as parent, which
 * deletes it, and OK ends the dialog through accept.
 */
#include "pulse/app/about_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "pulse/app/kestrow_pictures.h"

namespace orv {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(KestrowIconImage(32)));
    auto* version = new QLabel(QString::fromUtf8(kAboutVersion), this);
    version->setObjectName("version");
    auto* note = new QLabel(QString::fromUtf8("脉搏传感器演示程序"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(version, 0, 1);
    grid->addWidget(note, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    // Must come after the addWidget calls: the size hint is computed from the filled grid, and
    // fixing it keeps the user from resizing the box.
    setFixedSize(sizeHint());
}

}  // namespace orv
