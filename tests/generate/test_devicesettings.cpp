// Loading the generators' window inputs from Harbix.ini, and the values derived from them.
#include <QtTest>

#include "actuators/CommandEncoding.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Secrets.h"
#include "generate/DeviceSettings.h"
#include "model/Configuration.h"

// Writes keys to an ini file in a temporary folder, runs LoadDeviceSettings over it and compares
// the resulting fields. Three sources meet in that call: the ini file, a Configuration for the
// coordinates and a credential store for the cloud password, the last two being optional. The
// derived values, such as host, extender route and encoder context, are checked on structs filled
// by hand, without a file. Each test creates what it needs, so they can run in any order.
class TestDeviceSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void readsEveryKey();
    void clampsOutOfRange();
    void derivedValues();
};

// A missing file is a normal case, as on a first start, and must lead to usable values.
void TestDeviceSettings::defaults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const IniFile ini(dir.filePath(QStringLiteral("Harbix.ini"))); // does not exist
    const DeviceSettings s = Generate::LoadDeviceSettings(ini);
    // Compares the whole struct, so the fallback of each key must equal the initial value of its
    // member. The lines below fix the values themselves, since this comparison would still pass if
    // both sides changed together.
    QCOMPARE(s, DeviceSettings{});
    QCOMPARE(s.theme, 1);
    QCOMPARE(s.gmt, 1);
    QCOMPARE(s.httpPort, QStringLiteral("80"));
    QCOMPARE(s.latitude, QStringLiteral("52.5234"));
    QCOMPARE(s.longitude, QStringLiteral("13.4113"));
    // One bit per channel, so 0xFFF stands for channels 0 to 11.
    QCOMPARE(s.chartMask(), 0xFFF); // all channels shown
    QCOMPARE(s.firmwareShown, QStringLiteral("-/-"));
    QVERIFY(!s.hasCloudCredentials());
}

