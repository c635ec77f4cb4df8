// The gateway target: HOST[:PORT] as typed or given on the command line, the target's
// host parts, and the windows' target read from the device list and the access data.
#include "base/AppPaths.h"
#include "link/DeviceList.h"
#include "link/GatewayTarget.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks how a gateway target is built from three sources: text in the form HOST[:PORT], a command
// line argument completed by the settings' access data, and the shared device list together with
// the current access data. The table-driven pairs feed one row at a time to the code under test
// and compare every output, error text included. windowsTarget() works on process-wide state
// instead, so it fills the list and the access data itself and empties both at the end.
class TestGatewayTarget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parseHostPort_data();
    void parseHostPort();
    void fromArgument_data();
    void fromArgument();
    void hostParts_data();
    void hostParts();
    void windowsTarget();

private:
    // Must outlive all test functions: QTemporaryDir deletes its folder when it is destroyed, so a
    // local variable in initTestCase() would leave the settings path pointing at nothing.
    QTemporaryDir m_settings;
};

void TestGatewayTarget::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // Qt Test calls initTestCase() before the first test function, so the settings folder is
    // already redirected when the other tests run.
    AppPaths::setSettingsFolderForTesting(m_settings.path());
}

void TestGatewayTarget::parseHostPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("host") << "127.0.0.2" << true << "127.0.0.2" << "";
    QTest::newRow("host:port") << "127.0.0.2:8080" << true << "127.0.0.2" << "8080";
    QTest::newRow("name:port") << "gateway.example:81" << true << "gateway.example" << "81";
    QTest::newRow("scheme and slash") << "http://127.0.0.2:8080/" << true << "127.0.0.2" << "8080";
    QTest::newRow("scheme in capitals") << "HTTP://127.0.0.2" << true << "127.0.0.2" << "";
    QTest::newRow("blanks around") << "  127.0.0.2:81 " << true << "127.0.0.2" << "81";
    // The port comes back as a normalised number, not as the typed characters: "0080" gives "80".
    QTest::newRow("leading zeros") << "127.0.0.2:0080" << true << "127.0.0.2" << "80";
    QTest::newRow("highest port") << "127.0.0.2:65535" << true << "127.0.0.2" << "65535";
    QTest::newRow("[v6]:port") << "[::1]:8080" << true << "::1" << "8080";
    QTest::newRow("[v6]") << "[fe80::1]" << true << "fe80::1" << "";
    // Without brackets a last group cannot be told from a port, so text with several colons is
    // taken whole as the host: the 2 in "fe80::1:2" stays part of the address.
    QTest::newRow("bare v6 has no port") << "fe80::1:2" << true << "fe80::1:2" << "";
    // Valid ports run from 1 to 65535. In this and the following failing rows the host is still
    // filled in while the port stays empty, so a caller has to go by the return value and not by a
    // non-empty host.
    QTest::newRow("port 0") << "127.0.0.2:0" << false << "127.0.0.2" << "";
    QTest::newRow("port too large") << "127.0.0.2:65536" << false << "127.0.0.2" << "";
    QTest::newRow("port not a number") << "127.0.0.2:http" << false << "127.0.0.2" << "";
    QTest::newRow("negative port") << "127.0.0.2:-80" << false << "127.0.0.2" << "";
    QTest::newRow("empty port") << "127.0.0.2:" << false << "127.0.0.2" << "";
    QTest::newRow("[v6] bad port") << "[::1]:99999" << false << "::1" << "";
    // After the closing bracket only the end of the text or a colon with a port is accepted; the
    // host inside the brackets is delivered even so.
    QTest::newRow("[v6] junk after") << "[::1]x80" << false << "::1" << "";
}

void TestGatewayTarget::parseHostPort()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(QString, port);
    HostPort hp;
    QString error;
    QCOMPARE(Link::ParseHostPort(text, &hp, &error), ok);
    QCOMPARE(hp.host, host);
    QCOMPARE(hp.port, port);
    // The error quotes the input as it was passed in, not the parsed host, and must stay empty on
    // success.
    QCOMPARE(error, ok ? QString() : QStringLiteral("invalid port in ") + text);
}

