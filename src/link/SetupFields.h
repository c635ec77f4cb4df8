#pragma once
// The fields of the setup window (TForm14) as one plain value, with the settings keys they
// are stored under. Secrets (WiFi key, access, cloud and logging passwords) live in the
// credential store; older plain or Base64 copies in Harbix.ini are moved there on load.
#include <QString>
#include <QStringList>

#include <array>

class CredentialStore;
class IniFile;

// The pages of the setup window, in their order.
enum class SetupPage { Wlan, Weiteres, Temperature, Email, Extender, Cloud, WebOptions, Firmware };

struct SetupFields
{
    // "WLAN Setup"
    QString ssid;                 // [Wifi] SSID, at most 32 characters
    QString passphrase;           // secret Passphrase
    bool manualIp = false;        // [Wifi] DHCP Off
    std::array<QString, 4> ip{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("1"), QStringLiteral("50")};
    std::array<QString, 4> subnet{QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("0")};
    std::array<QString, 4> gateway{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("1"), QStringLiteral("1")};
    std::array<QString, 4> dns{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("1"), QStringLiteral("1")};

    // "Weiteres"
    int gmt = 1;                  // [Wifi] GMT, 0..12
    bool useDns = false;          // from the gateway, not stored
    bool logging = false;         // from the gateway, not stored
    QString loggingPassword;      // secret Logging Password, at most 16
    bool ledsOff = false;         // [Wifi] LEDs Off
    QString loginName;            // [Wifi] Login Name
    QString loginPass;            // secret Login Pass
    QString port = QStringLiteral("80"); // [Wifi] HTTP Port

    // "Temp. Sensoren"
    std::array<int, 11> tempCorrection{}; // [Wifi] Temp Corr Ch0..Ch10, -100..100
    std::array<bool, 12> chart{true, true, true, true, true, true, true, true, true, true, true, true};
    int headChannel = 0;          // [Wifi] Head Channel, 0..11

    // "E-Mail Setup"
    QString email1, email2, emailFrom; // [Wifi] Email Notify, Email Notify 2, Email From

    // "Extender": [0] master, [1..8] extenders ([Wifi] Master IP, Extender IP n, Extender Name n)
    std::array<QString, 9> extenderIP;
    std::array<QString, 9> extenderName;

    // "Alexa und Cloud"
    QString amzEmail;             // [Alexa Skill] E-Mail
    QString cloudLogin;           // [Cloud] Login, at most 31
    QString cloudPassword;        // secret Cloud Password, at most 31

    // "Web Optionen"
    bool showFuel = false;        // [Wifi] Show Fuel
    bool noAnimations = false;    // [Wifi] No Animations

    // The astro window's coordinates ("." as separator); sent with the access group.
    QString latitude = QStringLiteral("52.5234");
    QString longitude = QStringLiteral("13.4113");

    // Also kept: the device-list text ([Wifi] Manual IP Address) and two values older
    // configuration files need ([Wifi] Oregon Scientific Channel 1/2).
    QString manualIpAddress;
    int oregonChannel1 = 0;
    int oregonChannel2 = 0;

    int chartMask() const;
    bool operator==(const SetupFields &) const = default;
};

namespace Link {
// Moves old secrets out of the file, then reads every field (defaults for missing keys).
// Secrets the store refuses to take stay in the file and are read from there, so nothing
// is lost; `notRemembered` lists their store names.
SetupFields LoadSetupFields(IniFile &ini, CredentialStore &store, QStringList *notRemembered = nullptr);

// Writes every field: plain values to the file, secrets to the store (an empty secret is
// removed). Returns the store names of secrets the store refused; they are not written to
// the file either.
QStringList SaveSetupFields(IniFile &ini, CredentialStore &store, const SetupFields &fields);

// The message for secrets the store did not keep (empty when all were kept).
QString NotRememberedText(const QStringList &storeNames);
} // namespace Link
