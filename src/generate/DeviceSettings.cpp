/*
 * Gathers the gateway settings from the ini file into one plain value and derives from it what the
 * command encoder needs. The basic loader fills a fresh value key by key, forcing some numbers
 * into their range; the overload with a configuration runs it first and then adds the coordinates.
 * ToEncoderContext copies a few fields into a separate context, and extenderRoute goes through
 * that same context.
 */
#include "generate/DeviceSettings.h"

#include "actuators/CommandEncoding.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Secrets.h"
#include "link/DeviceEntry.h"
#include "model/Configuration.h"

QString DeviceSettings::selectedHost(bool withPort) const
{
    return DeviceHost(selectedDevice, withPort, httpPort);
}

int DeviceSettings::chartMask() const
{
    int mask = 0;
    // Channels 0, 2 and 11 alone give 1 + 4 + 2048 = 2053; all twelve give 4095.
    for (int n = 0; n < int(chartChannel.size()); ++n)
        if (chartChannel[size_t(n)])
            mask |= 1 << n;
    return mask;
}

QString DeviceSettings::extenderRoute(int n) const
{
    // Each call builds a whole context, so a caller that needs many routes does better to keep
    // one.
    return Generate::ToEncoderContext(*this).extenderRoute(n);
}

DeviceSettings Generate::LoadDeviceSettings(const IniFile &ini, const CredentialStore *secrets)
{
    const QString wifi = QStringLiteral("Wifi");
    const QString config = QStringLiteral("Config");
    DeviceSettings s;

    s.selectedDevice = ini.readString(wifi, QStringLiteral("Last Device"));
    s.httpPort = QString::number(ini.readInteger(wifi, QStringLiteral("HTTP Port"), 80));
    s.loginName = ini.readString(wifi, QStringLiteral("Login Name"));

    // Trimming makes an entry of blanks count as empty, which extenderRoute treats as no extender.
    s.extenderIP[0] = ini.readString(wifi, QStringLiteral("Master IP")).trimmed();
    for (int n = 1; n <= 8; ++n) {
        s.extenderIP[size_t(n)] = ini.readString(wifi, QStringLiteral("Extender IP %1").arg(n)).trimmed();
        s.extenderName[size_t(n)] = ini.readString(wifi, QStringLiteral("Extender Name %1").arg(n));
    }

    s.showFuel = ini.readBool(wifi, QStringLiteral("Show Fuel"));
    s.noAnimations = ini.readBool(wifi, QStringLiteral("No Animations"));
    s.theme = ini.readInteger(config, QStringLiteral("Theme"), 1);
    if (s.theme == 3) // a stored 3 is reset to 1 at start
        s.theme = 1;
    s.cameraTiles = ini.readBool(config, QStringLiteral("Camera tiles"));

    // The unit is a quarter of an hour, so the limit is six hours either way: a stored 30 becomes
    // 24.
    s.sunriseMove = qBound(-24, ini.readInteger(config, QStringLiteral("SunriseMove"), 0), 24);
    s.sunsetMove = qBound(-24, ini.readInteger(config, QStringLiteral("SunsetMove"), 0), 24);
    s.gmt = qBound(0, ini.readInteger(wifi, QStringLiteral("GMT"), 1), 12);

    s.olympiaId = ini.readInteger(config, QStringLiteral("Olympia ID"), 0);
    s.echoFilter = ini.readBool(config, QStringLiteral("EchoFilter"));
    s.hueUsername = ini.readString(QStringLiteral("Hue"), QStringLiteral("Username"));
    s.mode433 = ini.readInteger(config, QStringLiteral("Mode 433"), 0);
    s.mode868 = ini.readInteger(config, QStringLiteral("Mode 868"), 0);

    s.ssid = ini.readString(wifi, QStringLiteral("SSID"));
    s.ledsOff = ini.readBool(wifi, QStringLiteral("LEDs Off"));
    for (int n = 0; n <= 10; ++n) {
        s.tempCorrection[size_t(n)] =
            qBound(-100, ini.readInteger(wifi, QStringLiteral("Temp Corr Ch%1").arg(n), 0), 100);
        // A channel without a stored key counts as shown, unlike the other switches here.
        s.chartChannel[size_t(n)] = ini.readBool(wifi, QStringLiteral("Active Ch%1").arg(n), true);
    }
    s.chartChannel[11] = true; // cb_a11 is not stored
    // The upper limit is 11, not 10, because the unstored last channel can be chosen too.
    s.headChannel = qBound(0, ini.readInteger(wifi, QStringLiteral("Head Channel"), 0), 11);
    s.email1 = ini.readString(wifi, QStringLiteral("Email Notify"));
    s.email2 = ini.readString(wifi, QStringLiteral("Email Notify 2"));
    s.emailFrom = ini.readString(wifi, QStringLiteral("Email From"));
    s.amzEmail = ini.readString(QStringLiteral("Alexa Skill"), QStringLiteral("E-Mail"));
    s.cloudLogin = ini.readString(QStringLiteral("Cloud"), QStringLiteral("Login"));
    // Without a store or a saved entry the password stays empty, and hasCloudCredentials then
    // returns false.
    if (secrets) {
        if (auto pw = secrets->read(Secrets::kCloudPassword))
            s.cloudPassword = *pw;
    }
    return s;
}

DeviceSettings Generate::LoadDeviceSettings(const IniFile &ini, const Configuration &cfg,
                                  const CredentialStore *secrets)
{
    // This must come first: it returns a new value that still holds the default coordinates.
    DeviceSettings s = Generate::LoadDeviceSettings(ini, secrets);
    s.latitude = cfg.latitude;
    s.longitude = cfg.longitude;
    return s;
}

EncoderContext Generate::ToEncoderContext(const DeviceSettings &s)
{
    EncoderContext ctx;
    ctx.extenderIP = s.extenderIP;
    // The port is left out because the extender addresses are compared with this host as bare
    // addresses.
    ctx.selectedHost = s.selectedHost(false);
    ctx.hueUsername = s.hueUsername;
    ctx.olympiaId = s.olympiaId;
    return ctx;
}
