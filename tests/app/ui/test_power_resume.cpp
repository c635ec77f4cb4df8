// Waking from suspend: a gap between the clock that goes on during a sleep and the one
// that stops is noticed once; ordinary ticks and small jitter are not.
#include "app/ui/PowerResume.h"

#include <QtTest>

class TestPowerResume : public QObject
{
    Q_OBJECT
private slots:
    void gap_data()
    {
        QTest::addColumn<qint64>("monotonicStep");
        QTest::addColumn<qint64>("bootStep");
        QTest::addColumn<int>("resumes");
        QTest::newRow("ordinary tick") << qint64(5000) << qint64(5000) << 0;
        QTest::newRow("jitter") << qint64(5000) << qint64(5000 + PowerResumeWatcher::SleepGapMs) << 0;
        QTest::newRow("short sleep") << qint64(5000) << qint64(5000 + PowerResumeWatcher::SleepGapMs + 1) << 1;
        QTest::newRow("night") << qint64(1200) << qint64(8 * 3600 * 1000) << 1;
    }
    void gap()
    {
        QFETCH(qint64, monotonicStep);
        QFETCH(qint64, bootStep);
        QFETCH(int, resumes);
        qint64 mono = 1000000, boot = 2000000;
        PowerResumeWatcher w([&] { return mono; }, [&] { return boot; });
        int count = 0;
        w.setOnResume([&] { ++count; });
        mono += monotonicStep;
        boot += bootStep;
        w.check();
        QCOMPARE(count, resumes);
        // The next ordinary tick does not report the same sleep again.
        mono += 5000;
        boot += 5000;
        w.check();
        QCOMPARE(count, resumes);
    }

    void broadcast_data()
    {
        QTest::addColumn<uint>("message");
        QTest::addColumn<quint64>("wParam");
        QTest::addColumn<bool>("resume");
        QTest::newRow("resume from suspend") << 0x0218u << quint64(7) << true;
        QTest::newRow("resume from standby") << 0x0218u << quint64(8) << true;
        QTest::newRow("suspend") << 0x0218u << quint64(4) << false;
        QTest::newRow("automatic resume") << 0x0218u << quint64(18) << false;
        QTest::newRow("other message") << 0x0219u << quint64(7) << false;
    }
    void broadcast()
    {
        QFETCH(uint, message);
        QFETCH(quint64, wParam);
        QFETCH(bool, resume);
        QCOMPARE(PowerResumeWatcher::isResumeBroadcast(message, quintptr(wParam)), resume);
    }

    void systemClocksTickWithoutResume()
    {
        // The real clocks advance together while the machine runs.
        PowerResumeWatcher w;
        int count = 0;
        w.setOnResume([&] { ++count; });
        QTest::qWait(50);
        w.check();
        QCOMPARE(count, 0);
    }
};

QTEST_GUILESS_MAIN(TestPowerResume)
#include "test_power_resume.moc"
