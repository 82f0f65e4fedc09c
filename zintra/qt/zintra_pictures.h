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

// `times` the size, for a screen of more dots per inch.
QImage SensorImage(SensorPicture which, int times = 1);
// The 216 x 32 strip holding the three images side by side, on white (`times` that size).
QImage SensorImageStrip(int times = 1);
QImage ZintraLogo(QSize size);
// The window icon at any size: a rounded tile filling the square with a sensor on it.
QImage ZintraIconImage(int side);
QIcon ZintraIcon();

}  // namespace orv
