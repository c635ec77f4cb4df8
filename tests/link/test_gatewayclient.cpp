// The HTTP helpers against the simulated gateway on loopback.
#include "DrippingServer.h"
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "base/Messages.h"
#include "base/Language.h"
#include "base/Translate.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"
#include "link/LinkLog.h"
#include "link/NetworkGuard.h"

#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <QScopeGuard>
#include <QtTest>

namespace {
struct CaptureLog : LinkLogSink
{
    QStringList lines;
    void linkLog(const QString &line) override { lines << line; }
};

// Answers every request with a fixed script (read the request head and its body first, or
// only cutAfter bytes of it), then closes; counts the requests it saw.
struct ScriptedServer : QTcpServer
{
    QByteArray script;
    qint64 cutAfter = -1; // abort after this many request bytes, without answering
    int requests = 0;
    ScriptedServer()
    {
        listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                ++requests;
                auto *buf = new QByteArray;
                connect(s, &QTcpSocket::disconnected, s, [s, buf] { delete buf; s->deleteLater(); });
                connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
                    *buf += s->readAll();
                    if (cutAfter >= 0) {
                        if (buf->size() >= cutAfter)
                            s->abort();
                        return;
                    }
                    const qsizetype end = buf->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qsizetype cl = buf->toLower().indexOf("content-length:");
                    const qint64 length = cl < 0 ? 0 : buf->mid(cl + 15, buf->indexOf('\r', cl) - cl - 15).trimmed().toLongLong();
                    if (buf->size() - end - 4 < length)
                        return;
                    s->write(script);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString hostWithPort() const { return QStringLiteral("127.0.0.2:%1").arg(serverPort()); }
};

quint16 closedTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    return s.serverPort(); // closed again when s goes
}

// A gateway entry with the port of host:port (80 when none).
GatewayTarget targetOf(const QString &hostWithPort)
{
    const QString port = hostWithPort.section(QLatin1Char(':'), 1, 1);
    return GatewayTarget{hostWithPort.section(QLatin1Char(':'), 0, 0),
                         AccessData{QString(), QString(), port.isEmpty() ? QStringLiteral("80") : port}};
}

// What the user was shown, through the message seam.
QStringList shownMessages()
{
    QStringList texts;
    for (const Messages::Request &r : Messages::history())
        texts << (r.translated ? r.text : Translate(r.text));
    return texts;
}
}

class TestGatewayClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendControlDelivers();
    void answerJudgement_data();
    void answerJudgement();
    void refusedConnection();
    void failureTextsAreOurs_data();
    void failureTextsAreOurs();
    void plainAnswers_data();
    void plainAnswers();
    void cutRequestFails();
    void timeout();
    void overallDeadline_data();
    void overallDeadline();
    void commandCap();
    void passwordsMasked();
    void logRelayFromWorker();
    void basicAuthentication();
    void nestedRequests();
    void requireDevice();
    void cloudEntryFails();
    void statusHelpers();
    void pingProbe();
    void jsonKeyScan_data();
    void jsonKeyScan();
    void maskSecrets_data();
    void maskSecrets();
    void publicDns();

private:
    QTemporaryDir m_settings;
    int m_searchRequests = 0;
};

void TestGatewayClient::initTestCase()
{
    QVERIFY(m_settings.isValid());
    AppPaths::setSettingsFolderForTesting(m_settings.path());
    GatewayTimeouts::setForTesting(1500, 1500);
}

void TestGatewayClient::init()
{
    Messages::clearHistory();
    m_searchRequests = 0;
    Link::linkHooks().searchAndShowSetup = [this] { ++m_searchRequests; };
}

void TestGatewayClient::cleanup()
{
    Link::linkHooks() = LinkHooks{};
}

