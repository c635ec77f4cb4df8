// Code learning logic: the command and caption per kind, the Pronto import (published codes
// of the learned and the raw form, and texts that are no Pronto code), Homematic frame
// matching and masking, and the bars of the code picture.
#include <QtTest>

#include "link/CodeLearning.h"

using namespace Link;

Q_DECLARE_METATYPE(Link::ProntoStatus)
Q_DECLARE_METATYPE(Link::LearnKind)

namespace {

// "x:top-bottom:r,g,b" per bar, joined by " ".
QString describe(const QList<CodeBar> &bars)
{
    QStringList out;
    for (const CodeBar &b : bars)
        out << QStringLiteral("%1:%2-%3:%4,%5,%6").arg(b.x).arg(b.top).arg(b.bottom).arg(b.red).arg(b.green).arg(b.blue);
    return out.join(QLatin1Char(' '));
}

QString words(const QString &word, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << word;
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestCodeLearning : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void prontoImport_data();
    void prontoImport();
    void prontoRefused_data();
    void prontoRefused();
    void homematic_data();
    void homematic();
    void bars_data();
    void bars();
    void barsStopAtThePictureEdge();
};

void TestCodeLearning::kinds_data()
{
    QTest::addColumn<LearnKind>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("ir") << LearnKind::Infrared << "learnir" << "Infrarot lernen";
    QTest::newRow("433") << LearnKind::Rf433 << "learn433" << "433 MHz lernen";
    QTest::newRow("868") << LearnKind::Rf868 << "learn868" << "868 MHz lernen";
    QTest::newRow("hm") << LearnKind::Homematic << "learnhm" << "Homematic lernen";
}

void TestCodeLearning::kinds()
{
    QFETCH(LearnKind, kind);
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QCOMPARE(LearningCommand(kind), command);
    QCOMPARE(LearningCaption(kind), caption);
    QCOMPARE(StopLearningCommand(), QStringLiteral("stoplearn"));
}

void TestCodeLearning::prontoImport_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    // The code a universal remote sends to start scene 1 (frequency 6D, 10 burst pairs, no
    // once sequence): 384 div 20 = 19 repeats, of which 18 are written.
    QTest::newRow("learned, repeat only")
        << "0000 006D 0000 000A 005F 005F 0013 0013 0013 005F 0013 0013 0013 0013 0013 0013 0013 0013 0013 0013 0013 "
           "005F 0013 076C"
        << QStringLiteral("63,63,13,13,13,63,13,13,13,13,13,13,13,13,13,13,13,63,13,7CE,").repeated(18);
    // Leader pair and one bit as once sequence, the repeat frame after it (frequency 73):
    // 4 + (380 div 2 - 1) * 2 values.
    QTest::newRow("learned, once and repeat") << "0000 0073 0002 0001 0156 00AB 0015 0041 0156 0056"
                                              << QStringLiteral("17B,BD,17,48,") + QStringLiteral("17B,5F,").repeated(189);
    QTest::newRow("raw, once only") << "0100 006D 0003 0000 0060 0030 0060 0030 0060 0400" << "64,32,64,32,64,435,";
    QTest::newRow("commas and line breaks") << "0100,006D,0003,0000\r\n0060 0030\n0060,0030  0060 0400\r\n"
                                            << "64,32,64,32,64,435,";
    // f = 109 * 0.241246 / 25 = 1.0518: a burst word 0060 becomes 64 (100 units).
    QTest::newRow("burst 0060 with 006D") << "0000 006D 0001 0000 0060 0060" << "64,64,";
    QTest::newRow("lower case") << "0000 006d 0001 0000 005f 0060" << "63,64,";
    QTest::newRow("non-hex burst word counts as 0") << "0000 006D 0001 0000 XYZ 0060" << "0,64,";
    QTest::newRow("words after the sequences ignored") << "0100 006D 0001 0000 0060 0030 FFFF FFFF" << "64,32,";
    QTest::newRow("once sequence of 384 words") << "0000 006D 00C0 0000 " + words(QStringLiteral("0013"), 384)
                                                << QStringLiteral("13,").repeated(384);
}

void TestCodeLearning::prontoImport()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    const ProntoImport got = ImportPronto(text);
    QCOMPARE(got.status, ProntoStatus::Ok);
    QCOMPARE(got.code, code);
    QVERIFY(ProntoRejectionText(got.status).isEmpty());
}

