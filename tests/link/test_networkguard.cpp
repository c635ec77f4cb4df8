// The network guard refuses every destination outside loopback before a socket connects.
// Refused traffic is observed through a local listener: the requests are routed through a
// proxy on 127.0.0.1, so a request that got past the guard would arrive there (and never
// reach an outside address).
#include "link/HttpExchange.h"
#include "link/NetworkGuard.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

// Checks that in loopback mode the guard turns away outside hosts for HTTP requests, redirects,
// datagrams and TCP connections, and that loopback traffic still gets through. Most refusals are
// measured twice: by the caller's result and by the guard's process-wide refusal counter, which is
// compared with a value read just before. The HTTP tests add a local Observer that counts what
// really arrives. The last test switches the mode off for a moment and restores it.
class TestNetworkGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void allowHost_data();
    void allowHost();
    void hostWithPortTakenWhole_data();
    void hostWithPortTakenWhole();
    void httpRefusedBeforeConnecting_data();
    void httpRefusedBeforeConnecting();
    void redirectToOutsideRefused();
    void loopbackRequestPasses();
    void datagramRefused();
    void tcpRefused();
    void inventory();
    void outsideLoopbackModeAllows();

private:
    // A listener that counts connections and answers each request with a redirect to
    // an outside address.
    struct Observer
    {
        // Accepted sockets are children of this server and are destroyed with it, so an Observer
        // that leaves scope takes its connections along.
        QTcpServer server;
        int connections = 0;
        QList<QByteArray> requests;
    };
    void startObserver(Observer &o);
};

void TestNetworkGuard::initTestCase()
{
    // The run needs this variable set to 1 in the environment; without it the test program stops
    // here instead of exercising the guard in open mode.
    QCOMPARE(qEnvironmentVariable("HARBIX_LOOPBACK_ONLY"), QStringLiteral("1"));
    // -1 drops a forced mode so that the environment decides again, whereas 0 forces loopback mode
    // off, as the last test does.
    NetworkGuard::setLoopbackOnlyForTesting(-1);
    QVERIFY(NetworkGuard::loopbackOnly());
}

