#include "link/AccessData.h"

#include "app/CredentialStore.h"
#include "app/IniFile.h"

namespace {
AccessData &current()
{
    static AccessData data;
    return data;
}
}

namespace CurrentAccess {
const AccessData &get() { return current(); }
void set(const AccessData &data) { current() = data; }
void setLogin(const QString &login) { current().login = login; }
void setPassword(const QString &password) { current().password = password; }
void setPort(const QString &port) { current().port = port; }

AccessData load(const IniFile &ini, const CredentialStore &store)
{
    AccessData d;
    d.login = ini.readString(QStringLiteral("Wifi"), QStringLiteral("Login Name"));
    d.port = ini.readString(QStringLiteral("Wifi"), QStringLiteral("HTTP Port"), QStringLiteral("80")).trimmed();
    if (d.port.isEmpty())
        d.port = QStringLiteral("80");
    d.password = store.read(QStringLiteral("Login Pass")).value_or(QString());
    return d;
}

void loadFromSettings()
{
    set(load(IniFile::harbix(), CredentialStore::instance()));
}
}
