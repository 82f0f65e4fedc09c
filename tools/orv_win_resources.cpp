// orv-win-resources FOLDER: writes what the Windows programs' resource scripts need, drawn by
// the same picture code as the Linux programs: kestrow.rc and zintra.rc (dialog templates from
// the dialogs' control tables, the About boxes, strings, version), their .ico icons and .bmp
// pictures. Runs on the build machine without a display (offscreen platform).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "kestrow/qt/kestrow_pictures.h"
#include "platform/command_line.h"
#include "ui/dialog_rc.h"
#include "ui/ico_file.h"
#include "zintra/qt/zintra_pictures.h"
#include "zintra/zintra_layout.h"

namespace {

constexpr const char* kUsage =
    "usage: orv-win-resources FOLDER\n"
    "Writes kestrow.rc, zintra.rc and the icons and pictures they name into FOLDER.\n";

// The logo's place in the wireless dialog (151 x 25 dialog units) at "宋体" 10 pt.
constexpr QSize kZintraLogoSize{264, 44};

// Succeeds only if the file opens and takes every byte: a short write counts as a failure, and
// after a failed open no write is tried. Truncate drops the tail that an earlier, longer file
// would leave behind.
bool WriteFile(const QDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    const bool ok =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    if (!ok) std::fprintf(stderr, "orv-win-resources: could not write %s\n", name);
    return ok;
}

// Pictures are stored as 24-bit bitmaps on white, the colour the sensor strip treats as clear.
bool WriteBitmap(const QDir& dir, const char* name, const QImage& image) {
    // RGB888 has no alpha channel, so transparency has to be resolved here. A new QImage starts
    // with uninitialised pixels; the fill must come before the drawing, which blends clear and
    // half-clear pixels over the white.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        // The painter lives only in this block, so painting on flat has ended before save reads
        // it.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const bool ok = flat.save(dir.filePath(name), "BMP");
    if (!ok) std::fprintf(stderr, "orv-win-resources: could not write %s\n", name);
    return ok;
}

// Stretches the image to exactly side x side, whatever size it came in, so that the pixel count
// agrees with the side stored beside it: 48 gives 2304 pixels. The proportions are not kept, so
// callers pass square pictures.
orv::IconPicture Picture(const QImage& image, int side) {
    const QImage square = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    orv::IconPicture p{side, {}};
    p.argb.reserve(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y) {
        // ARGB32 holds each pixel as one QRgb with plain, not premultiplied, alpha; the cast
        // relies on the conversion above. Rows are appended top to bottom.
        const auto* row = reinterpret_cast<const QRgb*>(square.constScanLine(y));
        p.argb.insert(p.argb.end(), row, row + side);
    }
    return p;
}

// Puts all the given sizes into one .ico file. QByteArray copies the encoded bytes, and a failed
// write is reported by WriteFile.
bool WriteIcon(const QDir& dir, const char* name, const std::vector<orv::IconPicture>& pictures) {
    const auto bytes = orv::IcoFile(pictures);
    return WriteFile(dir, name,
                     QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())));
}

// The numeric fields take four numbers separated by commas, the strings the version as it is:
// 1.2.3 becomes 1,2,3,0 in FILEVERSION and PRODUCTVERSION and stays 1.2.3 in the two string
// values.
std::string VersionInfo(const char* program, const char* description) {
    std::string v(orv::OrvVersion());
    std::string commas = v;
    for (char& ch : commas)
        if (ch == '.') ch = ',';
    std::string out = "VS_VERSION_INFO VERSIONINFO\nFILEVERSION " + commas + ",0\nPRODUCTVERSION " +
                      commas + ",0\nFILEOS VOS_NT_WINDOWS32\nFILETYPE VFT_APP\nBEGIN\n";
    // The block's name is a language and a code page in hex and must agree with the Translation
    // pair below: 0804 is 0x0804 and 04b0 is 1200. Readers of the version strings use that pair to
    // find this block.
    out += "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"080404b0\"\n    BEGIN\n";
    out += "      VALUE \"FileDescription\", " + orv::RcString(description) + "\n";
    out += "      VALUE \"FileVersion\", " + orv::RcString(v) + "\n";
    out += "      VALUE \"ProductName\", \"orv\"\n";
    out += "      VALUE \"ProductVersion\", " + orv::RcString(v) + "\n";
    out += "      VALUE \"OriginalFilename\", " + orv::RcString(std::string(program) + ".exe") +
           "\n    END\n  END\n";
    out +=
        "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x0804, 1200\n  END\nEND\n";
    return out;
}