void TestGatewayClient::sendControlDelivers()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QVERIFY(SendControl(targetOf(sim.hostWithPort()), QStringLiteral("testled"), true));
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(r[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    QCOMPARE(r[QStringLiteral("body")].toString(), QStringLiteral("testled"));
    QCOMPARE(r[QStringLiteral("contentType")].toString(), QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(shownMessages(), QStringList{QStringLiteral("Die Daten wurden erfolgreich übertragen!")});
}

void TestGatewayClient::answerJudgement_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("404 counts as delivered") << "/control=404" << true << "";
    QTest::newRow("graceful close is success") << "/control=close" << true << "";
    QTest::newRow("reset after the request is taken like a close") << "/control=reset" << true << "";
    QTest::newRow("500 fails") << "/control=status=500" << false << "500";
    QTest::newRow("401 fails") << "/control=status=401" << false << "401";
}

void TestGatewayClient::answerJudgement()
{
    QFETCH(QString, fault);
    QFETCH(bool, delivered);
    QFETCH(QString, errorPart);
    GatewaySim sim({QStringLiteral("--fault"), fault});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QString error;
    QCOMPARE(SendControl(targetOf(sim.hostWithPort()), QStringLiteral("learnir"), true, &error), delivered);
    QVERIFY(!sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("body")] == QStringLiteral("learnir"); }).isEmpty());
    // Sent once: a close without an answer must not make the client send the command again.
    QTest::qWait(100);
    QCOMPARE(sim.records(QStringLiteral("http")).size(), 1);
    const QStringList shown = shownMessages();
    QCOMPARE(shown.size(), 1);
    if (delivered) {
        QCOMPARE(shown.first(), QStringLiteral("Die Daten wurden erfolgreich übertragen!"));
    } else {
        QVERIFY2(shown.first().startsWith(QStringLiteral("Verbindung zum Domora fehlgeschlagen!\r\n\r\n")), qPrintable(shown.first()));
        QVERIFY(shown.first().contains(errorPart));
        QVERIFY(!error.isEmpty());
    }
}

void TestGatewayClient::failureTextsAreOurs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");
    QTest::newRow("timeout de") << "Deutsch" << int(HttpAnswer::Timeout) << "Read timed out."
                                << QString::fromUtf16(u"Der Domora antwortet nicht (Zeitüberschreitung) (Read timed out.)");
    QTest::newRow("timeout en") << "English" << int(HttpAnswer::Timeout) << "Read timed out."
                                << "The Domora does not answer (time-out) (Read timed out.)";
    QTest::newRow("failed nl") << "Nederlands" << int(HttpAnswer::ConnectionFailed) << "Connection refused"
                               << "De verbinding kon niet tot stand worden gebracht (Connection refused)";
    QTest::newRow("status en") << "English" << int(HttpAnswer::HttpStatus) << "HTTP/1.1 500 Internal Server Error"
                               << "The Domora answered the request with an error (HTTP/1.1 500 Internal Server Error)";
    QTest::newRow("cancel en") << "English" << int(HttpAnswer::Cancelled) << "Operation aborted."
                               << "The operation was cancelled (Operation aborted.)";
    QTest::newRow("refused nl") << "Nederlands" << int(HttpAnswer::Refused) << "" << "De verbinding werd geweigerd";
    QTest::newRow("too large en") << "English" << int(HttpAnswer::TooLarge) << "The answer is too large."
                                  << "The answer is too large (The answer is too large.)";
    QTest::newRow("delivered has none") << "English" << int(HttpAnswer::GracefulClose) << "Connection Closed Gracefully." << "";
}

void TestGatewayClient::failureTextsAreOurs()
{
    QFETCH(QString, language);
    QFETCH(int, kind);
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    Language::instance().setFilePathForTesting(qEnvironmentVariable("HARBIX_SOURCE_DIR") + QStringLiteral("/data/Language.ini"));
    Language::instance().load(language);
    const auto german = qScopeGuard([] { Language::instance().load(Language::german()); });
    HttpAnswer a;
    a.kind = HttpAnswer::Kind(kind);
    a.error = detail;
    QCOMPARE(Link::NetworkFailureText(a), expected);
    if (kind != int(HttpAnswer::ConnectionFailed))
        return;
    // What the user reads when the gateway cannot be reached.
    QString error;
    QVERIFY(!SendControl(targetOf(QStringLiteral("127.0.0.2:%1").arg(closedTcpPort())), QStringLiteral("testled"), true, &error));
    QCOMPARE(shownMessages().value(0), QStringLiteral("Verbinding met de Domora mislukt!\r\n\r\nDe verbinding kon niet tot stand worden gebracht (")
                                           + error + u')');
}

