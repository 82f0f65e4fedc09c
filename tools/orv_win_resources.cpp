// orv-win-resources FOLDER [CATALOGUE.ts]: writes what the Windows programs' resource scripts
// need, drawn by the same picture code as the Linux programs: kestrow.rc and zintra.rc (dialog
// templates from the dialogs' control tables, the About boxes, strings, version), their .ico
// icons and .bmp pictures, each picture also with twice the pixels. Given the English .ts, it
// writes the English catalogue the programs read (orv_en.txt) and the English form of every
// picture with words in it. Runs on the build machine without a display (offscreen platform).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "kestrow/qt/kestrow_pictures.h"
#include "platform/command_line.h"
#include "platform/text_catalogue.h"
#include "platform/win32_language.h"
#include "tools/ts_catalogue.h"
#include "ui/dialog_rc.h"
#include "ui/ico_file.h"
#include "zintra/qt/zintra_pictures.h"
#include "zintra/zintra_layout.h"

namespace {

constexpr const char* kUsage =
    "usage: orv-win-resources FOLDER [CATALOGUE.ts]\n"
    "Writes kestrow.rc, zintra.rc and the icons and pictures they name into FOLDER; given the\n"
    "English .ts, also the catalogue the Windows programs read and the English pictures.\n";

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

// A picture the dialog shows, drawn at a multiple of its size.
struct PictureSource {
    int id;            // the bitmap resource the template names
    const char* file;  // file name without ".bmp"
    std::function<QImage(int times)> draw;
};

// Writes every picture at its size and at twice it, and where the English catalogue changes
// it (words drawn in it) its English forms; returns their resource-script lines.
std::optional<std::string> WritePictures(const QDir& dir,
                                         const std::vector<PictureSource>& pictures,
                                         const orv::CTextCatalogue* english) {
    std::string rc;
    bool ok = true;
    const auto write = [&](const PictureSource& p, const QImage& image, bool en, bool doubled) {
        const std::string file =
            std::string(p.file) + (en ? "_en" : "") + (doubled ? "_2x" : "") + ".bmp";
        ok &= WriteBitmap(dir, file.c_str(), image);
        const std::string name =
            en || doubled ? orv::PictureVariantName(p.id, en, doubled) : std::to_string(p.id);
        rc += name + " BITMAP \"" + file + "\"\n";
    };
    for (const PictureSource& p : pictures) {
        const QImage plain = p.draw(1);
        write(p, plain, false, false);
        write(p, p.draw(2), false, true);
        if (!english) continue;
        orv::UseTextCatalogue(english);
        const QImage translated = p.draw(1), translatedDoubled = p.draw(2);
        orv::UseTextCatalogue(nullptr);
        if (translated == plain) continue;
        write(p, translated, true, false);
        write(p, translatedDoubled, true, true);
    }
    if (!ok) return std::nullopt;
    return rc;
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

bool WriteKestrow(const QDir& dir, const orv::CTextCatalogue* english) {
    using namespace orv;
    std::vector<IconPicture> icon;
    for (int side : {16, 24, 32, 48, 256}) icon.push_back(Picture(KestrowIconImage(side), side));
    const bool ok = WriteIcon(dir, "kestrow.ico", icon);
    const auto pictures = WritePictures(
        dir,
        {{IDB_WRIST, "kestrow_wrist", [](int n) { return WristPicture(kPictureSize * n); }},
         {IDB_BANNER, "kestrow_banner", [](int n) { return BannerPicture(kBannerSize * n); }},
         {IDB_FINGER, "kestrow_finger", [](int n) { return FingerClipPicture(kPictureSize * n); }}},
        english);
    if (!pictures) return false;
    const std::string resources =
        std::to_string(IDI_KESTROW) + " ICON \"kestrow.ico\"\n" + *pictures;
    const DialogResource dialog{kMainDialogId, kTemplateCaption, kDialogWidthDu, kDialogHeightDu,
                                false,         KestrowControls()};
    const std::string rc = Script("kestrow", dialog, kKestrowAbout, resources);
    return WriteFile(dir, "kestrow.rc", QByteArray::fromStdString(rc)) && ok;
}

bool WriteZintra(const QDir& dir, const orv::CTextCatalogue* english) {
    using namespace orv;
    const QIcon zintra = ZintraIcon();
    std::vector<IconPicture> icon;
    for (int side : {16, 24, 32, 48, 256})
        icon.push_back(Picture(zintra.pixmap(QSize(side, side)).toImage(), side));
    const bool ok = WriteIcon(dir, "zintra.ico", icon);
    const auto pictures = WritePictures(
        dir,
        {{IDB_Z_LOGO, "zintra_logo", [](int n) { return ZintraLogo(kZintraLogoSize * n); }},
         {IDB_Z_SENSORS, "zintra_sensors", [](int n) { return SensorImageStrip(n); }}},
        english);
    if (!pictures) return false;
    const std::string resources = std::to_string(IDI_ZINTRA) + " ICON \"zintra.ico\"\n" + *pictures;
    const DialogResource dialog{kMainDialogId,   kZintraCaption, kZintraWidthDu,
                                kZintraHeightDu, true,           ZintraControls()};
    const std::string rc = Script("zintra", dialog, kZintraAbout, resources);
    return WriteFile(dir, "zintra.rc", QByteArray::fromStdString(rc)) && ok;
}

// The .ts's English texts as the catalogue file the Windows programs read, and read back from
// that file, so the English pictures are drawn with exactly what the programs will show.
std::optional<orv::CTextCatalogue> WriteCatalogue(const QDir& dir, const char* tsPath) {
    QString error;
    const auto texts = orv::ReadTsTranslations(QString::fromLocal8Bit(tsPath), "orv", &error);
    if (!texts) {
        std::fprintf(stderr, "orv-win-resources: %s\n", qPrintable(error));
        return std::nullopt;
    }
    const std::string file = orv::WriteTextCatalogue(*texts);
    if (!WriteFile(dir, orv::kEnglishCatalogueFile, QByteArray::fromStdString(file)))
        return std::nullopt;
    return orv::CTextCatalogue::Parse(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = orv::AnswerHelpOrVersion(argc, argv, "orv-win-resources", kUsage))
        return *status;
    if (argc != 2 && argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "orv-win-resources: could not create %s\n", argv[1]);
        return 1;
    }
    std::optional<orv::CTextCatalogue> english;
    if (argc == 3 && !(english = WriteCatalogue(dir, argv[2]))) return 1;
    const orv::CTextCatalogue* catalogue = english ? &*english : nullptr;
    const bool ok = WriteKestrow(dir, catalogue) & WriteZintra(dir, catalogue);
    return ok ? 0 : 1;
}
