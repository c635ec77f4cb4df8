/*
 * Carries the setup window's values between a SetupFields struct, the settings file and the
 * credential store. Loading first lets Secrets::migrateFromSettings run, then reads the plain keys
 * with their defaults and limits, and last fills the four secrets through the kSecrets table.
 * Saving writes the plain keys back and walks the same table, collecting the names of secrets that
 * will not outlast this run. The fields useDns, logging, latitude and longitude take no part in
 * either direction, so they hold the struct's defaults after a load.
 */
#include "link/SetupFields.h"

#include "base/Cp1252.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Secrets.h"
#include "base/Translate.h"

namespace {
const QString kWifi = QStringLiteral("Wifi");
const QString kCloud = QStringLiteral("Cloud");
const QString kAlexa = QStringLiteral("Alexa Skill");

// One octet group: prefix + 1..4, e.g. "IP1".."IP4".
void readOctets(const IniFile &ini, const QString &prefix, std::array<QString, 4> &out)
{
    // The text already in the array is the default for a missing key, so the struct's initial
    // values must be in place before the call: without an "IP4" key a fresh SetupFields keeps 50.
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = QString::number(ini.readInteger(kWifi, prefix + QString::number(i + 1), out[size_t(i)].toInt()));
}
void writeOctets(IniFile &ini, const QString &prefix, const std::array<QString, 4> &v)
{
    // toInt gives 0 for text that is not a number, so an empty octet is stored as 0.
    for (int i = 0; i < 4; ++i)
        ini.writeInteger(kWifi, prefix + QString::number(i + 1), v[size_t(i)].toInt());
}

// Ties one secret's name in the store to its old place in the file and to its struct member, so
// that loading and saving can treat the secrets in one loop.
struct SecretField
{
    QString storeName;
    QString section, key; // where older versions kept it in clear
    // A pointer to member, applied as f.*s.field; it names the field without being bound to one
    // object.
    QString SetupFields::*field;
};
// A secret added here is picked up by both the load and the save loop. kWifi and kCloud have to
// stay above the table, because objects at namespace scope are initialised from top to bottom
// within a file.
const SecretField kSecrets[] = {
    {Secrets::kWifiPassphrase, kWifi, QStringLiteral("Passphrase"), &SetupFields::passphrase},
    {Secrets::kLoginPass, kWifi, QStringLiteral("Login Pass"), &SetupFields::loginPass},
    {Secrets::kCloudPassword, kCloud, QStringLiteral("Password"), &SetupFields::cloudPassword},
    {Secrets::kLoggingPassword, kWifi, QStringLiteral("Logging Password"), &SetupFields::loggingPassword},
};
}

// Bit n stands for chart[n]: channels 0 and 2 alone give 1 + 4 = 5, and all twelve give 4095.
int SetupFields::chartMask() const
{
    int mask = 0;
    for (int n = 0; n < int(chart.size()); ++n)
        if (chart[size_t(n)])
            mask |= 1 << n;
    return mask;
}

