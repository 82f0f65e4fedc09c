#pragma once
// The wireless demo's pictures, drawn by our own code: the sensor strip's three 72 x 32 images
// (a sensor, the same sensor faded, another kind of sensor), the logo and the window icon.
// GUI thread only.
#include <QIcon>
#include <QImage>
#include <QSize>

#include "zintra/device_list.h"

namespace orv {

inline constexpr QSize kSensorImageSize{kDeviceImageWidth, kDeviceImageHeight};

enum class SensorPicture { Sensor = 0, Faded = 1, OtherKind = 2 };

QImage SensorImage(SensorPicture which);
// The 216 x 32 strip holding the three images side by side, on white.
QImage SensorImageStrip();
QImage ZintraLogo(QSize size);
// The window icon at any size: a rounded tile filling the square with a sensor on it.
QImage ZintraIconImage(int side);
QIcon ZintraIcon();

}  // namespace orv
