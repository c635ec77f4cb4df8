// The logic of the function test, the clock window and the register tool: judging test
// answers, the clock-setting command, weekday names, value conversions and request paths.
#include "link/Diagnostics.h"

#include <QTimeZone>
#include <QtTest>

class TestDiagnostics : public QObject
{
    Q_OBJECT
private slots:
    void testAnswers_data();
    void testAnswers();
    void temperatures_data();
    void temperatures();
    void setTimeCommand_data();
    void setTimeCommand();
    void weekdayNames_data();
    void weekdayNames();
    void gatewayTime_data();
    void gatewayTime();
    void hexAndBits_data();
    void hexAndBits();
    void bitsToHex_data();
    void bitsToHex();
    void registerValue_data();
    void registerValue();
    void requestPaths_data();
    void requestPaths();
};

void TestDiagnostics::testAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("button");      // testbtn
    QTest::addColumn<bool>("transceiver"); // testir, test433, test868
    QTest::newRow("181 good") << "181 ok" << false << true;
    QTest::newRow("180 failed") << "180 ok" << false << false;
    QTest::newRow("only three characters count") << "1819" << false << true;
    QTest::newRow("button 1") << "1" << true << false;
    QTest::newRow("button 001") << "001\r\n" << true << false;
    QTest::newRow("button 2") << "2" << false << false;
    QTest::newRow("no number") << "abc" << false << false;
    QTest::newRow("empty answer") << "" << false << false;
    QTest::newRow("number after three characters") << "ok 255" << false << false;
}

void TestDiagnostics::testAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, button);
    QFETCH(bool, transceiver);
    QCOMPARE(Link::ButtonTestPassed(answer), button);
    QCOMPARE(Link::TransceiverTestPassed(answer), transceiver);
}

void TestDiagnostics::temperatures_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("passed");
    QTest::newRow("10.0 fails") << "10.0" << false;
    QTest::newRow("10.1 passes") << "10.1" << true;
    QTest::newRow("comma 10,1 passes") << "10,1" << true;
    QTest::newRow("39.9 passes") << "39.9" << true;
    QTest::newRow("40.0 fails") << "40.0" << false;
    QTest::newRow("40,0 fails") << "40,0" << false;
    QTest::newRow("negative fails") << "-5.5" << false;
    QTest::newRow("blanks around") << " 21.5\r\n" << true;
    QTest::newRow("no number") << "n/a" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDiagnostics::temperatures()
{
    QFETCH(QString, answer);
    QFETCH(bool, passed);
    QCOMPARE(Link::TemperatureTestPassed(answer), passed);
}

void TestDiagnostics::setTimeCommand_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QString>("command");
    QTest::newRow("Sunday in winter") << QDateTime(QDate(2024, 3, 3), QTime(7, 5, 9))
                                      << "settime=7:5:9&setdate=3.2.2024&dst=0&wday=0&SAVECONF";
    QTest::newRow("Saturday in summer") << QDateTime(QDate(2024, 7, 13), QTime(23, 59, 0))
                                        << "settime=23:59:0&setdate=13.6.2024&dst=1&wday=6&SAVECONF";
    QTest::newRow("January is month 0") << QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1))
                                        << "settime=0:0:1&setdate=1.0.2025&dst=0&wday=3&SAVECONF";
    QTest::newRow("December is month 11") << QDateTime(QDate(2023, 12, 25), QTime(12, 30, 45))
                                          << "settime=12:30:45&setdate=25.11.2023&dst=0&wday=1&SAVECONF";
}

void TestDiagnostics::setTimeCommand()
{
    QFETCH(QDateTime, local);
    QFETCH(QString, command);
    QCOMPARE(Link::SetTimeCommand(local), command);
}

void TestDiagnostics::weekdayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    const char *rows[][2] = {{"Su", "Sonntag"},  {"Mo", "Montag"},     {"Tu", "Dienstag"}, {"We", "Mittwoch"},
                             {"Th", "Donnerstag"}, {"Fr", "Freitag"}, {"Sa", "Samstag"},   {"So", "Sonntag"},
                             {"xx", ""},          {"", ""},           {"su", ""}};
    for (const auto &r : rows)
        QTest::newRow(r[0][0] ? r[0] : "empty") << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestDiagnostics::weekdayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(Link::WeekdayName(code), name);
}