// Uses values that differ from the defaults, so a key that is read under a wrong name or group
// shows up as a default in the result.
void TestDeviceSettings::readsEveryKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini(dir.filePath(QStringLiteral("Harbix.ini")));
    const QString w = QStringLiteral("Wifi"), c = QStringLiteral("Config");
    // Checking the first write shows that the file can be written at all; otherwise the failures
    // would appear much later as wrong fields.
    QVERIFY(ini.writeString(w, QStringLiteral("Last Device"), QStringLiteral("192.168.1.50 M")));
    ini.writeInteger(w, QStringLiteral("HTTP Port"), 8080);
    ini.writeString(w, QStringLiteral("Login Name"), QStringLiteral("admin"));
    // The master address has a key of its own but ends up in the same array as the extenders, at
    // index 0.
    ini.writeString(w, QStringLiteral("Master IP"), QStringLiteral("192.168.1.50"));
    // The blanks around the address are deliberate: the loaded value must come back trimmed.
    ini.writeString(w, QStringLiteral("Extender IP 2"), QStringLiteral(" 192.168.1.60 "));
    ini.writeString(w, QStringLiteral("Extender Name 2"), QStringLiteral("Keller"));
    ini.writeString(w, QStringLiteral("Extender IP 8"), QStringLiteral("192.168.1.68"));
    ini.writeBool(w, QStringLiteral("Show Fuel"), true);
    ini.writeBool(w, QStringLiteral("No Animations"), true);
    ini.writeInteger(c, QStringLiteral("Theme"), 2);
    ini.writeBool(c, QStringLiteral("Camera tiles"), true);
    ini.writeInteger(c, QStringLiteral("SunriseMove"), -5);
    // 24 is the upper limit of the shift and must pass unchanged.
    ini.writeInteger(c, QStringLiteral("SunsetMove"), 24);
    ini.writeInteger(w, QStringLiteral("GMT"), 3);
    ini.writeInteger(c, QStringLiteral("Olympia ID"), 4660);
    ini.writeBool(c, QStringLiteral("EchoFilter"), true);
    ini.writeString(QStringLiteral("Hue"), QStringLiteral("Username"), QStringLiteral("bridgeuser"));
    ini.writeInteger(c, QStringLiteral("Mode 433"), 1);
    ini.writeInteger(c, QStringLiteral("Mode 868"), 2);
    ini.writeString(w, QStringLiteral("SSID"), QStringLiteral("Heimnetz"));
    ini.writeBool(w, QStringLiteral("LEDs Off"), true);
    ini.writeInteger(w, QStringLiteral("Temp Corr Ch0"), -15);
    // Likewise the upper limit for a temperature correction.
    ini.writeInteger(w, QStringLiteral("Temp Corr Ch10"), 100);
    // Channels not mentioned in the file count as shown, so switching off 1 and 10 is enough to
    // test the mask.
    ini.writeBool(w, QStringLiteral("Active Ch1"), false);
    ini.writeBool(w, QStringLiteral("Active Ch10"), false);
    ini.writeInteger(w, QStringLiteral("Head Channel"), 11);
    ini.writeString(w, QStringLiteral("Email Notify"), QStringLiteral("a@b.de"));
    ini.writeString(w, QStringLiteral("Email Notify 2"), QStringLiteral("alarm@b.de"));
    ini.writeString(w, QStringLiteral("Email From"), QStringLiteral("gw@b.de"));
    // The mail addresses come from two groups: this one is read from "Alexa Skill", the three
    // before it from "Wifi".
    ini.writeString(QStringLiteral("Alexa Skill"), QStringLiteral("E-Mail"), QStringLiteral("echo@b.de"));
    ini.writeString(QStringLiteral("Cloud"), QStringLiteral("Login"), QStringLiteral("cloudlogin"));

    MemoryCredentialStore store;
    // The password goes into the credential store and not into the ini file, so the loader can
    // only find it through the store pointer.
    store.write(Secrets::kCloudPassword, QStringLiteral("secret-pw"));

    Configuration cfg;
    // Latitude and longitude are taken from the configuration. Without one, the defaults of
    // DeviceSettings apply, as the first test shows.
    cfg.latitude = QStringLiteral("48.137");
    cfg.longitude = QStringLiteral("11.575");
    const DeviceSettings s = Generate::LoadDeviceSettings(ini, cfg, &store);
    QCOMPARE(s.selectedDevice, QStringLiteral("192.168.1.50 M"));
    QCOMPARE(s.httpPort, QStringLiteral("8080"));
    QCOMPARE(s.loginName, QStringLiteral("admin"));
    QCOMPARE(s.extenderIP[0], QStringLiteral("192.168.1.50"));
    QCOMPARE(s.extenderIP[2], QStringLiteral("192.168.1.60"));
    QCOMPARE(s.extenderIP[8], QStringLiteral("192.168.1.68"));
    // An extender without a key stays empty and does not take over a neighbour's address.
    QCOMPARE(s.extenderIP[1], QString());
    QCOMPARE(s.extenderName[2], QStringLiteral("Keller"));
    QVERIFY(s.showFuel);
    QVERIFY(s.noAnimations);
    QCOMPARE(s.theme, 2);
    QVERIFY(s.cameraTiles);
    QCOMPARE(s.sunriseMove, -5);
    QCOMPARE(s.sunsetMove, 24);
    QCOMPARE(s.gmt, 3);
    QCOMPARE(s.olympiaId, 4660);
    QVERIFY(s.echoFilter);
    QCOMPARE(s.hueUsername, QStringLiteral("bridgeuser"));
    QCOMPARE(s.mode433, 1);
    QCOMPARE(s.mode868, 2);
    QCOMPARE(s.ssid, QStringLiteral("Heimnetz"));
    QVERIFY(s.ledsOff);
    QCOMPARE(s.tempCorrection[0], -15);
    QCOMPARE(s.tempCorrection[10], 100);
    // Bits 1 and 10 are cleared: 0xFFF without 0x002 and 0x400 leaves 0xBFD.
    QCOMPARE(s.chartMask(), 0xFFF & ~(1 << 1) & ~(1 << 10));
    QCOMPARE(s.headChannel, 11);
    QCOMPARE(s.email1, QStringLiteral("a@b.de"));
    QCOMPARE(s.email2, QStringLiteral("alarm@b.de"));
    QCOMPARE(s.emailFrom, QStringLiteral("gw@b.de"));
    QCOMPARE(s.amzEmail, QStringLiteral("echo@b.de"));
    QCOMPARE(s.cloudLogin, QStringLiteral("cloudlogin"));
    QCOMPARE(s.cloudPassword, QStringLiteral("secret-pw"));
    QVERIFY(s.hasCloudCredentials());
    QCOMPARE(s.latitude, QStringLiteral("48.137"));
    QCOMPARE(s.longitude, QStringLiteral("11.575"));

    // Without a store the password stays empty; the file never holds it.
    QCOMPARE(Generate::LoadDeviceSettings(ini).cloudPassword, QString());
}

