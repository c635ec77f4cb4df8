#pragma once
// The secrets of the settings and where older versions left them in Harbix.ini.
#include <QString>
#include <QStringList>

class CredentialStore;
class IniFile;

namespace Secrets {
// Names in the credential store.
inline const QString kLoginPass = QStringLiteral("Login Pass"); // gateway access password
inline const QString kWifiPassphrase = QStringLiteral("Passphrase"); // WiFi network key
inline const QString kCloudPassword = QStringLiteral("Cloud Password");
inline const QString kLoggingPassword = QStringLiteral("Logging Password");

struct MigrationResult
{
    QStringList moved; // store names of the secrets moved out of the file
    QStringList failed; // store names the store refused; their keys stay in the file
};

// Moves secrets kept in the settings file by older versions into the store and deletes
// their keys: Wifi/"Passphrase Sec" (Base64) or, only without it, Wifi/"Passphrase"
// (plain); Wifi/"Login Pass", Cloud/"Password", Wifi/"Logging Password" (plain). An empty
// value is just deleted. A secret the store refuses stays where it is, so nothing is lost.
MigrationResult migrateFromSettings(IniFile &settings, CredentialStore &store);
// The same on Harbix.ini and the program's store (at start, before the secrets are read).
MigrationResult migrateAtStart();
}
