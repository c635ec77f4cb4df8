#pragma once
// The current access data: login name, password and HTTP port that every request to the
// selected gateway carries. Loaded from Harbix.ini (section "Wifi", keys "Login Name" and
// "HTTP Port") and the credential store ("Login Pass"); overwritten by discovery replies of
// the selected gateway and by manual entries login:password@host:port.
#include <QString>

class IniFile;
class CredentialStore;

struct AccessData
{
    QString login;
    QString password;
    QString port = QStringLiteral("80");

    bool operator==(const AccessData &) const = default;
};

// Read and written from the user-interface thread and read by request workers; each call
// is atomic (a copy is returned).
namespace CurrentAccess {
AccessData get();
void set(const AccessData &data);
void setLogin(const QString &login);
void setPassword(const QString &password);
void setPort(const QString &port);
// Reads the values from the settings file and the credential store.
AccessData load(const IniFile &ini, const CredentialStore &store);
void loadFromSettings(); // load(IniFile::harbix(), CredentialStore::instance()) and set
}
