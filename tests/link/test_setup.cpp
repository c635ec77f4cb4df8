// The setup window's logic: the command text of the changed groups, its checks, what the
// simulated gateway receives, the secrets kept out of Harbix.ini, the WPA2 key and a WhoAmI
// reply filling the fields.
#include "GatewaySim.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "link/SetupCommand.h"
#include "link/SetupFields.h"
#include "link/SetupWorkers.h"
#include "link/WhoAmI.h"

#include <QFile>
#include <QJsonObject>
#include <QtTest>

// Checks that edited setup fields turn into the right control command, the right refusal message
// or the right saved settings. Most tests start from a set of valid fields and a fixed clock,
// alter the few values under test, and then call either the command builder alone or the whole
// apply step, which also saves and sends. Marks say which groups have changed, and a successful
// build clears them, so a test that builds twice must set them again. Message history, queued
// answers and the current access data are global, and the settings file is shared by the tests, so
// all of them are reset before each run. SetupMarks is registered as a metatype because the data
// tables carry it as a column.
Q_DECLARE_METATYPE(SetupMarks)
Q_DECLARE_METATYPE(std::optional<SetupPage>)
Q_DECLARE_METATYPE(SetupPage)

namespace {
// A store that refuses every secret (a platform store that is not available).
struct RefusingStore : CredentialStore
{
    // Returning false here while persistent() returns true makes the refusal come from the failed
    // write itself, not from a store that only lasts for the run.
    bool write(const QString &, const QString &) override { return false; }
    std::optional<QString> read(const QString &) const override { return std::nullopt; }
    bool remove(const QString &) override { return false; }
    bool persistent() const override { return true; } // a keyring that refuses
};

// Kept as a literal rather than computed with Wpa2PreSharedKey, so an error in the derivation
// can't creep into the expected commands as well. It belongs to the passphrase and network name of
// baseFields(); change either and this must change too.
const QString kKey = QStringLiteral("21112b53ebba0c2d72262aae9fc6aca189e12f3d6f0042bce15a93cbcfdb1922"); // 12345678 / HomeNet
// The clock part for the moment set in baseEnv(). The month is counted from zero, so 5 July gives
// 5.6, and Sunday is day 0, whereas Qt's dayOfWeek() returns 7 for it.
const QString kClock = QStringLiteral("&settime=09:03:07&dst=1&wday=0&setdate=5.6.2026");
// Only the login and password come from baseFields(); port, time zone, position and switches are
// the defaults of SetupFields. Unlike the WiFi group, this one starts with an ampersand even when
// it opens the command.
const QString kAccess = QStringLiteral("&LOGINNAME=admin1&LOGINPASS=geheim12&HTTPPORT=80&gmt=1&ledoff=0&mylat=52.5234&mylon=13.4113&udns=0&logging=0");

// Fields that pass the checks of the access and WiFi groups, so a refusal in a test stems from the
// one value that test has altered. The password and passphrase have eight characters, the shortest
// passphrase accepted.
SetupFields baseFields()
{
    SetupFields f;
    f.ssid = QStringLiteral("HomeNet");
    f.passphrase = QStringLiteral("12345678");
    f.loginName = QStringLiteral("admin1");
    f.loginPass = QStringLiteral("geheim12");
    return f;
}

// A fixed moment keeps the clock part of the WiFi command predictable. No ping function is set
// here, so a fixed address goes through without a question unless the test supplies one.
SetupEnvironment baseEnv()
{
    SetupEnvironment env;
    env.now = QDateTime(QDate(2026, 7, 5), QTime(9, 3, 7)); // a Sunday in summer time
    // takenAddressAsked() later enters this same address to show that the selected gateway isn't
    // reported as a conflict with itself.
    env.selectedAddress = QStringLiteral("127.0.0.2");
    return env;
}

// Sets the four group marks by position. The fifth flag, which asks for a reconnect, keeps its
// default; tests that need it set write out the whole SetupMarks instead.
SetupMarks marks(bool access, bool temperature, bool wifi, bool cloud)
{
    SetupMarks m;
    m.access = access;
    m.temperature = temperature;
    m.wifi = wifi;
    m.cloud = cloud;
    return m;
}
}

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestSetup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void preSharedKey_data();
    void preSharedKey();
    void commandText_data();
    void commandText();
    void refusedInput_data();
    void refusedInput();
    void marksClearedAndReconnect();
    void takenAddressAsked();
    void sentToGateway_data();
    void sentToGateway();
    void nothingChangedOnlySaves();
    void cloudEntryStoresOnlyCloud();
    void testMail_data();
    void testMail();
    void oldSecretsMoved_data();
    void oldSecretsMoved();
    void refusingStoreKeepsFile();
    void fieldsRoundTrip();
    void whoAmIFillsFields();
    void statusAndSsidReaders();

