#pragma once
// "Von Domora laden": fetches the configuration copy a gateway keeps (gzip-compressed) or
// the one the cloud service keeps for the account (plain), and writes it as config.hbc
// into the settings folder (harbix-cli download: any target file).
#include "link/AccessData.h"
#include "link/GatewayTarget.h"

#include <QString>

// Decompressed configuration copies larger than this are refused.
constexpr qint64 kMaxDownloadedConfiguration = 64 * 1024 * 1024;

namespace Link {
// One gzip member (RFC 1952): header 1F 8B 08 with flags below 32, optional extra field,
// name, comment and header CRC skipped; raw deflate inflated up to maxSize bytes; the
// CRC-32 and length of the trailer checked. False with a message for anything else.
bool GunzipConfigurationCopy(const QByteArray &data, QByteArray *out, QString *error,
                             qint64 maxSize = kMaxDownloadedConfiguration);
} // namespace Link

struct DownloadSource
{
    bool cloud = false;
    QString hostWithPort;  // LAN: DeviceHost with port
    AccessData access;     // Basic authentication of the gateway (LAN only)
    QString cloudBaseUrl;  // cloud: scheme and host of the service (HTTPS only)
    QString cloudLogin;
    QString cloudPassword; // a secret
    int timeoutMs = 5000;
};

struct DownloadResult
{
    bool ok = false;
    QString message; // German text of a failure (shown through Translate)
};

namespace Link {
// The request, the decompression and the target file (written through QSaveFile).
DownloadResult DownloadConfigurationTo(const DownloadSource &source, const QString &targetPath);
} // namespace Link

// The menu entry: RequireDevice; the gateway's entry decides LAN or cloud; the file is
// config.hbc in the settings folder; a failure is shown. True when the file has been
// written with a configuration.
bool DownloadConfiguration(const GatewayTarget &gateway);
namespace Link {
// The target of DownloadConfiguration.
QString DownloadedConfigurationPath();
} // namespace Link
