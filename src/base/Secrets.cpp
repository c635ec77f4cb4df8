#include "base/Secrets.h"

#include "base/Cp1252.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"

#include <optional>

namespace {

const QString kWifi = QStringLiteral("Wifi");
const QString kCloud = QStringLiteral("Cloud");

// Raw text of a key as the file holds it (nullopt when absent).
std::optional<QString> rawValue(const IniFile &settings, const QString &section, const QString &key)
{
    if (!settings.hasKey(section, key))
        return std::nullopt;
    return settings.readString(section, key);
}

void move(IniFile &settings, CredentialStore &store, const QString &section, const QStringList &keys,
          const QString &secret, const QString &storeName, Secrets::MigrationResult &result)
{
    if (!store.persistent()) {
        // Moving would lose the secret at the end of the run: it stays in the file.
        if (!secret.isEmpty() && store.write(storeName, secret))
            result.kept << storeName;
        return;
    }
    if (!secret.isEmpty()) {
        if (!store.write(storeName, secret)) {
            result.failed << storeName;
            return;
        }
        result.moved << storeName;
    }
    for (const QString &key : keys)
        settings.eraseKey(section, key);
}

} // namespace

namespace Secrets {

MigrationResult migrateFromSettings(IniFile &settings, CredentialStore &store)
{
    MigrationResult result;
    result.storeUnavailable = !store.persistent();

    const auto sec = rawValue(settings, kWifi, QStringLiteral("Passphrase Sec"));
    const auto plain = rawValue(settings, kWifi, QStringLiteral("Passphrase"));
    if (sec) {
        const auto decoded = QByteArray::fromBase64Encoding(sec->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            // The plain key of still older versions goes too: the Base64 one took its place.
            move(settings, store, kWifi, {QStringLiteral("Passphrase Sec"), QStringLiteral("Passphrase")},
                 Cp1252::toUnicode(*decoded), kWifiPassphrase, result);
        } else {
            result.failed << kWifiPassphrase; // not Base64: left for the user to see
        }
    } else if (plain) {
        move(settings, store, kWifi, {QStringLiteral("Passphrase")}, *plain, kWifiPassphrase, result);
    }

    struct Plain
    {
        QString section, key, storeName;
    };
    const Plain plains[] = {
        {kWifi, QStringLiteral("Login Pass"), kLoginPass},
        {kCloud, QStringLiteral("Password"), kCloudPassword},
        {kWifi, QStringLiteral("Logging Password"), kLoggingPassword},
    };
    for (const Plain &p : plains)
        if (const auto v = rawValue(settings, p.section, p.key))
            move(settings, store, p.section, {p.key}, *v, p.storeName, result);
    return result;
}

MigrationResult migrateAtStart()
{
    IniFile settings = IniFile::harbix();
    return migrateFromSettings(settings, CredentialStore::instance());
}

bool takeUnavailableNotice(IniFile &settings, const CredentialStore &store)
{
    const QString section = QStringLiteral("Config");
    const QString key = QStringLiteral("Credential Store Notice");
    // Tests that chose the in-memory store are not interrupted by it.
    if (store.persistent() || settings.readInteger(section, key, 0) == 1
        || qEnvironmentVariable("HARBIX_CREDENTIAL_STORE") == QLatin1String("memory"))
        return false;
    settings.writeInteger(section, key, 1);
    return true;
}

} // namespace Secrets