private:
    // One folder serves the whole test object and is deleted along with it. Since the tests share
    // it, init() has to remove the settings file each time.
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Harbix.ini")); }
};

// Qt Test calls this before every test function and again before every data row, so no row sees
// the file, messages, answers or access data of the one before. The device list is not reset here;
// sentToGateway() clears it itself.
void TestSetup::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(iniPath());
    // Points the settings folder at the temporary one, so that code which looks up the folder
    // itself doesn't touch the user's real settings.
    AppPaths::setSettingsFolderForTesting(m_dir.path());
    Messages::clearHistory();
    Messages::clearAnswers();
    CurrentAccess::set(AccessData{});
}

void TestSetup::preSharedKey_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("key");
    // The test vectors of IEEE 802.11i, annex H.4.
    QTest::newRow("password/IEEE") << "password" << "IEEE"
                                   << "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e";
    QTest::newRow("ThisIsAPassword/ThisIsASSID") << "ThisIsAPassword" << "ThisIsASSID"
                                                 << "0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af";
    QTest::newRow("32 a / 32 Z") << QString(32, QLatin1Char('a')) << QString(32, QLatin1Char('Z'))
                                 << "becb93866bb8c3832cb777c2f559807c8c59afcb6eae734885001300a981cc62";
}

// WPA2 derives the key with PBKDF2, using the network name as salt, so swapping the two arguments
// gives a different key. The result is 256 bits, compared here as 64 lowercase hex digits.
void TestSetup::preSharedKey()
{
    QFETCH(QString, passphrase);
    QFETCH(QString, ssid);
    QFETCH(QString, key);
    QCOMPARE(Link::Wpa2PreSharedKey(passphrase, ssid), key);
}

// Each row names a tweak that commandText() applies to the base fields. The shown column holds a
// page number, or -1 for no page, because a plain int is simpler to list than an optional page.
void TestSetup::commandText_data()
{
    QTest::addColumn<SetupMarks>("marks");
    QTest::addColumn<int>("shown"); // -1: OK (no page)
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<QString>("expected");

    // This group carries no leading ampersand. Alone it must begin with NETTYPE; after another
    // group the separator is put in between, as the "access then WiFi" row expects.
    const QString wifiDhcp = QStringLiteral("NETTYPE=infra&DHCPCL=enabled&SSID=HomeNet&SECTYPE=WPA2&WPA2KEY=") + kKey + kClock;
    QTest::newRow("only WiFi begins with NETTYPE") << marks(false, false, true, false) << -1 << "" << wifiDhcp;
    // No mark is set here, yet the group is sent: a page that is shown sends its group whether or
    // not it was changed.
    QTest::newRow("WiFi page shown") << SetupMarks{} << int(SetupPage::Wlan) << "" << wifiDhcp;
    QTest::newRow("fixed address") << marks(false, false, true, false) << -1 << "fixed"
                                   << QStringLiteral("NETTYPE=infra&DHCPCL=disabled&IPADDR=192.168.1.60&SUBNET=255.255.255.0"
                                                     "&GATEWAY=192.168.1.1&DNS1=0.0.0.0&SSID=HomeNet&SECTYPE=WPA2&WPA2KEY=")
                                          + kKey + kClock;
    QTest::newRow("access then WiFi") << marks(true, false, true, false) << -1 << ""
                                      << kAccess + QStringLiteral("&") + wifiDhcp;
    // Login and password are both empty, which is accepted and sent as two empty values. Only a
    // login without its password is refused, see refusedInput_data().
    QTest::newRow("access with options") << marks(true, false, false, false) << -1 << "options"
                                         << QStringLiteral("&LOGINNAME=&LOGINPASS=&HTTPPORT=8080&gmt=12&ledoff=1&mylat=48.1"
                                                           "&mylon=11.5&udns=1&logging=1");
    // The chart switches are sent as a bit mask with channel 0 in the lowest bit. All twelve on
    // give 4095; switching off channel 3 removes 8 and leaves 4087.
    QTest::newRow("only temperature")
        << marks(false, true, false, false) << -1 << "temperature"
        << QStringLiteral("&toch0=15&toch1=0&toch2=0&toch3=0&toch4=0&toch5=-7&toch6=0&toch7=0&toch8=0&toch9=0&toch10=-100"
                          "&chenabled=4087&chhead=2");
    QTest::newRow("e-mail page") << SetupMarks{} << int(SetupPage::Email) << "email"
                                 << QStringLiteral("&email1=a.b%40x.de&email2=&from=me%40home.de");
    // The e-mail group has no mark of its own, so without its page being shown the changed
    // addresses add nothing to the command.
    QTest::newRow("e-mail not sent on OK") << SetupMarks{} << -1 << "email" << "";
    // The at sign first becomes %40, and the second pass turns its percent sign into %25, giving
    // %2540; a blank likewise ends as %2520. The e-mail page above encodes only once. The cloud
    // password is set by the tweak but must not appear in the command.
    QTest::newRow("cloud encoded twice") << marks(false, false, false, true) << -1 << "cloud"
                                         << QStringLiteral("&amzemail=Ich%2540web.de&cloudlogin=haus%2520user1");
    // The passphrase is entered with blanks around it too, and the expected key shows that both
    // values are trimmed first. The key is derived from the plain name with its inner blank, not
    // from the percent-encoded form, or it wouldn't match the network's own key.
    QTest::newRow("network name trimmed and encoded")
        << marks(false, false, true, false) << -1 << "blank ssid"
        << QStringLiteral("NETTYPE=infra&DHCPCL=enabled&SSID=Mein%20Netz&SECTYPE=WPA2&WPA2KEY=")
               + Link::Wpa2PreSharedKey(QStringLiteral("12345678"), QStringLiteral("Mein Netz")) + kClock;
    QTest::newRow("nothing changed") << SetupMarks{} << -1 << "" << "";
}

