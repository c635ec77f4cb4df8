/*
 * Runs Cp1252 in both directions over the same rows, so decoding and encoding have to agree byte
 * for byte.
 */
#include "base/Cp1252.h"

#include <QtTest>

class TestCp1252 : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Licht EIN") << QStringLiteral("Licht EIN");
        // A hex escape takes every hex digit after it, so b and e are written as \x62 and \x65.
        QTest::newRow("umlauts") << QByteArray("\xC4\x62\x65nd \xFC\x62\x65r") << QStringLiteral("Äbend über");
        QTest::newRow("euro and quotes") << QByteArray("\x80\x93\x94") << QString::fromUtf16(u"€“”");
        // 0x81 has no character in Windows-1252; passing it through as U+0081 keeps the round trip
        // lossless.
        QTest::newRow("undefined byte keeps its value") << QByteArray("\x81") << QString(QChar(0x81));
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Cp1252::toUnicode(bytes), text);
        QCOMPARE(Cp1252::fromUnicode(text), bytes);
    }
    void unmappableBecomesQuestionMark()
    {
        QCOMPARE(Cp1252::fromUnicode(QString::fromUtf16(u"a\u4E2Db")), QByteArray("a?b"));
    }
};

QTEST_APPLESS_MAIN(TestCp1252)
#include "test_cp1252.moc"