void TestGatewayClient::refusedConnection()
{
    QString error;
    QVERIFY(!SendControl(targetOf(QStringLiteral("127.0.0.2:%1").arg(closedTcpPort())), QStringLiteral("testled"), true, &error));
    QCOMPARE(shownMessages().size(), 1);
    QVERIFY(shownMessages().first().startsWith(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")));
    QVERIFY2(error.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(error));
}

void TestGatewayClient::plainAnswers_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello-more") << int(HttpAnswer::Ok) << QByteArray("hello") << true;
    QTest::newRow("until close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nall of it") << int(HttpAnswer::Ok) << QByteArray("all of it") << true;
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=1\r\nde\r\n0\r\n\r\n")
                             << int(HttpAnswer::Ok) << QByteArray("abcde") << true;
    QTest::newRow("interim answer first") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
                                          << int(HttpAnswer::Ok) << QByteArray("ok") << true;
    QTest::newRow("closed inside the answer") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npart")
                                              << int(HttpAnswer::GracefulClose) << QByteArray("part") << true;
    QTest::newRow("closed without answer") << QByteArray() << int(HttpAnswer::GracefulClose) << QByteArray() << true;
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop") << int(HttpAnswer::HttpStatus) << QByteArray("nop") << true;
    QTest::newRow("503") << QByteArray("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n") << int(HttpAnswer::HttpStatus) << QByteArray() << false;
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << int(HttpAnswer::ConnectionFailed) << QByteArray() << false;
}

void TestGatewayClient::plainAnswers()
{
    QFETCH(QByteArray, script);
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, delivered);
    ScriptedServer server;
    server.script = script;
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1/control").arg(server.hostWithPort()));
    call.body = "testled";
    call.timeoutMs = 2000;
    const HttpAnswer a = Link::PerformHttp(call);
    QCOMPARE(int(a.kind), kind);
    QCOMPARE(a.body, body);
    QCOMPARE(a.deliveredToGateway(), delivered);
    QCOMPARE(server.requests, 1);
}

void TestGatewayClient::cutRequestFails()
{
    // The gateway drops the connection while the body is still going out: not delivered,
    // and not sent a second time.
    ScriptedServer server;
    server.cutAfter = 4096;
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1/mpfsupload").arg(server.hostWithPort()));
    call.body = QByteArray(16 * 1024 * 1024, 'x');
    call.timeoutMs = 3000;
    qint64 mostSent = 0;
    call.uploadProgress = [&mostSent](qint64 sent, qint64) { mostSent = qMax(mostSent, sent); };
    const HttpAnswer a = Link::PerformHttp(call);
    QVERIFY2(!a.deliveredToGateway(), qPrintable(a.error));
    QCOMPARE(int(a.kind), int(HttpAnswer::ConnectionFailed));
    QVERIFY(mostSent < call.body.size());
    QCOMPARE(server.requests, 1);

    // An error text that happens to hold "404" is no 404 status.
    HttpAnswer refused;
    refused.kind = HttpAnswer::ConnectionFailed;
    refused.error = QStringLiteral("Connection to 127.0.0.2:14040 refused");
    QVERIFY(!refused.deliveredToGateway());
}

void TestGatewayClient::timeout()
{
    GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/control=silence")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QElapsedTimer t;
    t.start();
    QString error;
    QVERIFY(!SendControl(targetOf(sim.hostWithPort()), QStringLiteral("testled"), false, &error));
    QVERIFY(t.elapsed() >= 1400);
    QCOMPARE(error, QStringLiteral("Read timed out."));
    QCOMPARE(shownMessages().size(), 1);
}

void TestGatewayClient::overallDeadline_data()
{
    QTest::addColumn<bool>("command");
    QTest::newRow("command") << true;
    QTest::newRow("status read") << false;
}

