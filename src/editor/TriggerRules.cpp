/*
 * Converts between the values of the trigger editor's pages and the packed fields of a node
 * record, and formats the short texts shown beside them. The Apply functions write one page's part
 * of a record, and LoadTriggerValues reads a record back by its kind. The rest builds labels, list
 * entries and command texts from plain arguments. Nothing here keeps state, so calls may come in
 * any order.
 */
#include "editor/TriggerRules.h"

#include <QtMath>
#include "base/Translate.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"
#include "model/Configuration.h"

quint8 Editor::TriggerKindForPage(const TriggerPageValues &v)
{
    switch (v.page) {
    case 0: return nkManual;
    case 1: return nkTimeTrigger;
    case 2: return v.humidity ? nkHumidityTrigger : nkTemperatureTrigger;
    default: return nkSenderTrigger;
    }
}

QList<quint8> Editor::TriggerKindsOfPage(int page)
{
    switch (page) {
    case 0: return {nkManual};
    case 1: return {nkTimeTrigger};
    case 2: return {nkTemperatureTrigger, nkHumidityTrigger};
    default: return {nkSenderTrigger};
    }
}

bool Editor::HasWeekday(const TriggerPageValues &v)
{
    for (bool b : v.days)
        if (b)
            return true;
    return false;
}

// Day i sets bit i, so days[0] and days[2] alone give 1 + 4 = 5. The random flag is added to the
// same byte, which is why HasWeekday looks at the days and not at this mask.
quint8 Editor::DayMaskFor(const TriggerPageValues &v)
{
    quint8 m = 0;
    for (int i = 0; i < 7; ++i)
        if (v.days[i])
            m |= quint8(1u << i);
    if (v.rnd)
        m |= kDayMaskRandom;
    return m;
}

// Sign and magnitude, not two's complement: 15 is stored as 15, and -15 as 15 + 128 = 143. The
// clamp to 120 keeps the magnitude within the seven bits that DecodeAstroCorrection masks out.
quint8 Editor::EncodeAstroCorrection(int c)
{
    c = std::clamp(c, -120, 120);
    return c >= 0 ? quint8(c) : quint8(-c + 128);
}

int Editor::DecodeAstroCorrection(quint8 minute)
{
    const int mag = minute & 0x7F;
    return (minute & kMinuteNegative) ? -mag : mag;
}

// In the astro modes the hour field holds a marker and the minute field a signed correction, so
// minute can't be read without looking at hour first. LoadTriggerValues makes the same
// distinction.
void Editor::ApplyTimeValues(TTreeData &d, const TriggerPageValues &v)
{
    switch (v.timeMode) {
    case TriggerPageValues::Sunrise:
        d.hour = kHourSunrise;
        d.minute = Editor::EncodeAstroCorrection(v.adjust);
        break;
    case TriggerPageValues::Sunset:
        d.hour = kHourSunset;
        d.minute = Editor::EncodeAstroCorrection(v.adjust);
        break;
    default:
        d.hour = quint8(std::clamp(v.hour, 0, 23));
        d.minute = quint8(std::clamp(v.minute, 0, 59));
    }
    d.dayMask = Editor::DayMaskFor(v);
}

void Editor::ApplyThermoValues(TTreeData &d, const TriggerPageValues &v)
{
    d.threshold = v.threshold;
    d.compare = v.fall ? kCompareBelow : kCompareAbove;
    d.sensorChannel = v.channel;
}

bool Editor::SenderTypeStoresCode(int t)
{
    switch (t) {
    case 3: case 4: case 15: case 16: case 18: case 21: case 22: case 24: case 25: case 26: case 30:
        return true;
    default:
        return false;
    }
}

// For a type outside SenderTypeStoresCode the record's senderCode keeps its former value; only the
// type changes.
void Editor::ApplySenderValues(TTreeData &d, const TriggerPageValues &v)
{
    d.senderType = v.senderType;
    if (Editor::SenderTypeStoresCode(v.senderType))
        d.senderCode = Model::SenderCodeFromText(v.senderText.trimmed(), v.senderType);
}

// Only the fields belonging to the record's kind are overwritten; the others keep what the caller
// had in v. A kind without a case leaves v untouched.
void Editor::LoadTriggerValues(const TTreeData &d, TriggerPageValues &v)
{
    switch (d.kind) {
    case nkManual:
        v.number = d.sceneNumber;
        break;
    case nkTimeTrigger:
        if (d.hour == kHourSunrise || d.hour == kHourSunset) {
            v.timeMode = d.hour == kHourSunrise ? TriggerPageValues::Sunrise : TriggerPageValues::Sunset;
            v.adjust = Editor::DecodeAstroCorrection(d.minute);
        } else {
            v.timeMode = TriggerPageValues::Manual;
            v.hour = d.hour;
            v.minute = d.minute;
        }
        for (int i = 0; i < 7; ++i)
            v.days[i] = d.dayMask & (1u << i);
        v.rnd = d.dayMask & kDayMaskRandom;
        break;
    case nkTemperatureTrigger:
    case nkHumidityTrigger:
        v.humidity = d.kind == nkHumidityTrigger;
        v.fall = d.compare & kCompareBelow;
        v.channel = std::clamp(int(d.sensorChannel), 0, 11);
        v.threshold = d.threshold;
        break;
    case nkSenderTrigger:
        v.senderType = d.senderType;
        v.senderText = Model::SenderCodeText(d.senderCode, d.senderType);
        break;
    default:
        break;
    }
}