void TestNetworkGuard::startObserver(Observer &o)
{
    // Port 0 lets the system pick a free port, which the tests then read with serverPort().
    QVERIFY(o.server.listen(QHostAddress::LocalHost, 0));
    connect(&o.server, &QTcpServer::newConnection, &o.server, [&o] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied each time; otherwise the count could come out too low.
        while (QTcpSocket *s = o.server.nextPendingConnection()) {
            ++o.connections;
            connect(s, &QTcpSocket::readyRead, s, [&o, s] {
                const QByteArray req = s->readAll();
                o.requests << req;
                // The redirect target is a documentation address, and the empty body with
                // Connection: close ends the exchange at once.
                s->write("HTTP/1.1 302 Found\r\nLocation: http://192.0.2.80/next\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        }
    });
}

void TestNetworkGuard::allowHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("127.0.0.2") << "127.0.0.2" << true;
    QTest::newRow("127.255.0.9") << "127.255.0.9" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("[::1]") << "[::1]" << true;
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("LAN") << "192.168.1.50" << false;
    QTest::newRow("10/8") << "10.0.0.1" << false;
    // The wildcard address is not loopback and is refused like any outside address.
    QTest::newRow("any") << "0.0.0.0" << false;
    QTest::newRow("broadcast") << "255.255.255.255" << false;
    QTest::newRow("multicast") << "239.255.255.250" << false;
    QTest::newRow("name") << "gateway.example" << false;
    // A name passes only if it is localhost itself. Beginning with that word is not enough, since
    // such a name could resolve to any address.
    QTest::newRow("name resolving to loopback elsewhere") << "localhost.example" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("ipv6 global") << "2001:db8::1" << false;
}

void TestNetworkGuard::allowHost()
{
    QFETCH(QString, host);
    QFETCH(bool, allowed);
    const int before = NetworkGuard::refusalCount();
    QString why;
    QCOMPARE(NetworkGuard::allowHost(host, &why), allowed);
    // A refusal raises the counter by exactly one and an allowed host leaves it alone; the reason
    // is likewise filled in for refusals only.
    QCOMPARE(NetworkGuard::refusalCount(), before + (allowed ? 0 : 1));
    QCOMPARE(why.isEmpty(), allowed);
}

void TestNetworkGuard::hostWithPortTakenWhole_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("named"); // empty: allowed
    QTest::newRow("v4 with port") << "127.0.0.1:8080" << QString();
    QTest::newRow("v6 loopback with port") << "[::1]:80" << QString();
    QTest::newRow("v6 with port") << "[2001:db8::1]:80" << "refused connection to [2001:db8::1] (";
    // The last group of a bare IPv6 address is not a port, so the 7 has to appear in the message.
    // The guard adds the brackets itself, and the expected " (" directly after the address shows
    // that a port, where given, is left out.
    QTest::newRow("bare v6") << "2001:db8::7" << "refused connection to [2001:db8::7] (";
    QTest::newRow("LAN with port") << "192.168.1.50:8080" << "refused connection to 192.168.1.50 (";
}

// The refusal names the destination whole: an IPv6 address is not cut at its first colon.
void TestNetworkGuard::hostWithPortTakenWhole()
{
    QFETCH(QString, host);
    QFETCH(QString, named);
    QString why;
    QCOMPARE(NetworkGuard::allowHost(host, &why), named.isEmpty());
    QVERIFY2(why.contains(named), qPrintable(why));
}

void TestNetworkGuard::httpRefusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("LAN address") << "http://192.0.2.10/control";
    QTest::newRow("with port") << "http://198.51.100.3:8080/params.json";
    QTest::newRow("https name") << "https://cloud.example/dashboard/index.php";
    QTest::newRow("ipv6") << "http://[2001:db8::5]/";
}

void TestNetworkGuard::httpRefusedBeforeConnecting()
{
    QFETCH(QString, url);
    Observer observer;
    startObserver(observer);
    GuardedNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), observer.server.serverPort()));
    const int before = NetworkGuard::refusalCount();
    QNetworkReply *reply = nam.post(QNetworkRequest(QUrl(url)), QByteArray("testled"));
    // The spy is attached after post() has returned, so the refused reply must report finished
    // later from the event loop; a signal sent inside post() would be missed and the wait would
    // time out.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(2000));
    QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
    QVERIFY(reply->errorString().contains(QStringLiteral("NETWORK GUARD")));
    // Gives a late connection time to reach the listener before the count is trusted to be zero.
    QTest::qWait(50);
    QCOMPARE(observer.connections, 0);
    QCOMPARE(NetworkGuard::refusalCount(), before + 1);
    delete reply;

    // The same through the helper everyone uses.
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(url);
    const HttpAnswer a = Link::PerformHttp(call);
    QCOMPARE(a.kind, HttpAnswer::Refused);
    // A refused call must not count as delivered, so that callers can tell it from one that
    // reached the gateway.
    QVERIFY(!a.deliveredToGateway());
}

void TestNetworkGuard::redirectToOutsideRefused()
{
    Observer observer;
    startObserver(observer);
    GuardedNetworkAccessManager nam;
    // Through the observer as proxy, so a followed redirect would arrive there too.
    nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), observer.server.serverPort()));
    nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/start").arg(observer.server.serverPort())));
    QNetworkReply *reply = nam.get(req);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(3000));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    // The one connection is the permitted first request; a second one would be the followed
    // redirect arriving through the proxy.
    QCOMPARE(observer.connections, 1);
    QTest::qWait(50);
    QCOMPARE(observer.connections, 1);
    QVERIFY(observer.requests.first().startsWith("GET "));
    // A client sends a proxy the full URL in the request line, so the path is searched for instead
    // of being expected right after GET.
    QVERIFY(observer.requests.first().contains("/start"));
    delete reply;
}