// A peer that sends one byte every 300 ms never lets the 1.5 s stall time-out fire; the
// request still ends at its overall deadline (twice the time-out) with the time-out
// message. Without one it would run until the server gives up after 15 s.
void TestGatewayClient::overallDeadline()
{
    QFETCH(bool, command);
    DrippingServer server(300, 15000);
    QVERIFY(server.start());
    const GatewayTarget gateway = targetOf(server.hostWithPort());
    QElapsedTimer t;
    t.start();
    bool delivered = false;
    if (command)
        delivered = SendControl(gateway, QStringLiteral("testled"), false);
    else
        delivered = !PostDevicePath(gateway, QStringLiteral("/params.json"), QString(), true).isEmpty();
    const qint64 took = t.elapsed();
    QVERIFY(!delivered);
    QVERIFY2(took >= 2900 && took < 6000, qPrintable(QString::number(took)));
    QVERIFY(server.bytesDripped() > 5);
    const QStringList shown = shownMessages();
    QCOMPARE(shown.size(), 1);
    HttpAnswer timedOut;
    timedOut.kind = HttpAnswer::Timeout;
    timedOut.error = QStringLiteral("Read timed out.");
    QCOMPARE(shown.first(), Translate(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")) + QStringLiteral("\r\n\r\n")
                                + Link::NetworkFailureText(timedOut));
}

void TestGatewayClient::commandCap()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QString text;
    for (int i = 0; i < 1500; ++i)
        text += QChar(QLatin1Char(char('a' + i % 26)));
    QVERIFY(SendControl(targetOf(sim.hostWithPort()), text, false));
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(r[QStringLiteral("length")].toInt(), 1023);
    QCOMPARE(r[QStringLiteral("body")].toString(), text.left(1023));
    QVERIFY(shownMessages().isEmpty());
}

void TestGatewayClient::passwordsMasked()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const GatewayTarget gateway = targetOf(sim.hostWithPort());
    CaptureLog log;
    LinkLog::addSink(&log);
    QVERIFY(SendControl(gateway, QStringLiteral("&LOGINNAME=otto&LOGINPASS=geheim1&HTTPPORT=80&SAVECONF"), false));
    PostDevicePath(gateway, QStringLiteral("/control"), QStringLiteral("NETTYPE=infra&WPA2KEY=abcdef0123&SSID=x"), false);
    LinkLog::removeSink(&log);
    const QString all = log.lines.join(QLatin1Char('\n'));
    QVERIFY(!all.isEmpty());
    QVERIFY2(!all.contains(QStringLiteral("geheim1")), qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("abcdef0123")));
    QVERIFY(all.contains(QStringLiteral("LOGINPASS=***")));
    QVERIFY(all.contains(QStringLiteral("LOGINNAME=otto")));
    QVERIFY(!sim.log().contains("geheim1"));
    // The gateway itself gets the real value.
    QCOMPARE(sim.records(QStringLiteral("http")).first()[QStringLiteral("params")].toObject()[QStringLiteral("LOGINPASS")].toString(),
             QStringLiteral("geheim1"));
}

void TestGatewayClient::logRelayFromWorker()
{
    QStringList lines;
    {
        LinkLogRelay relay;
        connect(&relay, &LinkLogRelay::lineAppended, this, [&lines](const QString &l) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            lines << l;
        });
        QVERIFY(LinkLog::active());
        QThread *worker = QThread::create([] { LinkLog::append(QStringLiteral("x&LOGINPASS=w1")); });
        worker->start();
        QTRY_COMPARE(lines.size(), 1);
        worker->wait();
        delete worker;
    }
    QVERIFY(!LinkLog::active());
    QCOMPARE(lines.first(), QStringLiteral("x&LOGINPASS=***"));
}

void TestGatewayClient::basicAuthentication()
{
    GatewaySim sim({QStringLiteral("--auth"), QStringLiteral("otto:pw12")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    GatewayTarget gateway = targetOf(sim.hostWithPort());
    // Sent also with an empty login name.
    QVERIFY(!SendControl(gateway, QStringLiteral("a=1"), false));
    QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("body")] == QStringLiteral("a=1"); });
    QCOMPARE(r[QStringLiteral("basicAuth")].toBool(), true);
    QCOMPARE(r[QStringLiteral("authorized")].toBool(), false);
    QVERIFY(shownMessages().last().contains(QStringLiteral("401")));

    gateway.access.login = QStringLiteral("otto");
    gateway.access.password = QStringLiteral("pw12");
    QVERIFY(SendControl(gateway, QStringLiteral("a=2"), false));
    r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("body")] == QStringLiteral("a=2"); });
    QCOMPARE(r[QStringLiteral("authorized")].toBool(), true);
    QCOMPARE(r[QStringLiteral("authLogin")].toString(), QStringLiteral("otto"));
}