void TestSetup::commandText()
{
    QFETCH(SetupMarks, marks);
    QFETCH(int, shown);
    QFETCH(QString, tweak);
    QFETCH(QString, expected);
    SetupFields f = baseFields();
    if (tweak == QLatin1String("fixed")) {
        // The address is sent only in manual mode; otherwise DHCPCL=enabled replaces the whole
        // address block. Only the last part is changed, the first three stay at their defaults.
        f.manualIp = true;
        f.ip[3] = QStringLiteral("60");
        f.dns = {QString(), QString(), QString(), QString()}; // empty fields become 0
    } else if (tweak == QLatin1String("options")) {
        f.loginName.clear();
        f.loginPass.clear();
        f.port = QStringLiteral("8080");
        f.gmt = 12;
        f.ledsOff = f.useDns = f.logging = true;
        f.latitude = QStringLiteral("48.1");
        f.longitude = QStringLiteral("11.5");
    } else if (tweak == QLatin1String("temperature")) {
        f.tempCorrection[0] = 15;
        f.tempCorrection[5] = -7;
        f.tempCorrection[10] = -100;
        f.chart[3] = false;
        f.headChannel = 2;
    } else if (tweak == QLatin1String("email")) {
        f.email1 = QStringLiteral("a.b@x.de");
        f.emailFrom = QStringLiteral("me@home.de");
    } else if (tweak == QLatin1String("cloud")) {
        f.amzEmail = QStringLiteral("Ich@web.de");
        f.cloudLogin = QStringLiteral("haus user1");
        f.cloudPassword = QStringLiteral("abcdefgh");
    } else if (tweak == QLatin1String("blank ssid")) {
        f.ssid = QStringLiteral(" Mein Netz ");
        f.passphrase = QStringLiteral(" 12345678 ");
    }
    // Maps -1 to "no page", which stands for OK, and any other number back to the page it was made
    // from.
    const std::optional<SetupPage> page = shown < 0 ? std::nullopt : std::optional<SetupPage>(SetupPage(shown));
    const SetupCommandResult r = Link::BuildSetupCommand(f, marks, page, baseEnv());
    QVERIFY(r.ok);
    QCOMPARE(r.text, expected);
    QVERIFY(!r.text.contains(QLatin1String("12345678"))); // the key never goes in clear
    // A valid input must not raise any message, not even a question about the address in the
    // "fixed address" row.
    QCOMPARE(Messages::history().size(), 0);
}

