#pragma once
// The values that the gateway content takes from windows (device setup, astro window,
// actuator manager, main window, remote-control window), as one plain value. The
// windows fill it from their controls; the CLI and tests read it from Harbix.ini with
// LoadDeviceSettings. Every generator takes it as an argument instead of asking a window.
#include <QString>

#include <array>

#include "actuators/CommandEncoding.h"

class IniFile;
class CredentialStore;
class Configuration;

struct DeviceSettings
{
    // --- The selected gateway -------------------------------------------------------
    // Text of the selected device-list entry ([Wifi] "Last Device"): an address, possibly
    // followed by a blank and a mark, or "Manuelle Eingabe" / "Cloud Verbindung".
    QString selectedDevice;
    // Port text of the current access data ([Wifi] "HTTP Port").
    QString httpPort = QStringLiteral("80");
    // Login name of the current access data ([Wifi] "Login Name"). The password stays in
    // the credential store and is not part of this value.
    QString loginName;
    // The firmware version the setup window shows ("-/-" when unknown).
    QString firmwareShown = QStringLiteral("-/-");

    // DeviceHost of selectedDevice: the digits and dots before the first blank; with
    // withPort, ":" + httpPort is appended unless the port is "80".
    QString selectedHost(bool withPort = false) const;

    // --- Extenders ([Wifi] "Master IP", "Extender IP 1".."8", "Extender Name 1".."8") ----
    // Index 0 is the master gateway, 1..8 the extenders.
    std::array<QString, 9> extenderIP;
    std::array<QString, 9> extenderName; // [0] unused

    // The address that replaces "myip" (cameras) and "http://myip" (pages): the dynamic-DNS
    // name the setup window shows, empty when the DNS service is off or unknown. It is not a
    // stored setting (the setup window builds it from the gateway's MAC and DNS-service flag
    // and the [Cloud] "DNS Domain" setting), so LoadDeviceSettings leaves it empty.
    QString dynDnsAddress;

    // --- Web options ([Wifi] "Show Fuel", "No Animations"; [Config] "Theme") -----------
    bool showFuel = false;
    bool noAnimations = false;
    int theme = 1;
    // Actuator manager: "Kamerabilder gekachelt darstellen" ([Config] "Camera tiles").
    bool cameraTiles = false;

    // --- Astro ---------------------------------------------------------------------
    // Latitude and longitude as typed in the astro window ("." as separator). They live in
    // the configuration file; LoadDeviceSettings(ini, cfg) copies them from there.
    QString latitude = QStringLiteral("52.5234");
    QString longitude = QStringLiteral("13.4113");
    // Quarter-hour shifts -24..24 ([Config] "SunriseMove", "SunsetMove").
    int sunriseMove = 0;
    int sunsetMove = 0;
    // Time-zone index 0..12 = GMT+0..GMT+12 ([Wifi] "GMT").
    int gmt = 1;

    // --- Program-wide values ----------------------------------------------------------
    // [Config] "Olympia ID" (0..65535; read with default 0).
    int olympiaId = 0;
    // [Config] "EchoFilter" (remote-control window, "Echofilter für Wireless Extender"),
    // default false. None of the description files carries it; it travels with the transfer.
    bool echoFilter = false;
    // [Hue] "Username": bridge user for Hue actuators without their own HueUser. A secret:
    // never log it.
    QString hueUsername;
    // Main window receiver mode lists ([Config] "Mode 433", "Mode 868").
    int mode433 = 0;
    int mode868 = 0;

    // --- Device setup fields -----------------------------------------------------------
    QString ssid;                 // [Wifi] "SSID"
    bool ledsOff = false;         // [Wifi] "LEDs Off"
    std::array<int, 11> tempCorrection{}; // [Wifi] "Temp Corr Ch0".."Ch10", -100..100
    // "Chart" boxes CB_a0..CB_a10 ([Wifi] "Active Ch0".."Ch10", default true) and cb_a11
    // (not stored, checked): bit n set when channel n is shown.
    std::array<bool, 12> chartChannel{true, true, true, true, true, true,
                                      true, true, true, true, true, true};
    int headChannel = 0;          // [Wifi] "Head Channel", 0..11
    QString email1;               // [Wifi] "Email Notify"
    QString email2;               // [Wifi] "Email Notify 2"
    QString emailFrom;            // [Wifi] "Email From"
    QString amzEmail;             // [Alexa Skill] "E-Mail"
    QString cloudLogin;           // [Cloud] "Login"
    // Cloud password, from the credential store. A secret: never log or show it.
    QString cloudPassword;

    // Bit mask of chartChannel (bit n = channel n).
    int chartMask() const;
    bool hasCloudCredentials() const { return !cloudLogin.isEmpty() && !cloudPassword.isEmpty(); }

    // The address of extender n (1..8) when it is not empty and differs from the selected
    // gateway's address; empty otherwise (no extender prefix).
    QString extenderRoute(int n) const;

    bool operator==(const DeviceSettings &) const = default;
};

namespace Generate {
// Reads every field above from Harbix.ini (keys as listed); the cloud password comes from
// `secrets` when given. Missing keys give the defaults above.
DeviceSettings LoadDeviceSettings(const IniFile &ini, const CredentialStore *secrets = nullptr);
// The same, with the coordinates taken from the configuration.
DeviceSettings LoadDeviceSettings(const IniFile &ini, const Configuration &cfg,
                                  const CredentialStore *secrets = nullptr);

// What the command encoder needs from these settings (extenders, selected gateway, Hue
// user, Olympia identity).
EncoderContext ToEncoderContext(const DeviceSettings &s);
} // namespace Generate