void TestGatewayClient::nestedRequests()
{
    // The outer request waits 1.5 s for its answer; meanwhile a timer sends an inner
    // request to an address where nothing listens. Each keeps its own result. The answer
    // comes well after the timer and well before the time-out, so a busy test machine
    // cannot reorder them.
    GatewayTimeouts::setForTesting(5000, 1500);
    const auto restore = qScopeGuard([] { GatewayTimeouts::setForTesting(1500, 1500); });
    GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/control=delay=1500")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    bool innerResult = true;
    QString innerError;
    bool innerDone = false;
    const quint16 dead = closedTcpPort();
    QTimer::singleShot(100, [&] {
        innerResult = SendControl(targetOf(QStringLiteral("127.0.0.3:%1").arg(dead)), QStringLiteral("inner"), false, &innerError);
        innerDone = true;
    });
    QString outerError;
    const bool outer = SendControl(targetOf(sim.hostWithPort()), QStringLiteral("outer"), false, &outerError);
    QVERIFY(innerDone);
    QVERIFY(outer);
    QVERIFY(outerError.isEmpty());
    QVERIFY(!innerResult);
    QVERIFY(!innerError.isEmpty());
    QCOMPARE(sim.records(QStringLiteral("http")).size(), 1);
    QCOMPARE(sim.records(QStringLiteral("http")).first()[QStringLiteral("body")].toString(), QStringLiteral("outer"));
}

void TestGatewayClient::requireDevice()
{
    DeviceListModel &list = DeviceListModel::instance();
    list.clear();
    const GatewayTarget none;
    // Empty list: message, search and the Setup window.
    QVERIFY(!RequireDevice(none));
    QCOMPARE(shownMessages(), QStringList{QStringLiteral("Bitte wählen Sie zunächst einen Domora aus!")});
    QCOMPARE(m_searchRequests, 1);
    // Entries but none selected (the windows' check reads the list): the message only.
    list.ensureSpecialEntries();
    QVERIFY(!RequireDevice());
    QCOMPARE(shownMessages().size(), 2);
    QCOMPARE(m_searchRequests, 1);
    // While a search runs: silent.
    Link::linkHooks().searchRunning = [] { return true; };
    QVERIFY(!RequireDevice(none));
    QCOMPARE(shownMessages().size(), 2);
    // Nothing is sent without a device.
    QVERIFY(!SendControl(none, QStringLiteral("x"), true));
    QVERIFY(PostDevicePath(none, QStringLiteral("/control"), QString(), true).isEmpty());
    QVERIFY(!ProbeDevicePath(none, QStringLiteral("control")));
    // A typed entry counts as chosen.
    list.setEditText(QStringLiteral("127.0.0.2"));
    QVERIFY(RequireDevice());
    QCOMPARE(shownMessages().size(), 2);
    // From a worker thread the message part runs on this thread.
    list.clear();
    QThread *askedOn = nullptr;
    Link::linkHooks().searchRunning = [&askedOn] {
        askedOn = QThread::currentThread();
        return false;
    };
    bool workerResult = true;
    QThread *worker = QThread::create([&workerResult, none] { workerResult = RequireDevice(none); });
    worker->start();
    QTRY_VERIFY(worker->isFinished());
    delete worker;
    QVERIFY(!workerResult);
    QCOMPARE(askedOn, QCoreApplication::instance()->thread());
    QCOMPARE(shownMessages().size(), 3);
    QCOMPARE(m_searchRequests, 2);
}

void TestGatewayClient::cloudEntryFails()
{
    const GatewayTarget cloud{DeviceListModel::cloudCaption(), AccessData{}};
    QVERIFY(cloud.isCloud());
    QVERIFY(RequireDevice(cloud));
    QVERIFY(!SendControl(cloud, QStringLiteral("testled"), false));
    QCOMPARE(shownMessages().size(), 1);
    QVERIFY(shownMessages().first().startsWith(QStringLiteral("Verbindung zum Domora fehlgeschlagen!")));
}

