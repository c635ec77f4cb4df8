/*
 * Fetches the newest version text and decides when the user should be asked about it. start runs
 * the version request, then fetchOfflinePage runs the optional cloud request, and finished comes
 * last, with an empty text if no version could be fetched. Both requests share one network manager
 * and one size limit. DecideUpdateNotice stands apart from the network and works only on the
 * values given to it.
 */
#include "app/ui/UpdateNotice.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "link/NetworkGuard.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace {
// The version file is one short line and the cloud page's answer is not read: an answer
// that goes on beyond this is not kept in memory but ended.
constexpr qint64 kMaxAnswer = 64 * 1024;

// The total is -1 when the server names no length, so the received bytes are checked too. abort
// makes the reply finish with an error, so the normal finished handler still runs.
void limitAnswer(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxAnswer || total > kMaxAnswer)
            reply->abort();
    });
}
}

int VersionNumber(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    if (t.count(QLatin1Char('.')) == 1)
        t += QStringLiteral(".0");
    const QStringList parts = t.split(QLatin1Char('.'));
    const int n = int(parts.size());
    // Nine parts give a highest weight of 10^8, which keeps the sum of int-sized parts well inside
    // 64 bits.
    if (n > 9)
        return 0;
    qint64 sum = 0;
    qint64 weight = 1;
    // Runs from the last part to the first: "9.4.12" gives 12 + 40 + 900 = 952. Text without a dot
    // is one part, so "9" gives 9.
    for (int j = n - 1; j >= 0; --j) {
        bool ok = false;
        const int p = parts.at(j).trimmed().toInt(&ok);
        sum += (ok ? p : 0) * weight;
        weight *= 10;
    }
    if (sum > std::numeric_limits<int>::max() || sum < 0)
        return 0;
    return int(sum);
}

UpdateDecision DecideUpdateNotice(int storedCount, bool shownThisRun, const QString &newest,
                                  const QString &programVersion)
{
    UpdateDecision d;
    d.newCount = storedCount + 1;
    // Stored counts 0 to 3 only move on to 1 to 4; a stored 4 becomes 5, so the check is due. The
    // count restarts even if the answer is not to ask.
    if (d.newCount > 4) {
        d.ask = !shownThisRun && !newest.trimmed().isEmpty() && VersionNumber(newest) > VersionNumber(programVersion);
        d.newCount = 0;
    }
    return d;
}

namespace UpdateSettings {
QString versionFileUrl(const IniFile &ini) { return ini.readString(QStringLiteral("Config"), QStringLiteral("Version File URL")); }
QString downloadPageUrl(const IniFile &ini) { return ini.readString(QStringLiteral("Config"), QStringLiteral("Download Page URL")); }
}

UpdateNotice::UpdateNotice(QObject *parent) : QObject(parent) {}

void UpdateNotice::start(const QString &cloudBase)
{
    m_cloudBase = cloudBase.trimmed();
    // Created before the address check, because fetchOfflinePage needs it even when the version
    // request is skipped.
    if (!m_net)
        m_net = new GuardedNetworkAccessManager(this);
    const QUrl url(UpdateSettings::versionFileUrl(IniFile::harbix()));
    if (!url.isValid() || url.isEmpty() || !(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        || !NetworkGuard::allowHost(url.host())) {
        // Deferred to the event loop, so finished is not emitted while start is still running.
        QTimer::singleShot(0, this, [this] { fetchOfflinePage(QString()); });
        return;
    }
    QNetworkRequest req(url);
    // Always the current file, never a cached copy.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(10000);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_net->get(req);
    limitAnswer(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        QString newest;
        if (reply->error() == QNetworkReply::NoError) {
            const QByteArray body = reply->read(kMaxAnswer);
            // QSaveFile replaces the target only on commit, so a failed write keeps the previous
            // file. The version is taken from the answer itself and does not depend on saving.
            QSaveFile f(AppPaths::inSettings(QStringLiteral("version.txt")));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(body);
                f.commit();
            }
            // Trimming also removes the "\r" of a Windows line end: "9.5\r\n" gives "9.5".
            newest = QString::fromLatin1(body).section(QLatin1Char('\n'), 0, 0).trimmed();
        }
        m_newest = newest;
        fetchOfflinePage(newest);
    });
}

void UpdateNotice::fetchOfflinePage(const QString &newest)
{
    QUrl url(m_cloudBase);
    // A base without a scheme has no host when parsed and ends here, still emitting finished.
    if (m_cloudBase.isEmpty() || !url.isValid() || url.host().isEmpty() || !NetworkGuard::allowHost(url.host())) {
        emit finished(newest);
        return;
    }
    url.setScheme(QStringLiteral("https"));
    QString path = url.path();
    // Trailing slashes go first, so a base path "/app//" becomes "/app/offline.htm".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/offline.htm"));
    url.setQuery(QString());
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // finished waits for this request, so a silent server holds the notice back until this
    // timeout.
    req.setTransferTimeout(5000);
    QNetworkReply *reply = m_net->get(req);
    limitAnswer(reply);
    // The answer and any failure are of no interest.
    connect(reply, &QNetworkReply::finished, this, [this, reply, newest] {
        reply->deleteLater();
        emit finished(newest);
    });
}