void TestDiagnostics::gatewayTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("two digits") << "07:05:09" << QTime(7, 5, 9);
    QTest::newRow("one digit") << "7:5:9" << QTime(7, 5, 9);
    QTest::newRow("unset") << Link::UnsetClockText() << QTime();
    QTest::newRow("empty") << "" << QTime();
    QTest::newRow("out of range") << "25:00:00" << QTime();
}

void TestDiagnostics::gatewayTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(Link::ParseGatewayTime(text), time);
    QCOMPARE(Link::ParseGatewayTime(text).isValid(), time.isValid());
}

void TestDiagnostics::hexAndBits_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("bits");
    QTest::newRow("3F") << "3F" << "0011 1111";
    QTest::newRow("lower case 3f") << "3f" << "0011 1111";
    QTest::newRow("81") << "81" << "1000 0001";
    QTest::newRow("one digit") << "A" << "0000 1010";
    QTest::newRow("FF") << "FF" << "1111 1111";
    QTest::newRow("empty is 0") << "" << "0000 0000";
}

void TestDiagnostics::hexAndBits()
{
    QFETCH(QString, hex);
    QFETCH(QString, bits);
    QCOMPARE(Link::HexToBits(hex), bits);
}

void TestDiagnostics::bitsToHex_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("hex");
    QTest::newRow("1000 0001") << "1000 0001" << "81";
    QTest::newRow("0011 1111") << "0011 1111" << "3F";
    QTest::newRow("two digits always") << "0000 0011" << "03";
    QTest::newRow("zero") << "0000 0000" << "00";
    QTest::newRow("without blank") << "11110000" << "F0";
}

void TestDiagnostics::bitsToHex()
{
    QFETCH(QString, bits);
    QFETCH(QString, hex);
    QCOMPARE(Link::BitsToHex(bits), hex);
}

void TestDiagnostics::registerValue_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("value");
    QTest::newRow("blank after the value") << "reg 0x3F more text" << "3F";
    QTest::newRow("value at the end") << "0x2A" << "2A";
    QTest::newRow("first 0x counts") << "a 0x07 b 0x08" << "07";
    QTest::newRow("no 0x") << "error" << "";
}

void TestDiagnostics::registerValue()
{
    QFETCH(QString, answer);
    QFETCH(QString, value);
    QCOMPARE(Link::RegisterValueFromAnswer(answer), value);
}

void TestDiagnostics::requestPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString b433 = Link::RegisterBand(false), b868 = Link::RegisterBand(true);
    QStringList fields;
    for (int i = 0; i < 12; ++i)
        fields << QString::number(i + 10);
    QTest::newRow("read 433") << Link::RegisterReadPath(b433, "0") << "/spi.htm?spir=433,0";
    QTest::newRow("read 868") << Link::RegisterReadPath(b868, "12") << "/spi.htm?spir=868,12";
    QTest::newRow("write") << Link::RegisterWritePath(b433, "5", "3F") << "/control?spi=433,5,3F";
    QTest::newRow("stand-by") << Link::RegisterModePath(b868, "4") << "/control?spi=868,1,4";
    QTest::newRow("transmit") << Link::RegisterModePath(b433, "c") << "/control?spi=433,1,c";
    QTest::newRow("receive") << Link::RegisterModePath(b433, "10") << "/control?spi=433,1,10";
    QTest::newRow("frame") << Link::FrameSendPath(fields)
                           << "/control?f0=10&f1=11&f2=12&f3=13&f4=14&f5=15&f6=16&f7=17&f8=18&f9=19&f10=20&fr=21";
    QTest::newRow("frame of empty fields") << Link::FrameSendPath({})
                                           << "/control?f0=&f1=&f2=&f3=&f4=&f5=&f6=&f7=&f8=&f9=&f10=&fr=";
    QTest::newRow("homematic") << Link::HomematicFrameCommand(fields) << "cmd=typ,rfh,dta,10,11,12,13,14,15,16,17,18,19,20,21";
}

void TestDiagnostics::requestPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(path, expected);
}

QTEST_GUILESS_MAIN(TestDiagnostics)
#include "test_diagnostics.moc"