void TestGatewayClient::statusHelpers()
{
    // An address of its own: the probe below needs port 80 of it free, and simulators of
    // other tests take port 80 of theirs.
    GatewaySim sim({QStringLiteral("--firmware"), QStringLiteral("8.8"), QStringLiteral("--mac"), QStringLiteral("0004A3010203")},
                   QStringLiteral("127.0.0.85"));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const GatewayTarget gateway = targetOf(sim.hostWithPort());
    const QString params = PostDevicePath(gateway, QStringLiteral("/params.json"), QString(), true);
    QCOMPARE(Link::JsonKeyValue(params, QStringLiteral("firmware ver")), QStringLiteral("8.8"));
    QCOMPARE(Link::JsonKeyValue(params, QStringLiteral("mac addr")), QStringLiteral("0004A3010203"));
    QCOMPARE(Link::JsonKeyValue(params, QStringLiteral("mode 433")), QStringLiteral("0"));
    // A status read: POST with an empty body, Basic authentication, no content type.
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/params.json"); });
    QCOMPARE(r[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    QCOMPARE(r[QStringLiteral("length")].toInt(), 0);
    QCOMPARE(r[QStringLiteral("basicAuth")].toBool(), true);
    QCOMPARE(r[QStringLiteral("contentType")].toString(), QString());
    // A 404 from PostDevicePath is no error but gives no answer.
    QVERIFY(PostDevicePath(gateway, QStringLiteral("/nothing"), QString(), true).isEmpty());
    QVERIFY(shownMessages().isEmpty());

    bool failed = true;
    QCOMPARE(GetUrlText(sim.hostWithPort() + QStringLiteral("/temp.htm"), &failed), QStringLiteral("21.5"));
    QVERIFY(!failed);
    GetUrlText(QStringLiteral("127.0.0.2:%1/x").arg(closedTcpPort()), &failed);
    QVERIFY(failed);
    QVERIFY(shownMessages().isEmpty());

    // ProbeDevicePath goes to the host without port: the simulator's port is not reached
    // (nothing listens on port 80 of 127.0.0.85).
    QVERIFY(!ProbeDevicePath(gateway, QStringLiteral("control")));
}

void TestGatewayClient::pingProbe()
{
    GatewaySim sim({QStringLiteral("--down-ms"), QStringLiteral("700")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    // The TCP probe goes to the target's HTTP port.
    const GatewayTarget gateway = targetOf(sim.hostWithPort());
    QVERIFY(!PingDevice(gateway));
    QTRY_VERIFY_WITH_TIMEOUT(PingDevice(gateway), 5000);
    QVERIFY(!PingDevice(targetOf(QStringLiteral("%1:%2").arg(sim.address()).arg(closedTcpPort()))));
    const int before = NetworkGuard::refusalCount();
    QVERIFY(!PingDevice(targetOf(QStringLiteral("192.0.2.7"))));
    QVERIFY(NetworkGuard::refusalCount() > before);
    QCOMPARE(HostToAddress(QStringLiteral("127.0.0.9")), (std::array<quint8, 4>{127, 0, 0, 9}));
    QString internal;
    QCOMPARE(HostToAddress(QStringLiteral("no-such-host.invalid"), &internal), (std::array<quint8, 4>{0, 0, 0, 0}));
    QCOMPARE(internal, QStringLiteral("Error getting HostName"));
}

void TestGatewayClient::jsonKeyScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << R"({"firmware ver":"2.35","mac addr":"00-04"})" << "firmware ver" << "2.35";
    QTest::newRow("second") << R"({"firmware ver":"2.35","mac addr":"00-04"})" << "mac addr" << "00-04";
    QTest::newRow("blank after colon") << R"({"temperature": "21.5"})" << "temperature" << "21.5";
    QTest::newRow("missing") << R"({"a":"1"})" << "b" << "";
    QTest::newRow("number is skipped to next quote") << R"({"mode 433":1,"x":"7"})" << "mode 433" << "x";
    QTest::newRow("first occurrence") << R"({"time":"1","time":"2"})" << "time" << "1";
    QTest::newRow("unterminated") << R"({"a":"1)" << "a" << "";
    QTest::newRow("key inside value first") << R"({"x":"is dst","is dst":"1"})" << "is dst" << "1";
}

void TestGatewayClient::jsonKeyScan()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(Link::JsonKeyValue(text, key), value);
}

void TestGatewayClient::maskSecrets_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("loginpass") << "&LOGINNAME=a&LOGINPASS=b1&HTTPPORT=80" << "&LOGINNAME=a&LOGINPASS=***&HTTPPORT=80";
    QTest::newRow("wpa2key at end") << "NETTYPE=infra&WPA2KEY=00ff" << "NETTYPE=infra&WPA2KEY=***";
    QTest::newRow("cloud form") << "login=x&password=y&cmd=mpfsupd" << "login=x&password=***&cmd=mpfsupd";
    QTest::newRow("url query") << "http://h/mylog.php?id=1&pass=z" << "http://h/mylog.php?id=1&pass=***";
    QTest::newRow("setpass first") << "setpass=q" << "setpass=***";
    QTest::newRow("not a key suffix") << "bypass=1" << "bypass=1";
    QTest::newRow("basic header") << "Authorization: Basic b3R0bzpwdw==" << "Authorization: Basic ***";
    QTest::newRow("userinfo") << "http://otto:pw@127.0.0.2/" << "http://otto:***@127.0.0.2/";
    QTest::newRow("hue command")
        << "cmd=typ,put,uri,http://192.168.1.5/api/Ab3dEf9hIjKlMnOpQr1/lights/2/state,dta,%7B%22on%22%3Atrue%7D"
        << "cmd=typ,put,uri,http://192.168.1.5/api/***/lights/2/state,dta,%7B%22on%22%3Atrue%7D";
    QTest::newRow("hue user at end") << "GET /api/Ab3dEf9hIjKlMnOpQr1" << "GET /api/***";
    QTest::newRow("hue authorisation answer") << "[{\"success\":{\"username\": \"Ab3dEf9h\"}}]"
                                              << "[{\"success\":{\"username\": \"***\"}}]";
    QTest::newRow("hue command percent-encoded")
        << "cmd=typ%2Cput%2Curi%2Chttp%3A%2F%2F127.0.0.9%2Fapi%2FAb3dEf9h%2Flights%2F2%2Fstate"
        << "cmd=typ%2Cput%2Curi%2Chttp%3A%2F%2F127.0.0.9%2Fapi%2F***%2Flights%2F2%2Fstate";
    QTest::newRow("bare api") << "POST /api" << "POST /api";
}