// Each row breaks one rule and names the message and the page the user should be taken to. That
// page can differ from the one shown: with OK no page is shown, and the result still names where
// the fault lies.
void TestSetup::refusedInput_data()
{
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<SetupMarks>("marks");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    const QString check = QStringLiteral("Bitte prüfen Sie Ihre Eingaben!");
    const QString shortPass = QStringLiteral("Das Kennwort muss mind. 8 Zeichen lang sein!");
    QTest::newRow("login without password") << "nopass" << marks(true, false, false, false) << -1
                                            << "Bitte Login und Pass ausfüllen!" << int(SetupPage::Weiteres);
    QTest::newRow("alarm address without dot") << "alarm" << SetupMarks{} << int(SetupPage::Email) << check
                                               << int(SetupPage::Email);
    QTest::newRow("address with blank") << "blank mail" << SetupMarks{} << int(SetupPage::Email) << check
                                        << int(SetupPage::Email);
    QTest::newRow("empty network name") << "nossid" << marks(false, false, true, false) << -1 << check
                                        << int(SetupPage::Wlan);
    QTest::newRow("key of 7 characters") << "key7" << marks(false, false, true, false) << -1 << shortPass
                                         << int(SetupPage::Wlan);
    QTest::newRow("Amazon address") << "amz" << marks(false, false, false, true) << -1 << check << int(SetupPage::Cloud);
    // The name in this row has seven characters, one short of the minimum. The next row uses a
    // long enough name, so that only the password can be the reason for its refusal.
    QTest::newRow("cloud login short") << "login7" << marks(false, false, false, true) << -1
                                       << "Der Benutzername muss mind. 8 Zeichen lang sein!" << int(SetupPage::Cloud);
    QTest::newRow("cloud password short") << "cloudpw" << marks(false, false, false, true) << -1 << shortPass
                                          << int(SetupPage::Cloud);
}

void TestSetup::refusedInput()
{
    QFETCH(QString, tweak);
    QFETCH(SetupMarks, marks);
    QFETCH(int, shown);
    QFETCH(QString, message);
    QFETCH(int, page);
    SetupFields f = baseFields();
    if (tweak == QLatin1String("nopass"))
        f.loginPass.clear();
    else if (tweak == QLatin1String("alarm"))
        f.email1 = QStringLiteral("a@b.de"), f.email2 = QStringLiteral("alarm@host");
    else if (tweak == QLatin1String("blank mail"))
        f.email1 = QStringLiteral("a @b.de");
    else if (tweak == QLatin1String("nossid"))
        f.ssid = QStringLiteral("   ");
    else if (tweak == QLatin1String("key7"))
        f.passphrase = QStringLiteral("1234567");
    else if (tweak == QLatin1String("amz"))
        f.amzEmail = QStringLiteral("ich@webde");
    else if (tweak == QLatin1String("login7"))
        f.cloudLogin = QStringLiteral("kurz123");
    else if (tweak == QLatin1String("cloudpw"))
        f.cloudLogin = QStringLiteral("langername"), f.cloudPassword = QStringLiteral("1234567");
    // The builder changes the marks it is given, so a copy is needed to show that a refusal leaves
    // them untouched.
    const SetupMarks before = marks;
    const std::optional<SetupPage> shownPage = shown < 0 ? std::nullopt : std::optional<SetupPage>(SetupPage(shown));
    const SetupCommandResult r = Link::BuildSetupCommand(f, marks, shownPage, baseEnv());
    QVERIFY(!r.ok);
    // Firmware is a page no row expects, so a result without a page fails the comparison instead
    // of passing by chance.
    QCOMPARE(int(r.page.value_or(SetupPage::Firmware)), page);
    // Exactly one message: the checks stop at the first fault and don't report a list.
    QCOMPARE(Messages::history().size(), 1);
    QCOMPARE(Messages::history().first().text, message);
    QCOMPARE(marks, before); // nothing was sent: the marks stay
}

void TestSetup::marksClearedAndReconnect()
{
    SetupFields f = baseFields();
    SetupMarks m = marks(true, true, true, true);
    QVERIFY(Link::BuildSetupCommand(f, m, std::nullopt, baseEnv()).ok);
    // All four group marks are cleared while the fifth flag is set, since the new network values
    // call for a reconnect. That flag alone adds no text, so the second build below comes out
    // empty.
    QCOMPARE(m, (SetupMarks{false, false, false, false, true}));
    // A second OK sends nothing more.
    QCOMPARE(Link::BuildSetupCommand(f, m, std::nullopt, baseEnv()).text, QString());
}

