// harbix-cli print: the scene tree as a PDF, read back word by word.
#include "LargeFixture.h"
#include "PrintedPages.h"
#include "TransferSupport.h"

#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Saves a configuration, prints it with harbix-cli in a child process and compares the text read
// back from the PDF with the rows expected from the saved file. printAndCheck() does this for the
// successful cases. A failed check inside it returns only from the helper, so a caller that goes
// on has to ask whether the test has already failed. The refusal tests share the temporary folder
// and also require that no PDF is left behind.
class TestCliPrint : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Prints cfg with harbix-cli and checks the pages read back: every row of the tree in
    // order, at least minPages pages.
    void printAndCheck(Configuration &cfg, const QString &name, int minPages, QList<PrintedPage> *out = nullptr)
    {
        // The name is used for both the configuration and the PDF, so callers have to pass
        // different names to keep their files apart.
        const QString file = m_dir.filePath(name + QStringLiteral(".hbc"));
        QVERIFY(SaveConfiguration(file, cfg));
        const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
        const CliRun r = RunHarbixCli({QStringLiteral("print"), file, pdf}, m_dir.filePath(QStringLiteral("app")));
        QVERIFY2(r.finished && r.exitCode == 0, r.err.constData());
        QString error;
        const QList<PrintedPage> pages = ReadPrintedPages(pdf, &error);
        QVERIFY2(!pages.isEmpty(), qPrintable(error));
        // The expected rows come from the file loaded again, not from cfg. They describe what the
        // child process could read, including anything that saving changes.
        Configuration back;
        QVERIFY(LoadConfiguration(file, back).ok);
        const QStringList rows = ExpectedTreeRows(back);
        // Guards the test data: with too few rows, a demand for several pages would say little
        // about page breaks.
        if (minPages > 1)
            QVERIFY(rows.size() > 150);
        // The result is the description of the first problem. An empty string means that the pages
        // are as expected.
        const QString failed = CheckPrintedTree(pages, QStringLiteral("Szene Beschreibung"), rows, minPages);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        if (out)
            *out = pages;
    }

private slots:
    void printsEveryRowReadably()
    {
        // A few scenes of the large configuration: several pages.
        Configuration cfg;
        BuildLargeConfiguration(cfg, 1);
        // Scenes are taken from the end until five remain, so the first scene stays in front for
        // the check below.
        while (cfg.scenes.childCount() > 5)
            cfg.scenes.takeChild(cfg.scenes.childCount() - 1);
        QList<PrintedPage> pages;
        printAndCheck(cfg, QStringLiteral("Haus"), 3, &pages);
        // After a failure in the helper, pages can still be empty, and first() on an empty list is
        // not allowed.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pages.first().lines.at(1).text.left(8), QStringLiteral("Szene 1 "));
    }

    void sampleOnOnePage()
    {
        Configuration sample;
        Model::BuildSampleConfiguration(sample);
        printAndCheck(sample, QStringLiteral("Sample"), 1);
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // A missing argument is a usage error, code 2. In the next row the arguments are complete
        // but the input cannot be read, code 1.
        QTest::newRow("no output") << QStringList{QStringLiteral("x.hbc")} << 2;
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/x.hbc"), QStringLiteral("x.pdf")} << 1;
    }
    void refusesBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const QString pdf = m_dir.filePath(QStringLiteral("x.pdf"));
        // The relative name from the table is replaced by a path in the temporary folder, so the
        // last check looks at the very file the command would have written.
        if (args.size() == 2)
            args[1] = pdf;
        const CliRun r = RunHarbixCli(QStringList{QStringLiteral("print")} + args, m_dir.filePath(QStringLiteral("app")));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

    // What the user reads on a failure, in the language of the settings.
    void failureMessages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("outputWritable");
        QTest::addColumn<QString>("message"); // %1: the path concerned
        QTest::newRow("output not writable") << "Deutsch" << false << "Die Datei konnte nicht geschrieben werden: %1";
        QTest::newRow("output not writable, English") << "English" << false << "The file could not be written: %1";
        QTest::newRow("output not writable, Dutch") << "Nederlands" << false << "Het bestand kon niet worden geschreven: %1";
        QTest::newRow("input missing, English") << "English" << true << "The file does not exist!";
    }
    void failureMessages()
    {
        QFETCH(QString, language);
        QFETCH(bool, outputWritable);
        QFETCH(QString, message);
        // One folder per language keeps the settings apart. The two English rows share theirs, and
        // each writes the file anew.
        const QString appData = m_dir.filePath(QStringLiteral("app-") + language);
        QVERIFY(QDir().mkpath(appData));
        QFile ini(appData + QStringLiteral("/Harbix.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\r\nLanguage=" + language.toLatin1() + "\r\n");
        ini.close();
        Configuration sample;
        Model::BuildSampleConfiguration(sample);
        QString file = m_dir.filePath(QStringLiteral("failing.hbc"));
        QVERIFY(SaveConfiguration(file, sample));
        // If the output is writable, the row tests the missing input, so the name of a file that
        // was never created replaces the saved one.
        if (outputWritable)
            file = m_dir.filePath(QStringLiteral("missing.hbc"));
        // The output is made unwritable by a parent folder that does not exist, which needs no
        // change of access rights.
        const QString pdf = outputWritable ? m_dir.filePath(QStringLiteral("failing.pdf"))
                                           : m_dir.filePath(QStringLiteral("no-such-folder/failing.pdf"));
        const CliRun r = RunHarbixCli({QStringLiteral("print"), file, pdf}, appData);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // Only the last line of the error output counts. The path is filled in just where the
        // message has a place for it, with the separators of the platform.
        QCOMPARE(lines.last().trimmed(), message.contains(QLatin1String("%1")) ? message.arg(QDir::toNativeSeparators(pdf)) : message);
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestCliPrint)
#include "test_cli_print.moc"
