// astro.inc: 366 "HH:MM,HH:MM" lines at the configured place.
#include <QtTest>

#include "generate/AstroInc.h"
#include "generate/DeviceSettings.h"

namespace {
QList<QByteArray> lines(const QByteArray &text)
{
    QList<QByteArray> l = text.split('\n');
    return l;
}
}

class TestAstroInc : public QObject
{
    Q_OBJECT
private slots:
    void berlinDefaults();
    void shiftsAndZone();
    void polarDaysRepeatTheLastResult();
};

void TestAstroInc::berlinDefaults()
{
    const DeviceSettings s; // 52.5234 N, 13.4113 E, GMT+1, no shifts
    const QByteArray text = Generate::GenerateAstroInc(s);
    QVERIFY(text.endsWith("\r\n"));
    QCOMPARE(text.count("\r\n"), 366); // also in years with 365 days
    QCOMPARE(text.count('\n'), 366);
    const QList<QByteArray> l = lines(text);
    QCOMPARE(l.size(), 367);
    QVERIFY(l.last().isEmpty());
    QCOMPARE(l.at(0), QByteArray("07:32,16:48\r"));
    QCOMPARE(l.at(171), QByteArray("03:02,21:13\r")); // day 172, no summer hour
    QCOMPARE(l.at(365), QByteArray("07:34,16:44\r"));
    for (const QByteArray &line : l.mid(0, 366))
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d,\\d\\d:\\d\\d\\r$")).match(QString::fromLatin1(line)).hasMatch(),
                 line.constData());

    // "," is accepted as decimal separator in the coordinate fields.
    DeviceSettings comma;
    comma.latitude = QStringLiteral("52,5234");
    comma.longitude = QStringLiteral("13,4113");
    QCOMPARE(Generate::GenerateAstroInc(comma), text);
}

void TestAstroInc::shiftsAndZone()
{
    DeviceSettings s;
    s.sunriseMove = 4; // +1 h
    s.gmt = 2;         // +1 h on both
    QCOMPARE(lines(Generate::GenerateAstroInc(s)).at(0), QByteArray("09:32,17:48\r"));
}

void TestAstroInc::polarDaysRepeatTheLastResult()
{
    DeviceSettings s;
    s.latitude = QStringLiteral("80");
    s.longitude = QStringLiteral("10");
    const QList<QByteArray> l = lines(Generate::GenerateAstroInc(s));
    QCOMPARE(l.size(), 367);
    QCOMPARE(l.at(0), QByteArray("00:00,00:00\r"));  // polar night before any twilight
    QCOMPARE(l.at(34), QByteArray("00:00,00:00\r"));
    QCOMPARE(l.at(35), QByteArray("12:27,12:40\r")); // day 36: first twilight
    QCOMPARE(l.at(88), QByteArray("00:42,00:06\r")); // day 89: last before the midnight sun
    QCOMPARE(l.at(171), l.at(88));
    QCOMPARE(l.at(255), l.at(88));                   // day 256
    QCOMPARE(l.at(309), QByteArray("11:57,12:09\r")); // day 310
    QCOMPARE(l.at(365), l.at(309));
}

QTEST_GUILESS_MAIN(TestAstroInc)
#include "test_astroinc.moc"
