// The scene run's steps with a recording sender: repeats, abort, [A]/[T], a failing
// command, stopping, and the condition of the scene itself.
#include "actuators/CommandEncoding.h"
#include "editor/SceneRun.h"
#include "model/Configuration.h"

#include <QTimer>
#include <QtTest>

namespace {

// Only these four fields are set, and the rest keep TTreeData's defaults, so a test that needs a
// marker or time-of-day condition sets it on the result. node(nkRepeatScene, 0, 0, 1) is an action
// with value 1 and no target or command.
TTreeData node(quint8 kind, qint32 target = 0, quint8 command = 0, qint32 value = 0)
{
    TTreeData d;
    d.kind = kind;
    d.target = target;
    d.command = command;
    d.value = value;
    return d;
}

// Reduces the log to its event kinds in order, as ints so that it compares directly with the
// expected lists. The texts are dropped; a test that cares about them reads events() itself.
QList<int> kinds(const SceneRun &r)
{
    QList<int> out;
    for (const SceneRunEvent &e : r.events())
        out << int(e.kind);
    return out;
}

} // namespace

// Each test builds its own small scene under a local root and hands it to a SceneRun with a lambda
// as sender. The lambda's return value tells the run whether the command went out. run()'s result,
// the event log and the number of sender calls are then checked together.
class TestSceneRun : public QObject
{
    Q_OBJECT
private:
    Configuration m_cfg;
    EncoderContext m_ctx;

private slots:
    // Runs once before the first test. Actions refer to the actuator by its Index, so target 2
    // finds the lamp inside zone 1 and target 99 finds nothing.
    void initTestCase()
    {
        m_cfg.clearTrees();
        TTreeDataAktor zone;
        zone.Index = 1;
        zone.SwitchType = kZoneSwitchType;
        ActuatorNode *z = m_cfg.actuators.appendChild(zone);
        TTreeDataAktor it;
        it.Index = 2;
        it.Protocol = ActProto::IT;
        it.Name = QStringLiteral("Stehlampe");
        it.Address = 5;
        z->appendChild(it);
    }

    void steps_data()
    {
        QTest::addColumn<QList<TTreeData>>("actions");
        QTest::addColumn<bool>("daytime");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QList<int>>("expected");
        using E = SceneRunEvent;
        const TTreeData on = node(nkActuatorCommand, 2, 1);
        TTreeData evening = on;
        evening.onlyEvening = true;
        TTreeData day = on;
        day.onlyDaytime = true;
        // With two repeats allowed, the command goes out 1 + 2 = 3 times. On the third pass the
        // repeat action is logged as Skipped and the run ends.
        QTest::newRow("repeat twice") << QList<TTreeData>{on, node(nkRepeatScene, 0, 0, 1)} << true << 2
                                      << QList<int>{E::Sent, E::Repeat, E::Sent, E::Repeat, E::Sent, E::Skipped, E::Finished};
        // The second command is never reached, yet Finished still follows Aborted.
        QTest::newRow("abort scene") << QList<TTreeData>{on, node(nkMarkerCommand, 0, kMarkerAbortScene), on} << true << 0
                                     << QList<int>{E::Sent, E::Aborted, E::Finished};
        QTest::newRow("day") << QList<TTreeData>{evening, day, node(nkLongPause, 0, 0, 1)} << true << 0
                             << QList<int>{E::Skipped, E::Sent, E::Pause, E::Finished};
        QTest::newRow("evening") << QList<TTreeData>{evening, day} << false << 0
                                 << QList<int>{E::Sent, E::Skipped, E::Finished};
        // Markers start off, so the second action goes out only if the toggle took effect first.
        // Target 5 counts from zero and matches bit 5 of the low word. The toggle is logged as
        // Sent too, hence two sends.
        QTest::newRow("toggled marker") << QList<TTreeData>{node(nkMarkerCommand, 5, kMarkerToggle), [] {
            TTreeData d = node(nkActuatorCommand, 2, 2);
            d.markerSelectLow = 1u << 5;
            d.markerValueLow = 1u << 5;
            return d;
        }()} << true << 0 << QList<int>{E::Sent, E::Sent, E::Finished};
        QTest::newRow("no actuator") << QList<TTreeData>{node(nkActuatorCommand, 99, 1)} << true << 0
                                     << QList<int>{E::Skipped, E::Finished};
    }

