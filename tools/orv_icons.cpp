// orv-icons FOLDER: writes the programs' window icons, drawn by their own picture code, as the
// hicolor theme's PNG files FOLDER/hicolor/<n>x<n>/apps/<id>.png for the package to install.
// Runs without a display: the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "kestrow/qt/kestrow_pictures.h"
#include "platform/command_line.h"
#include "ui/qt/qt_quiet.h"
#include "zintra/qt/zintra_pictures.h"

namespace {

constexpr const char* kUsage =
    "usage: orv-icons FOLDER\n"
    "Writes the kestrow and zintra icons as FOLDER/hicolor/<n>x<n>/apps/<id>.png.\n";

bool Save(const QDir& root, int side, const char* id, const QImage& image) {
    const QString dir = root.filePath(QString("hicolor/%1x%1/apps").arg(side));
    const QString path = dir + "/" + id + ".png";
    const bool ok = QDir().mkpath(dir) && image.size() == QSize(side, side) && image.save(path);
    if (!ok) std::fprintf(stderr, "orv-icons: could not write %s\n", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "orv-icons", kUsage))
        return *status;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::QuietUncausedQtWarnings();
    QApplication app(argc, argv);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    // Both icons are drawn for any size, at every size an app grid or a menu asks for.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        ok &= Save(root, side, "org.orv.kestrow", orv::KestrowIconImage(side));
        ok &= Save(root, side, "org.orv.zintra", orv::ZintraIconImage(side));
    }
    return ok ? 0 : 1;
}