void TestNetworkGuard::loopbackRequestPasses()
{
    Observer observer;
    startObserver(observer);
    HttpCall call;
    call.url = QUrl(QStringLiteral("http://localhost:%1/x").arg(observer.server.serverPort()));
    const HttpAnswer a = Link::PerformHttp(call);
    // The listener lives in this same thread and can answer only while PerformHttp() lets events
    // run. The 302 is handed back as the result, and the single connection shows that the redirect
    // was not followed to the listener.
    QCOMPARE(a.status, 302);
    QCOMPARE(observer.connections, 1);
}

void TestNetworkGuard::datagramRefused()
{
    QUdpSocket observer;
    QVERIFY(observer.bind(QHostAddress::LocalHost, 0));
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress::LocalHost, 0));
    const int before = NetworkGuard::refusalCount();
    // A refused datagram returns -1, as a failed QUdpSocket write does. Unicast, broadcast and
    // multicast destinations are tried in turn, and each adds one to the counter.
    QCOMPARE(NetworkGuard::writeDatagram(sender, "D", QHostAddress(QStringLiteral("192.0.2.1")), observer.localPort()), qint64(-1));
    QCOMPARE(NetworkGuard::writeDatagram(sender, "D", QHostAddress(QStringLiteral("255.255.255.255")), observer.localPort()), qint64(-1));
    QCOMPARE(NetworkGuard::writeDatagram(sender, "M", QHostAddress(QStringLiteral("239.255.255.250")), 1900), qint64(-1));
    QCOMPARE(NetworkGuard::refusalCount(), before + 3);
    // The same socket still reaches loopback, and only that datagram arrives.
    QCOMPARE(NetworkGuard::writeDatagram(sender, "ok", QHostAddress::LocalHost, observer.localPort()), qint64(2));
    QVERIFY(observer.waitForReadyRead(1000));
    QByteArray buf(16, '\0');
    QCOMPARE(observer.readDatagram(buf.data(), buf.size()), qint64(2));
    QCOMPARE(buf.left(2), QByteArray("ok"));
    // Loopback delivery has already been seen to work at this point, so an empty queue means that
    // none of the refused datagrams reached this port.
    QVERIFY(!observer.hasPendingDatagrams());
}

void TestNetworkGuard::tcpRefused()
{
    QTcpSocket s;
    QVERIFY(!NetworkGuard::connectToHost(s, QStringLiteral("192.0.2.21"), 21));
    // The socket must not even have begun to connect; the same one is then used for the permitted
    // connection below, so a refusal leaves it usable.
    QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(NetworkGuard::connectToHost(s, QStringLiteral("127.0.0.1"), server.serverPort()));
    QVERIFY(s.waitForConnected(1000));
}

void TestNetworkGuard::inventory()
{
    const QList<NetworkGuard::Adapter> list = NetworkGuard::adapterInventory();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().address, QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(list.first().netmask, QHostAddress(QStringLiteral("255.255.255.0")));
    QCOMPARE(NetworkGuard::listenAddress(), QHostAddress(QHostAddress::LocalHost));
}

void TestNetworkGuard::outsideLoopbackModeAllows()
{
    // Only the decision is checked; nothing is sent.
    NetworkGuard::setLoopbackOnlyForTesting(0);
    QVERIFY(NetworkGuard::allowHost(QStringLiteral("192.168.1.50")));
    QVERIFY(NetworkGuard::allowAddress(QHostAddress(QStringLiteral("192.168.1.50"))));
    // A null address is refused even with loopback mode off, because it names no destination.
    QVERIFY(!NetworkGuard::allowAddress(QHostAddress()));
    NetworkGuard::setLoopbackOnlyForTesting(-1);
    // Shows that the restored mode is in force again: the address allowed a moment ago is now
    // refused.
    QVERIFY(!NetworkGuard::allowHost(QStringLiteral("192.168.1.50")));
}

QTEST_GUILESS_MAIN(TestNetworkGuard)
#include "test_networkguard.moc"