// Numbers outside their range are moved to the nearest limit: 99 becomes 24, -99 becomes -24, a
// zone of 40 becomes 12, a channel of -3 becomes 0 and a correction of 500 becomes 100. The theme
// is the exception and falls back to its default.
void TestDeviceSettings::clampsOutOfRange()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini(dir.filePath(QStringLiteral("Harbix.ini")));
    ini.writeInteger(QStringLiteral("Config"), QStringLiteral("Theme"), 3); // a stored 3 reads as 1
    ini.writeInteger(QStringLiteral("Config"), QStringLiteral("SunriseMove"), 99);
    ini.writeInteger(QStringLiteral("Config"), QStringLiteral("SunsetMove"), -99);
    ini.writeInteger(QStringLiteral("Wifi"), QStringLiteral("GMT"), 40);
    ini.writeInteger(QStringLiteral("Wifi"), QStringLiteral("Head Channel"), -3);
    ini.writeInteger(QStringLiteral("Wifi"), QStringLiteral("Temp Corr Ch3"), 500);
    const DeviceSettings s = Generate::LoadDeviceSettings(ini);
    QCOMPARE(s.theme, 1);
    QCOMPARE(s.sunriseMove, 24);
    QCOMPARE(s.sunsetMove, -24);
    QCOMPARE(s.gmt, 12);
    QCOMPARE(s.headChannel, 0);
    QCOMPARE(s.tempCorrection[3], 100);
}

void TestDeviceSettings::derivedValues()
{
    DeviceSettings s;
    s.selectedDevice = QStringLiteral("192.168.1.50 E");
    s.httpPort = QStringLiteral("8080");
    // Only the part before the blank is the host; the letter behind it is dropped. The port is
    // added on request.
    QCOMPARE(s.selectedHost(), QStringLiteral("192.168.1.50"));
    QCOMPARE(s.selectedHost(true), QStringLiteral("192.168.1.50:8080"));
    s.extenderIP[1] = QStringLiteral("192.168.1.50"); // the selected gateway itself
    s.extenderIP[2] = QStringLiteral("192.168.1.60");
    s.hueUsername = QStringLiteral("hu");
    s.olympiaId = 77;
    // An empty route means that the command goes out without an extender prefix. That holds for
    // the selected gateway itself, for slot 3 without an address and for the index 9, which must
    // be answered without reading past the addresses.
    QCOMPARE(s.extenderRoute(1), QString());
    QCOMPARE(s.extenderRoute(2), QStringLiteral("192.168.1.60"));
    QCOMPARE(s.extenderRoute(3), QString());
    QCOMPARE(s.extenderRoute(0), QString());
    QCOMPARE(s.extenderRoute(9), QString());

    // The encoders get the host without its port, because they compare it with extender addresses,
    // which have none.
    const EncoderContext ctx = Generate::ToEncoderContext(s);
    QCOMPARE(ctx.selectedHost, QStringLiteral("192.168.1.50")); // without the port
    QCOMPARE(ctx.extenderIP[2], QStringLiteral("192.168.1.60"));
    QCOMPARE(ctx.hueUsername, QStringLiteral("hu"));
    QCOMPARE(ctx.olympiaId, 77);

    DeviceSettings cloud;
    cloud.selectedDevice = QStringLiteral("Cloud Verbindung");
    // The cloud entry is no address. Cutting at the blank would give "Cloud", so it needs its own
    // case, and the result stays empty even when the port is asked for.
    QCOMPARE(cloud.selectedHost(true), QString());
    cloud.cloudLogin = QStringLiteral("x");
    // A login alone is not enough; both parts must be present.
    QVERIFY(!cloud.hasCloudCredentials());
    cloud.cloudPassword = QStringLiteral("y");
    QVERIFY(cloud.hasCloudCredentials());
}

QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "test_devicesettings.moc"
