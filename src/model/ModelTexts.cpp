/*
 * Composes the strings that rows of the scene tree and the actuator tree display, from nodes and a
 * configuration taken by const reference. A scene cell goes from SceneColumnText by column to a
 * file-local helper, which branches on the node's kind; for an actuator command it looks up the
 * actuator, because the protocol decides how command, level and value are read. ActionCommandName
 * supplies the command word and actuatorCommandText adds the numbers to it. SceneHint spells out
 * the bracket codes that the cells abbreviate. Nothing is cached between calls, so a text reflects
 * the data at the moment of the call.
 */
#include "model/ModelTexts.h"

#include "base/HexText.h"
#include "base/Translate.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

// The German literal is itself the key handed to Translate. It is decoded as UTF-8 because many
// words hold umlauts.
QString tr(const char *german)
{
    return Translate(QString::fromUtf8(german));
}

// Decimal numbers are shown with "," as separator.
QString decimal(double v, int decimals)
{
    // QString::number writes a point whatever the system locale is, so this one replacement is
    // enough: 0.25 with two decimals becomes "0,25".
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Pads to two places and does not cut longer numbers: 7 gives "07", 120 stays "120". A minus sign
// counts as a place, so callers pass absolute values.
QString two(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// The leading space belongs to the result, so callers append it without testing: S and E! give "
// [S E!]", an empty list gives nothing.
QString codesBracket(const QStringList &codes)
{
    return codes.isEmpty() ? QString() : QStringLiteral(" [") + codes.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Marker names go through ActuatorDisplayName by way of a throwaway record, so they are shown by
// the same rule as actuator names.
QString withActuatorPlaceholder(const QString &name)
{
    TTreeDataAktor probe;
    probe.Name = name;
    return ActuatorDisplayName(probe);
}

// A map that is passed in has the last word: an index missing from it yields nullptr without a
// search of the registry. It must therefore be rebuilt after actuators are added or removed.
const ActuatorNode *findActuator(const Configuration &cfg, qint32 index, const ActuatorIndexMap *map)
{
    return map ? map->value(index, nullptr) : Model::FindActuatorByIndex(cfg, index);
}

// The protocols for which ActionCommandName shows the actuator's own key labels instead of a fixed
// command table.
bool isCodeProtocol(quint8 p)
{
    return p == ActProto::IR || p == ActProto::Lan || p == ActProto::Rf433 || p == ActProto::Rf868
        || p == ActProto::Homematic || p == ActProto::PcCommand;
}

// Both blind variants count; for these ActionCommandName replaces on/off words by up/down words.
bool isBlind(const TTreeDataAktor &a)
{
    return a.SwitchType == ActSwitch::BlindLR || a.SwitchType == ActSwitch::BlindRL;
}

// Commands count from 1, so command 1 reads names[0]. A null entry marks a number without a name
// and gives an empty text, as do 0 and numbers above count. The count is the sole bound on the
// array and must match its length.
QString pick(const char *const *names, int count, int command)
{
    if (command < 1 || command > count || !names[command - 1])
        return {};
    return tr(names[command - 1]);
}

// The hour field has two uses: below kHourSunset it is a clock hour, from there on it marks
// twilight and the minute field carries a signed correction.
QString timeTriggerText(const TTreeData &d)
{
    QString s;
    if (d.hour >= kHourSunset) {
        s = tr((d.hour & kHourSunrise) ? "Morgendämmerung" : "Abenddämmerung");
        // The sign is written separately because two() would not pad a negative number: a
        // correction of -5 shows as " (-05)". A correction of zero shows nothing.
        const int c = Model::AstroCorrection(d);
        if (c != 0)
            s += (c > 0 ? QStringLiteral(" (+") : QStringLiteral(" (-")) + two(std::abs(c)) + QLatin1Char(')');
    } else {
        s = two(d.hour) + QLatin1Char(':') + two(d.minute);
    }
    s += QStringLiteral(" [") + Model::DayListText(d.dayMask) + QLatin1Char(']');
    // DayListText masks this flag away with the other non-day bits, so it has to be shown here.
    if (d.dayMask & kDayMaskRandom)
        s += QStringLiteral(" RND");
    s += codesBracket(Model::EmailIndicationCodes(d));
    return s;
}

QString climateTriggerText(const Configuration &cfg, const TTreeData &d)
{
    QString s;
    // The two fixed sources are named directly; the numbered channels go through
    // SensorChannelListText, which prefers the name of a zone using the sensor.
    if (d.sensorChannel == kSensorInternal)
        s = tr("Intern");
    else if (d.sensorChannel == kSensorWeather)
        s = tr("Openweathermap");
    else
        s = Model::SensorChannelListText(cfg, d.sensorChannel);
    s += (d.compare & kCompareBelow) ? QStringLiteral(" < ") : QStringLiteral(" > ");
    // Temperatures are stored in tenths of a degree, humidity in whole percent: 215 shows as
    // "21,5°C", 60 as "60%".
    if (d.kind == nkTemperatureTrigger)
        s += decimal(d.threshold / 10.0, 1) + QStringLiteral("°C");
    else
        s += QString::number(d.threshold) + QLatin1Char('%');
    s += codesBracket(Model::EmailIndicationCodes(d));
    return s;
}

// Builds the caption by kind. Kinds that break out of the switch share the marker condition suffix
// at the end; those that return inside it skip that suffix.
QString column0(const Configuration &cfg, const TTreeData &d, const ActuatorIndexMap *map)
{
    QString s;
    switch (d.kind) {
    case nkManual:
        // Returns at once because ManualSceneIndicationCodes already includes M; running on to the
        // end would show the marker condition twice.
        return tr("Szene") + QLatin1Char(' ') + QString::number(d.sceneNumber)
            + codesBracket(Model::ManualSceneIndicationCodes(cfg, d));
    case nkActuatorCommand:
        // A command whose actuator cannot be found still gets a caption, the plain word for
        // actuator.
        if (const ActuatorNode *a = findActuator(cfg, d.target, map))
            s = ActuatorDisplayName(a->data);
        else
            s = tr("Aktor");
        break;
    case nkTimeTrigger:
        s = timeTriggerText(d);
        break;
    case nkTemperatureTrigger:
    case nkHumidityTrigger:
        s = climateTriggerText(cfg, d);
        break;
    case nkShortPause:
        s = tr("Präzise Pause");
        break;
    case nkMarkerCommand:
        // The target counts markers from 0 while the display counts from 1, so target 0 reads
        // "Marker 1".
        s = tr("Marker") + QLatin1Char(' ') + QString::number(d.target + 1);
        // Guards the array access: an out-of-range target still shows its number, just without a
        // name.
        if (d.target >= 0 && d.target < kMarkerCount) {
            const QString &name = cfg.markers[size_t(d.target)].markerName;
            if (!name.isEmpty())
                s += QStringLiteral(" (") + withActuatorPlaceholder(name) + QLatin1Char(')');
        }
        break;
    case nkSenderTrigger:
        s = Model::SenderTypeName(d.senderType) + QStringLiteral(" [") + Model::SenderCodeText(d.senderCode, d.senderType)
            + QLatin1Char(']') + codesBracket(Model::SenderIndicationCodes(d));
        break;
    case nkLongPause:
        s = tr("Langzeit Pause");
        break;
    case nkRepeatScene:
        s = tr("Szene wiederholen nach");
        break;
    default:
        return {}; // unknown kinds show nothing
    }
    // Reached by triggers other than manual scenes and by actions; the code lists appended above
    // for them do not contain M.
    if (d.hasMarkerCondition())
        s += QStringLiteral(" [M]");
    return s;
}

// Starts from the command's name and adds what the protocol stores beside it. The same fields mean
// different things per protocol: value is a timer position for FS20, a yes/no flag for Ikea and
// tenths of a second for Hue. An unknown target gives an empty text.
QString actuatorCommandText(const Configuration &cfg, const TTreeData &d, const ActuatorIndexMap *map)
{
    const ActuatorNode *node = findActuator(cfg, d.target, map);
    if (!node)
        return {};
    const TTreeDataAktor &a = node->data;
    QString s = Model::ActionCommandName(&a, d.command);
    switch (a.Protocol) {
    case ActProto::FS20:
        // The level counts down from full brightness in sixteenths: 0 gives 100%, 8 gives 50%, 15
        // gives 6.25 rounded to 6%.
        if (d.command == 6)
            s += QLatin1Char(' ') + QString::number(qRound((16 - d.level) * 6.25)) + QLatin1Char('%');
        // Position 0 means no timer and is left out, so the "-/-" of Fs20TimerText does not appear
        // here.
        if (d.value >= 1)
            s += QStringLiteral(" (") + Model::Fs20TimerText(d.value) + QLatin1Char(')');
        break;
    case ActProto::IT:
        // Same downward scale as FS20, but dimming is command 7 in this protocol's table.
        if (d.command == 7)
            s += QLatin1Char(' ') + QString::number(qRound((16 - d.level) * 6.25)) + QLatin1Char('%');
        break;
    case ActProto::Ikea:
        // The level counts down in tenths: 0 gives 100%, 3 gives 70%.
        if (d.command == 6)
            s += QLatin1Char(' ') + QString::number(100 - 10 * d.level) + QLatin1Char('%');
        if (d.value >= 1)
            s += QStringLiteral(" (") + tr("Graduell") + QLatin1Char(')');
        break;
    case ActProto::Sonos:
        // Replaces the name instead of extending it, so "Volume ->" becomes for instance "Volume
        // [30%]".
        if (d.command == 5)
            s = tr("Volume [") + QString::number(d.level) + QStringLiteral("%]");
        break;
    // Brightness runs to 254, so 127 shows "50 %". Colour temperature is stored in mired, a
    // million divided by Kelvin, so 250 shows "4000 K". A value of 15 adds " (1,5 s)".
    case ActProto::Hue:
        if (d.command == 5)
            s += QLatin1Char(' ') + QString::number(qRound(d.hueBrightness * 100.0 / 254.0)) + QStringLiteral(" %");
        // A record without a colour temperature shows no Kelvin value instead of dividing by zero.
        if (d.command == 6 && d.hueMired > 0)
            s += QLatin1Char(' ') + QString::number(qRound(1000000.0 / d.hueMired)) + QStringLiteral(" K");
        if (d.value >= 1)
            s += QStringLiteral(" (") + decimal(d.value / 10.0, 1) + QStringLiteral(" s)");
        break;
    default:
        break;
    }
    return s;
}

// Triggers show their free text and leave at once; actions show their command or duration,
// followed by the evening and daytime marks.
QString column1(const Configuration &cfg, const TTreeData &d, const ActuatorIndexMap *map)
{
    if (d.isTrigger())
        return d.text;
    QString s;
    switch (d.kind) {
    case nkActuatorCommand:
        s = actuatorCommandText(cfg, d, map);
        break;
    case nkShortPause:
        // Short pauses are stored in tenths of a second, so 15 reads 1,5 seconds. The long pause
        // and the repeat delay below are whole minutes.
        s = decimal(d.value / 10.0, 1) + QLatin1Char(' ') + tr("Sekunden");
        break;
    case nkMarkerCommand: {
        static const char *const names[] = {"EIN", "AUS", "Toggeln", "Szene abbrechen"};
        // Commands 1 to 4 have a name; anything else leaves the text empty, though the suffixes
        // below may still follow.
        s = pick(names, 4, d.command);
        break;
    }
    case nkLongPause:
    case nkRepeatScene:
        s = QString::number(d.value) + QLatin1Char(' ') + tr("Minuten");
        break;
    default:
        // Returns instead of breaking, so an unknown kind gets no evening or daytime mark either.
        return {};
    }
    if (d.onlyEvening)
        s += QStringLiteral(" [A]");
    if (d.onlyDaytime)
        s += QStringLiteral(" [T]");
    return s;
}

// A blank line separates the entries; an empty list gives an empty string, which means no hint.
QString joinHint(const QStringList &entries)
{
    return entries.join(QStringLiteral("\n\n"));
}

} // namespace

QString Model::SceneColumnText(const Configuration &cfg, const SceneNode &node, int column,
                        const ActuatorIndexMap *byIndex)
{
    // The root carries no scene data to describe, so it is turned away before any helper reads its
    // record.
    if (node.isRoot())
        return {};
    if (column == 0)
        return column0(cfg, node.data, byIndex);
    if (column == 1)
        return column1(cfg, node.data, byIndex);
    return {};
}

// Only actuator commands look at the column: column 0 tells the device and its zone, the others
// explain the time marks. The other kinds handled here give the same hint in every column.
QString Model::SceneHint(const Configuration &cfg, const SceneNode &node, int column,
                  const ActuatorIndexMap *byIndex)
{
    if (node.isRoot())
        return {};
    const TTreeData &d = node.data;
    QStringList e;
    switch (d.kind) {
    case nkActuatorCommand:
        if (column == 0) {
            const ActuatorNode *a = findActuator(cfg, d.target, byIndex);
            if (!a)
                return {};
            QString s = Model::DeviceIdText(a->data);
            // An actuator outside any zone shows its device ID alone.
            if (const ActuatorNode *z = Model::ZoneOf(*a))
                s += QStringLiteral(" - ") + ZoneDisplayName(z->data);
            return s;
        }
        if (d.onlyEvening)
            e << QStringLiteral("[A] ") + tr("nur abends");
        if (d.onlyDaytime)
            e << QStringLiteral("[T] ") + tr("nur tagsüber");
        return joinHint(e);
    case nkMarkerCommand:
        return tr("Marker") + QLatin1Char(' ') + QString::number(d.target + 1);
    case nkManual:
    case nkTimeTrigger:
    case nkTemperatureTrigger:
    case nkSenderTrigger: {
        const bool manual = d.kind == nkManual;
        // The role fields use 0 for "no scene", so a scene numbered 0 would otherwise match every
        // role that is not assigned.
        if (manual && d.sceneNumber > 0) {
            // At most one button role is listed, which fits ToggleSceneRole, where setting one
            // press role on a scene clears the other. The power loss role is tested separately as
            // it may go with either.
            if (cfg.shortPressScene == d.sceneNumber)
                e << QStringLiteral("[S] ") + tr("Taster kurz drücken");
            else if (cfg.longPressScene == d.sceneNumber)
                e << QStringLiteral("[L] ") + tr("Taster lang drücken");
            if (cfg.powerLossScene == d.sceneNumber)
                e << QStringLiteral("[P] ") + tr("Nach Stromausfall");
        }
        if (d.emailFlags & kEmailStandard)
            e << QStringLiteral("[E] ") + tr("E-Mail senden (Standard)");
        if (d.emailFlags & kEmailAlarm)
            e << QStringLiteral("[E!] ") + tr("E-Mail senden (Alarm)");
        if (d.kind == nkSenderTrigger && d.fastRepeat)
            e << QStringLiteral("[N] ") + tr("Schnelle Wiederholung zulassen");
        // These flags are read for manual scenes only, matching ManualSceneIndicationCodes. A here
        // means hidden from Alexa, while on an action row it means evening.
        if (manual && d.hideAlexa)
            e << QStringLiteral("[A] ") + tr("Vor Alexa verbergen");
        if (manual && d.hideWeb)
            e << QStringLiteral("[W] ") + tr("Im Web-Interface verbergen");
        if (manual && d.groupPartner > 0)
            e << QStringLiteral("[G] ") + tr("Im Web-Interface gruppieren");
        if (d.hasMarkerCondition())
            e << QStringLiteral("[M] ") + tr("Marker");
        return joinHint(e);
    }
    default:
        return {};
    }
}

QString Model::DayListText(quint8 dayMask)
{
    // Drops the bits that are not days, so the comparisons below hold whether or not the random
    // flag is set.
    const quint8 days = dayMask & kDayMaskAllDays;
    if (days == kDayMaskAllDays)
        return tr("täglich");
    // Needs an exact match: the weekend plus one more day is listed day by day.
    if (days == kDayMaskWeekend)
        return tr("Wochenende");
    static const char *const names[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    QStringList set;
    // Bit 0 is Monday: mask 0x05 gives "Mo, Mi". With no day set the list, and so the text, is
    // empty.
    for (int i = 0; i < 7; ++i)
        if (days & (1u << i))
            set << tr(names[i]);
    return set.join(QStringLiteral(", "));
}

// Numbers other than 0 and 11 are not checked and simply appear after the word for channel.
QString Model::SensorChannelName(int channel)
{
    if (channel == 0)
        return tr("Intern");
    if (channel == 11)
        return tr("OWM");
    return tr("Kanal") + QLatin1Char(' ') + QString::number(channel);
}

// Triggers and zones number their sensors alike for 1 to 10; only the internal and the weather
// source need translating before the two can be compared.
int Model::ZoneSensorForChannel(int channel)
{
    if (channel == 0)
        return ZoneSensor::Internal;
    if (channel == 11)
        return ZoneSensor::Weather;
    return channel;
}

// Searches the top level of the actuator tree, and the first zone with the matching sensor wins.
// Without one the plain channel name is returned.
QString Model::SensorChannelListText(const Configuration &cfg, int channel)
{
    const QString name = Model::SensorChannelName(channel);
    const int sensor = Model::ZoneSensorForChannel(channel);
    for (const auto &z : cfg.actuators.children()) {
        // The test against None keeps zones that have no sensor from counting as a match.
        if (z->data.isZone() && z->data.SubAddress == sensor && sensor != ZoneSensor::None) {
            QString shortName = name;
            const QString word = tr("Kanal") + QLatin1Char(' ');
            // The prefix is compared in translated form because the name was translated too.
            // Channel 3 in a zone shown as "Bad" thus reads "Bad (3)", while names without the
            // prefix stay whole.
            if (shortName.startsWith(word))
                shortName = shortName.mid(word.size());
            return ZoneDisplayName(z->data) + QStringLiteral(" (") + shortName + QLatin1Char(')');
        }
    }
    return name;
}

// Types 16 and 21 share one name, so a type cannot be recovered from its name.
QString Model::SenderTypeName(qint32 t)
{
    switch (t) {
    case 3: return tr("FS20");
    case 4: return tr("Trust");
    case 15: return tr("GIRA");
    case 16:
    case 21: return tr("Rauchmelder");
    case 18: return tr("Romotec");
    case 22: return tr("Olympia Protect");
    case 24: return tr("Somfy");
    case 25: return tr("Homematic");
    case 26: return tr("Kerui");
    case 30: return tr("Grothe");
    default: return {};
    }
}

QString Model::SenderCodeText(qint64 code, qint32 senderType)
{
    if (senderType == 3) {
        // FS20 digits take two bits each, so the 16 digits cover exactly the low 32 bits; higher
        // bits are dropped.
        const quint32 c = quint32(quint64(code));
        const QString d = Fs20Digits(c, 16);
        return d.left(8) + QLatin1Char('-') + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 4);
    }
    return Base::HexMinText(code);
}

// Accepts the forms that SenderCodeText writes and, for FS20, a shorter one with 12 digits. Text
// that does not fit gives 0.
qint64 Model::SenderCodeFromText(const QString &text, qint32 senderType)
{
    if (senderType == 3) {
        QString digits;
        // 13 characters are 8 digits, a dash and 4 digits, making 24 bits; 18 characters are the
        // 8-4-4 form, making 32 bits. Spaces are not trimmed here, so they spoil the length and
        // the result is 0.
        if (text.size() == 13 && text.at(8) == QLatin1Char('-'))
            digits = text.left(8) + text.mid(9);
        else if (text.size() == 18 && text.at(8) == QLatin1Char('-') && text.at(13) == QLatin1Char('-'))
            digits = text.left(8) + text.mid(9, 4) + text.mid(14);
        else
            return 0;
        quint64 v = 0;
        for (QChar ch : digits) {
            if (ch < QLatin1Char('1') || ch > QLatin1Char('4'))
                return 0;
            // Digits 1 to 4 become the bit pairs 0 to 3, the first digit ending up highest: the
            // digits 1234 add 0, 1, 2 and 3, which makes 27.
            v = (v << 2) | quint64(ch.unicode() - u'1');
        }
        return qint64(v);
    }
    const QString t = text.trimmed();
    // 16 hex digits fill 64 bits, so longer input is refused before parsing.
    if (t.isEmpty() || t.size() > 16)
        return 0;
    bool ok = false;
    // Parsed as unsigned so that codes with the top bit set are accepted; a signed parse would
    // reject them as too large.
    const quint64 v = t.toULongLong(&ok, 16);
    return ok ? qint64(v) : 0;
}

// Turns a list position into a byte with an exponent in the high half and a factor in the low
// half. Positions 1 to 15 use exponent 0; from 16 on each exponent takes eight positions. Position
// 16 gives 0x18 and position 111 gives 0xCF.
quint8 Model::Fs20TimerByte(int p)
{
    if (p <= 0 || p >= kFs20TimerPositions)
        return 0;
    if (p <= 15)
        return quint8(p);
    const int i = p - 16;         // 0..95
    const int e = 1 + i / 8;      // 1..12
    // Factors below 8 are skipped because they would repeat shorter durations: exponent 1 with
    // factor 4 lasts 2 s, just like exponent 0 with factor 8. This keeps the list rising without
    // duplicates.
    const int k = 8 + i % 8;      // 8..15
    return quint8(e * 16 + k);
}

double Model::Fs20TimerSeconds(quint8 b)
{
    const int e = b >> 4;
    const int k = b & 0xF;
    // Two to the exponent, times the factor, times a quarter second: 0x18 gives 2 * 8 * 0.25 = 4
    // s, 0xCF gives 4096 * 15 * 0.25 = 15360 s.
    return std::ldexp(1.0, e) * k * 0.25;
}

QString Model::Fs20TimerText(int position)
{
    const quint8 b = Model::Fs20TimerByte(position);
    // Byte 0 covers both position 0 and positions outside the table.
    if (b == 0)
        return QStringLiteral("-/-");
    const double s = Model::Fs20TimerSeconds(b);
    if (s < 60)
        return decimal(s, 2) + QStringLiteral(" s");
    // Nothing is lost by the cast: 60 s is first reached with exponent 4, where the quarter
    // seconds already add up to whole ones. Position 47 gives 0x4F, 60 s, shown as "0:01:00".
    const int total = int(s);
    return QString::number(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':')
        + two(total % 60);
}

// Command numbers are private to each protocol, and an entry's place in its table is the number.
// Inserting or removing an entry would rename the commands behind it in existing scenes.
QString Model::ActionCommandName(const TTreeDataAktor *actuator, quint8 command)
{
    if (!actuator)
        return {};
    const TTreeDataAktor &a = *actuator;
    const bool blind = isBlind(a);
    // These protocols have two keys: command 0 is the first, anything else the second. A key
    // without a label reads "Senden".
    if (isCodeProtocol(a.Protocol)) {
        const QString label = command != 0 ? a.Button2 : a.Button1;
        return label.isEmpty() ? tr("Senden") : label;
    }
    switch (a.Protocol) {
    case ActProto::FS20: {
        static const char *const n[] = {"EIN", "AUS", "Toggeln", "Heller", "Dunkler", "Dimmen", "Auswählen"};
        // Only the first two commands change their words for blinds; the rest use the common
        // table. The temporary array lives until the end of the statement, long enough for pick to
        // read it.
        if (blind && command <= 2)
            return pick(std::array<const char *, 2>{"Rauf", "Runter"}.data(), 2, command);
        return pick(n, 7, command);
    }
    case ActProto::IT: {
        // The null entries hold places 4 and 5, so that selecting stays command 6 and dimming
        // command 7.
        static const char *const n[] = {"EIN", "AUS", "Toggeln", nullptr, nullptr, "Auswählen", "Dimmen", "Heller", "Dunkler"};
        if (blind && command <= 2)
            return pick(std::array<const char *, 2>{"Rauf", "Runter"}.data(), 2, command);
        if (a.SwitchType == ActSwitch::Dimmer && command == 1)
            return tr("EIN (Dimmen)");
        return pick(n, 9, command);
    }
    case ActProto::Ikea: {
        static const char *const n[] = {"Einschalten", "Ausschalten", "Toggeln", "Heller", "Dunkler", "Dimmen auf ->", "Auswählen"};
        return pick(n, 7, command);
    }
    case ActProto::Uniroll:
    case ActProto::Siro: {
        static const char *const n[] = {"Rauf", "Stopp", "Runter", "Auswählen"};
        return pick(n, 4, command);
    }
    case ActProto::Sonos: {
        static const char *const n[] = {"Play", "Stop", "Lauter", "Leiser", "Volume ->", "Skip +", "Skip -"};
        return pick(n, 7, command);
    }
    case ActProto::Gira: {
        static const char *const n[] = {"EIN", "AUS", "Toggeln", "Heller", "Dunkler", "Szene 1", "Szene 2",
                                        "Szene 3", "Szene 4", "Szene 5", "Master EIN", "Master AUS", "Auswählen"};
        int c = command;
        if (c == 21 || c == 22)
            c -= 17; // stored forms of "Heller"/"Dunkler"
        // Tested after the stored forms 21 and 22 are mapped to 4 and 5, so on a blind they read
        // as the two turning commands.
        if (blind) {
            static const char *const b[] = {"Rauf", "Runter", nullptr, "Wenden L", "Wenden R"};
            // Command 3 and those above 5 drop through to the common table, so a blind can still
            // show toggling or a scene.
            if (c == 1 || c == 2 || c == 4 || c == 5)
                return pick(b, 5, c);
        }
        return pick(n, 13, c);
    }
    case ActProto::Romotec: {
        static const char *const n[] = {"Rauf", "Stopp", "Runter", "Auswählen", "Rauf (Langbefehl)",
                                        "Runter (Langbefehl)", "Mittelposition", "P2 Taste"};
        return pick(n, 8, command);
    }
    case ActProto::OlympiaSiren: {
        static const char *const n[] = {"EIN", "AUS"};
        return pick(n, 2, command);
    }
    case ActProto::OlympiaRemote: {
        // The named commands start at 3; the null entries keep 1 and 2 empty.
        static const char *const n[] = {nullptr, nullptr, "Alarm-Modus", "Unscharf-Modus", "Zuhause Modus", "SOS"};
        return pick(n, 6, command);
    }
    case ActProto::Somfy: {
        static const char *const n[] = {"EIN", "AUS", "Toggeln", "My", "Auswählen", "PROG", "Rauf + Runter",
                                        "My + Rauf", "My + Runter", "Sonne Ein", "Sonne Aus", "My lange"};
        if (blind && command <= 2)
            return pick(std::array<const char *, 2>{"Rauf", "Runter"}.data(), 2, command);
        return pick(n, 12, command);
    }
    case ActProto::AlexaBell:
        return command == 1 ? tr("Benachrichtigung senden") : QString();
    case ActProto::Hue: {
        // actuatorCommandText adds the brightness to command 5 and the Kelvin value to command 6,
        // so these places must agree with it.
        static const char *const n[] = {"EIN", "AUS", "Heller", "Dunkler", "Dimmen", "Temperatur", "Farbe",
                                        "Colorloop Ein", "Colorloop Aus"};
        return pick(n, 9, command);
    }
    default:
        return {};
    }
}

QString Model::ActuatorColumnText(const Configuration &cfg, const ActuatorNode &node, int column,
                           bool showIndex, const QStringList &extenderNames)
{
    if (node.isRoot())
        return {};
    const TTreeDataAktor &a = node.data;
    switch (column) {
    case 0: {
        QString s;
        if (a.HideWeb)
            s += QStringLiteral("[W] ");
        if (a.HideAlexa)
            s += QStringLiteral("[A] ");
        s += Model::NodeDisplayName(a);
        if (showIndex && !a.Editing)
            s += QStringLiteral(" [") + QString::number(a.Index) + QLatin1Char(']');
        return s;
    }
    case 1:
        return Model::DeviceIdText(a);
    case 2: {
        QString s = Model::ActuatorTypeText(a);
        // Repeats are shown from 2 up, as in " (3 x)", and only for the three protocols tested
        // here. Zones are excluded because their protocol field does not describe a device.
        if ((a.Protocol == ActProto::IR || a.Protocol == ActProto::Rf433 || a.Protocol == ActProto::Rf868)
            && a.Repeats >= 2 && !a.isZone())
            s += QStringLiteral(" (") + QString::number(a.Repeats) + QStringLiteral(" x)");
        return s;
    }
    case 3:
        if (a.isZone()) {
            // In a zone SubAddress holds the sensor in use, 1 to 10 being the numbered channels; a
            // value that matches no sensor leaves the cell empty.
            if (a.SubAddress >= 1 && a.SubAddress <= 10)
                return tr("Kanal") + QLatin1Char(' ') + QString::number(a.SubAddress);
            if (a.SubAddress == ZoneSensor::Internal)
                return tr("Intern");
            if (a.SubAddress == ZoneSensor::Weather)
                return tr("Openweathermap");
            return {};
        }
        // Extenders count from 1 and the list from 0. The test also covers callers that pass no
        // names: the cell is then empty.
        if (a.Extender >= 1 && a.Extender <= extenderNames.size())
            return extenderNames.at(a.Extender - 1);
        return {};
    case 4:
        // An actuator's marker counts from 1, unlike the target of a marker command, which counts
        // from 0; hence the minus one for the array and none for the display.
        if (a.Marker >= 1 && a.Marker <= kMarkerCount) {
            QString s = QString::number(a.Marker);
            const QString &name = cfg.markers[size_t(a.Marker - 1)].markerName;
            if (!name.isEmpty())
                s += QStringLiteral(" (") + withActuatorPlaceholder(name) + QLatin1Char(')');
            return s;
        }
        return {};
    case 5:
        return a.Note;
    case 6:
    case 7:
        if (a.isZone())
            return {};
        // LAN actuators keep URLs for their two keys, the protocols below keep codes; column 6 is
        // the first key and column 7 the second.
        if (a.Protocol == ActProto::Lan)
            return column == 6 ? a.Url1 : a.Url2;
        if (a.Protocol == ActProto::IR || a.Protocol == ActProto::Rf433 || a.Protocol == ActProto::Rf868
            || a.Protocol == ActProto::Homematic || a.Protocol == ActProto::PcCommand)
            return column == 6 ? a.Code1 : a.Code2;
        return {};
    default:
        return {};
    }
}

// The LAN and address switch hints replace the general one for their cells. Every other cell,
// zones included, explains the hiding marks of column 0.
QString Model::ActuatorHint(const ActuatorNode &node, int column)
{
    if (node.isRoot())
        return {};
    const TTreeDataAktor &a = node.data;
    if (!a.isZone() && a.Protocol == ActProto::Lan && (column == 6 || column == 7))
        return column == 6 ? a.Url1 + QStringLiteral(" [") + a.Data1 + QLatin1Char(']')
                           : a.Url2 + QStringLiteral(" [") + a.Data2 + QLatin1Char(']');
    if (!a.isZone() && column == 1 && a.Protocol == ActProto::IT
        && Model::ItDeviceIdForm(a.DeviceId) == ItForm::AddressSwitches)
        return QStringLiteral("[M] ") + tr("Aktor besitzt Schalter zum Einstellen der Adresse");
    QStringList lines;
    if (a.HideWeb)
        lines << QStringLiteral("[W] ") + tr("Im Web-Interface verbergen");
    if (a.HideAlexa)
        lines << QStringLiteral("[A] ") + tr("Vor Alexa verbergen");
    return lines.join(QLatin1Char('\n'));
}
