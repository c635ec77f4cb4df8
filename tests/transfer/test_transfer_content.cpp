// What a transfer sends, byte for byte: the settings push, the multipart bodies, the
// cloud form bodies and the voice-assistant description.
#include "actuators/CommandEncoding.h"
#include "generate/DeviceSettings.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "transfer/CloudTransfer.h"
#include "transfer/Multipart.h"
#include "transfer/ParameterString.h"
#include "transfer/TransferPipeline.h"
#include "transfer/VoiceAssistant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Returns the node inside the tree, which owns it, so the pointer stays usable only while cfg
// keeps that node. The sensor goes into SubAddress, which the tests read as a one-based channel: 3
// ends up in zoneLabels[2] and as "channel3", 11 as "internal", and 0 gives the zone no sensor
// endpoint.
ActuatorNode *addZone(Configuration &cfg, qint32 index, const QString &name, quint8 sensor = 0)
{
    auto z = Model::NewZoneNode(index, name);
    z->data.SubAddress = sensor;
    return cfg.actuators.appendChild(std::move(z));
}

// Appends a copy and returns the tree's own node, so that callers can still set flags such as
// HideAlexa through its data. The index has to be unique within a test: endpoint ids are built
// from it and FindActuatorByIndex looks it up. The address and the Sonos IP are the same for every
// protocol, which is harmless because the commands are compared by slot.
ActuatorNode *addActuator(ActuatorNode *zone, qint32 index, const QString &name, quint8 protocol, quint8 switchType = 0)
{
    TTreeDataAktor a;
    a.Index = index;
    a.Name = name;
    a.Protocol = protocol;
    a.SwitchType = switchType;
    a.Address = 0x1234;
    a.SubAddress = 1;
    a.SonosIP = QStringLiteral("127.0.0.9");
    return zone->appendChild(a);
}

// The number is narrowed to quint8, so a scene number above 255 would wrap around. By default the
// scene is active and visible, which is what it needs to appear in the voice-assistant
// description.
void addScene(Configuration &cfg, int number, const QString &text, bool active = true, bool hidden = false)
{
    TTreeData s;
    s.kind = nkManual;
    s.sceneNumber = quint8(number);
    s.text = text;
    s.active = active;
    s.hideAlexa = hidden;
    cfg.scenes.appendChild(s);
}

// Goes on after a parse error: the document is then null, its object is empty and the result is an
// empty array. The caller's comparison fails, while the warning shows the reason and the first 400
// characters of the text.
QJsonArray endpointsOf(const QString &description)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(description.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << e.errorString() << description.left(400);
    return d.object().value(QStringLiteral("endpoints")).toArray();
}

// Keeps one entry per endpoint, in order. An endpoint without an endpointId becomes an empty
// string, so positions in this list still match the positions in the array.
QStringList idsOf(const QJsonArray &endpoints)
{
    QStringList ids;
    for (const auto &e : endpoints)
        ids << e.toObject().value(QStringLiteral("endpointId")).toString();
    return ids;
}

} // namespace

