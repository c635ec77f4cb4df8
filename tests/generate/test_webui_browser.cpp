#include "ProcessGuard.h"
// The generated web interface in a real browser: the exported html_temp is served on
// loopback by a small server of the test (standing in for the gateway), headless Chromium
// opens index.htm, a scene button is pressed, a dimmer slider dragged to both ends and a
// marker touched; the commands that reach /control and the states the page shows are checked.
#include "generate/DeviceSettings.h"
#include "generate/GenerateContent.h"
#include "generate/WebPages.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Serves the files of one folder over HTTP/1.0 on 127.0.0.1 and records the POST bodies
// sent to /control. status.json answers as the gateway would after filling in its values.
class PageServer : public QObject
{
public:
    explicit PageServer(QString root) : m_root(std::move(root))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QStringList controlBodies;
    QStringList requestedPaths;
    QByteArray statusJson;

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buf.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buf.size() < headEnd + 4 + length)
            return;
        const QByteArray body = buf.mid(headEnd + 4, length);
        m_buffers.remove(s);
        const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
        const QByteArray method = first.value(0);
        QByteArray path = first.value(1);
        path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        requestedPaths << QString::fromLatin1(path);
        if (method == "POST" && path == "/control") {
            // The gateway's code page: what arrives is compared byte for byte.
            controlBodies << QString::fromLatin1(body);
            reply(s, "200 OK", "text/plain", "OK");
            return;
        }
        if (path == "/status.json") {
            reply(s, "200 OK", "application/json", statusJson);
            return;
        }
        const QString rel = QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(1)));
        const QString file = QDir(m_root).filePath(rel);
        // Only files inside the served folder.
        if (rel.contains(QLatin1String("..")) || !QFileInfo(file).isFile()) {
            reply(s, "404 Not Found", "text/plain", "not found");
            return;
        }
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QString ext = QFileInfo(file).suffix().toLower();
        const QByteArray type = ext == "htm" ? "text/html; charset=utf-8"
            : ext == "js" ? "application/javascript"
            : ext == "css" ? "text/css"
            : ext == "jpg" ? "image/jpeg" : "application/octet-stream";
        reply(s, "200 OK", type, f.readAll());
    }
    void reply(QTcpSocket *s, const QByteArray &status, const QByteArray &type, const QByteArray &body)
    {
        s->write("HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QString m_root;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace

class TestWebUiBrowser : public QObject
{
    Q_OBJECT
private slots:
    void sceneButtonSliderAndMarker_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 1") << 1;
        QTest::newRow("theme 2") << 2;
    }
    void sceneButtonSliderAndMarker()
    {
        QFETCH(int, theme);
        const QString chromium = QFile::exists(QStringLiteral("/usr/bin/chromium"))
            ? QStringLiteral("/usr/bin/chromium") : QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // The test set-up installs chromium; a missing browser must not pass as a skip.
        QVERIFY2(!chromium.isEmpty(), "chromium is needed to open the generated pages (the test set-up installs it)");
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        QVERIFY2(!node.isEmpty(), "node is needed to drive the browser");
        const QString driver = qEnvironmentVariable("HARBIX_SOURCE_DIR") + QStringLiteral("/tests/generate/webui_driver.mjs");
        QVERIFY(QFile::exists(driver));

        // A small configuration: one manual scene, one zone with an FS20 dimmer whose
        // status shows marker 1, marker 1 in its own colours.
        Configuration cfg;
        cfg.fileName = QStringLiteral("Browser Test.hbc");
        TTreeData scene;
        scene.kind = nkManual;
        scene.sceneNumber = 4;
        scene.text = QStringLiteral("Kino");
        scene.active = true;
        cfg.scenes.appendChild(scene);
        ActuatorNode *zone = cfg.actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("Wohnzimmer")));
        zone->data.SubAddress = ZoneSensor::Internal;
        TTreeDataAktor dimmer;
        dimmer.Index = 2;
        dimmer.Protocol = ActProto::FS20;
        dimmer.SwitchType = ActSwitch::Dimmer;
        dimmer.DeviceId = 0x12345678;
        dimmer.Name = QStringLiteral("Deckenlicht");
        dimmer.Marker = 1;
        zone->appendChild(dimmer);
        cfg.markers[0].markerName = QStringLiteral("Licht an");
        cfg.markers[0].markerOnColor = 0x3366CC; // shown as #CC6633

        QTemporaryDir base;
        DeviceSettings settings;
        settings.selectedDevice = QStringLiteral("127.0.0.1");
        settings.theme = theme;
        GenerateOptions o;
        o.baseFolder = base.path();
        o.programFolder = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
        const GenerateResult r = Generate::GenerateTransferContent(cfg, settings, o);
        QVERIFY2(r.ok, qPrintable(r.error));
        const TCmdSet set = EncodeActuator(dimmer, Generate::ToEncoderContext(settings));

        PageServer server(r.workFolder);
        server.statusJson = "{\"markers\":\"1" + QByteArray(63, '0')
            + "\",\"temps\":[\"21.5\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"4.0\"]}";
        QVERIFY(server.listen());

        QProcess p;
        ProcessGuard browserGuard(p);
        // The browser's profile and its own temporary files go to a folder of this test.
        QTemporaryDir browserTemp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), browserTemp.path());
        p.setProcessEnvironment(env);
        const QString shot = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots/webui_theme%1.png").arg(theme);
        p.setProgram(node);
        p.setArguments({QStringLiteral("--no-warnings"), driver,
                        QStringLiteral("http://127.0.0.1:%1/index.htm").arg(server.port()), chromium, shot});
        QByteArray out, err;
        // A browser that stalls while starting on an overloaded machine ends the driver with its
        // watchdog (exit code 4); that one case gets a second run, a hang twice still fails.
        for (int attempt = 0; attempt < 2; ++attempt) {
            server.controlBodies.clear();
            server.requestedPaths.clear();
            QSignalSpy finished(&p, &QProcess::finished);
            p.start();
            QVERIFY(finished.wait(60000));
            out = p.readAllStandardOutput();
            err = p.readAllStandardError();
            if (p.exitCode() != 4)
                break;
            qWarning("browser driver timed out, running it once more: %s", err.constData());
        }
        QVERIFY2(p.exitCode() == 0, err.constData());

        QCOMPARE(server.controlBodies,
                 QStringList({QStringLiteral("cmd=man,4"), QStringLiteral("cmd=") + set.at(11),
                              QStringLiteral("cmd=") + set.at(26), QStringLiteral("cmd=typ,mka,did,0,acmd,3"),
                              QString::fromLatin1("cmd=typ,ir,dta,K\xFC" "che \x80 ?")}));
        QVERIFY(set.at(11).contains(QLatin1String("lvl,1,")));
        QVERIFY(server.requestedPaths.contains(QStringLiteral("/hx.js")));
        QVERIFY(server.requestedPaths.contains(QStringLiteral("/style.css")));

        const QJsonObject shown = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
        QCOMPARE(shown.value("marker0").toString(), QStringLiteral("rgb(204, 102, 51)"));
        QCOMPARE(shown.value("marker1").toString(), QStringLiteral("rgb(145, 255, 170)"));
        QVERIFY2(shown.value("status").toString().contains(QLatin1String("rgb(204, 102, 51)")),
                 qPrintable(shown.value("status").toString()));
        QCOMPARE(shown.value("ztemp").toString(), QString::fromUtf8("21.5 °C"));
        QCOMPARE(shown.value("sliderValue").toInt(), 16);
        QVERIFY(shown.value("fuelHidden").toBool());
        QCOMPARE(shown.value("stats").toObject().value("failed").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWebUiBrowser)
#include "test_webui_browser.moc"