// Joins the whole script in memory, so the file is written in one go. about serves three places:
// its menu text becomes the string table's one entry, the About dialog is built from it, and its
// note is the version block's file description.
std::string Script(const char* program, const orv::DialogResource& dialog,
                   const orv::AboutInfo& about, const std::string& resources) {
    std::string rc = orv::RcPreamble("orv.manifest");
    rc += resources;
    rc += "STRINGTABLE\nBEGIN\n    " + std::to_string(orv::kAboutStringId) + ", " +
          orv::RcString(about.menuText) + "\nEND\n";
    rc += orv::RcDialog(dialog);
    rc += orv::RcAboutDialog(orv::kAboutDialogId, orv::kIconId, about);
    rc += VersionInfo(program, about.note);
    return rc;
}

// A failed file does not stop the rest: &= evaluates its right side even when ok is already false,
// so one run reports every file it could not write.
bool WriteKestrow(const QDir& dir) {
    using namespace orv;
    std::vector<IconPicture> icon;
    // Each size is drawn for itself instead of being reduced from the largest one.
    for (int side : {16, 24, 32, 48, 256}) icon.push_back(Picture(KestrowIconImage(side), side));
    bool ok = WriteIcon(dir, "kestrow.ico", icon);
    ok &= WriteBitmap(dir, "kestrow_wrist.bmp", WristPicture());
    ok &= WriteBitmap(dir, "kestrow_banner.bmp", BannerPicture());
    ok &= WriteBitmap(dir, "kestrow_finger.bmp", FingerClipPicture());
    // The script refers to the files by these names, so they must stay the same as the names
    // written above, or the resource compiler will not find them.
    const std::string resources = std::to_string(IDI_KESTROW) + " ICON \"kestrow.ico\"\n" +
                                  std::to_string(IDB_WRIST) + " BITMAP \"kestrow_wrist.bmp\"\n" +
                                  std::to_string(IDB_BANNER) + " BITMAP \"kestrow_banner.bmp\"\n" +
                                  std::to_string(IDB_FINGER) + " BITMAP \"kestrow_finger.bmp\"\n";
    const DialogResource dialog{kMainDialogId, kTemplateCaption, kDialogWidthDu, kDialogHeightDu,
                                false,         KestrowControls()};
    const std::string rc = Script("kestrow", dialog, kKestrowAbout, resources);
    // WriteFile stands before ok so that the script is written even after a picture failed; the
    // result is still false then.
    return WriteFile(dir, "kestrow.rc", QByteArray::fromStdString(rc)) && ok;
}

bool WriteZintra(const QDir& dir) {
    using namespace orv;
    // This icon comes as a QIcon, whose pixmap may be smaller than the size asked for; Picture
    // brings it to the exact side. Pixmaps also need the QApplication that main creates first.
    const QIcon zintra = ZintraIcon();
    std::vector<IconPicture> icon;
    for (int side : {16, 24, 32, 48, 256})
        icon.push_back(Picture(zintra.pixmap(QSize(side, side)).toImage(), side));
    bool ok = WriteIcon(dir, "zintra.ico", icon);
    ok &= WriteBitmap(dir, "zintra_logo.bmp", ZintraLogo(kZintraLogoSize));
    ok &= WriteBitmap(dir, "zintra_sensors.bmp", SensorImageStrip());
    const std::string resources = std::to_string(IDI_ZINTRA) + " ICON \"zintra.ico\"\n" +
                                  std::to_string(IDB_Z_LOGO) + " BITMAP \"zintra_logo.bmp\"\n" +
                                  std::to_string(IDB_Z_SENSORS) +
                                  " BITMAP \"zintra_sensors.bmp\"\n";
    const DialogResource dialog{kMainDialogId,   kZintraCaption, kZintraWidthDu,
                                kZintraHeightDu, true,           ZintraControls()};
    const std::string rc = Script("zintra", dialog, kZintraAbout, resources);
    return WriteFile(dir, "zintra.rc", QByteArray::fromStdString(rc)) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the arguments are counted, since a lone help or version option would
    // otherwise pass as the folder's name.
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "orv-win-resources", kUsage))
        return *status;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Qt picks its platform when QApplication is constructed, so the variable must be set before
    // that. A value already given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders and succeeds when the folder exists, so the tool
    // can be run again over its own output.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "orv-win-resources: could not create %s\n", argv[1]);
        return 1;
    }
    // The single & runs both writers even if one fails; && would skip the second program's files.
    // They share no file names, so their order does not matter.
    const bool ok = WriteKestrow(dir) & WriteZintra(dir);
    return ok ? 0 : 1;
}
