// The day preview: which time triggers fire on a date, at what time (astro times from the
// twilight computation with the trigger's correction, the astro shifts and time zone,
// summer time), in time order.
#include "editor/DayPreview.h"
#include "editor/TriggerRules.h"
#include "link/Astro.h"
#include "model/Configuration.h"

#include <QtTest>

#include <cmath>

namespace {

// Appends a time trigger at the end of the scene list, so the order of calls fixes the child
// index. In days the hour may also be kHourSunrise, and minute then holds a correction instead of
// a clock minute.
SceneNode *trigger(Configuration &cfg, quint8 hour, quint8 minute, quint8 days, bool active = true)
{
    TTreeData d;
    d.kind = nkTimeTrigger;
    d.hour = hour;
    d.minute = minute;
    d.dayMask = days;
    d.active = active;
    return cfg.scenes.appendChild(d);
}

} // namespace

class TestDayPreview : public QObject
{
    Q_OBJECT
private slots:
    void days_data()
    {
        QTest::addColumn<QDate>("date");
        // The word sunrise is a placeholder: days() computes the time for the date and puts it in.
        QTest::addColumn<QStringList>("times");
        // Fixed 07:30 Mo-Fr, 09:00 weekend, 12:00 Wednesday only, sunrise -15 every day,
        // an inactive 06:00 trigger, and a temperature trigger (never listed).
        QTest::newRow("Wednesday") << QDate(2025, 1, 15) << QStringList{QStringLiteral("sunrise"), QStringLiteral("07:30"), QStringLiteral("12:00")};
        QTest::newRow("Thursday") << QDate(2025, 1, 16) << QStringList{QStringLiteral("sunrise"), QStringLiteral("07:30")};
        QTest::newRow("Saturday") << QDate(2025, 1, 18) << QStringList{QStringLiteral("sunrise"), QStringLiteral("09:00")};
        QTest::newRow("Sunday in summer time") << QDate(2025, 7, 6) << QStringList{QStringLiteral("sunrise"), QStringLiteral("09:00")};
    }
    void days()
    {
        QFETCH(QDate, date);
        QFETCH(QStringList, times);
        Configuration cfg;
        cfg.clearTrees();
        cfg.latitude = QStringLiteral("48.137");
        cfg.longitude = QStringLiteral("11.575");
        // Bit 0 of the day mask is Monday, so 0x04 is Wednesday and 0x1F Monday to Friday. The
        // triggers are added out of time order, so the preview has to sort them itself.
        trigger(cfg, 12, 0, 0x04);
        trigger(cfg, 9, 0, kDayMaskWeekend);
        trigger(cfg, 7, 30, 0x1F);
        // The top bit marks a negative correction and the low bits hold the minutes: 0x80 | 15
        // means 15 minutes before sunrise, the -15 used for the expected text below.
        trigger(cfg, kHourSunrise, quint8(0x80 | 15), 0x7F);
        trigger(cfg, 6, 0, 0x7F, false);
        TTreeData t;
        t.kind = nkTemperatureTrigger;
        t.active = true;
        cfg.scenes.appendChild(t);

        const AstroSettings astro{2, -1, 1}; // morning shift +30 min, GMT+1
        const TwilightPair tw = TwilightTimes(date.dayOfYear(), false, 48.137, 11.575, astro);
        // Summer time is asked for at noon, clear of the night hours in which the clocks change.
        const QString sunrise = Editor::AstroNowText(tw.morning, -15, IsSummerTime(QDateTime(date, QTime(12, 0))) != 0);
        QStringList expected = times;
        expected.replaceInStrings(QStringLiteral("sunrise"), sunrise);
        expected.sort(); // "HH:MM" sorts as the day runs

        const QList<DayPreviewEntry> entries = Editor::DayPreview(cfg, date, astro);
        QStringList got;
        for (const DayPreviewEntry &e : entries)
            got << e.timeText;
        QCOMPARE(got, expected);
        for (qsizetype i = 1; i < entries.size(); ++i)
            QVERIFY(entries[i - 1].minuteOfDay <= entries[i].minuteOfDay);
        // The texts matched above, so the index of the sunrise text in expected is also valid in
        // entries. That entry must point to the fourth trigger added, child index 3.
        QCOMPARE(entries[expected.indexOf(sunrise)].scene, cfg.scenes.child(3));
    }

    void presenceSimulationAndActions()
    {
        Configuration cfg;
        cfg.clearTrees();
        // The random flag is combined with all seven days, so the trigger is due on the date used;
        // the flag shows up as the ±30 min after the time.
        SceneNode *n = trigger(cfg, 20, 5, 0x7F | kDayMaskRandom);
        n->data.text = QStringLiteral("Urlaub");
        TTreeData pause;
        pause.kind = nkLongPause;
        pause.value = 3;
        // Appended beneath the trigger, so the preview must list it as an action of that entry and
        // not as an entry of its own.
        n->appendChild(pause);
        const QList<DayPreviewEntry> e = Editor::DayPreview(cfg, QDate(2025, 3, 3), AstroSettings{});
        QCOMPARE(e.size(), 1);
        QCOMPARE(e.first().timeText, QStringLiteral("20:05 \u00B130 min"));
        QCOMPARE(e.first().description, QStringLiteral("Urlaub"));
        QCOMPARE(e.first().actions, QStringList{QStringLiteral("Langzeit Pause 3 Minuten")});
        // A default QDate is invalid and must give an empty list, even though the trigger is set
        // for all days.
        QVERIFY(Editor::DayPreview(cfg, QDate(), AstroSettings{}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDayPreview)
#include "test_day_preview.moc"
