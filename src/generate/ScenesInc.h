#pragma once
// The gateway's scene program (scenes.inc): one line per active trigger, one line per
// action, an empty line after each scene. Windows-1252 text with CR LF line ends.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Configuration;
struct DeviceSettings;
class CommandSets;

namespace Generate {
// The whole scenes.inc text. sets: the command sets of this generation run (built here
// when not given).
QByteArray GenerateScenesInc(const Configuration &cfg, const DeviceSettings &settings,
                             CommandSets *sets = nullptr);

// A 64-bit marker set: minimal hex of the high half followed by 8 hex digits of the low
// half when the high half is not zero, otherwise the minimal hex of the low half.
QString MarkerSetText(quint32 low, quint32 high);
// Upper-case hex with as few digits as needed ("0" for zero); the value as unsigned 64 bits.
QString MinimalHex(qint64 value);
// Replaces %XX and %uXXXX escapes by the characters they stand for (the bytes taken as
// UTF-8). A "%" that starts no escape is kept.
QString PercentDecodeSlot(const QString &text);
} // namespace Generate
