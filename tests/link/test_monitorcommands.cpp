// The receiver settings' command texts, the thresholds read from a WhoAmI reply, and the
// level bar and key text of the infrared reception check.
#include "link/MonitorCommands.h"

#include <QtTest>

// Checks the pure text and number helpers behind the receiver settings and the infrared check: two
// command strings, the parsing of a threshold, the level bar's steps and the shortening of a key
// value. Each helper is called with plain values from a table, so no device, socket or shared
// state is involved and the order of the tests does not matter.
class TestMonitorCommands : public QObject
{
    Q_OBJECT
private slots:
    void receiverCommands_data()
    {
        QTest::addColumn<bool>("insta");
        QTest::addColumn<int>("th433");
        QTest::addColumn<int>("th868");
        QTest::addColumn<QString>("thresholds");
        QTest::addColumn<QString>("closing");
        // The receiver type is sent as 43342=0 or 43342=1 in both commands, while the thresholds
        // appear in the first one only; the closing command carries SAVECONF and ledonrf=0
        // instead.
        QTest::newRow("standard, both zero") << false << 0 << 0 << "43342=0&rfth433=0&rfth868=0" << "43342=0&SAVECONF&ledonrf=0";
        QTest::newRow("INSTA, ends of the range") << true << -36 << 24 << "43342=1&rfth433=-36&rfth868=24"
                                                  << "43342=1&SAVECONF&ledonrf=0";
        // Different values with different signs would expose swapped 433 and 868 arguments, which
        // the row with two zeros cannot do.
        QTest::newRow("standard, mixed") << false << 7 << -12 << "43342=0&rfth433=7&rfth868=-12" << "43342=0&SAVECONF&ledonrf=0";
    }
    void receiverCommands()
    {
        QFETCH(bool, insta);
        QFETCH(int, th433);
        QFETCH(int, th868);
        QFETCH(QString, thresholds);
        QFETCH(QString, closing);
        QCOMPARE(Link::ReceiverThresholdCommand(insta, th433, th868), thresholds);
        QCOMPARE(Link::ReceiverCloseCommand(insta), closing);
    }

    void thresholdFromReply_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        // 99 can stand for "nothing" because it lies outside the range -36 to 24 to which results
        // are limited.
        QTest::addColumn<int>("value"); // 99: nothing
        QTest::newRow("missing line") << false << QString() << 99;
        QTest::newRow("negative with blank") << true << " -12" << -12;
        QTest::newRow("positive") << true << "6" << 6;
        // Numbers outside the range are clamped, not rejected: -50 becomes -36 and 30 becomes 24.
        // Only a missing line or text that is no number gives no value.
        QTest::newRow("below the range") << true << "-50" << -36;
        QTest::newRow("above the range") << true << "30" << 24;
        QTest::newRow("not a number") << true << "abc" << 99;
        QTest::newRow("empty") << true << "" << 99;
    }
    void thresholdFromReply()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        QFETCH(int, value);
        // A missing line is passed as nullopt and an empty one as an empty string; both have to
        // end in no value.
        const std::optional<int> got = Link::ThresholdFromReply(present ? std::optional<QString>(text) : std::nullopt);
        QCOMPARE(got.value_or(99), value);
    }

    void levelBar_data()
    {
        QTest::addColumn<QString>("steps"); // k: a key, t: a decay tick
        QTest::addColumn<QList<int>>("levels");
        QTest::newRow("one key decays in two ticks") << "kttt" << QList<int>{10, 5, 0, 0};
        // A key adds 10 up to a ceiling of 25 and a tick takes off 5 down to 0. The third key
        // would make 30 and is cut to 25, so the tick after it gives 20.
        QTest::newRow("keys stop at the top") << "kkkt" << QList<int>{10, 20, 25, 20};
        QTest::newRow("tick on an empty bar") << "tk" << QList<int>{0, 10};
    }
    void levelBar()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, levels);
        int level = 0;
        QList<int> seen;
        for (const QChar c : steps) {
            // Each result is fed into the next step, so a row checks the whole course of the bar
            // and not just single transitions.
            level = c == u'k' ? Link::IrLevelAfterKey(level) : Link::IrLevelAfterDecay(level);
            seen << level;
        }
        QCOMPARE(seen, levels);
    }

    void keyText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("three characters") << "123" << "123";
        // Only the first three characters count as the key, so "0A7F" is shown as "0A7"; a shorter
        // value passes unchanged.
        QTest::newRow("longer") << "0A7F" << "0A7";
        QTest::newRow("shorter") << "9" << "9";
    }
    void keyText()
    {
        QFETCH(QString, value);
        QFETCH(QString, key);
        QCOMPARE(Link::IrCheckKey(value), key);
    }
};

QTEST_GUILESS_MAIN(TestMonitorCommands)
#include "test_monitorcommands.moc"