// Walks through one address in use: refused after No, accepted after Yes, and then the gateway's
// own address, which needs no question.
void TestSetup::takenAddressAsked()
{
    SetupFields f = baseFields();
    f.manualIp = true;
    SetupEnvironment env = baseEnv();
    QStringList pinged;
    // Replaces the real ping with one that records the address and reports it as in use, so the
    // test needs no network and can see what was asked.
    env.ping = [&pinged](const QString &a) { pinged << a; return true; };
    SetupMarks m = marks(false, false, true, false);
    // The answer must be queued before the build, because the question is put during the call.
    Messages::setNextAnswer(Messages::Answer::No);
    SetupCommandResult r = Link::BuildSetupCommand(f, m, std::nullopt, env);
    QVERIFY(!r.ok);
    QCOMPARE(r.page, std::optional<SetupPage>(SetupPage::Wlan));
    // Only the device address is pinged, not the router or name server that belong to the same
    // group.
    QCOMPARE(pinged, QStringList{QStringLiteral("192.168.1.50")});
    QCOMPARE(Messages::history().last().text, QStringLiteral("Diese IP scheint bereits belegt zu sein! Möchten Sie fortfahren?"));
    Messages::setNextAnswer(Messages::Answer::Yes);
    // The marks weren't reset after the refusal. The text can contain the address only because the
    // No left the WiFi mark set.
    r = Link::BuildSetupCommand(f, m, std::nullopt, env);
    QVERIFY(r.ok);
    QVERIFY(r.text.contains(QLatin1String("&IPADDR=192.168.1.50&")));
    // The selected gateway's own address is not pinged.
    f.ip = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2")};
    // The successful build cleared the mark. Without setting it again the WiFi group would be
    // skipped, and an empty ping list would prove nothing.
    m.wifi = true;
    pinged.clear();
    QVERIFY(Link::BuildSetupCommand(f, m, std::nullopt, env).ok);
    QVERIFY(pinged.isEmpty());
}

// The body is the command text followed by SAVECONF, and by CONNECT only when a reconnect is due.
// In the WiFi row the build itself raises the reconnect flag; in the port row it is already set on
// entry.
void TestSetup::sentToGateway_data()
{
    QTest::addColumn<SetupMarks>("marks");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("temperature only: no CONNECT")
        << marks(false, true, false, false)
        << QStringLiteral("&toch0=0&toch1=0&toch2=0&toch3=0&toch4=0&toch5=0&toch6=0&toch7=0&toch8=0&toch9=0&toch10=0"
                          "&chenabled=4095&chhead=0&SAVECONF")
        << false;
    QTest::newRow("WiFi reconnects")
        << marks(false, false, true, false)
        << QStringLiteral("NETTYPE=infra&DHCPCL=enabled&SSID=HomeNet&SECTYPE=WPA2&WPA2KEY=") + kKey + kClock
               + QStringLiteral("&SAVECONF&CONNECT")
        << true;
    QTest::newRow("port change reconnects")
        << SetupMarks{true, false, false, false, true}
        << kAccess + QStringLiteral("&SAVECONF&CONNECT") << true;
}

// Runs the whole way from fields to HTTP: ApplySetup() builds the text, hands it to the given
// sender, and the simulated gateway records the body it received.
void TestSetup::sentToGateway()
{
    QFETCH(SetupMarks, marks);
    QFETCH(QString, body);
    QFETCH(bool, reconnect);
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    DeviceListModel::instance().clear();
    DeviceListModel::instance().add(sim.address(), true);
    DeviceListModel::instance().selectText(sim.address());
    // Must come before the target is built below, since the target takes its port from the current
    // access data.
    CurrentAccess::setPort(QString::number(sim.httpPort()));
    SetupFields f = baseFields();
    f.port = QString::number(sim.httpPort());
    // The simulator picks the port, so the expected body is adapted to it. Only the access row
    // contains this text; in the others the replacement finds nothing.
    body.replace(QLatin1String("HTTPPORT=80&"), QStringLiteral("HTTPPORT=%1&").arg(sim.httpPort()));
    MemoryCredentialStore store(true); // stands in for a keyring
    IniFile ini(iniPath());
    const GatewayTarget target{sim.address(), CurrentAccess::get()};
    const SetupApplyResult r = Link::ApplySetup(f, marks, std::nullopt, baseEnv(), false, ini, store,
                                          [&target](const QString &c) { return SendControl(target, c, true); });
    QVERIFY(r.ok && r.sent && r.delivered);
    QCOMPARE(r.reconnect, reconnect);
    const QJsonObject rec = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("path")] == QStringLiteral("/control"); });
    QCOMPARE(rec[QStringLiteral("body")].toString(), body);
    QCOMPARE(Messages::history().size(), 1);
    QCOMPARE(Messages::history().last().text, QStringLiteral("Die Daten wurden erfolgreich übertragen!"));
    // The access values went to the current access data; the secrets to the store only.
    QCOMPARE(CurrentAccess::get().login, QStringLiteral("admin1"));
    QCOMPARE(CurrentAccess::get().password, QStringLiteral("geheim12"));
    QCOMPARE(store.read(QStringLiteral("Passphrase")), std::optional<QString>(QStringLiteral("12345678")));
    // The file is read while the IniFile object still exists, so the settings must already have
    // reached the disk by the time ApplySetup() returns.
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY(saved.contains("SSID=HomeNet"));
    QVERIFY(!saved.contains("12345678"));
    QVERIFY(!saved.contains("geheim12"));
}