void TestGatewayClient::maskSecrets()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Link::MaskSecrets(in), out);
}

void TestGatewayClient::publicDns()
{
    // A small DNS server on loopback: names beginning "a" get an A record, "cname" only a
    // CNAME, anything else NXDOMAIN.
    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress::LocalHost, 0));
    int queries = 0;
    connect(&server, &QUdpSocket::readyRead, &server, [&] {
        while (server.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray q(int(server.pendingDatagramSize()), '\0');
            server.readDatagram(q.data(), q.size(), &from, &port);
            ++queries;
            QByteArray a = q;
            a[2] = char(0x81);
            a[3] = char(0x80);
            const QByteArray name = q.mid(13, 5);
            if (q[13] == 'a') {
                a[7] = 1;
                a += QByteArray("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x7F\x00\x00\x2A", 16);
            } else if (name == "cname") {
                a[7] = 1;
                a += QByteArray("\xC0\x0C\x00\x05\x00\x01\x00\x00\x00\x3C\x00\x02\xC0\x0C", 14);
            } else {
                a[3] = char(0x83);
            }
            server.writeDatagram(a, from, port);
        }
    });
    // The resolver blocks this thread while it waits, so the server answers from its own.
    QThread thread;
    server.moveToThread(&thread);
    thread.start();
    const quint16 port = server.localPort();
    QCOMPARE(ResolveByPublicDns(QStringLiteral("a.example"), QHostAddress::LocalHost, port, 1000), QStringLiteral("127.0.0.42"));
    QCOMPARE(ResolveByPublicDns(QStringLiteral("cname.example"), QHostAddress::LocalHost, port, 1000), QString());
    QCOMPARE(ResolveByPublicDns(QStringLiteral("b.example"), QHostAddress::LocalHost, port, 1000), QString());
    QCOMPARE(ResolveByPublicDns(QStringLiteral("a.example"), QHostAddress::LocalHost, port, 1000), QStringLiteral("127.0.0.42"));
    QMetaObject::invokeMethod(&server, [&server, &thread] { server.close(); server.moveToThread(thread.thread()); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    QCOMPARE(queries, 4);
    // A server outside loopback is refused before anything is sent.
    const int before = NetworkGuard::refusalCount();
    QCOMPARE(ResolveByPublicDns(QStringLiteral("a.example"), QHostAddress(QStringLiteral("192.0.2.53")), 53, 200), QString());
    QCOMPARE(NetworkGuard::refusalCount(), before + 1);
    // Not configured: empty.
    QCOMPARE(ResolveByPublicDns(QStringLiteral("a.example")), QString());
}

QTEST_GUILESS_MAIN(TestGatewayClient)
#include "test_gatewayclient.moc"
