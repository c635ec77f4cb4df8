#pragma once
// The firmware release this program carries, the checks of its two files, the PC address
// the gateway fetches them from, and the page's reaction to the gateway's progress messages.
#include "link/NetworkGuard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Firmware {
constexpr int Release = 88;
constexpr qint64 ImageSize = 256512;
constexpr qint64 ChecksumSize = 16;
QString imageName();    // "firmware88.bin"
QString checksumName(); // "checksum88.md5"
// The shipped pair in the program folder's "Firmware" subfolder (may be absent).
QString shippedImagePath();
QString shippedChecksumPath();
}

struct FirmwareFiles
{
    QByteArray image;
    QByteArray checksum; // the binary MD5 of the image (16 bytes)
};

namespace Link {
// Reads both files; false when one is missing or not of its exact size (the caller shows
// "Die Firmware Datei ist ungültig!").
bool LoadFirmwareFiles(const QString &imagePath, const QString &checksumPath, FirmwareFiles *out);

// Four dot-separated parts.
bool IsFourPartAddress(const QString &host);
// The PC address the gateway shall connect to: the first adapter whose first two octets
// equal the gateway's, else the first adapter's address (empty without adapters).
QString ChoosePcAddress(const QList<NetworkGuard::Adapter> &adapters, const QString &gatewayAddress);
} // namespace Link

// What the firmware page shows and does while an update runs.
struct FirmwarePageState
{
    QStringList status;       // the status list (translated, except "Download: "/"Checksum: ")
    int bar = 0;              // 0..100
    bool timerRunning = false;
    bool buttonEnabled = true;
    bool succeeded = false;   // the update-succeeded mark
};

// The reaction to one progress message.
struct FirmwareReaction
{
    bool handled = false;
    bool stopServer = false;
    bool finished = false;    // success or failure was reported
    bool success = false;
    QString message;          // German text of the message box, empty for none
    bool newSearch = false;   // "FW Reset": search the gateways again
};

namespace Link {
// Applies one message of the table ("FW FTPStart", "FW DL:" + p, ...) to the state.
FirmwareReaction ApplyFirmwareMessage(FirmwarePageState &state, const QString &message);
} // namespace Link