// An e-mail address changed without a mark or a shown page must still be saved, but it must not
// cause a transmission. The counter in the sender shows that it wasn't even called.
void TestSetup::nothingChangedOnlySaves()
{
    SetupFields f = baseFields();
    f.email1 = QStringLiteral("x@y.de");
    SetupMarks m;
    int sends = 0;
    MemoryCredentialStore store;
    IniFile ini(iniPath());
    const SetupApplyResult r = Link::ApplySetup(f, m, std::nullopt, baseEnv(), false, ini, store, [&sends](const QString &) {
        ++sends;
        return true;
    });
    QVERIFY(r.ok);
    QVERIFY(!r.sent);
    QCOMPARE(sends, 0);
    QCOMPARE(ini.readString(QStringLiteral("Wifi"), QStringLiteral("Email Notify")), QStringLiteral("x@y.de"));
}

// The true argument selects the cloud entry. Although every mark is set, nothing is sent and no
// WiFi setting is written; only the cloud login goes to the file and its password to the store.
void TestSetup::cloudEntryStoresOnlyCloud()
{
    SetupFields f = baseFields();
    f.cloudLogin = QStringLiteral("haususer1");
    f.cloudPassword = QStringLiteral("wolke1234");
    SetupMarks m = marks(true, true, true, true);
    MemoryCredentialStore store;
    IniFile ini(iniPath());
    int sends = 0;
    const SetupApplyResult r = Link::ApplySetup(f, m, std::nullopt, baseEnv(), true, ini, store, [&sends](const QString &) {
        ++sends;
        return true;
    });
    QVERIFY(r.cloudEntry && r.cloudButton);
    QCOMPARE(sends, 0);
    QCOMPARE(ini.readString(QStringLiteral("Cloud"), QStringLiteral("Login")), QStringLiteral("haususer1"));
    QCOMPARE(store.read(QStringLiteral("Cloud Password")), std::optional<QString>(QStringLiteral("wolke1234")));
    QVERIFY(!ini.hasKey(QStringLiteral("Wifi"), QStringLiteral("SSID")));
}

// An empty alarm address is allowed, an empty standard address is not. An empty expected text
// stands for a refusal, which testMail() links to exactly one message.
void TestSetup::testMail_data()
{
    QTest::addColumn<QString>("email1");
    QTest::addColumn<QString>("email2");
    QTest::addColumn<QString>("expected");
    QTest::newRow("standard only") << "ich@haus.de" << "" << "&email1=ich%40haus.de&email2=&from=&smtptest";
    QTest::newRow("both") << "ich@haus.de" << "alarm@haus.de"
                          << "&email1=ich%40haus.de&email2=alarm%40haus.de&from=&smtptest";
    QTest::newRow("standard empty") << "" << "" << "";
    QTest::newRow("alarm without dot") << "ich@haus.de" << "alarm@haus" << "";
}

void TestSetup::testMail()
{
    QFETCH(QString, email1);
    QFETCH(QString, email2);
    QFETCH(QString, expected);
    SetupFields f;
    f.email1 = email1;
    f.email2 = email2;
    QCOMPARE(Link::TestMailCommand(f), expected);
    QCOMPARE(Messages::history().size(), expected.isEmpty() ? 1 : 0);
}

void TestSetup::oldSecretsMoved_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("passphrase");
    QTest::newRow("plain passphrase") << QByteArray("[Wifi]\r\nPassphrase=klartext1\r\nSSID=Netz\r\n") << "klartext1";
    // Both forms of the entry are present, and the expected value belongs to the encoded one, so
    // the plain entry is used only when the other is absent.
    QTest::newRow("Base64 passphrase wins") << QByteArray("[Wifi]\r\nPassphrase Sec=Z2VoZWltMTIz\r\nPassphrase=alt\r\n")
                                            << "geheim123";
}

