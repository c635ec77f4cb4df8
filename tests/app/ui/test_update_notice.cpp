// The update notice's background fetch: the version file, then, with a cloud login name,
// the cloud service's "/offline.htm" (answer ignored); the notice always finishes.
#include "FakeCloud.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "app/ui/UpdateNotice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

// The tests run an UpdateNotice against a local server and wait for finished, whose argument is
// the version found or an empty text. The version address reaches the notice through the ini file,
// the cloud address through start(). The settings folder is common to all tests and rows, so they
// set the version address anew instead of relying on what was there.
class TestUpdateNotice : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        AppPaths::setSettingsFolderForTesting(m_settings.path());
        // The fake cloud speaks TLS with a test certificate. It has to be trusted before the first
        // fetch, or the connections would be refused.
        QVERIFY(FakeCloud::trustTestCertificate());
    }

    void fetches_data()
    {
        QTest::addColumn<bool>("withVersionFile");
        QTest::addColumn<bool>("cloudLogin");
        QTest::addColumn<int>("offlineStatus");
        QTest::addColumn<QString>("newest");
        QTest::newRow("version and cloud page") << true << true << 200 << "9.10";
        QTest::newRow("no cloud login: no cloud request") << true << false << 200 << "9.10";
        // The status 500 applies only to the cloud page. The version from the first fetch must
        // still be reported.
        QTest::newRow("cloud page fails: still finishes") << true << true << 500 << "9.10";
        QTest::newRow("no version address, cloud page fetched") << false << true << 200 << "";
    }
    void fetches()
    {
        QFETCH(bool, withVersionFile);
        QFETCH(bool, cloudLogin);
        QFETCH(int, offlineStatus);
        QFETCH(QString, newest);
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        // The answer has a second line and CRLF endings, yet the expected result is exactly
        // "9.10", so only the first line counts and its line ending is removed.
        cloud.setAnswer("/version.txt", 200, "9.10\r\nsecond line\r\n");
        cloud.setAnswer("/offline.htm", offlineStatus, "offline");
        {
            // An empty address is written too when the row has no version file. Otherwise the
            // address of the previous row, whose server is gone, would still be in use.
            IniFile ini = IniFile::harbix();
            ini.writeString(QStringLiteral("Config"), QStringLiteral("Version File URL"),
                            withVersionFile ? cloud.baseUrl() + QStringLiteral("/version.txt") : QString());
        }
        // Removes the copy stored by an earlier row, so that the file's existence below tells
        // about this fetch alone.
        QFile::remove(AppPaths::inSettings(QStringLiteral("version.txt")));

        UpdateNotice notice;
        // Connected before start(), so that a notice finishing early is still counted.
        QSignalSpy done(&notice, &UpdateNotice::finished);
        // The base address as configured, with a trailing "/".
        notice.start(cloudLogin ? cloud.baseUrl() + QLatin1Char('/') : QString());
        QVERIFY(done.wait(10000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toString(), newest);
        QCOMPARE(cloud.requests("/version.txt").size(), withVersionFile ? 1 : 0);
        QCOMPARE(QFile::exists(AppPaths::inSettings(QStringLiteral("version.txt"))), withVersionFile);
        const QList<FakeCloudRequest> offline = cloud.requests("/offline.htm");
        // The size is checked before at(0) is used below. A failed check leaves the test, so the
        // list is never read out of range.
        QCOMPARE(offline.size(), cloudLogin ? 1 : 0);
        if (cloudLogin) {
            QCOMPARE(offline.at(0).method, QByteArray("GET"));
            // The version file is fetched first.
            if (withVersionFile)
                QCOMPARE(cloud.requests().at(0).path, QByteArray("/version.txt"));
        }
    }

    // A version address whose server never stops sending: the notice ends the answer
    // instead of keeping it, and finishes without a version.
    void endlessVersionFileIsCut_data()
    {
        QTest::addColumn<QByteArray>("head");
        // The two heads differ in what the client can know: here nothing announces the size and
        // only counting the received bytes can reveal it, while the second row declares 1000000000
        // bytes from the start.
        QTest::newRow("no length, sent until closed") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        QTest::newRow("a length far too large")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
    }
    void endlessVersionFileIsCut()
    {
        QFETCH(QByteArray, head);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        qint64 sent = 0;
        QTimer stream;
        stream.setInterval(1);
        // One chunk is 16384 bytes and is offered every millisecond, so the answer quickly grows
        // far beyond the size of a version file.
        const QByteArray chunk(16 * 1024, 'x');
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&] {
                // The blank line ends the request. The answer begins with a valid "9.10", so a
                // notice that used the part received so far would report a version. The timer
                // check keeps the head from being sent twice.
                if (peer->readAll().contains("\r\n\r\n") && !stream.isActive()) {
                    peer->write(head + "9.10\r\n");
                    stream.start();
                }
            });
        });
        connect(&stream, &QTimer::timeout, this, [&] {
            // Sends more only while less than 4 chunks, 65536 bytes, are waiting. Without this
            // limit a client that stops reading would make the server's buffer grow without end.
            // The pointer becomes null by itself if the socket is deleted.
            if (peer && peer->state() == QAbstractSocket::ConnectedState && peer->bytesToWrite() < 4 * chunk.size()) {
                peer->write(chunk);
                sent += chunk.size();
            }
        });
        // The server gives up by itself after a while.
        QTimer::singleShot(8000, &server, [&] {
            // This happens after 8 seconds, twice the time the notice is given below, so a finish
            // within the limit cannot come from the server closing the connection.
            stream.stop();
            if (peer)
                peer->close();
        });
        {
            IniFile ini = IniFile::harbix();
            ini.writeString(QStringLiteral("Config"), QStringLiteral("Version File URL"),
                            QStringLiteral("http://127.0.0.1:%1/version.txt").arg(server.serverPort()));
        }
        QFile::remove(AppPaths::inSettings(QStringLiteral("version.txt")));
        UpdateNotice notice;
        QSignalSpy done(&notice, &UpdateNotice::finished);
        QElapsedTimer clock;
        clock.start();
        // Started without a cloud address, so only the version file is under test.
        notice.start();
        QVERIFY(done.wait(4000));
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // The cut answer counts as no version at all, and the next check makes sure that nothing
        // of it was stored as a file.
        QCOMPARE(done.at(0).at(0).toString(), QString());
        QVERIFY(!QFile::exists(AppPaths::inSettings(QStringLiteral("version.txt"))));
        stream.stop();
    }

    void cloudPageGoesOverHttps()
    {
        // A base address given with "http://" is still asked over HTTPS: the fake cloud
        // only speaks TLS, so a plain request would never be recorded.
        FakeCloud cloud;
        QVERIFY2(cloud.start(), qPrintable(cloud.error()));
        {
            IniFile ini = IniFile::harbix();
            // With no version address, the cloud page is the only thing left to fetch.
            ini.writeString(QStringLiteral("Config"), QStringLiteral("Version File URL"), QString());
        }
        QString base = cloud.baseUrl();
        // Only the scheme changes, while host and port still lead to the fake cloud.
        base.replace(QStringLiteral("https://"), QStringLiteral("http://"));
        UpdateNotice notice;
        QSignalSpy done(&notice, &UpdateNotice::finished);
        notice.start(base);
        QVERIFY(done.wait(10000));
        QCOMPARE(cloud.requests("/offline.htm").size(), 1);
    }
};

QTEST_MAIN(TestUpdateNotice)
#include "test_update_notice.moc"
