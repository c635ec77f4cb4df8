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
    // The store keeps nothing beyond the run (no platform store): nothing was moved.
    bool storeUnavailable = false;
    QStringList kept; // store names left in the file and lent to the store for this run
};

// Moves secrets kept in the settings file by older versions into the store and deletes
// their keys: Wifi/"Passphrase Sec" (Base64) or, only without it, Wifi/"Passphrase"
// (plain); Wifi/"Login Pass", Cloud/"Password", Wifi/"Logging Password" (plain). An empty
// value is just deleted. A secret the store refuses stays where it is, so nothing is lost.
// Into a store that is not persistent nothing is moved: the file stays as it is and its
// secrets are written to the store for this run only, so requests still carry them.
MigrationResult migrateFromSettings(IniFile &settings, CredentialStore &store);
// The same on Harbix.ini and the program's store (at start, before the secrets are read).
MigrationResult migrateAtStart();

// The notice that secrets cannot be kept (the store is not persistent), in German.
inline constexpr char kMsgStoreUnavailable[] =
    "Der sichere Kennwortspeicher des Systems ist nicht verfügbar. Kennwörter werden nicht dauerhaft gespeichert.";
// Whether the user is to be told now: true the first time a settings file meets a store
// that is not persistent (the answer is kept in it, Config/"Credential Store Notice"), so
// the notice does not come back at every start. Never with HARBIX_CREDENTIAL_STORE=memory.
bool takeUnavailableNotice(IniFile &settings, const CredentialStore &store);
}