void TestSetup::oldSecretsMoved()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, passphrase);
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Every row ends inside the Wifi section, so the first two lines added here still belong to
    // it; only then does Cloud begin. A row that ended in another section would put them in the
    // wrong place.
    file.write(ini + "Login Pass=zugang99\r\nLogging Password=logpw\r\n[Cloud]\r\nPassword=wolke1234\r\nLogin=haususer1\r\n");
    // Closing writes the buffered text to disk; otherwise IniFile could read an empty or partial
    // file.
    file.close();
    MemoryCredentialStore store(true); // stands in for a keyring: secrets move into it
    IniFile settings(iniPath());
    QStringList refused;
    const SetupFields f = Link::LoadSetupFields(settings, store, &refused);
    QVERIFY(refused.isEmpty());
    QCOMPARE(f.passphrase, passphrase);
    QCOMPARE(f.loginPass, QStringLiteral("zugang99"));
    QCOMPARE(f.loggingPassword, QStringLiteral("logpw"));
    QCOMPARE(f.cloudPassword, QStringLiteral("wolke1234"));
    QCOMPARE(f.cloudLogin, QStringLiteral("haususer1"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // "Passphrase" also matches the "Passphrase Sec" key, and "Password=" covers the logging and
    // cloud entries alike. The cloud login is no secret and must survive, as the last check shows.
    for (const char *gone : {"Passphrase", "Login Pass", "Logging Password", "Password=", "zugang99", "wolke1234"})
        QVERIFY2(!after.contains(gone), gone);
    QVERIFY(after.contains("Login=haususer1"));
}

// If the store refuses, the old entry must stay in the file, as removing it would lose the only
// copy. A new secret is treated differently: it is reported as not kept and isn't written.
void TestSetup::refusingStoreKeepsFile()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Wifi]\r\nLogin Pass=zugang99\r\n");
    file.close();
    RefusingStore store;
    IniFile settings(iniPath());
    QStringList refused;
    SetupFields f = Link::LoadSetupFields(settings, store, &refused);
    QCOMPARE(refused, QStringList{QStringLiteral("Login Pass")});
    QCOMPARE(f.loginPass, QStringLiteral("zugang99")); // still usable, still in the file
    QVERIFY(settings.hasKey(QStringLiteral("Wifi"), QStringLiteral("Login Pass")));
    // Saving never writes a refused secret to the file in clear.
    f.passphrase = QStringLiteral("neuerschluessel");
    const QStringList notKept = Link::SaveSetupFields(settings, store, f);
    QVERIFY(notKept.contains(QStringLiteral("Passphrase")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("neuerschluessel"));
    QVERIFY(Link::NotRememberedText(notKept).contains(QLatin1String("Passphrase")));
}

void TestSetup::fieldsRoundTrip()
{
    SetupFields f = baseFields();
    f.manualIp = true;
    f.ip = {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("7")};
    f.gmt = 5;
    f.tempCorrection[4] = -33;
    f.chart[2] = false;
    f.headChannel = 11;
    f.extenderIP[0] = QStringLiteral("10.0.0.1");
    f.extenderIP[3] = QStringLiteral("10.0.0.4");
    f.extenderName[3] = QStringLiteral("Keller");
    f.amzEmail = QStringLiteral("a@b.de");
    f.cloudLogin = QStringLiteral("haususer1");
    f.cloudPassword = QStringLiteral("wolke1234");
    f.loggingPassword = QStringLiteral("logpw");
    f.showFuel = true;
    MemoryCredentialStore store(true); // stands in for a keyring
    IniFile ini(iniPath());
    QVERIFY(Link::SaveSetupFields(ini, store, f).isEmpty());
    // A store that forgets at the end of the run keeps nothing: every secret is reported
    // as not remembered.
    MemoryCredentialStore forgetful;
    // The four are the passphrase and login password from baseFields() and the cloud and logging
    // passwords set above. This second save goes to the same file, yet the load below still has to
    // find the secrets in the first store.
    QCOMPARE(Link::SaveSetupFields(ini, forgetful, f).size(), 4);
    SetupFields back = Link::LoadSetupFields(ini, store);
    back.latitude = f.latitude; // not kept here
    // Compared on its own first because QCOMPARE stops with a more exact position, while the full
    // comparison below can only say that something differs.
    QCOMPARE(back.chart, f.chart);
    QVERIFY(back == f);
    // Defaults of an empty file.
    QFile::remove(iniPath());
    // The same IniFile object is used after its file was removed, so the saved values, such as 7
    // in the last address part or time zone 5, must give way to the defaults. The store still
    // holds its secrets, which is why none are checked here.
    const SetupFields d = Link::LoadSetupFields(ini, store);
    QCOMPARE(d.ip[3], QStringLiteral("50"));
    QCOMPARE(d.gateway[3], QStringLiteral("1"));
    QCOMPARE(d.gmt, 1);
    QCOMPARE(d.chartMask(), 4095);
}

