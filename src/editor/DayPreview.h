#pragma once
// "Tagesvorschau": the time and astro triggers that fire on one date, in time order, with
// their time (astro times from the configuration's coordinates and the trigger's
// correction, summer time by the program's rule), their tree texts and their actions.
#include "model/Tree.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Configuration;
struct AstroSettings;

struct DayPreviewEntry
{
    int minuteOfDay = 0;      // 0..1439
    QString timeText;         // "HH:MM", with " ±30 min" for presence simulation
    QString triggerText;      // the tree's first column
    QString description;      // the tree's second column
    QStringList actions;      // each action's two columns
    const SceneNode *scene = nullptr;
};

namespace Editor {
// Only active time triggers whose weekday matches the date.
QList<DayPreviewEntry> DayPreview(const Configuration &cfg, const QDate &date, const AstroSettings &astro);
// The text form: one line per trigger ("HH:MM  trigger  description"), its actions below,
// indented by four blanks.
QString DayPreviewText(const QList<DayPreviewEntry> &entries);
} // namespace Editor
