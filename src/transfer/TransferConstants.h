#pragma once
// Fixed values of a transfer: what this program version carries and sends.
#include <QByteArray>
#include <QString>

namespace Transfer {
// The firmware release shipped with this program (8.8); the gateway's reported version
// times 10 must equal it.
constexpr int kFirmwareRelease = 88;
// The version number sent to the cloud service (also the path segment of its command script).
inline const QString kCloudVersion = QStringLiteral("5");
// The program version the cloud service is told.
inline const QString kProgramVersion = QStringLiteral("9.4");
// The multipart boundary of every upload (23 hyphens and 15 hex digits).
inline const QByteArray kBoundary = QByteArrayLiteral("-----------------------8d5f709274d14be");
// Images of this size or more do not fit the gateway.
constexpr qint64 kMaxImageSize = 2097152;

// Settings (Harbix.ini) of the transfer that no window shows.
// [Cloud] "Base Address": scheme and host of the cloud service, e.g. https://cloud.example;
// empty: the cloud is not configured.
inline const QString kCloudSection = QStringLiteral("Cloud");
inline const QString kCloudBaseKey = QStringLiteral("Base Address");
// [Cloud] "DNS Domain": the dynamic-DNS domain the cloud page is reached under.
inline const QString kDnsDomainKey = QStringLiteral("DNS Domain");
// [Config] "Service Network": the maker's service network name; a transfer to a gateway
// set up in that network ends with the service check.
inline const QString kConfigSection = QStringLiteral("Config");
inline const QString kServiceNetworkKey = QStringLiteral("Service Network");

// The six check boxes of the progress window, in their order.
enum Box { BoxParameters = 0, BoxConfiguration, BoxExtenders, BoxSkill, BoxCloud, BoxFinished, BoxCount };
// Their captions (German; shown through Translate).
QString boxCaption(int box);
}