SetupFields Link::LoadSetupFields(IniFile &ini, CredentialStore &store, QStringList *notRemembered)
{
    // Has to come before the secrets are read, since its list of failures decides below which of
    // them may still be taken from the file.
    const Secrets::MigrationResult migration = Secrets::migrateFromSettings(ini, store);
    if (notRemembered)
        *notRemembered = migration.failed;

    SetupFields f;
    // A longer name is cut, not rejected. The limit is applied on load; SaveSetupFields writes the
    // name as it gets it.
    f.ssid = ini.readString(kWifi, QStringLiteral("SSID")).left(32);
    f.manualIp = ini.readBool(kWifi, QStringLiteral("DHCP Off"));
    readOctets(ini, QStringLiteral("IP"), f.ip);
    readOctets(ini, QStringLiteral("Subnet"), f.subnet);
    readOctets(ini, QStringLiteral("Gateway"), f.gateway);
    readOctets(ini, QStringLiteral("DNS"), f.dns);

    // A missing key gives 1, while a stored 15 becomes 12 and a stored -3 becomes 0.
    f.gmt = qBound(0, ini.readInteger(kWifi, QStringLiteral("GMT"), 1), 12);
    f.ledsOff = ini.readBool(kWifi, QStringLiteral("LEDs Off"));
    f.loginName = ini.readString(kWifi, QStringLiteral("Login Name"));
    f.port = ini.readString(kWifi, QStringLiteral("HTTP Port"), QStringLiteral("80")).trimmed();
    // The default above serves a missing key; this serves a key that is there but blank after
    // trimming.
    if (f.port.isEmpty())
        f.port = QStringLiteral("80");

    // Channels 0 to 10 have keys. chart has a twelfth entry, which stays at its default of true
    // after a load.
    for (int n = 0; n <= 10; ++n) {
        f.tempCorrection[size_t(n)] =
            qBound(-100, ini.readInteger(kWifi, QStringLiteral("Temp Corr Ch%1").arg(n), 0), 100);
        f.chart[size_t(n)] = ini.readBool(kWifi, QStringLiteral("Active Ch%1").arg(n), true);
    }
    f.headChannel = qBound(0, ini.readInteger(kWifi, QStringLiteral("Head Channel"), 0), 11);

    f.email1 = ini.readString(kWifi, QStringLiteral("Email Notify"));
    f.email2 = ini.readString(kWifi, QStringLiteral("Email Notify 2"));
    f.emailFrom = ini.readString(kWifi, QStringLiteral("Email From"));

    // Entry 0 is the master, which has an address key but no name key, so extenderName[0] stays
    // empty.
    f.extenderIP[0] = ini.readString(kWifi, QStringLiteral("Master IP")).trimmed();
    for (int n = 1; n <= 8; ++n) {
        f.extenderIP[size_t(n)] = ini.readString(kWifi, QStringLiteral("Extender IP %1").arg(n)).trimmed();
        f.extenderName[size_t(n)] = ini.readString(kWifi, QStringLiteral("Extender Name %1").arg(n));
    }

    f.amzEmail = ini.readString(kAlexa, QStringLiteral("E-Mail"));
    f.cloudLogin = ini.readString(kCloud, QStringLiteral("Login")).left(31);
    f.showFuel = ini.readBool(kWifi, QStringLiteral("Show Fuel"));
    f.noAnimations = ini.readBool(kWifi, QStringLiteral("No Animations"));
    f.manualIpAddress = ini.readString(kWifi, QStringLiteral("Manual IP Address"));
    f.oregonChannel1 = ini.readInteger(kWifi, QStringLiteral("Oregon Scientific Channel 1"), 0);
    f.oregonChannel2 = ini.readInteger(kWifi, QStringLiteral("Oregon Scientific Channel 2"), 0);

    for (const SecretField &s : kSecrets) {
        // A value in the store wins over the file. The file is consulted just for secrets whose
        // migration failed; otherwise a secret the store lacks stays empty. The passphrase is left
        // out here because its file copy can be Base64 under a key of its own, handled below.
        if (const auto v = store.read(s.storeName))
            f.*s.field = *v;
        else if (migration.failed.contains(s.storeName) && s.storeName != Secrets::kWifiPassphrase)
            f.*s.field = ini.readString(s.section, s.key); // the store refused it: still in the file
    }
    // The store is asked again because a failed migration does not rule out a value already held
    // there, which the loop has then loaded and which must not be overwritten.
    if (migration.failed.contains(Secrets::kWifiPassphrase) && !store.read(Secrets::kWifiPassphrase)) {
        const QString sec = ini.readString(kWifi, QStringLiteral("Passphrase Sec"));
        // With this option malformed Base64 gives a false result instead of partly decoded bytes,
        // and the plain key is read instead. The decoded bytes go through Cp1252, not UTF-8.
        const auto decoded = QByteArray::fromBase64Encoding(sec.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        f.passphrase = decoded ? Cp1252::toUnicode(*decoded) : ini.readString(kWifi, QStringLiteral("Passphrase"));
    }
    return f;
}

// Nothing is clamped or trimmed on the way out; a GMT of 15 is stored as 15 and brought down to 12
// by the next load. The two Oregon Scientific keys are read on load but not written here.
QStringList Link::SaveSetupFields(IniFile &ini, CredentialStore &store, const SetupFields &f)
{
    ini.writeString(kWifi, QStringLiteral("SSID"), f.ssid);
    ini.writeBool(kWifi, QStringLiteral("DHCP Off"), f.manualIp);
    writeOctets(ini, QStringLiteral("IP"), f.ip);
    writeOctets(ini, QStringLiteral("Subnet"), f.subnet);
    writeOctets(ini, QStringLiteral("Gateway"), f.gateway);
    writeOctets(ini, QStringLiteral("DNS"), f.dns);
    ini.writeInteger(kWifi, QStringLiteral("GMT"), f.gmt);
    ini.writeBool(kWifi, QStringLiteral("LEDs Off"), f.ledsOff);
    ini.writeString(kWifi, QStringLiteral("Login Name"), f.loginName);
    ini.writeString(kWifi, QStringLiteral("HTTP Port"), f.port);
    for (int n = 0; n <= 10; ++n) {
        ini.writeInteger(kWifi, QStringLiteral("Temp Corr Ch%1").arg(n), f.tempCorrection[size_t(n)]);
        ini.writeBool(kWifi, QStringLiteral("Active Ch%1").arg(n), f.chart[size_t(n)]);
    }
    ini.writeInteger(kWifi, QStringLiteral("Head Channel"), f.headChannel);
    ini.writeString(kWifi, QStringLiteral("Email Notify"), f.email1);
    ini.writeString(kWifi, QStringLiteral("Email Notify 2"), f.email2);
    ini.writeString(kWifi, QStringLiteral("Email From"), f.emailFrom);
    ini.writeString(kWifi, QStringLiteral("Master IP"), f.extenderIP[0]);
    for (int n = 1; n <= 8; ++n) {
        ini.writeString(kWifi, QStringLiteral("Extender IP %1").arg(n), f.extenderIP[size_t(n)]);
        ini.writeString(kWifi, QStringLiteral("Extender Name %1").arg(n), f.extenderName[size_t(n)]);
    }
    ini.writeString(kAlexa, QStringLiteral("E-Mail"), f.amzEmail);
    ini.writeString(kCloud, QStringLiteral("Login"), f.cloudLogin);
    ini.writeBool(kWifi, QStringLiteral("Show Fuel"), f.showFuel);
    ini.writeBool(kWifi, QStringLiteral("No Animations"), f.noAnimations);
    ini.writeString(kWifi, QStringLiteral("Manual IP Address"), f.manualIpAddress);

    QStringList refused;
    for (const SecretField &s : kSecrets) {
        const QString &value = f.*s.field;
        // An empty field deletes the stored secret, so callers must pass the loaded values on even
        // for fields they did not change. A store that is not persistent still takes the value,
        // but its name is reported as well.
        if (value.isEmpty())
            store.remove(s.storeName);
        else if (!store.write(s.storeName, value) || !store.persistent()) // kept for this run only
            refused << s.storeName;
    }
    return refused;
}

QString Link::NotRememberedText(const QStringList &storeNames)
{
    // An empty result tells the caller that there is nothing to show.
    if (storeNames.isEmpty())
        return {};
    // The fixed sentence is what gets translated; the store names follow as they are, so A and B
    // end the message as "A, B".
    return Translate(QStringLiteral("Der sichere Kennwortspeicher ist nicht verfügbar. Diese Kennwörter werden nicht gespeichert:"))
        + QLatin1Char(' ') + storeNames.join(QStringLiteral(", "));
}
