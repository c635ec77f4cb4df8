/*
 * Keeps one process-wide set of access data behind a mutex; each accessor locks it for a single
 * copy or assignment, so a reader gets a consistent snapshot, while two setter calls in a row
 * remain two separate steps.
 */
#include "link/AccessData.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"

#include <QMutex>

namespace {
QMutex g_mutex;
// Returns a reference to the shared object, so the caller must hold g_mutex for as long as it uses
// it.
AccessData &current()
{
    static AccessData data;
    return data;
}
}

namespace CurrentAccess {
AccessData get()
{
    QMutexLocker lock(&g_mutex);
    return current();
}
void set(const AccessData &data)
{
    QMutexLocker lock(&g_mutex);
    current() = data;
}
void setLogin(const QString &login)
{
    QMutexLocker lock(&g_mutex);
    current().login = login;
}
void setPassword(const QString &password)
{
    QMutexLocker lock(&g_mutex);
    current().password = password;
}
void setPort(const QString &port)
{
    QMutexLocker lock(&g_mutex);
    current().port = port;
}

AccessData load(const IniFile &ini, const CredentialStore &store)
{
    AccessData d;
    d.login = ini.readString(QStringLiteral("Wifi"), QStringLiteral("Login Name"));
    d.port = ini.readString(QStringLiteral("Wifi"), QStringLiteral("HTTP Port"), QStringLiteral("80")).trimmed();
    // A port of nothing but blanks is empty after trimming and also becomes 80.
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
