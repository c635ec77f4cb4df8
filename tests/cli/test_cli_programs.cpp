// harbix-cli runs printing and the gateway commands in the executables beside it: such a
// command reaches its program with the arguments, the message and the exit code intact,
// and the command list of harbix-cli names each with the usage its program prints.
#include "TransferSupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCliPrograms : public QObject
{
    Q_OBJECT
private slots:
    void forwardedUsage_data();
    void forwardedUsage();
};

void TestCliPrograms::forwardedUsage_data()
{
    QTest::addColumn<QString>("command");
    for (const char *c : {"print", "discover", "download", "firmware", "run", "send", "transfer"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestCliPrograms::forwardedUsage()
{
    QFETCH(QString, command);
    QTemporaryDir appData;
    QVERIFY(appData.isValid());
    // Too many arguments for every command: its own program answers with its usage.
    const CliRun wrong = RunHarbixCli({command, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                       QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")},
                                      appData.path());
    QVERIFY(wrong.finished);
    QCOMPARE(wrong.exitCode, 2);
    const QByteArray prefix = "usage: harbix-cli " + command.toLatin1();
    const qsizetype at = wrong.err.indexOf(prefix);
    QVERIFY2(at >= 0, wrong.err.constData());
    const qsizetype end = wrong.err.indexOf('\n', at);
    const QByteArray usage = wrong.err.mid(at + 7, end - at - 7); // after "usage: "

    const CliRun list = RunHarbixCli({}, appData.path());
    QVERIFY(list.finished);
    QCOMPARE(list.exitCode, 2);
    QVERIFY2(list.err.contains("\n  " + usage + "\n"), (usage + " not in:\n" + list.err).constData());
}

QTEST_GUILESS_MAIN(TestCliPrograms)
#include "test_cli_programs.moc"