// The slots build a small configuration or settings record in memory, call one builder of the
// Transfer namespace and compare its whole result or chosen pieces of it. No gateway or cloud
// service runs here. Where commands are part of the text, the expected values come from
// EncodeActuator, so these tests fix which slot goes where and not how a command is encoded.
class TestTransferContent : public QObject
{
    Q_OBJECT
private slots:
    // The expected strings fix the order of the fields and some unusual forms: the month counts
    // from zero, so 15 March is 15.2.2026, and the parts of the time carry no leading zeros, so
    // 09:05:07 is 9:5:7.
    void parameterString_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        DeviceSettings s;
        // 15 March 2026 is a Sunday, sent as wday=0, and lies before the last Sunday of March,
        // hence dst=0.
        QTest::newRow("winter sunday")
            << QDateTime(QDate(2026, 3, 15), QTime(9, 5, 7))
            << QStringLiteral("mylat=48.1&mylon=-11.5&master=&settime=9:5:7&setdate=15.2.2026&dst=0&wday=0&mode433=1"
                              "&mode868=3&cloudlogin=k%25C3%25B6nig%2540web.de&amzemail=A%2526B%2540x.de"
                              "&email1=a%20b%40x.de&email2=&from=%C3%BC&chenabled=2050&chhead=11&SAVECONF");
        // 1 July 2026 is a Wednesday, sent as wday=3, and lies within summer time, hence dst=1.
        // The month is sent as 6 and the zero seconds as a single 0.
        QTest::newRow("summer wednesday")
            << QDateTime(QDate(2026, 7, 1), QTime(23, 59, 0))
            << QStringLiteral("mylat=48.1&mylon=-11.5&master=&settime=23:59:0&setdate=1.6.2026&dst=1&wday=3&mode433=1"
                              "&mode868=3&cloudlogin=k%25C3%25B6nig%2540web.de&amzemail=A%2526B%2540x.de"
                              "&email1=a%20b%40x.de&email2=&from=%C3%BC&chenabled=2050&chhead=11&SAVECONF");
    }
    // The settings are the same for both rows, so only time, date, dst and wday differ between the
    // two expected strings. The moment is passed in, which keeps the result independent of the
    // system clock.
    void parameterString()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        DeviceSettings s;
        s.latitude = QStringLiteral("48.1");
        s.longitude = QStringLiteral("-11.5");
        s.mode433 = 1;
        s.mode868 = 3;
        // This field and amzEmail are percent-encoded twice: ö becomes %C3%B6 and then %25C3%25B6.
        // The addresses email1 and from are encoded once, so ü stays %C3%BC. Mixing the two up
        // would still look plausible, which is why both kinds hold special characters.
        s.cloudLogin = QStringLiteral("könig@web.de");
        s.amzEmail = QStringLiteral("A&B@x.de");
        s.email1 = QStringLiteral("a b@x.de");
        s.emailFrom = QStringLiteral("ü");
        // Clearing the whole array first makes the mask depend on the two flags set next: channels
        // 1 and 11 give 2 + 2048 = 2050, the expected chenabled.
        s.chartChannel.fill(false);
        s.chartChannel[1] = s.chartChannel[11] = true;
        // The head channel is sent as the plain index, not as a bit: 11 gives chhead=11.
        s.headChannel = 11;
        QCOMPARE(Transfer::BuildParameterString(s, now), expected);
    }

    // The first four rows sit in pairs one second apart around each change in 2026, when the last
    // Sundays are 29 March and 25 October. An off-by-one in either comparison flips exactly one of
    // them.
    void summerTimePiece_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("dst");
        // Last Sunday of March 02:00 to last Sunday of October 03:00, both included, every year.
        QTest::newRow("before the start") << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59)) << 0;
        QTest::newRow("start") << QDateTime(QDate(2026, 3, 29), QTime(2, 0, 0)) << 1;
        QTest::newRow("end") << QDateTime(QDate(2026, 10, 25), QTime(3, 0, 0)) << 1;
        QTest::newRow("after the end") << QDateTime(QDate(2026, 10, 25), QTime(3, 0, 1)) << 0;
        // In 2031 the last Sunday of March is the 30th, so the day must be computed for each year.
        // With the 2026 date the next row, 29 March 2031, would wrongly count as summer.
        QTest::newRow("a later year") << QDateTime(QDate(2031, 3, 30), QTime(12, 0, 0)) << 1;
        QTest::newRow("a later winter") << QDateTime(QDate(2031, 3, 29), QTime(12, 0, 0)) << 0;
    }
    // Default settings are enough, because only the dst and wday fields are looked at.
    void summerTimePiece()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, dst);
        const QString p = Transfer::BuildParameterString(DeviceSettings{}, now);
        // Qt numbers the days 1 for Monday to 7 for Sunday; the remainder by 7 turns Sunday into 0
        // and leaves the others alone. The ampersands on both sides make the match cover complete
        // fields, so neither a longer number nor another field can satisfy it.
        QVERIFY2(p.contains(QStringLiteral("&dst=%1&wday=%2&").arg(dst).arg(now.date().dayOfWeek() % 7)), qPrintable(p));
    }

    // Compares complete bodies, because a multipart reader depends on every CRLF: one blank line
    // ends a part's headers, and one CRLF separates its content from the next delimiter.
    void multipartBodies()
    {
        // The boundary already begins with dashes. A delimiter line puts two more in front of it,
        // and the closing one adds two at the end.
        const QByteArray b = "-----------------------8d5f709274d14be";
        QCOMPARE(Transfer::MultipartContentType(), "multipart/form-data; boundary=" + b);
        // The explicit length 5 is needed: built from the literal alone, the array would stop at
        // the zero byte. The case shows that binary content passes through whole.
        QCOMPARE(Transfer::MpfsUploadBody(QByteArray("MP\0FS", 5)),
                 "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"mpfs.bin\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\n" + QByteArray("MP\0FS", 5) + "\r\n--" + b + "--\r\n");
        // The picture upload's parameter part has a semicolon after its name, the image upload's none.
        QCOMPARE(Transfer::CloudPictureBody("login=a", Transfer::CloudPicturePart(0, QStringLiteral("back.jpg"), "JPG")),
                 "--" + b + "\r\nContent-Disposition: form-data; name=\"parameter\";\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n\r\nlogin=a\r\n"
                 "--" + b + "\r\nContent-Disposition: form-data; name=\"files[0]\"; filename=\"back.jpg\"\r\n"
                 "Content-Type: image/jpg\r\n\r\nJPG\r\n--" + b + "--\r\n");
        // The image is files[0] and the configuration copy files[1], each with a fixed file name.
        // In the check after this one the image is a null array, so one filename= remains, that of
        // config.hbc.
        QCOMPARE(Transfer::CloudImageBody("login=a&password=b", "IMG", "CFG"),
                 "--" + b + "\r\nContent-Disposition: form-data; name=\"parameter\"\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n\r\nlogin=a&password=b\r\n"
                 "--" + b + "\r\nContent-Disposition: form-data; name=\"files[0]\"; filename=\"mpfs.bin\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\nIMG\r\n"
                 "--" + b + "\r\nContent-Disposition: form-data; name=\"files[1]\"; filename=\"config.hbc\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\nCFG\r\n--" + b + "--\r\n");
        // A file that could not be read leaves its part out.
        QCOMPARE(Transfer::CloudImageBody("x", QByteArray(), "CFG").count("filename="), 1);
    }

    // The label repeats every five steps: counts 1 to 4 show that many dots, 5 shows none and 6
    // starts again with one. Seven steps cover a full round and the start of the next.
    void waitingLabel()
    {
        QStringList seen;
        for (int n = 1; n <= 7; ++n)
            seen << TransferPipeline::waitingLabel(n);
        QCOMPARE(seen, (QStringList{"Warten.", "Warten..", "Warten...", "Warten....", "Warten", "Warten.", "Warten.."}));
    }

    // The last argument chooses between two forms of the body. With true it carries cloudsave=1
    // and neither MAC nor coordinates; with false it carries the MAC, lon, lat and save=1. The
    // zone labels and chart fields are common to both.
    void cloudConfigurationBodies()
    {
        CloudUploadInputs in;
        in.account.login = QStringLiteral("ich@x");
        // The ampersand would end the field early if it went out raw; it has to arrive as p%26w.
        in.account.password = QStringLiteral("p&w");
        in.account.macLabel = QStringLiteral("00-04-A3-12-34-56");
        // The array counts from 0 and the form keys from 1, so the label at index 2, replaced
        // below by a name with an umlaut, is sent as z3.
        for (int i = 0; i < 10; ++i)
            in.zoneLabels[size_t(i)] = QStringLiteral("Ch %1").arg(i + 1);
        in.zoneLabels[2] = QStringLiteral("Küche");
        // 4095 has the lowest twelve bits set, one for each chart channel.
        in.chartMask = 4095;
        in.headChannel = 2;
        in.longitude = QStringLiteral("13.4");
        in.latitude = QStringLiteral("52.5");
        const QString zones = QStringLiteral("&z1=Ch%201&z2=Ch%202&z3=K%C3%BCche&z4=Ch%204&z5=Ch%205&z6=Ch%206&z7=Ch%207"
                                             "&z8=Ch%208&z9=Ch%209&z10=Ch%2010");
        // The page is percent-encoded with its apostrophes left single, %27x%27. The
        // voice-assistant body doubles them, so the two encoders are not interchangeable.
        QCOMPARE(QString::fromUtf8(Transfer::CloudConfigurationBody(in, QStringLiteral("<a href='x'>"), true)),
                 QStringLiteral("login=ich%40x&password=p%26w&version=5&hbx=9.4&fwversion=88&chenabled=4095&chhead=2") + zones
                     + QStringLiteral("&cloudsave=1&config=%3Ca%20href%3D%27x%27%3E"));
        // A null page does not drop the field: config= is still sent, with nothing after it.
        QCOMPARE(QString::fromUtf8(Transfer::CloudConfigurationBody(in, QString(), false)),
                 QStringLiteral("login=ich%40x&password=p%26w&version=5&hbx=9.4&fwversion=88&mac=0004a3123456"
                                "&chenabled=4095&chhead=2") + zones + QStringLiteral("&lon=13.4&lat=52.5&save=1&config="));
        // The clearing body lower-cases the login, Ich@X becoming ich%40x, and names the copy by
        // login and MAC with no password field at all. Other bodies keep the login's case.
        in.account.login = QStringLiteral("Ich@X");
        in.account.password.clear();
        QCOMPARE(Transfer::CloudClearingBody(in), QByteArray("login=ich%40x&mac=0004a3123456&delete=1"));
    }

    // Follows zones and settings into the upload inputs: labels by sensor channel, picture names
    // by tree order, and the chart mask and coordinates from the device settings.
    void cloudInputsFromTheZones()
    {
        Configuration cfg;
        cfg.clearTrees();
        // The spaces around the name are kept at this stage; they are trimmed only when the
        // picture is looked up for the upload.
        addZone(cfg, 1, QStringLiteral("Küche"), 3)->data.Background = QStringLiteral(" kueche.jpg ");
        // With two zones on one channel the first in tree order gives the label, so "Bad" appears
        // nowhere in the expected values.
        addZone(cfg, 2, QStringLiteral("Bad"), 3); // channel 3 is taken by the first zone
        // Channel 10 is the last of the ten labels, index 9.
        ActuatorNode *cellar = addZone(cfg, 3, QStringLiteral("Keller"), 10);
        // A name of blanks only counts as no picture and must not reach pictureNames.
        cellar->data.Background = QStringLiteral("   ");
        DeviceSettings s;
        // All twelve channels on and channel 0 off gives 4095 - 1 = 4094.
        s.chartChannel.fill(true);
        s.chartChannel[0] = false;
        s.headChannel = 4;
        s.longitude = QStringLiteral("7.1");
        s.latitude = QStringLiteral("50.7");
        const CloudUploadInputs in = Transfer::CollectCloudInputs(cfg, s, CloudAccount{}, QStringLiteral("/b"), QStringLiteral("/p"));
        QCOMPARE(in.zoneLabels[2], QStringLiteral("Küche"));
        QCOMPARE(in.zoneLabels[9], QStringLiteral("Keller"));
        // A channel without a zone falls back to "Ch" and its one-based number, so index 0 reads
        // "Ch 1" and index 3 "Ch 4".
        QCOMPARE(in.zoneLabels[0], QStringLiteral("Ch 1"));
        QCOMPARE(in.zoneLabels[3], QStringLiteral("Ch 4"));
        // back.jpg first, then the zones' own pictures in tree order; blank names are none.
        QCOMPARE(in.pictureNames, (QStringList{QStringLiteral("back.jpg"), QStringLiteral(" kueche.jpg ")}));
        QCOMPARE(in.chartMask, 4094);
        QCOMPARE(in.headChannel, 4);
        QCOMPARE(in.longitude, QStringLiteral("7.1"));
        QCOMPARE(in.latitude, QStringLiteral("50.7"));
        // The time-out is not an argument of the call; ten seconds is what the inputs carry unless
        // a caller changes it.
        QCOMPARE(in.timeoutMs, 10000);
    }

    // The page is read as UTF-8 and reduced to what a single-byte code page can hold: ü and the
    // euro sign survive, the snowman becomes a question mark.
    void cloudPageLosesWhatTheCodePageLacks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index.htm"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Tür € ☃").toUtf8());
        // Closing flushes the written bytes, which ReadCloudPage needs because it opens the path
        // anew.
        f.close();
        QCOMPARE(Transfer::ReadCloudPage(path), QStringLiteral("Tür € ?"));
        // A missing file gives a null string, which a caller can tell apart from the text of an
        // empty page.
        QVERIFY(Transfer::ReadCloudPage(dir.filePath(QStringLiteral("missing.htm"))).isNull());
    }

    // A loopback address over plain http is refused like any other, and so is an https scheme with
    // no host behind it.
    void cloudAddressMustBeHttps_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("configured");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8443") << false;
        QTest::newRow("https") << QStringLiteral("https://127.0.0.1:8443") << true;
        QTest::newRow("no host") << QStringLiteral("https://") << false;
    }
    // Only the address is set here, and the https row still counts as configured, so login and
    // password play no part in this check.
    void cloudAddressMustBeHttps()
    {
        QFETCH(QString, base);
        QFETCH(bool, configured);
        CloudAccount a;
        a.baseUrl = base;
        QCOMPARE(a.configured(), configured);
    }

    // Covers who gets an endpoint and in which order: scenes first, then devices and doorbells in
    // tree order, then zones with a sensor. The positions in eps used further down rest on exactly
    // that order.
    void voiceAssistantEndpoints()
    {
        Configuration cfg;
        cfg.clearTrees();
        // Double quotes and apostrophes are dropped from the friendly name, giving "Gute Nacht s".
        // The next scene has no text and is named by its number, "Szene 4".
        addScene(cfg, 3, QStringLiteral("Gute \"Nacht\" 's"));
        addScene(cfg, 4, QString());
        // An inactive scene and a hidden one are both left out, so the ids go from scene4 straight
        // to the first actuator.
        addScene(cfg, 5, QStringLiteral("inaktiv"), false);
        addScene(cfg, 6, QStringLiteral("verborgen"), true, true);
        ActuatorNode *room = addZone(cfg, 1, QStringLiteral("Küche"), 11);
        // With this flag the zone's name is put before the names of its devices, hence "Küche
        // Licht". Without it the name stands alone, as in the byte-for-byte test.
        room->data.AlexaZoneName = true;
        // AlexaLight turns the display category into LIGHT; a dimmer without the flag is listed as
        // SWITCH.
        addActuator(room, 10, QStringLiteral("Licht"), ActProto::IT, ActSwitch::Dimmer)->data.AlexaLight = true;
        addActuator(room, 11, QStringLiteral("Steckdose"), ActProto::IT)->data.HideAlexa = true;
        // HideAlexa removes the socket above, but the doorbell is still listed, as db12. The
        // camera after it gets no endpoint, whatever its flags.
        addActuator(room, 12, QStringLiteral("Klingel"), ActProto::AlexaBell)->data.HideAlexa = true;
        addActuator(room, 13, QStringLiteral("Kamera"), ActProto::IPCamera);
        ActuatorNode *hidden = addZone(cfg, 2, QStringLiteral("Keller"), 3);
        // Hiding a zone removes the pump, which is an ordinary switch, yet the Sonos speaker in it
        // and the zone's own temperature sensor stay in the list.
        hidden->data.HideAlexa = true;
        addActuator(hidden, 20, QStringLiteral("Pumpe"), ActProto::IT);
        addActuator(hidden, 21, QStringLiteral("Box"), ActProto::Sonos);
        // No sensor is given, so this zone has no endpoint of its own although its blind is
        // listed.
        ActuatorNode *plain = addZone(cfg, 3, QStringLiteral("Flur"));
        addActuator(plain, 30, QStringLiteral("Rollo"), ActProto::Gira, ActSwitch::BlindLR);

        EncoderContext ctx;
        const QString text = Transfer::BuildVoiceAssistantDescription(cfg, ctx, QStringLiteral("00-04-A3-AA-BB-CC"), QStringLiteral("Max@Web.de"));
        // Checked on the raw text because parsing would hide the spacing and the order of the
        // keys.
        QVERIFY(text.startsWith(QStringLiteral("{\"endpoints\": [{\"endpointId\": \"scene3\",\"manufacturerName\": \"Korvel\",")));
        QVERIFY(text.endsWith(QStringLiteral("]}")));
        QVERIFY(!text.contains(QLatin1Char('\n')));
        const QJsonArray eps = endpointsOf(text);
        // This comparison comes before any access by position: should an endpoint be missing or
        // extra, the test stops here instead of reading the wrong object.
        QCOMPARE(idsOf(eps), (QStringList{"scene3", "scene4", "actuator10", "db12", "actuator21", "actuator30", "zone1", "zone2"}));

        const QJsonObject scene = eps[0].toObject();
        QCOMPARE(scene.value("friendlyName").toString(), QStringLiteral("Gute Nacht s"));
        QCOMPARE(eps[1].toObject().value("friendlyName").toString(), QStringLiteral("Szene 4"));
        QCOMPARE(scene.value("cookie").toObject().value("on").toString(), QStringLiteral("man,3"));
        QCOMPARE(scene.value("cookie").toObject().value("mac").toString(), QStringLiteral("0004a3aabbcc"));
        // The address keeps its capitals inside the cookie, while the upload path lower-cases it.
        QCOMPARE(scene.value("cookie").toObject().value("amzemail").toString(), QStringLiteral("Max@Web.de"));

        // The expected commands are made with the same context that the description was built
        // with, so what is tested is the choice of slots: 0 for on, 9 for dimto and 6 for dimup.
        const TCmdSet dimCmds = EncodeActuator(Model::FindActuatorByIndex(cfg, 10)->data, ctx);
        const QJsonObject dimmer = eps[2].toObject();
        QCOMPARE(dimmer.value("friendlyName").toString(), QStringLiteral("Küche Licht"));
        QCOMPARE(dimmer.value("displayCategories").toArray().at(0).toString(), QStringLiteral("LIGHT"));
        const QJsonObject dimCookie = dimmer.value("cookie").toObject();
        QCOMPARE(dimCookie.value("on").toString(), dimCmds[0]);
        QCOMPARE(dimCookie.value("dimto").toString(), dimCmds[9]);
        QCOMPARE(dimCookie.value("dimup").toString(), dimCmds[6]);
        // Three capabilities for a dimmer: the general interface, power and brightness. The blind
        // below has only the first two.
        QCOMPARE(dimmer.value("capabilities").toArray().size(), 3);

        // A GIRA blind switches with its up and down slots; a switch has no dim entries.
        const TCmdSet blind = EncodeActuator(Model::FindActuatorByIndex(cfg, 30)->data, ctx);
        const QJsonObject rollo = eps[5].toObject();
        QCOMPARE(rollo.value("cookie").toObject().value("on").toString(), blind[2]);
        QCOMPARE(rollo.value("cookie").toObject().value("off").toString(), blind[3]);
        QVERIFY(!rollo.value("cookie").toObject().contains("dimto"));
        QCOMPARE(rollo.value("capabilities").toArray().size(), 2);
        QCOMPARE(rollo.value("displayCategories").toArray().at(0).toString(), QStringLiteral("SWITCH"));

        const QJsonObject speaker = eps[4].toObject();
        const TCmdSet sonos = EncodeActuator(Model::FindActuatorByIndex(cfg, 21)->data, ctx);
        // The speaker's slots run from 112 to 118; stop uses 113, the same one as pause, and voldn
        // the last.
        QCOMPARE(speaker.value("cookie").toObject().value("stop").toString(), sonos[113]);
        QCOMPARE(speaker.value("cookie").toObject().value("voldn").toString(), sonos[118]);
        QCOMPARE(eps[3].toObject().value("displayCategories").toArray().at(0).toString(), QStringLiteral("DOORBELL"));

        // Sensor 11 is reported by the name "internal"; the others carry their number, as in
        // "channel3".
        QCOMPARE(eps[6].toObject().value("cookie").toObject().value("channel").toString(), QStringLiteral("internal"));
        QCOMPARE(eps[7].toObject().value("cookie").toObject().value("channel").toString(), QStringLiteral("channel3"));
    }

    // Complements the parsed checks above: a JSON parser accepts any spacing and key order, this
    // comparison does not. A change in either has to be made in the expected pieces too.
    void voiceAssistantTextByteForByte()
    {
        // Every piece as the cloud service reads it, spaces included.
        Configuration cfg;
        cfg.clearTrees();
        addScene(cfg, 7, QStringLiteral("Kino"));
        ActuatorNode *room = addZone(cfg, 1, QStringLiteral("Wohnen"), 3);
        addActuator(room, 10, QStringLiteral("Licht"), ActProto::IT, ActSwitch::Dimmer);
        addActuator(room, 12, QStringLiteral("Klingel"), ActProto::AlexaBell);
        addActuator(room, 21, QStringLiteral("Box"), ActProto::Sonos);
        EncoderContext ctx;
        const TCmdSet d = EncodeActuator(Model::FindActuatorByIndex(cfg, 10)->data, ctx);
        const TCmdSet b = EncodeActuator(Model::FindActuatorByIndex(cfg, 21)->data, ctx);
        // The commands are put into the expected text as they are. A quote or backslash in one
        // would need escaping in JSON, so this rules that out before the comparison relies on it.
        for (int slot : {0, 1, 6, 7, 9})
            QVERIFY(!d[slot].contains(QLatin1Char('"')) && !d[slot].contains(QLatin1Char('\\')));
        for (int slot = 112; slot <= 118; ++slot)
            QVERIFY(!b[slot].contains(QLatin1Char('"')) && !b[slot].contains(QLatin1Char('\\')));
        const QString m = QStringLiteral("\"manufacturerName\": \"Korvel\",");
        // Continues and closes the cookie object, so each piece in front of it must leave its
        // cookie open. The doorbell's cookie is empty and does without this tail.
        const QString tail = QStringLiteral(",\"passivemode\": \"2\",\"mac\": \"0004a3aabbcc\",\"amzemail\": \"Max@Web.de\"},");
        const QString scene = QStringLiteral("{\"endpointId\": \"scene7\",") + m
            + QStringLiteral("\"friendlyName\": \"Kino\",\"description\": \"Domora Szene 7\",\"displayCategories\": [\"SCENE_TRIGGER\"],"
                             "\"cookie\": {\"on\": \"man,7\"")
            + tail
            + QStringLiteral("\"capabilities\":[{\"type\": \"AlexaInterface\",\"interface\": \"Alexa.SceneController\",\"version\": \"3\"}]}");
        // The arguments follow the placeholders and not the slot numbers: dimto is slot 9, dimup 6
        // and dimdn 7. Passing them all in one arg call keeps a percent sign inside a command from
        // being taken for a placeholder.
        const QString dimmer = QStringLiteral("{\"endpointId\": \"actuator10\",") + m
            + QStringLiteral("\"friendlyName\": \"Licht\",\"description\": \"Smart Device Switch\",\"displayCategories\": [\"SWITCH\"],"
                             "\"cookie\": { \"on\": \"%1\",\"off\":\"%2\",\"dimto\":\"%3\",\"dimup\":\"%4\",\"dimdn\":\"%5\"")
                  .arg(d[0], d[1], d[9], d[6], d[7])
            + tail
            + QStringLiteral("\"capabilities\":[{\"type\": \"AlexaInterface\",\"interface\": \"Alexa\",\"version\": \"3\"},"
                             "{\"interface\": \"Alexa.PowerController\",\"version\": \"3\",\"type\": \"AlexaInterface\","
                             "\"properties\": {\"supported\": [{\"name\": \"powerState\"}],\"retrievable\": false }}"
                             ",{\"interface\": \"Alexa.BrightnessController\",\"version\": \"3\",\"type\": \"AlexaInterface\","
                             "\"properties\": {\"supported\": [{\"name\": \"brightness\"}],\"retrievable\": false}}]}");
        // Spacing differs from the other endpoints: there is no blank after the colon of
        // endpointId, and there are blanks inside the category brackets.
        const QString bell = QStringLiteral("{\"endpointId\":\"db12\",") + m
            + QStringLiteral("\"modelName\": \"Generic Doorbell\",\"friendlyName\": \"Klingel\",\"description\": \"Smart Doorbell\","
                             "\"displayCategories\": [ \"DOORBELL\" ],\"cookie\": {},\"capabilities\":[{\"type\": \"AlexaInterface\","
                             "\"interface\": \"Alexa.DoorbellEventSource\",\"version\": \"3\",\"proactivelyReported\" : true}]}");
        // Placeholder %2 stands twice, since pause and stop share slot 113. The closing
        // "retrievable" belongs to the endpoint itself, after its capabilities array.
        const QString speaker = QStringLiteral("{\"endpointId\": \"actuator21\",") + m
            + QStringLiteral("\"friendlyName\": \"Box\",\"description\": \"Smart Loudspeaker\",\"displayCategories\": [\"SPEAKER\"],"
                             "\"cookie\": { \"play\": \"%1\",\"pause\": \"%2\",\"stop\": \"%2\",\"next\": \"%3\",\"prev\": \"%4\","
                             "\"setvol\": \"%5\",\"volup\": \"%6\",\"voldn\": \"%7\"")
                  .arg(b[112], b[113], b[114], b[115], b[116], b[117], b[118])
            + tail
            + QStringLiteral("\"capabilities\":[{\"type\": \"AlexaInterface\",\"interface\": \"Alexa.Speaker\",\"version\": \"1.0\","
                             "\"properties\": {\"supported\": [{\"name\": \"volume\"},{\"name\": \"muted\"}]}},"
                             "{\"type\": \"AlexaInterface\",\"interface\": \"Alexa.PlaybackController\",\"version\": \"1.0\","
                             "\"properties\": {},\"supportedOperations\": [\"Play\",\"Pause\",\"Stop\",\"Next\",\"Previous\"]}],"
                             "\"retrievable\": true }");
        const QString zone = QStringLiteral("{\"endpointId\": \"zone1\",") + m
            + QStringLiteral("\"friendlyName\": \"Wohnen\",\"description\": \"TemperatureSensor\","
                             "\"displayCategories\": [\"TEMPERATURE_SENSOR\"],\"cookie\": {\"channel\": \"channel3\"")
            + tail
            + QStringLiteral("\"capabilities\":[{\"type\": \"AlexaInterface\",\"interface\": \"Alexa\",\"version\": \"3\"},"
                             "{\"interface\": \"Alexa.TemperatureSensor\",\"version\": \"3\",\"type\": \"AlexaInterface\","
                             "\"properties\": {\"supported\": [{\"name\": \"temperature\"}],\"proactivelyReported\": false,"
                             "\"retrievable\": true}}]}");
        // The endpoints are joined by a bare comma without a blank, in the order scene, actuators,
        // zone.
        const QString expected = QStringLiteral("{\"endpoints\": [") + scene + QLatin1Char(',') + dimmer + QLatin1Char(',') + bell
            + QLatin1Char(',') + speaker + QLatin1Char(',') + zone + QStringLiteral("]}");
        QCOMPARE(Transfer::BuildVoiceAssistantDescription(cfg, ctx, QStringLiteral("00-04-A3-AA-BB-CC"), QStringLiteral("Max@Web.de")),
                 expected);
    }

    // The only scene is inactive and the zone has no sensor, so the doorbell is the first and only
    // endpoint. A separator written for the skipped scene would leave a comma after the bracket
    // and make the text invalid JSON.
    void voiceAssistantStartsWithoutComma()
    {
        Configuration cfg;
        cfg.clearTrees();
        addScene(cfg, 1, QStringLiteral("aus"), false);
        addActuator(addZone(cfg, 1, QStringLiteral("Eingang")), 5, QStringLiteral("Tür"), ActProto::AlexaBell);
        const QString text = Transfer::BuildVoiceAssistantDescription(cfg, EncoderContext{}, QString(), QString());
        QVERIFY2(text.startsWith(QStringLiteral("{\"endpoints\": [{\"endpointId\":\"db5\",")), qPrintable(text));
        QCOMPARE(endpointsOf(text).size(), 1);
    }

    // In the body apostrophes are doubled before encoding, so "it's" becomes it%27%27s. The path
    // takes the MAC without hyphens in lower case and the e-mail lower-cased and then encoded,
    // with save as a bare key at the end. The last check shows that an empty result means no
    // error.
    void voiceAssistantBody()
    {
        QCOMPARE(Transfer::VoiceAssistantBody(QStringLiteral("{\"a\": \"it's\"}")),
                 QByteArray("configuration=%7B%22a%22%3A%20%22it%27%27s%22%7D"));
        QCOMPARE(Transfer::VoiceAssistantPath(QStringLiteral("00-04-A3-AA-BB-CC"), QStringLiteral("Max@Web.de")),
                 QStringLiteral("/alexa/getskillconfig.php?mac=0004a3aabbcc&email=max%40web.de&save"));
        // No e-mail: nothing to do, nothing sent.
        QCOMPARE(Transfer::UploadVoiceAssistantDescription(VoiceAssistantUpload{}), QString());
    }
};

QTEST_GUILESS_MAIN(TestTransferContent)
#include "test_transfer_content.moc"
