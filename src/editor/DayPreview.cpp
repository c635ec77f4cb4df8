/*
 * Turns the top-level time triggers of a configuration into a sorted list for one date. Each
 * matching trigger gets a minute of day, either from its clock time or from the day's twilight,
 * and the entries are sorted once all are collected. The text form is a separate pass that needs
 * only those entries. An entry keeps a raw pointer to its scene node, so it must not be used after
 * the tree has been replaced.
 */
#include "editor/DayPreview.h"

#include "editor/TriggerRules.h"
#include "link/Astro.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QList<DayPreviewEntry> Editor::DayPreview(const Configuration &cfg, const QDate &date, const AstroSettings &astro)
{
    QList<DayPreviewEntry> out;
    if (!date.isValid())
        return out;
    // Qt numbers the weekdays from Monday = 1, so Monday is bit 0 and Sunday bit 6.
    const quint8 dayBit = quint8(1u << (date.dayOfWeek() - 1));
    // One query at noon settles the offset for the whole date, also on a day when the clocks
    // change.
    const bool summer = IsSummerTime(QDateTime(date, QTime(12, 0))) != 0;
    const TwilightPair twilight = TwilightTimes(date.dayOfYear(), false, Link::ParseCoordinate(cfg.latitude),
                                                Link::ParseCoordinate(cfg.longitude), astro);
    for (const auto &n : cfg.scenes.children()) {
        const TTreeData &d = n->data;
        if (d.kind != nkTimeTrigger || !d.active || !(d.dayMask & dayBit))
            continue;
        DayPreviewEntry e;
        // From kHourSunset upwards the hour is a marker for an astro trigger, and the minute field
        // holds an encoded correction.
        if (d.hour >= kHourSunset) {
            // The same rounding as the trigger editor's "today" label.
            const double event = (d.hour & kHourSunrise) ? twilight.morning : twilight.evening;
            // An event at 16.5 h with a correction of -20 in summer gives 990 - 20 + 60 = 1030,
            // shown as 17:10.
            int t = int(std::lround(event * 60.0 + Editor::DecodeAstroCorrection(d.minute))) + (summer ? 60 : 0);
            // A C++ remainder keeps its sign, hence the second step: -10 becomes 1430, which is
            // 23:50 on the same date.
            e.minuteOfDay = ((t % 1440) + 1440) % 1440;
        } else {
            e.minuteOfDay = qBound(0, d.hour * 60 + d.minute, 1439);
        }
        e.timeText = hhmm(e.minuteOfDay);
        if (d.dayMask & kDayMaskRandom)
            e.timeText += QStringLiteral(" \u00B130 min");
        e.triggerText = Model::SceneColumnText(cfg, *n, 0);
        e.description = Model::SceneColumnText(cfg, *n, 1);
        for (const auto &a : n->children()) {
            const QString c1 = Model::SceneColumnText(cfg, *a, 1);
            e.actions << Model::SceneColumnText(cfg, *a, 0) + (c1.isEmpty() ? QString() : QLatin1Char(' ') + c1);
        }
        e.scene = n.get();
        out.append(e);
    }
    // Stable, so triggers at the same minute stay in tree order.
    std::stable_sort(out.begin(), out.end(),
                     [](const DayPreviewEntry &a, const DayPreviewEntry &b) { return a.minuteOfDay < b.minuteOfDay; });
    return out;
}

QString Editor::DayPreviewText(const QList<DayPreviewEntry> &entries)
{
    QString s;
    for (const DayPreviewEntry &e : entries) {
        s += e.timeText + QStringLiteral("  ") + e.triggerText;
        if (!e.description.isEmpty())
            s += QStringLiteral("  ") + e.description;
        s += QLatin1Char('\n');
        for (const QString &a : e.actions)
            s += QStringLiteral("    ") + a + QLatin1Char('\n');
    }
    return s;
}
