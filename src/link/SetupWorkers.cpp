/*
 * Makes the setup window's requests to the gateway and the web services and turns the answers into
 * values. The thread classes take copies of their inputs when constructed, block inside run() and
 * hand results over by signal, so the window's thread does not wait. TMyThread4 and TMyThread6
 * pass their answers through ReadGatewayStatus and ReadSsidList, which work on text alone.
 * PostLoggingPassword has no thread of its own and blocks its caller until the request ends.
 */
#include "link/SetupWorkers.h"

#include "base/UrlEncoding.h"
#include "link/GatewayClient.h"
#include "link/HttpExchange.h"
#include "link/WhoAmI.h"

namespace {
// Keeps "not a number" apart from zero: "0" gives 0, while an empty text or "x" gives no value.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
}

GatewayStatus Link::ReadGatewayStatus(const QString &answer)
{
    GatewayStatus s;
    if (!answer.contains(QLatin1String("firmware ver")))
        return s;
    const QString fw = Link::JsonKeyValue(answer, QStringLiteral("firmware ver"));
    // Returning before usable is set leaves the status in its default state, with no field half
    // filled.
    if (fw.contains(QLatin1Char('~')))
        return s;
    s.usable = true;
    // Another length leaves firmware empty, but the status still counts as usable: "2.5" is kept,
    // "2.35" is not.
    if (fw.size() == 3)
        s.firmware = fw;
    s.mac = Link::JsonKeyValue(answer, QStringLiteral("mac addr"));
    s.mode433 = wholeNumber(Link::JsonKeyValue(answer, QStringLiteral("mode 433")));
    s.mode868 = wholeNumber(Link::JsonKeyValue(answer, QStringLiteral("mode 868")));
    return s;
}

QList<WifiNetwork> Link::ReadSsidList(const QString &answer)
{
    QList<WifiNetwork> out;
    const QStringList lines = Link::SplitReplyLines(answer);
    // Lines are taken in pairs, and a last line without a partner is ignored: five lines give at
    // most two networks.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == QLatin1String("Domora"))
            continue;
        WifiNetwork n;
        n.name = lines[i].left(32);
        n.channel = lines[i + 1].section(QLatin1Char(','), 0, 0).trimmed().toInt();
        // "6,80" gives channel 6 and quality 80. Without a second part toInt yields 0, so the
        // quality becomes 0 and not the struct's default of 100.
        n.quality = qBound(0, lines[i + 1].section(QLatin1Char(','), 1, 1).trimmed().toInt(), 100);
        out << n;
    }
    return out;
}

int Link::SignalBars(int quality)
{
    // Each comparison adds 0 or 1, so a quality of 60 gives 1 + 1 + 1 + 0 = 3.
    return 1 + (quality >= 20) + (quality >= 50) + (quality >= 75);
}

TMyThread4::TMyThread4(GatewayTarget target, QObject *parent)
    : QThread(parent), m_target(std::move(target))
{
    // A signal queued to another thread copies its arguments by their registered type, so this is
    // done before the thread can run.
    qRegisterMetaType<GatewayStatus>();
}

void TMyThread4::run()
{
    msleep(100);
    const GatewayStatus s = Link::ReadGatewayStatus(PostDevicePath(m_target, QStringLiteral("/params.json"), QString(), false));
    // An unusable answer emits nothing; the caller then sees just the thread finishing.
    if (s.usable)
        emit statusRead(m_target.host(), s);
}

TMyThread6::TMyThread6(GatewayTarget target, bool automatic, QObject *parent)
    : QThread(parent), m_target(std::move(target)), m_automatic(automatic)
{
    qRegisterMetaType<QList<WifiNetwork>>();
}

void TMyThread6::run()
{
    if (!m_automatic) {
        PostDevicePath(m_target, QStringLiteral("/control"), QStringLiteral("wfscan=1"), false);
        // Waits in steps of 100 ms so that a cancel is noticed soon.
        for (int waited = 0; waited < m_scanWaitMs && !m_cancel; waited += 100)
            msleep(100); // the gateway leaves the network while it scans
    }
    // Back when it answers a ping; give up after a minute rather than wait forever.
    for (int tries = 0; !m_cancel && !PingDevice(m_target); ++tries) {
        // Counts the pauses; the time spent in PingDevice comes on top.
        if (tries > 600) {
            emit failed();
            return;
        }
        msleep(100);
    }
    // The loop also ends on a cancel, and then neither signal is sent. Once the list has been
    // requested, one of the two follows.
    if (m_cancel)
        return;
    const QString answer = PostDevicePath(m_target, QStringLiteral("/ssid.htm"), QString(), false);
    if (answer.isEmpty())
        emit failed();
    else
        emit scanned(Link::ReadSsidList(answer));
}

TMyThread5::TMyThread5(QString cloudBase, QString login, QString mac, QObject *parent)
    : QThread(parent), m_base(std::move(cloudBase)), m_login(std::move(login)), m_mac(std::move(mac))
{
}

void TMyThread5::run()
{
    // Reported like a failed check, so the receiver gets one answer on either path.
    if (m_base.isEmpty()) {
        emit checked(false);
        return;
    }
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(m_base + QStringLiteral("/dashboard/index.php"));
    // The login name is encoded so that characters such as "&" cannot end the field early; the MAC
    // is sent as given.
    call.body = (QStringLiteral("login=") + PercentEncode(m_login) + QStringLiteral("&mac=") + m_mac
                 + QStringLiteral("&check=1")).toUtf8();
    call.contentType = "application/x-www-form-urlencoded";
    call.timeoutMs = 8000;
    call.followRedirects = true;
    call.maxAnswerBytes = 64 * 1024;
    const HttpAnswer a = Link::PerformHttp(call);
    emit checked(a.ok() && a.body.contains("available"));
}

QString Link::PostLoggingPassword(const QString &base, const QString &mac, const QString &password, QString *error)
{
    // Both failure paths return an empty text, and error may be null.
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("Logging service not configured");
        return {};
    }
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(base + QStringLiteral("/mylog.php?id=") + mac);
    call.body = (QStringLiteral("setpass=") + PercentEncode(password)).toUtf8();
    call.contentType = "application/x-www-form-urlencoded";
    call.timeoutMs = 8000;
    call.maxAnswerBytes = 64 * 1024;
    const HttpAnswer a = Link::PerformHttp(call);
    if (!a.ok()) {
        if (error)
            *error = a.error;
        return {};
    }
    return base + QStringLiteral("/mylog.php?id=") + mac + QStringLiteral("&pass=") + PercentEncode(password);
}