    void steps()
    {
        QFETCH(QList<TTreeData>, actions);
        QFETCH(bool, daytime);
        QFETCH(int, repeats);
        QFETCH(QList<int>, expected);
        SceneNode root;
        SceneNode *scene = root.appendChild(node(nkManual));
        for (const TTreeData &a : actions)
            scene->appendChild(a);
        QStringList sent;
        SceneRunOptions o;
        o.daytime = daytime;
        o.repeats = repeats;
        // Shrinks pauses so that the "day" row does not wait in real time.
        o.pauseScale = 0.0001;
        SceneRun r(m_cfg, *scene, m_ctx, [&sent](const QString &c) { sent << c; return true; }, o);
        QVERIFY(r.run());
        QCOMPARE(kinds(r), expected);
        // Ties the log to the sender: each Sent event must stand for exactly one call.
        QCOMPARE(sent.size(), int(std::count(expected.begin(), expected.end(), int(SceneRunEvent::Sent))));
        for (const QString &c : sent)
            QVERIFY2(c.startsWith(QStringLiteral("cmd=")), qPrintable(c));
    }

    void failedCommandStops()
    {
        SceneNode root;
        SceneNode *scene = root.appendChild(node(nkManual));
        scene->appendChild(node(nkActuatorCommand, 2, 1));
        scene->appendChild(node(nkActuatorCommand, 2, 2));
        int calls = 0;
        // The first call returns 1 > 5, which is false. Were the run to go on, calls would reach
        // 2.
        SceneRun r(m_cfg, *scene, m_ctx, [&calls](const QString &) { return ++calls > 5; });
        QVERIFY(!r.run());
        QCOMPARE(calls, 1);
        QCOMPARE(kinds(r), (QList<int>{SceneRunEvent::SendFailed, SceneRunEvent::Finished}));
    }

    void stopDuringPause()
    {
        SceneNode root;
        SceneNode *scene = root.appendChild(node(nkManual));
        scene->appendChild(node(nkLongPause, 0, 0, 10));
        scene->appendChild(node(nkActuatorCommand, 2, 1));
        int calls = 0;
        SceneRun r(m_cfg, *scene, m_ctx, [&calls](const QString &) { return ++calls > 0; });
        // The timer can fire only because run() lets events through while it pauses.
        QTimer::singleShot(100, &r, &SceneRun::stop);
        QElapsedTimer t;
        t.start();
        QVERIFY(!r.run());
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(calls, 0);
        // Stopped closes the log here in place of Finished.
        QCOMPARE(kinds(r), (QList<int>{SceneRunEvent::Pause, SceneRunEvent::Stopped}));
    }

    void sceneConditionNotMet()
    {
        SceneNode root;
        TTreeData t = node(nkManual);
        t.markerSelectHigh = 1; // marker 33 must be on; the run starts with all off
        t.markerValueHigh = 1;
        SceneNode *scene = root.appendChild(t);
        scene->appendChild(node(nkActuatorCommand, 2, 1));
        int calls = 0;
        SceneRun r(m_cfg, *scene, m_ctx, [&calls](const QString &) { return ++calls > 0; });
        // A scene whose condition fails is not an error: run() returns true with nothing sent.
        QVERIFY(r.run());
        QCOMPARE(calls, 0);
        QCOMPARE(r.events().first().kind, SceneRunEvent::Skipped);
        QVERIFY(r.events().first().text.contains(QStringLiteral("Markerbedingung")));
    }

    // select picks the markers to look at and value gives the state wanted for each; bit 0 is
    // marker 1.
    void markerCondition_data()
    {
        QTest::addColumn<quint32>("select");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<bool>("orCombined");
        QTest::addColumn<bool>("holds");
        // markers 1 and 3 are on, 2 is off
        QTest::newRow("none") << 0u << 0u << false << true;
        QTest::newRow("1 on") << 1u << 1u << false << true;
        QTest::newRow("2 on") << 2u << 2u << false << false;
        QTest::newRow("2 off") << 2u << 0u << false << true;
        QTest::newRow("1 and 2 on") << 3u << 3u << false << false;
        QTest::newRow("1 or 2 on") << 3u << 3u << true << true;
        QTest::newRow("2 or 3 off") << 6u << 0u << true << true;
        // 5 selects markers 1 and 3 and wants either off. Both are on, so even the OR form fails.
        QTest::newRow("1 or 3 off") << 5u << 0u << true << false;
    }
    void markerCondition()
    {
        QFETCH(quint32, select);
        QFETCH(quint32, value);
        QFETCH(bool, orCombined);
        QFETCH(bool, holds);
        std::array<bool, 64> markers{};
        markers[0] = markers[2] = true;
        TTreeData d;
        d.markerSelectLow = select;
        d.markerValueLow = value;
        d.markerOr = orCombined;
        QCOMPARE(SceneRun::markerConditionHolds(d, markers), holds);
    }
};

QTEST_GUILESS_MAIN(TestSceneRun)
#include "test_scene_run.moc"
