#pragma once
// The pulse demo's pictures, drawn by our own code: a wrist with the measuring point over the
// radial artery, the infrared clip on a finger, the 330 x 50 banner and the window icon.
// GUI thread only.
#include <QIcon>
#include <QImage>
#include <QSize>

namespace orv {

inline constexpr QSize kBannerSize{330, 50};
inline constexpr QSize kPictureSize{180, 136};

QImage WristPicture(QSize size = kPictureSize);
QImage FingerClipPicture(QSize size = kPictureSize);
QImage BannerPicture(QSize size = kBannerSize);
QImage KestrowIconImage(int side);
QIcon KestrowIcon();

}  // namespace orv