void TestCodeLearning::prontoRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ProntoStatus>("status");
    QTest::newRow("empty") << "" << ProntoStatus::Empty;
    QTest::newRow("four words") << "0000 006D 0000 0001" << ProntoStatus::TooShort;
    QTest::newRow("blanks only") << "  \r\n ,, " << ProntoStatus::TooShort;
    QTest::newRow("both lengths 0") << "0000 006D 0000 0000 0060 0060" << ProntoStatus::NoSequences;
    QTest::newRow("prose") << "hello world, this is no code at all" << ProntoStatus::NoSequences;
    QTest::newRow("header word over FFFF") << "0000 006D 10001 0000 0060 0060" << ProntoStatus::NoSequences;
    QTest::newRow("once announces more") << "0000 006D 0005 0000 0060 0060" << ProntoStatus::Incomplete;
    QTest::newRow("repeat announces more") << "0000 006D 0000 0004 0060 0060" << ProntoStatus::Incomplete;
    QTest::newRow("one word missing") << "0000 006D 0001 0001 0060 0060 0060" << ProntoStatus::Incomplete;
    QTest::newRow("huge repeat count") << "0000 006D 0000 FFFF 0060" << ProntoStatus::Incomplete;
    QTest::newRow("huge once count") << "0000 006D FFFF FFFF 0060" << ProntoStatus::TooLong;
    QTest::newRow("once sequence of 386 words") << "0000 006D 00C1 0000 " + words(QStringLiteral("0013"), 386)
                                                << ProntoStatus::TooLong;
    // A repeat sequence longer than 384 words is never repeated: nothing to write.
    QTest::newRow("repeat sequence of 386 words") << "0000 006D 0000 00C1 " + words(QStringLiteral("0013"), 386)
                                                  << ProntoStatus::NoSequences;
    QTest::newRow("enormous paste") << "0000 006D 0000 0001 " + words(QStringLiteral("0060"), 5000) << ProntoStatus::TooLong;
    QTest::newRow("one enormous word") << QString(MaxProntoTextLength + 1, QLatin1Char('A')) << ProntoStatus::TooLong;
}

void TestCodeLearning::prontoRefused()
{
    QFETCH(QString, text);
    QFETCH(ProntoStatus, status);
    const ProntoImport got = ImportPronto(text);
    QCOMPARE(got.status, status);
    QVERIFY(got.code.isEmpty());
    QVERIFY(!ProntoRejectionText(status).isEmpty());
}

void TestCodeLearning::homematic_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("masked"); // null: no match
    const QString a = QStringLiteral("1A,2B,84,70,11,22,33,44,55,66,0A,05,00");
    QTest::newRow("bytes 1 and 11 differ") << a << "1A,2C,84,70,11,22,33,44,55,66,0A,06,00"
                                           << "1A,*,84,70,11,22,33,44,55,66,A,*,0";
    QTest::newRow("byte 3 and 12 may differ") << a << "1A,2B,84,71,11,22,33,44,55,66,0A,06,01"
                                              << "1A,2B,84,*,11,22,33,44,55,66,A,*,*";
    QTest::newRow("trailing comma") << a + QLatin1Char(',') << "1A,2B,84,70,11,22,33,44,55,66,0A,07,00,"
                                    << "1A,2B,84,70,11,22,33,44,55,66,A,*,0";
    QTest::newRow("same counter") << a << a << QString();
    QTest::newRow("byte 2 differs") << a << "1A,2B,85,70,11,22,33,44,55,66,0A,06,00" << QString();
    QTest::newRow("byte 7 differs") << a << "1A,2B,84,70,11,22,33,45,55,66,0A,06,00" << QString();
    QTest::newRow("byte 9 differs") << a << "1A,2B,84,70,11,22,33,44,55,67,0A,06,00" << QString();
    QTest::newRow("different lengths") << a << "1A,2B,84,70,11,22,33,44,55,66,0A,06,00,01" << QString();
    QTest::newRow("too short for byte 11") << "1,2,3,4,5,6,7,8,9,A,B" << "1,2,3,4,5,6,7,8,9,A,C" << QString();
    QTest::newRow("byte over FF") << a << "1A,2B,84,70,11,22,33,44,55,66,0A,106,00" << QString();
    const QString frame21 = QStringLiteral("0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14");
    QString other21 = frame21;
    other21.replace(QStringLiteral(",B,"), QStringLiteral(",BB,"));
    QTest::newRow("21 bytes") << frame21 << other21 << "0,1,2,3,4,5,6,7,8,9,A,*,C,D,E,F,10,11,12,13,14";
    QTest::newRow("22 bytes refused") << frame21 + QStringLiteral(",15") << other21 + QStringLiteral(",15") << QString();
    QTest::newRow("empty") << "" << "" << QString();
}

void TestCodeLearning::homematic()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, masked);
    const std::optional<QString> got = MatchHomematicFrames(first, second);
    QCOMPARE(got.has_value(), !masked.isNull());
    if (got)
        QCOMPARE(*got, masked);
}

void TestCodeLearning::bars_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("bars");
    // Half-values 100, 1, 3, 5, 0, 0, 6: scale 30 / 100 * 16 = 4.8.
    QTest::newRow("small code") << "C8,2,6,A,0,ZZ,C,"
                                << "2:2-42:255,20,255 3:26-42:60,100,5 4:16-42:100,100,15 5:6-42:140,100,25 "
                                   "6:30-42:40,100,0 7:30-42:40,100,0 8:2-42:160,20,30";
    QTest::newRow("one value") << "2" << "2:2-42:60,100,5";
    QTest::newRow("all zero") << "0,0,0," << "";
    QTest::newRow("ones halve to zero") << "1,1,1" << "";
    QTest::newRow("not hex") << "X,Y" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCodeLearning::bars()
{
    QFETCH(QString, code);
    QFETCH(QString, bars);
    QCOMPARE(describe(CodeBars(code)), bars);
}

void TestCodeLearning::barsStopAtThePictureEdge()
{
    const QList<CodeBar> bars = CodeBars(QStringLiteral("64,").repeated(1000));
    QCOMPARE(bars.size(), 389);
    QCOMPARE(bars.first().x, 2);
    QCOMPARE(bars.last().x, 390);
    for (const CodeBar &b : bars)
        QVERIFY(b.top == 2 && b.bottom == 42);
}

QTEST_APPLESS_MAIN(TestCodeLearning)
#include "test_codelearning.moc"
