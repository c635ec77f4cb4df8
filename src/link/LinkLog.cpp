#include "link/LinkLog.h"

#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QRegularExpression>

namespace {
// Recursive: a sink may append again. Sinks are called under the lock, so one that is
// being removed is never called after its removal.
QRecursiveMutex g_mutex;
QList<LinkLogSink *> &sinks()
{
    static QList<LinkLogSink *> list;
    return list;
}
}

namespace LinkLog {
void addSink(LinkLogSink *sink)
{
    QMutexLocker lock(&g_mutex);
    if (sink && !sinks().contains(sink))
        sinks().append(sink);
}

void removeSink(LinkLogSink *sink)
{
    QMutexLocker lock(&g_mutex);
    sinks().removeAll(sink);
}

bool active()
{
    QMutexLocker lock(&g_mutex);
    return !sinks().isEmpty();
}

void append(const QString &line)
{
    QMutexLocker lock(&g_mutex);
    if (sinks().isEmpty())
        return;
    const QString masked = Link::MaskSecrets(line);
    const QList<LinkLogSink *> copy = sinks();
    for (LinkLogSink *s : copy)
        if (sinks().contains(s))
            s->linkLog(masked);
}
}

LinkLogRelay::LinkLogRelay(QObject *parent) : QObject(parent)
{
    LinkLog::addSink(this);
}

LinkLogRelay::~LinkLogRelay()
{
    LinkLog::removeSink(this);
}

QString Link::MaskSecrets(const QString &text)
{
    // key=value where the key names a secret; the value runs to the next separator.
    static const QRegularExpression param(
        QStringLiteral("(^|[&?\\s;,\"'])((?:loginpass|wpa2key|wpakey|setpass|password|passwd|pass|passphrase|"
                       "logpass|logpwd|cloudpass|cloudpwd|pwd|psk)=)([^&\\s\"']*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression auth(QStringLiteral("(authorization:\\s*\\w+\\s+)(\\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userinfo(QStringLiteral("(://[^/:@\\s]*:)([^@/\\s]*)(@)"));
    // A Hue bridge's user name is part of every address of its API, and its answer to the
    // authorisation carries it as "username".
    static const QRegularExpression hueApi(QStringLiteral("(/api/|%2Fapi%2F)((?:(?!%2F)[^/\\s,&\"'])+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hueUser(QStringLiteral("(\"username\"\\s*:\\s*\")([^\"]*)"));
    QString out = text;
    out.replace(hueApi, QStringLiteral("\\1***"));
    out.replace(hueUser, QStringLiteral("\\1***"));
    out.replace(param, QStringLiteral("\\1\\2***"));
    out.replace(auth, QStringLiteral("\\1***"));
    out.replace(userinfo, QStringLiteral("\\1***\\3"));
    return out;
}
