// Hue bridges and Sonos players against small loopback fakes: the discovery answers and
// description documents, the authorisation with its link-button refusal, the import of
// lamps, scenes and groups, bad answers, and the bridge's user name staying out of every
// log line and message.
#include "FakeLanDevice.h"

#include "actuators/HueSonos.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "link/LinkLog.h"
#include "model/ActuatorOps.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("s3cr3tBridgeUserName0123456789");

// Sends the readers' requests for a fake's address to the fake's port (a real bridge
// listens on port 80, a player on 1400).
LanHttp routedTo(const QList<FakeLanDevice *> &fakes)
{
    const LanHttp real = Actuators::DefaultLanHttp();
    auto route = [fakes](QString target) {
        for (FakeLanDevice *f : fakes) {
            for (const QString &prefix : {f->address() + QStringLiteral(":1400"), f->address()}) {
                if (target.startsWith(prefix + QLatin1Char('/')))
                    return f->hostWithPort() + target.mid(prefix.size());
                const QString url = QStringLiteral("http://") + prefix + QLatin1Char('/');
                if (target.startsWith(url))
                    return QStringLiteral("http://") + f->hostWithPort() + target.mid(url.size() - 1);
            }
        }
        return target;
    };
    LanHttp h;
    h.get = [real, route](const QString &t, bool *failed) { return real.get(route(t), failed); };
    h.post = [real, route](const QString &u, const QByteArray &b, bool *failed) { return real.post(route(u), b, failed); };
    return h;
}

struct CaptureLog : LinkLogSink
{
    QStringList lines;
    void linkLog(const QString &line) override { lines << line; }
};

QStringList g_qtMessages;
void captureQt(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_qtMessages << msg;
}

// Refuses every secret, like a platform store that is not available.
class RefusingStore : public CredentialStore
{
public:
    bool write(const QString &, const QString &) override { return false; }
    std::optional<QString> read(const QString &) const override { return std::nullopt; }
    bool remove(const QString &) override { return false; }
    bool persistent() const override { return true; } // a keyring that refuses
};

const QByteArray kLights = "{\n"
"  \"2\": {\"name\": \"Flur\", \"uniqueid\": \"00:17:88:01:00:aa:bb:02-0b\", \"state\": {\"colormode\": \"ct\"}},\n"
"  \"10\": {\"name\": \"Stehlampe\", \"uniqueid\": \"00:17:88:01:00:aa:bb:10-0b\", \"state\": {\"on\": true}},\n"
"  \"1\": {\"name\": \"Decke\", \"uniqueid\": \"00:17:88:01:00:aa:bb:01-0b\", \"state\": {\"colormode\": \"xy\"}},\n"
"  \"3\": {\"uniqueid\": \"00:17:88:01:00:aa:bb:03-0b\"}\n"
"}";
const QByteArray kScenes = "{\"abcScene\": {\"name\": \"Abend\", \"group\": \"7\"}, \"noGroup\": {\"name\": \"x\"}}";
const QByteArray kGroups = "{\"1\": {\"name\": \"Wohnzimmer\"}, \"7\": {\"name\": \"Küche\"}}";

} // namespace