void TestSetup::whoAmIFillsFields()
{
    const QString reply = QStringLiteral(
        "WhoAmI\r\n0004A3A1B2C3\r\nFirmware: 8.8\r\nPort:80\r\nLogin:admin1\r\nPass:geheim12\r\nHardware: 1.0\r\n"
        "SSID:HomeNet\r\nKind:Domra\r\nName:x\r\nTh433-90\r\nTh868-85\r\n43342 0\r\nudns 1\r\nlog 0\r\nmode868 0\r\n");
    SetupFields f;
    Link::ApplyWhoAmIToSetup(f, Link::ReadWhoAmI(reply));
    QCOMPARE(f.loginName, QStringLiteral("admin1"));
    QCOMPARE(f.loginPass, QStringLiteral("geheim12"));
    QCOMPARE(f.port, QStringLiteral("80"));
    QCOMPARE(f.ssid, QStringLiteral("HomeNet"));
    QVERIFY(f.useDns);
    QVERIFY(!f.logging);
    // The gateway's own access point does not replace the network; short replies fill less.
    SetupFields g;
    g.ssid = QStringLiteral("Zuhause");
    g.loginName = QStringLiteral("bleibt");
    // This reply ends after the port. The port is taken over, while the login, for which the reply
    // has no line, keeps its earlier value.
    Link::ApplyWhoAmIToSetup(g, Link::ReadWhoAmI(QStringLiteral("WhoAmI\r\nAA\r\nFirmware: 8.8\r\nPort:81\r\n")));
    QCOMPARE(g.port, QStringLiteral("81"));
    QCOMPARE(g.loginName, QStringLiteral("bleibt"));
    // The reply is copied because replace() changes the string in place and the original is const.
    Link::ApplyWhoAmIToSetup(g, Link::ReadWhoAmI(QString(reply).replace(QLatin1String("SSID:HomeNet"), QLatin1String("SSID:Domora"))));
    QCOMPARE(g.ssid, QStringLiteral("Zuhause"));
}

// Unreadable values are handled one by one: a mode that is no number stays empty without spoiling
// the status, a firmware text that is no version makes it unusable, and a version with two
// decimals such as 8.85 yields no firmware.
void TestSetup::statusAndSsidReaders()
{
    GatewayStatus s = Link::ReadGatewayStatus(QStringLiteral("{\"firmware ver\":\"8.8\",\"mac addr\":\"0004A3A1B2C3\",\"mode 433\":\"1\",\"mode 868\":\"x\"}"));
    QVERIFY(s.usable);
    QCOMPARE(s.firmware, QStringLiteral("8.8"));
    QCOMPARE(s.mac, QStringLiteral("0004A3A1B2C3"));
    QCOMPARE(s.mode433, std::optional<int>(1));
    QCOMPARE(s.mode868, std::nullopt);
    QVERIFY(!Link::ReadGatewayStatus(QStringLiteral("{\"firmware ver\":\"~fw~\"}")).usable);
    QCOMPARE(Link::ReadGatewayStatus(QStringLiteral("{\"firmware ver\":\"8.85\"}")).firmware, QString());
    // The list comes in pairs of lines, a name and then two numbers. The gateway's own access
    // point is left out, so three pairs give two networks.
    const QList<WifiNetwork> n = Link::ReadSsidList(QStringLiteral("HomeNet\r\n6,80\r\nDomora\r\n1,100\r\nOffice\r\n11,40\r\n"));
    QCOMPARE(n, (QList<WifiNetwork>{{QStringLiteral("HomeNet"), 6, 80}, {QStringLiteral("Office"), 11, 40}}));
    // Even a signal of 0 shows one bar. The second bar is reached by 20, and the fourth starts
    // exactly at 75, so 74 still shows three.
    QCOMPARE(Link::SignalBars(0), 1);
    QCOMPARE(Link::SignalBars(20), 2);
    QCOMPARE(Link::SignalBars(74), 3);
    QCOMPARE(Link::SignalBars(75), 4);
    QCOMPARE(Link::DynDnsLabel(QStringLiteral("00-04-A3-A1-B2-C3"), QStringLiteral("dyn.example")),
             QStringLiteral("http://0004a3a1b2c3.dyn.example"));
}

// Starts a QCoreApplication without a GUI, so the tests run without a display but still have the
// event loop that network code relies on.
QTEST_GUILESS_MAIN(TestSetup)
#include "test_setup.moc"
