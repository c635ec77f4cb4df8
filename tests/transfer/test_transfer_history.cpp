// The transfer history: copies kept per gateway, newest first, the oldest beyond 50
// removed, a folder that cannot be written reported, entries removed.
#include "base/Translate.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "transfer/TransferHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each slot gives the history its own temporary folder, so entry counts start at zero and the
// slots do not affect one another. Times are passed to record, which lets the tests place entries
// at chosen seconds or all at the same moment.
class TestTransferHistory : public QObject
{
    Q_OBJECT
private slots:
    // Record 51 copies for one gateway and one for another, then look them up by MAC and by
    // address. The limit must apply to each gateway, which leaves 50 + 1 = 51 entries in all.
    void keepsNewestFiftyPerGateway()
    {
        QTemporaryDir dir;
        TransferHistory h(TransferHistory::folderIn(dir.path()));
        const QDateTime start(QDate(2025, 3, 1), QTime(10, 0));
        // One second apart, copy i has the time start + i and the content "bytes i", so both show
        // which copy was dropped: the first.
        for (int i = 0; i < 51; ++i) {
            QString error;
            QVERIFY2(h.record(QByteArray("bytes ") + QByteArray::number(i), start.addSecs(i), QStringLiteral("127.0.0.2:80"),
                              QStringLiteral("00:04:A3:C0:FF:EE"), QStringLiteral("9.4"), &error),
                     qPrintable(error));
        }
        // Another gateway's entries are counted on their own.
        QVERIFY(h.record("other", start, QStringLiteral("127.0.0.3"), QString(), QStringLiteral("9.4")));
        // The filter takes the MAC in any spelling: recorded with colons and capitals, it is found
        // here in lower case without separators.
        const QList<TransferHistoryEntry> mine = h.entries(QStringLiteral("0004a3c0ffee"));
        QCOMPARE(mine.size(), 50);
        QCOMPARE(TransferHistory::bytes(mine.first()), QByteArray("bytes 50"));
        QCOMPARE(TransferHistory::bytes(mine.last()), QByteArray("bytes 1")); // "bytes 0" is gone
        QCOMPARE(mine.first().time, start.addSecs(50));
        QCOMPARE(mine.first().address, QStringLiteral("127.0.0.2:80"));
        QCOMPARE(mine.first().mac, QStringLiteral("00:04:A3:C0:FF:EE"));
        QCOMPARE(mine.first().programVersion, QStringLiteral("9.4"));
        QCOMPARE(h.entries().size(), 51);
        QCOMPARE(h.entries(QStringLiteral("127.0.0.3")).size(), 1);
        // The address is matched without its port, although these entries were recorded with port
        // 80.
        QCOMPARE(h.entries(QStringLiteral("127.0.0.2")).size(), 50);

        // The newest of a gateway, by MAC first and by address without one.
        QCOMPARE(TransferHistory::bytes(*h.latestFor(QStringLiteral("10.0.0.1"), QStringLiteral("00-04-a3-c0-ff-ee"))),
                 QByteArray("bytes 50"));
        // Without a MAC the address decides, and here it is the asked address that has the extra
        // port. In the check above, the MAC finds the entry although the address is a different
        // one.
        QCOMPARE(TransferHistory::bytes(*h.latestFor(QStringLiteral("127.0.0.3:80"), QString())), QByteArray("other"));
        QVERIFY(!h.latestFor(QStringLiteral("127.0.0.4"), QString()).has_value());

        // After the newest is removed, the one before it moves to the front; nothing else is lost.
        QVERIFY(h.remove(mine.first()));
        QCOMPARE(TransferHistory::bytes(h.entries(QStringLiteral("127.0.0.2")).first()), QByteArray("bytes 49"));
    }

    // Transfers within the same millisecond keep their order.
    void sameTime()
    {
        QTemporaryDir dir;
        TransferHistory h(TransferHistory::folderIn(dir.path()));
        const QDateTime t(QDate(2025, 3, 1), QTime(10, 0));
        // Twelve entries, not ten, because a plain text sort of the running number would put 10
        // and 11 before 2.
        for (int i = 0; i < 12; ++i)
            QVERIFY(h.record(QByteArray::number(i), t, QStringLiteral("127.0.0.2"), QString(), QStringLiteral("9.4")));
        QStringList order;
        for (const TransferHistoryEntry &e : h.entries())
            order << QString::fromLatin1(TransferHistory::bytes(e));
        QCOMPARE(order, QString::fromLatin1("11 10 9 8 7 6 5 4 3 2 1 0").split(QLatin1Char(' ')));
    }

    // The expected numbers are counted from the sample configuration itself, so the sample may
    // grow without breaking the test. Actions are the direct children of the scenes.
    void summaryCountsTheConfiguration()
    {
        QTemporaryDir dir;
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        int actions = 0;
        for (const auto &s : cfg.scenes.children())
            actions += s->childCount();
        TransferHistory h(TransferHistory::folderIn(dir.path()));
        QVERIFY(h.record(Model::SaveConfigurationToBytes(cfg), QDateTime::currentDateTime(), QStringLiteral("127.0.0.2"), QString(),
                         QStringLiteral("9.4")));
        const QString summary = h.entries().first().summary;
        QVERIFY2(summary.startsWith(QString::number(cfg.scenes.childCount()) + QStringLiteral(" Szenen, ")
                                    + QString::number(actions) + QStringLiteral(" Aktionen, ")),
                 qPrintable(summary));
        QVERIFY(summary.endsWith(QStringLiteral(" Aktoren")));
    }

    void unwritableFolderIsReported()
    {
        // A plain file named like the history folder makes creating that folder impossible, even
        // for a user with full rights, which a permission bit would not.
        QTemporaryDir dir;
        // A file where the folder should be.
        QFile blocker(dir.filePath(QStringLiteral("History")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TransferHistory h(TransferHistory::folderIn(dir.path()));
        QString error;
        QVERIFY(!h.record("x", QDateTime::currentDateTime(), QStringLiteral("127.0.0.2"), QString(), QStringLiteral("9.4"), &error));
        QVERIFY(!error.isEmpty());
        // The transfer's hook turns it into the status-bar text.
        QDir().mkpath(dir.filePath(QStringLiteral("html_temp")));
        QFile copy(dir.filePath(QStringLiteral("html_temp/config.hbc")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("config");
        copy.close();
        // The hook takes its bytes from html_temp/config.hbc below the base folder, so the copy
        // has to exist; otherwise the failure might come from the missing file and not from the
        // folder.
        const QString notice = Transfer::RecordTransferInHistory(dir.path(), QStringLiteral("127.0.0.2"), QStringLiteral("-/-"),
                                                       QDateTime::currentDateTime());
        QVERIFY(notice.startsWith(QStringLiteral("Der Übertragungsverlauf konnte nicht gespeichert werden.")));
        QVERIFY(h.entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransferHistory)
#include "test_transfer_history.moc"
