#pragma once
// The settings push at the start of a transfer: a fixed subset of the device setup's
// values, the site's position and the current time, ending in "&SAVECONF".
#include <QDateTime>
#include <QString>

struct DeviceSettings;

namespace Transfer {
// mylat, mylon, master (empty), settime, setdate (month counted from 0), dst, wday (Sunday
// 0), mode433, mode868, cloudlogin and amzemail (percent-encoded twice), email1, email2,
// from (once), chenabled, chhead, then "&SAVECONF".
QString BuildParameterString(const DeviceSettings &settings, const QDateTime &localNow);
} // namespace Transfer