class TestHueSonos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setSettingsFolderForTesting(m_dir.path());
        CredentialStore::setInstanceForTesting(&m_store);
        LinkLog::addSink(&m_log);
        qInstallMessageHandler(captureQt);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        LinkLog::removeSink(&m_log);
        CredentialStore::setInstanceForTesting(nullptr);
        // The user name reached no log line, no Qt message and no message box.
        for (const QString &l : m_log.lines + g_qtMessages)
            QVERIFY2(!l.contains(kUser), qPrintable(l));
        for (const Messages::Request &r : Messages::history())
            QVERIFY2(!r.text.contains(kUser), qPrintable(r.text));
    }

    void bridgeListedOnceWithItsName()
    {
        FakeLanDevice bridge(QStringLiteral("127.0.0.41"));
        QVERIFY2(bridge.start(), qPrintable(bridge.error()));
        bridge.setAnswer("/description.xml",
                         "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major>"
                         "</specVersion><device><friendlyName>Philips hue (127.0.0.41)</friendlyName></device></root>");
        LanDeviceLists lists;
        const LanHttp http = routedTo({&bridge});
        const QString answer = QStringLiteral("HTTP/1.1 200 OK\r\nhue-bridgeid: 001788FFFE000000\r\n");
        QVERIFY(lists.searchAnswer(QStringLiteral("127.0.0.41"), answer, http));
        QVERIFY(!lists.searchAnswer(QStringLiteral("127.0.0.41"), answer, http));
        QCOMPARE(lists.bridges(), QStringList{QStringLiteral("127.0.0.41")});
        QCOMPARE(lists.name(QStringLiteral("127.0.0.41")), QStringLiteral("Philips hue"));
        QCOMPARE(bridge.requests("/description.xml").size(), 1);
        QVERIFY(lists.players().isEmpty());
    }

    void playerFoundAndUnreachableBridgeListedWithoutName()
    {
        FakeLanDevice player(QStringLiteral("127.0.0.42"));
        QVERIFY2(player.start(), qPrintable(player.error()));
        player.setAnswer("/xml/device_description.xml",
                         "<root><device><roomName>Wohnzimmer</roomName><x><roomName>no</roomName></x></device></root>");
        LanDeviceLists lists;
        const LanHttp http = routedTo({&player});
        QVERIFY(lists.searchAnswer(QStringLiteral("127.0.0.42"),
                                   QStringLiteral("ST: upnp:rootdevice\r\nSERVER: Linux UPnP/1.0 Sonos/57.3\r\n"), http));
        QCOMPARE(lists.players(), QStringList{QStringLiteral("127.0.0.42")});
        QCOMPARE(lists.name(QStringLiteral("127.0.0.42")), QStringLiteral("Wohnzimmer"));
        // Nothing listens there: listed, no name.
        QVERIFY(lists.searchAnswer(QStringLiteral("127.0.0.43"), QStringLiteral("hue-bridgeid: 1"), http));
        QCOMPARE(lists.bridges(), QStringList{QStringLiteral("127.0.0.43")});
        QVERIFY(lists.name(QStringLiteral("127.0.0.43")).isEmpty());
    }

    void authorisationRefusedThenAccepted()
    {
        FakeLanDevice bridge(QStringLiteral("127.0.0.44"));
        QVERIFY2(bridge.start(), qPrintable(bridge.error()));
        bridge.setAnswers("/api", {"[{\"error\":{\"type\":101,\"address\":\"\",\"description\":\"link button not pressed\"}}]",
                                   "[{\"success\":{\"username\":\"" + kUser.toUtf8() + "\"}}]"});
        bridge.setAnswer("/api/" + kUser.toUtf8() + "/config", "{\"whitelist\":{\"" + kUser.toUtf8() + "\":{}}}");
        IniFile ini = IniFile::harbix();
        HueAuthContext ctx;
        ctx.http = routedTo({&bridge});
        ctx.readUser = [&](const QString &a) { return Actuators::ReadHueUser(ini, m_store, a); };
        ctx.storeUser = [&](const QString &a, const QString &u) { Actuators::StoreHueUser(ini, m_store, a, u); };
        ctx.dropUser = [&](const QString &a) { Actuators::DropHueUser(ini, m_store, a); };
        int deviceChecks = 0;
        ctx.requireDevice = [&] { return ++deviceChecks > 0; };
        QCOMPARE(Actuators::AuthoriseAtBridge(QString(), ctx), HueAuth::EmptyField);
        QCOMPARE(Actuators::AuthoriseAtBridge(QStringLiteral("127.0.0"), ctx), HueAuth::BadAddress);
        QCOMPARE(Actuators::AuthoriseAtBridge(QStringLiteral("127.0.0.44"), ctx), HueAuth::PressLinkButton);
        QCOMPARE(Actuators::HueAuthMessage(HueAuth::PressLinkButton),
                 QStringLiteral("Bitte halten Sie den Knopf auf der Hue Bridge gedrückt und wiederholen den Vorgang!"));
        QCOMPARE(Actuators::AuthoriseAtBridge(QStringLiteral("127.0.0.44"), ctx), HueAuth::Success);
        const QList<FakeLanRequest> posts = bridge.requests("/api");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].method, QByteArray("POST"));
        QCOMPARE(posts[0].body, QByteArray("{\"devicetype\": \" \"}"));
        QCOMPARE(posts[0].body.size(), 19);
        QVERIFY(posts[0].authorization.isEmpty());
        // Kept in the credential store, not in the settings file.
        QCOMPARE(m_store.read(Actuators::HueStoreKey(QStringLiteral("127.0.0.44"))).value_or(QString()), kUser);
        QVERIFY(!ini.hasKey(QStringLiteral("Hue"), QStringLiteral("127.0.0.44")));
        QVERIFY(!QFile(ini.path()).exists() || !readAll(ini.path()).contains(kUser.toUtf8()));
        // Asking again: the bridge still knows the name.
        QCOMPARE(Actuators::AuthoriseAtBridge(QStringLiteral("127.0.0.44"), ctx), HueAuth::AlreadyAuthorised);
        QCOMPARE(bridge.requests("/api").size(), 2);
        QCOMPARE(deviceChecks, 2);
    }

    void forgottenUserFallsThroughToNewPost()
    {
        FakeLanDevice bridge(QStringLiteral("127.0.0.45"));
        QVERIFY2(bridge.start(), qPrintable(bridge.error()));
        bridge.setAnswer("/api/" + kUser.toUtf8() + "/config", "[{\"error\":{\"type\":1,\"description\":\"unauthorized user\"}}]");
        bridge.setAnswer("/api", "[{\"success\":{\"username\":\"fresh-user-2\"}}]");
        m_store.write(Actuators::HueStoreKey(QStringLiteral("127.0.0.45")), kUser);
        IniFile ini = IniFile::harbix();
        HueAuthContext ctx;
        ctx.http = routedTo({&bridge});
        ctx.readUser = [&](const QString &a) { return Actuators::ReadHueUser(ini, m_store, a); };
        ctx.storeUser = [&](const QString &a, const QString &u) { Actuators::StoreHueUser(ini, m_store, a, u); };
        ctx.dropUser = [&](const QString &a) { Actuators::DropHueUser(ini, m_store, a); };
        QCOMPARE(Actuators::AuthoriseAtBridge(QStringLiteral("127.0.0.45"), ctx), HueAuth::Success);
        QCOMPARE(bridge.requests("/api").size(), 1);
        QCOMPARE(Actuators::ReadHueUser(ini, m_store, QStringLiteral("127.0.0.45")), QStringLiteral("fresh-user-2"));
        // A bridge that does not answer at all.
        QCOMPARE(Actuators::AuthoriseAtBridge(QStringLiteral("127.0.0.46"), ctx), HueAuth::ConnectionFailed);
    }

    void refusingStoreWritesTheSettingsFile()
    {
        RefusingStore refusing;
        IniFile ini(m_dir.filePath(QStringLiteral("refusing.ini")));
        Actuators::StoreHueUser(ini, refusing, QStringLiteral("10.1.1.1"), QStringLiteral("abc"));
        QCOMPARE(ini.readString(QStringLiteral("Hue"), QStringLiteral("10.1.1.1")), QStringLiteral("abc"));
        QCOMPARE(Actuators::ReadHueUser(ini, refusing, QStringLiteral("10.1.1.1")), QStringLiteral("abc"));
        Actuators::DropHueUser(ini, refusing, QStringLiteral("10.1.1.1"));
        QVERIFY(Actuators::ReadHueUser(ini, refusing, QStringLiteral("10.1.1.1")).isEmpty());
    }

    void forgetfulStoreWritesTheSettingsFile()
    {
        // A store that accepts the name but forgets it at the end of the run: the name must
        // survive in [Hue], as where no store exists at all.
        MemoryCredentialStore forgetful;
        QVERIFY(!forgetful.persistent());
        IniFile ini(m_dir.filePath(QStringLiteral("forgetful.ini")));
        Actuators::StoreHueUser(ini, forgetful, QStringLiteral("10.1.1.2"), QStringLiteral("abc"));
        QCOMPARE(ini.readString(QStringLiteral("Hue"), QStringLiteral("10.1.1.2")), QStringLiteral("abc"));
        MemoryCredentialStore nextRun;
        QCOMPARE(Actuators::ReadHueUser(ini, nextRun, QStringLiteral("10.1.1.2")), QStringLiteral("abc"));
    }

    void importsLampsScenesAndGroups()
    {
        FakeLanDevice bridge(QStringLiteral("127.0.0.47"));
        QVERIFY2(bridge.start(), qPrintable(bridge.error()));
        const QByteArray api = "/api/" + kUser.toUtf8();
        bridge.setAnswer(api + "/lights", kLights);
        bridge.setAnswer(api + "/scenes", kScenes);
        bridge.setAnswer(api + "/groups", kGroups);
        ActuatorNode root;
        ActuatorNode *zone = root.appendChild(Model::NewZoneNode(1, QStringLiteral("Hue")));
        TTreeDataAktor other;
        other.Index = 9;
        other.Protocol = ActProto::FS20;
        zone->appendChild(other);
        const LanHttp http = routedTo({&bridge});
        HueImport r = Actuators::ImportFromBridge(root, *zone, QStringLiteral("127.0.0.47"), kUser, http);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(int(r.added.size()), 6);
        QStringList got;
        for (ActuatorNode *n : r.added) {
            const TTreeDataAktor &a = n->data;
            QCOMPARE(a.Protocol, ActProto::Hue);
            QCOMPARE(a.HueUser, kUser);
            QCOMPARE(a.Url1, QStringLiteral("127.0.0.47"));
            got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(a.Index)
                       .arg(a.Name)
                       .arg(a.SwitchType)
                       .arg(a.Address)
                       .arg(a.HueColorMode)
                       .arg(QString::number(quint64(a.DeviceId), 16).toUpper())
                       .arg(a.HueKey);
        }
        // Document order of the answer, not the sorted keys.
        const QStringList expected{
            "10 Flur 1 2 2 17880100AABB02 ",
            "11 Stehlampe 1 10 0 17880100AABB10 ",
            "12 Decke 1 1 1 17880100AABB01 ",
            "13 Abend 29 7 0 8F7E7BB102C12435 abcScene",
            "14 Wohnzimmer 33 1 0 F4DC374B2D34D0E9 1",
            "15 Küche 33 7 0 9CAF0A7B82B31B1E 7",
        };
        QCOMPARE(got, expected);
        // Importing again refreshes and adds nothing.
        kLightsRenamed(bridge, api);
        r = Actuators::ImportFromBridge(root, *zone, QStringLiteral("127.0.0.47"), kUser, http);
        QVERIFY(r.added.empty());
        QCOMPARE(int(r.updated.size()), 6);
        QCOMPARE(r.message, QStringLiteral("Es wurden keine neuen HUE Lampen gefunden!"));
        QCOMPARE(Model::FindActuatorByIndex(root, 10)->data.Name, QStringLiteral("Flur oben"));
        QCOMPARE(zone->childCount(), 7);
    }

    void badBridgeAnswers_data()
    {
        QTest::addColumn<QByteArray>("lights");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");
        QTest::newRow("unauthorized") << QByteArray("[{\"error\":{\"type\":1,\"description\":\"unauthorized user\"}}]") << 0
                                      << QStringLiteral("Bitte authentifizieren Sie sich an der Hue Bridge!");
        QTest::newRow("malformed") << QByteArray("{\"1\": {\"name\": \"Decke\", \"uniqueid\": \"00:17") << 2 << QString();
        QTest::newRow("oversized") << (QByteArray("{\"1\":{\"name\":\"") + QByteArray(5 * 1024 * 1024, 'x') + "\"}}") << 2
                                   << QString();
        QTest::newRow("not an object") << QByteArray("[1,2,3]") << 2 << QString();
    }
    void badBridgeAnswers()
    {
        QFETCH(QByteArray, lights);
        QFETCH(int, added);
        QFETCH(QString, message);
        FakeLanDevice bridge(QStringLiteral("127.0.0.48"));
        QVERIFY2(bridge.start(), qPrintable(bridge.error()));
        const QByteArray api = "/api/" + kUser.toUtf8();
        bridge.setAnswer(api + "/lights", lights);
        bridge.setAnswer(api + "/scenes", "{}");
        bridge.setAnswer(api + "/groups", kGroups);
        ActuatorNode root;
        ActuatorNode *zone = root.appendChild(Model::NewZoneNode(1, QStringLiteral("Hue")));
        const HueImport r = Actuators::ImportFromBridge(root, *zone, QStringLiteral("127.0.0.48"), kUser, routedTo({&bridge}));
        QCOMPARE(int(r.added.size()), added);
        QCOMPARE(r.message, message);
        QCOMPARE(zone->childCount(), added);
    }

    void importWithoutUserAsksToAuthenticate()
    {
        ActuatorNode root;
        ActuatorNode *zone = root.appendChild(Model::NewZoneNode(1, QStringLiteral("Hue")));
        const HueImport r = Actuators::ImportFromBridge(root, *zone, QStringLiteral("127.0.0.49"), QString(), Actuators::DefaultLanHttp());
        QVERIFY(r.unauthorised);
        QCOMPARE(r.message, QStringLiteral("Bitte authentifizieren Sie sich an der Hue Bridge!"));
    }

    void identities()
    {
        QCOMPARE(Actuators::HueDigestId(QStringLiteral("1")), qint64(0x0DCC509A6F75849Bll));
        bool ok = true;
        Actuators::HueLampId(QStringLiteral("zz:01"), &ok);
        QVERIFY(!ok);
        QCOMPARE(Actuators::HueLampId(QStringLiteral("00:17:88:01:00:aa:bb:02-0b"), &ok), qint64(0x17880100AABB02ll));
        QCOMPARE(Actuators::JsonObjectKeysInOrder("{\"b\":{\"x\":\"}\"},\"a\":[1,{\"c\":2}],\"c\\\"d\":3}"),
                 (QStringList{"b", "a", "c\"d"}));
        QVERIFY(Actuators::JsonObjectKeysInOrder("{\"a\":\"unterminated").isEmpty());
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void kLightsRenamed(FakeLanDevice &bridge, const QByteArray &api)
    {
        QByteArray renamed = kLights;
        renamed.replace("\"Flur\"", "\"Flur oben\"");
        bridge.setAnswer(api + "/lights", renamed);
    }

    QTemporaryDir m_dir;
    MemoryCredentialStore m_store{true}; // stands in for a keyring
    CaptureLog m_log;
};

QTEST_GUILESS_MAIN(TestHueSonos)
#include "test_hue_sonos.moc"
