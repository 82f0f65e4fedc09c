// The programs' icons at every size the package installs: square, and both drawings filling
// their square alike, so an app grid shows them at the same size.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include "kestrow/qt/kestrow_pictures.h"
#include "tests/ui/qt/qt_app.h"
#include "zintra/qt/zintra_pictures.h"

namespace orv {
namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect DrawnArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) area |= QRect(x, y, 1, 1);
    return area;
}

TEST(ProgramIcons, BothFillTheirSquareAtEverySize) {
    TestApp();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage kestrow = KestrowIconImage(side), zintra = ZintraIconImage(side);
        ASSERT_EQ(kestrow.size(), QSize(side, side));
        ASSERT_EQ(zintra.size(), QSize(side, side));
        const QRect k = DrawnArea(kestrow), z = DrawnArea(zintra);
        EXPECT_GE(z.width(), side * 9 / 10) << side;
        EXPECT_GE(z.height(), side * 9 / 10) << side;
        EXPECT_EQ(z, k) << side;
    }
}

}  // namespace
}  // namespace orv
