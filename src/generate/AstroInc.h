#pragma once
// astro.inc: morning and evening twilight for the days 1..366 at the configured place, one
// "HH:MM,HH:MM" line each (local standard time, no summer-time hour).
#include <QByteArray>

struct DeviceSettings;

namespace Generate {
QByteArray GenerateAstroInc(const DeviceSettings &settings);
} // namespace Generate