// Digits outside ASCII are dropped too. Shortening works from the end: "300" is above the limit
// and becomes "30", and an empty text stays empty.
QString Editor::FilterSceneNumberText(const QString &text)
{
    QString s;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            s += c;
    while (!s.isEmpty() && s.toInt() > kMaxSceneNumber)
        s.chop(1);
    return s;
}

// A requested 0 counts as no request. With highest number 7, a request for a taken 3 gives 8,
// while a free 12 is returned as it is.
int Editor::NumberForNewScene(const Configuration &cfg, int requested)
{
    if (requested != 0 && !FindSceneByNumber(cfg, requested))
        return requested;
    if (requested < kMaxSceneNumber)
        return std::clamp(HighestSceneNumber(cfg) + 1, 1, kMaxSceneNumber);
    return requested;
}

static QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString Editor::TimeLabelText(const TriggerPageValues &v)
{
    if (v.timeMode == TriggerPageValues::Manual)
        return two(v.hour) + QLatin1Char(':') + two(v.minute);
    return (v.adjust >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(std::abs(v.adjust));
}

static QString commaFixed1(double x)
{
    return QString::asprintf("%2.1f", x).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Temperatures are in tenths of a degree, so 250 shows as "25,0°C"; humidity is in whole percent,
// so 70 shows as "70%".
QString Editor::ThresholdLabelText(int threshold, bool humidity)
{
    if (humidity)
        return QString::number(threshold) + QLatin1Char('%');
    return commaFixed1(threshold / 10.0) + QStringLiteral("°C");
}

// Works in minutes: 6.5 hours with correction -15 in summer time is 390 - 15 + 60 = 435, shown as
// "07:15". The remainder is taken twice because C++ keeps the sign: -24 becomes 1416, "23:36".
QString Editor::AstroNowText(double eventHours, int correction, bool summerTime)
{
    int t = int(std::lround(eventHours * 60.0 + correction));
    if (summerTime)
        t += 60;
    // A correction before midnight wraps to the previous day's clock time.
    t = ((t % 1440) + 1440) % 1440;
    const int h = t / 60;
    const int m = t % 60;
    return two(h) + QLatin1Char(':') + two(m);
}

std::vector<ChannelEntry> Editor::ChannelListEntries(const Configuration &cfg)
{
    std::vector<ChannelEntry> out;
    for (int ch = 0; ch <= 11; ++ch) {
        const QString text = Model::SensorChannelListText(cfg, ch);
        const QString plain = Model::SensorChannelName(ch);
        QString silver;
        if (text != plain) {
            // The last " (" is searched, so brackets earlier in the text stay in the main part.
            // The silver part includes the leading space and remains contained in text as well.
            const qsizetype at = text.lastIndexOf(QStringLiteral(" ("));
            if (at >= 0)
                silver = text.mid(at);
        }
        out.push_back({text, silver});
    }
    return out;
}

// Only the low eight bits of n are sent, highest first, "64" for a one and "14" for a zero. The
// item after them makes the number of ones even: n = 5 has two ones plus one in the fixed half, so
// a third "64" calls for a fourth.
QString Editor::IrTeachSequence(int n)
{
    QStringList items{QStringLiteral("64"), QStringLiteral("64")};
    QStringList bits{QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("64"),
                     QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14")};
    for (int i = 7; i >= 0; --i)
        bits << ((n >> i) & 1 ? QStringLiteral("64") : QStringLiteral("14"));
    const int ones = int(bits.count(QStringLiteral("64")));
    items << bits << (ones % 2 ? QStringLiteral("64") : QStringLiteral("14")) << QStringLiteral("7D0");
    return items.join(QLatin1Char(','));
}

QString Editor::IrTeachCommand(int n)
{
    // The sequence has 2 + 16 + 1 + 1 = 20 items, the same number as in this text; keep both in
    // step.
    return QStringLiteral("cmd=typ,ir,seq,20,dta,") + Editor::IrTeachSequence(n);
}

QString Editor::Mode433Command(int entry)
{
    return QStringLiteral("mode433=%1&SAVECONF").arg(entry == 0 ? 0 : 1);
}

QString Editor::Mode868Command(int entry)
{
    return QStringLiteral("mode868=%1&SAVECONF").arg(std::clamp(entry, 0, 2));
}
