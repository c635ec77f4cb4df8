// harbix-cli run, day and history from outside: a scene run against the simulated gateway
// (commands in order, the pauses between them, a skipped action), the day ahead as text,
// and the history entry a transfer leaves.
#include "GatewaySim.h"
#include "TransferSupport.h"

#include "actuators/CommandEncoding.h"
#include "base/IniFile.h"
#include "editor/ActionRules.h"
#include "editor/TriggerRules.h"
#include "link/Astro.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps only the requests to /control, in the order they were recorded. Requests to other paths
// would shift the positions and counts that the tests compare.
QList<QJsonObject> controlRecords(const GatewaySim &sim)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : sim.records(QStringLiteral("http")))
        if (o.value(QStringLiteral("path")).toString() == QLatin1String("/control"))
            out << o;
    return out;
}

// Fills in the four fields an action needs here and leaves the rest at their defaults. A marker
// condition has to be added by the caller.
TTreeData action(quint8 kind, qint32 target, quint8 command, qint32 value = 0)
{
    TTreeData d;
    d.kind = kind;
    d.target = target;
    d.command = command;
    d.value = value;
    return d;
}

// Returns an empty array when the file cannot be opened. Callers have to check for that before
// comparing two files, as two unreadable ones would be equal.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds a configuration in memory, saves it with save() and lets harbix-cli work on the
// file in a child process. What the command prints is then compared with the configuration, and
// for runs and transfers also with what the simulated gateway received. The tests share one
// temporary folder but use their own settings folder from appData(), so that a history or setting
// of one does not show up in another.
class TestCliSceneTools : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string when saving failed. It also sets the file name in
    // cfg before writing.
    QString save(Configuration &cfg, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        cfg.fileName = path;
        QString error;
        return SaveConfiguration(path, cfg, &error) ? path : QString();
    }

    // Creates the folder if needed. Calls with the same name lead to the same folder, which the
    // history test needs across its runs.
    QString appData(const QString &name)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void runsSceneInOrderWithPauses()
    {
        Configuration cfg;
        cfg.clearTrees();
        TTreeDataAktor zone;
        zone.Index = 1;
        zone.SwitchType = kZoneSwitchType;
        zone.Name = QStringLiteral("Flur");
        // The lamp is appended below the node returned here, so it lies inside the zone and not
        // beside it.
        ActuatorNode *z = cfg.actuators.appendChild(zone);
        TTreeDataAktor lamp;
        lamp.Index = 2;
        lamp.Protocol = ActProto::FS20;
        lamp.Name = QStringLiteral("Deckenlicht");
        lamp.DeviceId = 0x12341234;
        z->appendChild(lamp);

        TTreeData s;
        s.kind = nkManual;
        // This number is what the "3" on the command line selects. The scene is the first and only
        // one in the tree, so a lookup by position would fail.
        s.sceneNumber = 3;
        s.active = true;
        SceneNode *scene = cfg.scenes.appendChild(s);
        scene->appendChild(action(nkActuatorCommand, 2, 1));              // 1 EIN
        // Pauses are counted in tenths of a second: 6 is printed as 0,6 seconds.
        scene->appendChild(action(nkShortPause, 0, 0, 6));                // 2 0,6 s
        // Marker targets count from 0, so target 1 is marker 2. In the conditions below each
        // marker is one bit: marker 1 has the value 1, marker 2 the value 2.
        scene->appendChild(action(nkMarkerCommand, 1, kMarkerOn));       // 3 marker 2 on
        // The condition wants bit 1 of value 1 set, which is marker 1. Nothing in the scene
        // switches it on, so this action has to be skipped.
        TTreeData off = action(nkActuatorCommand, 2, 2);                  // 4 AUS when marker 1 on
        off.markerSelectLow = 1;
        off.markerValueLow = 1;
        scene->appendChild(off);
        // The condition selects the bit with value 2 and wants it set. Action 3 has switched
        // marker 2 on, so this action is sent.
        TTreeData toggle = action(nkActuatorCommand, 2, 3);               // 5 toggle when marker 2 on
        toggle.markerSelectLow = 2;
        toggle.markerValueLow = 2;
        scene->appendChild(toggle);
        scene->appendChild(action(nkShortPause, 0, 0, 3));                // 6 0,3 s
        scene->appendChild(action(nkMarkerCommand, 1, kMarkerOff));      // 7 marker 2 off
        const QString file = save(cfg, QStringLiteral("Lauf.hbc"));
        QVERIFY(!file.isEmpty());

        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const QString folder = appData(QStringLiteral("run"));
        const CliRun run = RunHarbixCli({QStringLiteral("run"), file, QStringLiteral("3"), sim.hostWithPort()}, folder);
        QVERIFY2(run.finished && run.exitCode == 0, (run.out + run.err).constData());

        // Every command is encoded as "Test" encodes it.
        const EncoderContext ctx = Actuators::LoadEncoderContext(IniFile(folder + QStringLiteral("/Harbix.ini")), sim.address());
        // Builds the text from the local lamp, whose data the saved node was given, and with the
        // settings folder the child used. Different settings could give a different encoding.
        const auto testText = [&](const TTreeData &d) {
            ActionPageValues v;
            Editor::LoadActionValues(d, &lamp, v);
            return Editor::TestCommandText(lamp, v, ctx);
        };
        // Seven actions give four commands: the two pauses send nothing, and action 4 is skipped.
        const QStringList expected{testText(scene->child(0)->data), QStringLiteral("cmd=typ,mka,did,1,acmd,1"),
                                   testText(toggle), QStringLiteral("cmd=typ,mka,did,1,acmd,2")};
        QVERIFY(expected[0].startsWith(QStringLiteral("cmd=typ,fs,")));
        // If switching on and toggling had the same text, the comparison below could not tell
        // whether the two were sent in the right order.
        QVERIFY(expected[0] != expected[2]);
        const QList<QJsonObject> control = controlRecords(sim);
        QStringList bodies;
        for (const QJsonObject &r : control)
            bodies << r.value(QStringLiteral("body")).toString();
        // This has to come before the times are read: it makes sure that there are exactly four
        // records, so the indexes 0 to 3 are valid.
        QCOMPARE(bodies, expected);
        // The pauses lie between the commands the gateway received.
        const auto t = [&](int i) { return control[i].value(QStringLiteral("t")).toDouble(); };
        // The pause of 600 ms lies between the first two commands and the one of 300 ms between
        // the last two. Each check allows 50 ms less for inaccurate timing.
        QVERIFY2(t(1) - t(0) >= 550, qPrintable(QString::number(t(1) - t(0))));
        QVERIFY2(t(3) - t(2) >= 250, qPrintable(QString::number(t(3) - t(2))));
        // Only the skipped action lies between these two commands. A gap as long as the first
        // pause would mean that it was made in the wrong place.
        QVERIFY2(t(2) - t(1) < 550, qPrintable(QString::number(t(2) - t(1))));

        const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line for each of the seven actions, also for pauses and the skipped one, and the
        // closing line.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], QStringLiteral("Aktion 1 'Deckenlicht' EIN: ") + expected[0]);
        QCOMPARE(lines[1], QStringLiteral("Aktion 2 'Präzise Pause' 0,6 Sekunden"));
        // The "[M]" after the name marks an action with a marker condition, so it is missing in
        // the first line and present for actions 4 and 5.
        QCOMPARE(lines[3], QStringLiteral("Aktion 4 'Deckenlicht [M]' AUS übersprungen (Markerbedingung nicht erfüllt)"));
        QCOMPARE(lines[4], QStringLiteral("Aktion 5 'Deckenlicht [M]' Toggeln: ") + expected[2]);
        QCOMPARE(lines[7], QStringLiteral("Fertig"));
    }

    void runRefusals()
    {
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        const QString file = save(cfg, QStringLiteral("Probe.hbc"));
        const QString folder = appData(QStringLiteral("refusals"));
        // The arguments are complete, so an unknown scene gives code 1 and not the usage code 2.
        // The message has to name the scene as the reason, not the connection.
        CliRun r = RunHarbixCli({QStringLiteral("run"), file, QStringLiteral("250"), QStringLiteral("127.0.0.2:1")}, folder);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("Diese Szene gibt es nicht."));
        // Here the gateway is missing, and in the call after it the number of repeats is no
        // number. Both are usage errors.
        r = RunHarbixCli({QStringLiteral("run"), file, QStringLiteral("1")}, folder);
        QCOMPARE(r.exitCode, 2);
        r = RunHarbixCli({QStringLiteral("run"), file, QStringLiteral("1"), QStringLiteral("127.0.0.2:1"), QStringLiteral("--repeats=x")},
                         folder);
        QCOMPARE(r.exitCode, 2);
        // A gateway that does not answer: the first command fails, nothing after it is sent.
        GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/control=status=500")});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const SceneNode *first = nullptr;
        // Looks for the first manual scene that starts with an actuator command and has more
        // actions after it. With a single action, one received request would not prove that the
        // run had stopped.
        for (const auto &n : cfg.scenes.children())
            if (n->data.kind == nkManual && n->childCount() > 1 && n->child(0)->data.kind == nkActuatorCommand && !first)
                first = n.get();
        QVERIFY(first);
        // The scene is given by its name "Szene N" here, while the calls above use the bare
        // number.
        r = RunHarbixCli({QStringLiteral("run"), file, QStringLiteral("Szene ") + QString::number(first->data.sceneNumber),
                          sim.hostWithPort()},
                         folder);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(controlRecords(sim).size(), 1);
    }

    void dayAsText()
    {
        Configuration cfg;
        cfg.clearTrees();
        cfg.latitude = QStringLiteral("52.5234");
        cfg.longitude = QStringLiteral("13.4113");
        // Returns the new node, so that an action can be added below it, as the 07:30 trigger
        // does.
        const auto trigger = [&](quint8 hour, quint8 minute, quint8 days, const char *text, bool active = true) {
            TTreeData d;
            d.kind = nkTimeTrigger;
            d.hour = hour;
            d.minute = minute;
            d.dayMask = days;
            d.active = active;
            d.text = QString::fromUtf8(text);
            return cfg.scenes.appendChild(d);
        };
        // The entries are deliberately out of time order, as the output has to be sorted. 0x7F
        // sets the bits of all seven days, and the random flag is added to the same mask.
        trigger(21, 0, 0x7F | kDayMaskRandom, "Anwesenheit");
        // With sunset in the hour field, the minutes are an offset: 10 is printed as "(+10)" after
        // the dusk time.
        trigger(kHourSunset, 10, 0x7F, "Abends");
        // 0x1F sets the five lowest bits, printed as Monday to Friday. The pause of 25 tenths
        // appears as 2,5 seconds, indented below its trigger.
        trigger(7, 30, 0x1F, "Wecken")->appendChild(action(nkShortPause, 0, 0, 25));
        trigger(9, 0, kDayMaskWeekend, "Ausschlafen");
        // This trigger is inactive. It would come first by time, so the exact comparison fails if
        // it is listed.
        trigger(6, 0, 0x7F, "Aus", false);
        const QString file = save(cfg, QStringLiteral("Tag.hbc"));
        const QString folder = appData(QStringLiteral("day"));

        // A Wednesday in summer time; the dusk time is the twilight computation's.
        const QDate date(2024, 6, 12);
        // The expected time is computed with the same coordinates that are stored as text in the
        // configuration, for day 164 of a leap year. The offset and summer time are added in the
        // next step.
        const TwilightPair tw = TwilightTimes(date.dayOfYear(), false, 52.5234, 13.4113, AstroSettings{});
        const QString dusk = Editor::AstroNowText(tw.evening, 10, IsSummerTime(QDateTime(date, QTime(12, 0))) != 0);
        CliRun r = RunHarbixCli({QStringLiteral("day"), file, QStringLiteral("2024-06-12")}, folder);
        QCOMPARE(r.exitCode, 0);
        // The whole output is compared, so a surplus line fails too. The weekend trigger is
        // missing because the day is a Wednesday.
        QCOMPARE(QString::fromUtf8(r.out),
                 QStringLiteral("07:30  07:30 [Mo, Di, Mi, Do, Fr]  Wecken\n"
                                "    Präzise Pause 2,5 Sekunden\n"
                                "21:00 \u00B130 min  21:00 [täglich] RND  Anwesenheit\n")
                     + dusk + QStringLiteral("  Abenddämmerung (+10) [täglich]  Abends\n"));
        // The expected text puts dusk last. That order is right only while dusk is later than the
        // 21:00 entry, which this line confirms.
        QVERIFY(dusk > QStringLiteral("21:00")); // late June dusk in Berlin
        // This day is a Saturday: the weekend trigger now comes first and the one for Monday to
        // Friday disappears.
        r = RunHarbixCli({QStringLiteral("day"), file, QStringLiteral("2024-06-15")}, folder);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("09:00  09:00 [Wochenende]  Ausschlafen\n"));
        QVERIFY(!r.out.contains("Wecken"));
        // A month that does not exist, a date with the day first and a word are all refused as
        // usage errors.
        for (const char *bad : {"2024-13-01", "12.06.2024", "morgen"}) {
            r = RunHarbixCli({QStringLiteral("day"), file, QString::fromLatin1(bad)}, folder);
            QCOMPARE(r.exitCode, 2);
        }
    }

    void transferLeavesHistoryEntry()
    {
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        const QString file = save(cfg, QStringLiteral("Haus.hbc"));
        const QString folder = appData(QStringLiteral("history"));
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // A history without entries is no error: the code is 0 and nothing is printed. This also
        // shows that the folder starts empty.
        CliRun r = RunHarbixCli({QStringLiteral("history")}, folder);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.isEmpty());
        r = RunHarbixCli({QStringLiteral("transfer"), file, sim.hostWithPort()}, folder);
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        r = RunHarbixCli({QStringLiteral("history")}, folder);
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One transfer leaves one line of six columns separated by tabs. The second names the
        // gateway with its port, the last is the path of the kept copy.
        QCOMPARE(lines.size(), 1);
        const QStringList cols = lines[0].split(QLatin1Char('\t'));
        QCOMPARE(cols.size(), 6);
        QCOMPARE(cols[1], sim.hostWithPort());
        QCOMPARE(cols[3], QStringLiteral("9.4"));
        QVERIFY2(cols[4].contains(QStringLiteral("Szenen")), qPrintable(cols[4]));
        // The copy is the configuration the gateway received.
        const QByteArray kept = readAll(cols[5]);
        // Has to precede the comparison, because readAll() returns an empty array for a file it
        // cannot open.
        QVERIFY(!kept.isEmpty());
        QCOMPARE(kept, readAll(sim.filesDir() + QStringLiteral("/config.hbc")));
        // The entry was made for host and port, but the address alone has to find it and give the
        // same output. An address without transfers gives no lines.
        QCOMPARE(RunHarbixCli({QStringLiteral("history"), sim.address()}, folder).out, r.out);
        QVERIFY(RunHarbixCli({QStringLiteral("history"), QStringLiteral("127.0.0.99")}, folder).out.isEmpty());

        // A failed transfer keeps nothing.
        GatewaySim broken({QStringLiteral("--fault"), QStringLiteral("/mpfsupload=status=500")}, QStringLiteral("127.0.0.3"));
        QVERIFY2(broken.start(), qPrintable(broken.error()));
        r = RunHarbixCli({QStringLiteral("transfer"), file, broken.hostWithPort()}, folder);
        QCOMPARE(r.exitCode, 1);
        r = RunHarbixCli({QStringLiteral("history")}, folder);
        // Each entry ends with a line break, so a count of 1 means that only the successful
        // transfer is listed.
        QCOMPARE(QString::fromUtf8(r.out).count(QLatin1Char('\n')), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliSceneTools)
#include "test_cli_scene_tools.moc"
