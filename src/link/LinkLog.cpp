#include "link/LinkLog.h"

#include <QList>
#include <QMutex>
#include <QRegularExpression>

namespace {
QMutex g_mutex;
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
    QList<LinkLogSink *> copy;
    {
        QMutexLocker lock(&g_mutex);
        copy = sinks();
    }
    if (copy.isEmpty())
        return;
    const QString masked = MaskSecrets(line);
    for (LinkLogSink *s : copy)
        s->linkLog(masked);
}
}

QString MaskSecrets(const QString &text)
{
    // key=value where the key names a secret; the value runs to the next separator.
    static const QRegularExpression param(
        QStringLiteral("(^|[&?\\s;,\"'])((?:loginpass|wpa2key|wpakey|setpass|password|passwd|pass|passphrase|"
                       "logpass|logpwd|cloudpass|cloudpwd|pwd|psk)=)([^&\\s\"']*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression auth(QStringLiteral("(authorization:\\s*\\w+\\s+)(\\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userinfo(QStringLiteral("(://[^/:@\\s]*:)([^@/\\s]*)(@)"));
    QString out = text;
    out.replace(param, QStringLiteral("\\1\\2***"));
    out.replace(auth, QStringLiteral("\\1***"));
    out.replace(userinfo, QStringLiteral("\\1***\\3"));
    return out;
}
