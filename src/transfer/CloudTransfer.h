#pragma once
// Requests to the maker's cloud service: the firmware query and commands of the cloud
// path, the configuration upload (or the clearing of the cloud copy), the zone pictures
// and the image upload. Every function runs synchronously on the calling thread (worker
// threads included); the only output besides the result is the diagnostic log.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

class Configuration;
struct DeviceSettings;
struct HttpAnswer;

struct CloudAccount
{
    // Scheme and host of the service ([Cloud] "Base Address"); empty: not configured.
    QString baseUrl;
    QString login;
    QString password; // a secret: never logged
    // The gateway's MAC as the setup window shows it (dashes allowed).
    QString macLabel;

    bool hasCredentials() const { return !login.isEmpty() && !password.isEmpty(); }
    // The base address is set and uses HTTPS (credentials never travel in the clear).
    bool configured() const;
};

namespace Transfer {
// The message of a missing or unusable cloud service address.
QString CloudNotConfiguredMessage();
// The MAC as the service wants it: without "-", lower case.
QString CloudMacText(const QString &macLabel);
} // namespace Transfer

// Everything the uploads take from the configuration and the settings, collected on the
// user-interface thread before a worker uses it.
struct CloudUploadInputs
{
    CloudAccount account;
    QString baseFolder;    // working base: cloud/index.htm, mpfs.bin, html_temp/config.hbc
    QString programFolder; // cloud/pic/ with the pictures
    QString userFolder;    // the user's cloud/pic/, read first
    std::array<QString, 10> zoneLabels; // channel 1..10
    QStringList pictureNames;           // "back.jpg", then the zones' backgrounds in tree order
    int chartMask = 0;
    int headChannel = 0;
    QString longitude;
    QString latitude;
    // Read time-out of the configuration, picture and image uploads.
    int timeoutMs = 10000;
};
namespace Transfer {
CloudUploadInputs CollectCloudInputs(const Configuration &cfg, const DeviceSettings &settings,
                                     const CloudAccount &account, const QString &baseFolder,
                                     const QString &programFolder);

// The form body of the configuration upload; page is the filled cloud page.
QByteArray CloudConfigurationBody(const CloudUploadInputs &in, const QString &page, bool cloudOnly);
// The clearing request sent instead when the login or password is empty.
QByteArray CloudClearingBody(const CloudUploadInputs &in);
// The cloud page as the service takes it: UTF-8 decoded, characters outside Windows-1252
// replaced by "?". Null when the file cannot be read.
QString ReadCloudPage(const QString &path);

// Configuration upload (with the zone pictures); empty on success, else the message of
// the last failed request. Without credentials the cloud copy is cleared instead.
QString CloudConfigurationUpload(const CloudUploadInputs &in, bool cloudOnly);
// Image and configuration copy upload; true when the request completed and its answer does
// not contain "login failed".
bool CloudImageUpload(const CloudUploadInputs &in);
} // namespace Transfer

// The firmware query of the cloud path: "version,MAC" or "access denied".
struct CloudFirmwareAnswer
{
    bool requestOk = false;
    QString error;
    QString text;        // the answer ("" on failure)
    bool accessDenied = false;
    int firmware = 0;    // the text before the first ","; 0 when no number
    QString mac;         // the text after it
};
namespace Transfer {
CloudFirmwareAnswer CloudFirmwareQuery(const CloudAccount &account, int timeoutMs = 5000);
// Reads the answer text into accessDenied, firmware and mac.
void ParseCloudFirmwareAnswer(const QString &text, CloudFirmwareAnswer *out);
// "/dashboard/5/setcmd.php" with "&cmd=" + command; false with the message on failure.
bool CloudSendCommand(const CloudAccount &account, const QString &command, QString *error, int timeoutMs = 5000);

// One POST to base + path (TLS, redirects followed). Public for the voice-assistant upload.
HttpAnswer CloudPost(const QString &baseUrl, const QString &pathAndQuery, const QByteArray &body,
                     const QByteArray &contentType, int timeoutMs);
} // namespace Transfer