void TestGatewayTarget::fromArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("error");
    QTest::newRow("address keeps the settings' port") << "127.0.0.2" << true << "127.0.0.2" << "8081" << "";
    QTest::newRow("written port wins") << "127.0.0.2:9000" << true << "127.0.0.2" << "9000" << "";
    QTest::newRow("bad port") << "127.0.0.2:99999" << false << "" << "" << "invalid port in 127.0.0.2:99999";
    // The .invalid top-level domain is reserved and never resolves, so this row fails on any
    // machine. The message names the host alone, whereas the bad port message above repeats the
    // whole argument.
    QTest::newRow("unknown name") << "no-such-host.invalid:80" << false << "" << "" << "cannot resolve no-such-host.invalid";
}

void TestGatewayTarget::fromArgument()
{
    QFETCH(QString, argument);
    QFETCH(bool, ok);
    QFETCH(QString, entry);
    QFETCH(QString, port);
    QFETCH(QString, error);
    const AccessData settings{QStringLiteral("otto"), QStringLiteral("pw"), QStringLiteral("8081")};
    GatewayTarget target;
    QString why;
    QCOMPARE(Link::GatewayTargetFromArgument(argument, settings, &target, &why), ok);
    QCOMPARE(why, error);
    // For a refused argument only the result and the error text are specified; the contents of
    // target are left unchecked.
    if (!ok)
        return;
    QCOMPARE(target.entry, entry);
    QCOMPARE(target.access.port, port);
    // Login and password stay those of the settings.
    QCOMPARE(target.access.login, settings.login);
    QCOMPARE(target.access.password, settings.password);
}

void TestGatewayTarget::hostParts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("hostWithPort");
    QTest::addColumn<bool>("cloud");
    // Port 80 is the HTTP default and is left out of the host text; other ports are appended, as
    // 8080 is in the next row.
    QTest::newRow("port 80 is not written") << "127.0.0.2" << "80" << "127.0.0.2" << "127.0.0.2" << false;
    QTest::newRow("other port") << "127.0.0.2" << "8080" << "127.0.0.2" << "127.0.0.2:8080" << false;
    QTest::newRow("entry with a note") << "127.0.0.2 (Extender)" << "81" << "127.0.0.2" << "127.0.0.2:81" << false;
    // The cloud caption counts as a selected entry but has no host, and both host texts are empty
    // despite the port 8080. An empty host alone therefore does not mean that nothing is chosen;
    // isCloud() and selected() tell the two cases apart.
    QTest::newRow("cloud caption") << "Cloud Verbindung" << "8080" << "" << "" << true;
    QTest::newRow("nothing chosen") << "" << "8080" << "" << "" << false;
}

void TestGatewayTarget::hostParts()
{
    QFETCH(QString, entry);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(QString, hostWithPort);
    QFETCH(bool, cloud);
    const GatewayTarget target{entry, AccessData{QString(), QString(), port}};
    QCOMPARE(target.host(), host);
    QCOMPARE(target.hostWithPort(), hostWithPort);
    QCOMPARE(target.isCloud(), cloud);
    QCOMPARE(target.selected(), !entry.isEmpty());
}

void TestGatewayTarget::windowsTarget()
{
    // The windows' target is the device list's text with the current access data, as it is
    // when asked: a copy later changes of either leave alone.
    DeviceListModel &list = DeviceListModel::instance();
    // The list is one instance shared by the whole process, so the test starts from an empty one.
    list.clear();
    list.add(QStringLiteral("127.0.0.2"), true);
    QVERIFY(list.selectText(QStringLiteral("127.0.0.2")));
    const AccessData access{QStringLiteral("otto"), QStringLiteral("pw"), QStringLiteral("8080")};
    CurrentAccess::set(access);
    // Taken before the edits below, so that the same object can show afterwards that it kept the
    // old values.
    const GatewayTarget target = Link::CurrentGatewayTarget();
    QCOMPARE(target, (GatewayTarget{QStringLiteral("127.0.0.2"), access}));
    list.setEditText(QStringLiteral("127.0.0.3"));
    CurrentAccess::setPort(QStringLiteral("80"));
    QCOMPARE(target.hostWithPort(), QStringLiteral("127.0.0.2:8080"));
    QCOMPARE(Link::CurrentGatewayTarget().hostWithPort(), QStringLiteral("127.0.0.3"));
    list.clear();
    CurrentAccess::set(AccessData{});
}

QTEST_GUILESS_MAIN(TestGatewayTarget)
#include "test_gatewaytarget.moc"
