// '+' chains build their text in one allocation (a page holds tens of thousands of them).
#define QT_USE_QSTRINGBUILDER
#include "generate/ScenesInc.h"

#include <QHash>

#include <algorithm>
#include <optional>

#include "actuators/CommandEncoding.h"
#include "actuators/MakeTable.h"
#include "generate/CodesInc.h"
#include "generate/CommandSets.h"
#include "generate/DeviceSettings.h"
#include "generate/TextEscape.h"
#include "base/UrlEncoding.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

namespace {

// The 64-bit parameter takes int and quint32 values alike without a change of sign.
QString num(qint64 v) { return QString::number(v); }
// Pads to at least two digits: 7 gives "07", while a longer number is left uncut.
QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// The trigger's marker condition: ",mks,...,mkm,...,mko,0|1" (empty without condition).
QString markerPart(const TTreeData &d)
{
    // The text starts with a comma and has none at its end, so triggerLine can append it
    // unconditionally; actionPrefix writes the same fields with the comma at the end instead.
    if (!d.hasMarkerCondition())
        return {};
    return QStringLiteral(",mks,") + Generate::MarkerSetText(d.markerSelectLow, d.markerSelectHigh) + QStringLiteral(",mkm,")
        + Generate::MarkerSetText(d.markerValueLow, d.markerValueHigh) + QStringLiteral(",mko,")
        + (d.markerOr ? QLatin1Char('1') : QLatin1Char('0'));
}

// Empty when no flag is set. The text is cut to 64 UTF-16 units before it is encoded, so the limit
// counts the text and not its escapes, and no escape is cut in half.
QString emailPart(const TTreeData &d)
{
    if (d.emailFlags == 0)
        return {};
    return QStringLiteral(",eml,") + num(d.emailFlags) + QStringLiteral(",sub,") + PercentEncode(d.text.left(64));
}

// Builds one trigger line without its line end. The marker and e-mail parts are empty when unused
// and bring their own leading comma, so each case appends them without a test; the e-mail part
// comes last in each. A kind without a case gives an empty text, to which GenerateScenesInc still
// adds the line end.
QString triggerLine(const Configuration &cfg, const TTreeData &d)
{
    const QString M = markerPart(d);
    const QString E = emailPart(d);
    switch (d.kind) {
    case nkManual: {
        QString s = QStringLiteral("scn,man,") + num(d.sceneNumber) + M;
        // A scene set for both the short and the long press is marked only "bts", because the long
        // press is tested second. The power-loss mark is independent of both: scene 5 as
        // short-press and power-loss scene gives "scn,man,5,man,bts,man,pwr".
        if (d.sceneNumber == cfg.shortPressScene)
            s += QStringLiteral(",man,bts");
        else if (d.sceneNumber == cfg.longPressScene)
            s += QStringLiteral(",man,btl");
        if (d.sceneNumber == cfg.powerLossScene)
            s += QStringLiteral(",man,pwr");
        return s + E;
    }
    case nkTimeTrigger: {
        const QString day = QStringLiteral(",day,") + num(d.dayMask);
        // The two top bits of the hour turn the time into an offset from "snr" or "sns"; 0x80 wins
        // if both are set. The minute then holds a sign in bit 7 and the amount in the low seven
        // bits: hour 0x80 with minute 0x9E gives "snr,cor,-30".
        if (d.hour & 0xC0) {
            const QString which = (d.hour & 0x80) ? QStringLiteral("snr") : QStringLiteral("sns");
            const QString sign = (d.minute & 0x80) ? QStringLiteral("-") : QStringLiteral("+");
            return QStringLiteral("scn,tim,trg,") + which + QStringLiteral(",cor,") + sign + num(d.minute & 0x7F) + day
                + M + E;
        }
        // Without those bits hour and minute are a plain clock time: 7 and 5 give "07:05".
        return QStringLiteral("scn,tim,trg,") + two(d.hour) + QLatin1Char(':') + two(d.minute) + day + M + E;
    }
    case nkTemperatureTrigger:
    case nkHumidityTrigger:
        // Both sensor kinds share one layout and differ only in the prefix. Only bit 0 of the
        // comparison decides the direction; other bits are ignored.
        return (d.kind == nkTemperatureTrigger ? QStringLiteral("scn,tmp,lvl,") : QStringLiteral("scn,hum,lvl,"))
            + num(d.threshold) + QStringLiteral(",ch,") + num(d.sensorChannel) + M
            + ((d.compare & 1) ? QStringLiteral(",dir,rs") : QStringLiteral(",dir,fl")) + E;
    case nkSenderTrigger: {
        const QString prefix = Generate::SenderTriggerPrefix(d.senderType);
        // Types without a prefix get neither the prefix nor the code.
        const QString code = prefix.isEmpty() ? QString() : prefix + Generate::MinimalHex(d.senderCode);
        return code + M + (d.fastRepeat ? QStringLiteral(",nop") : QString()) + E;
    }
    default:
        return {};
    }
}

// The fields in front of an action's body. The result ends with a comma in every case, so the body
// follows directly, and the "tf" field is present even without a restriction. If both time flags
// are set, onlyEvening wins. An action with neither condition starts with "tf,a,".
QString actionPrefix(const TTreeData &d)
{
    QString s;
    if (d.hasMarkerCondition())
        s = QStringLiteral("mks,") + Generate::MarkerSetText(d.markerSelectLow, d.markerSelectHigh) + QStringLiteral(",mkm,")
            + Generate::MarkerSetText(d.markerValueLow, d.markerValueHigh) + QStringLiteral(",mko,")
            + (d.markerOr ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(',');
    if (d.onlyEvening)
        s += QStringLiteral("tf,s,");
    else if (d.onlyDaytime)
        s += QStringLiteral("tf,r,");
    else
        s += QStringLiteral("tf,a,");
    return s;
}

// Body composed here for the radio protocols; `handled` false for the slot-based ones.
QString composedBody(const TTreeData &d, const TTreeDataAktor &a, const DeviceSettings &settings, bool &handled)
{
    // Set first, so that each protocol case can return directly; only the default case takes it
    // back. A command number without a case leaves v empty but still counts as handled, so
    // actuatorBody does not go on to look for a slot.
    handled = true;
    // Binds the actuator's marker, so the cases pass only the value for the suffix. That value is
    // not always the digit sent: look at each case before changing one of the two.
    auto S = [&](int v) { return Actuators::MarkerSuffix(a.Marker, v); };
    const QString did = HexMin(a.DeviceId);
    const quint8 c = d.command;
    QString v;
    switch (a.Protocol) {
    case ActProto::IT: {
        // For a BlindRL switch the digits of commands 1 and 2 are swapped, but the suffix stays
        // with the command: command 1 sends "0" with S(1). FS20 below differs, there the suffix
        // follows the digit.
        const bool rl = a.SwitchType == ActSwitch::BlindRL;
        switch (c) {
        case 1: v = (rl ? QStringLiteral("0") : QStringLiteral("1")) + S(1); break;
        case 2: v = (rl ? QStringLiteral("1") : QStringLiteral("0")) + S(0); break;
        case 3: v = QStringLiteral("2") + S(2); break;
        case 6: v = QStringLiteral("20"); break;
        // The level is sent counted down from 16, so a higher level gives a smaller number: level
        // 4 is sent as "5,lvl,12".
        case 7: v = QStringLiteral("5,lvl,") + num(16 - int(d.level)) + S(1); break;
        case 8: v = QStringLiteral("3") + S(1); break;
        case 9: v = QStringLiteral("4") + S(1); break;
        default: break;
        }
        return QStringLiteral("typ,it,did,") + did + QStringLiteral(",aid,") + num(a.Index) + QStringLiteral(",acmd,") + v
            + QStringLiteral(",seq,") + (a.ExtraLong ? QStringLiteral("21") : QStringLiteral("6"));
    }
    case ActProto::FS20: {
        // Here digit and suffix are swapped together: command 1 of a BlindRL switch sends "0" with
        // S(0). The command numbers are also not those of IT: the level is command 6 here and 7
        // there, so the cases cannot be shared.
        const bool rl = a.SwitchType == ActSwitch::BlindRL;
        switch (c) {
        case 1: v = rl ? QStringLiteral("0") + S(0) : QStringLiteral("1") + S(1); break;
        case 2: v = rl ? QStringLiteral("1") + S(1) : QStringLiteral("0") + S(0); break;
        case 3: v = QStringLiteral("2") + S(2); break;
        case 4: v = QStringLiteral("3") + S(1); break;
        case 5: v = QStringLiteral("4") + S(1); break;
        case 6: v = QStringLiteral("5,lvl,") + num(16 - int(d.level)) + S(1); break;
        case 7: v = QStringLiteral("20"); break;
        default: break;
        }
        return QStringLiteral("typ,fs,did,") + did + QStringLiteral(",acmd,") + v + QStringLiteral(",del,")
            + num(Model::Fs20TimerByte(d.value)) + QStringLiteral(",seq,") + (a.ExtraLong ? QStringLiteral("18") : QStringLiteral("3"));
    }
    case ActProto::Ikea:
        switch (c) {
        case 1: v = QStringLiteral("1"); break;
        case 2: v = QStringLiteral("0"); break;
        case 3: v = QStringLiteral("2"); break;
        case 4: v = QStringLiteral("3"); break;
        case 5: v = QStringLiteral("4"); break;
        // The scale counts down from 10 here, not 16: level 3 is sent as 7. No command of this
        // protocol adds a marker suffix.
        case 6: v = QStringLiteral("5,lvl,") + num(10 - int(d.level)); break;
        case 7: v = QStringLiteral("20"); break;
        default: break;
        }
        return QStringLiteral("typ,kop,hc,") + num(a.Address) + QStringLiteral(",ch,") + num(a.SubAddress)
            + QStringLiteral(",acmd,") + v + (d.value == 1 ? QStringLiteral(",smo,1") : QStringLiteral(",smo,0"))
            + QStringLiteral(",seq,2");
    case ActProto::Uniroll:
        switch (c) {
        case 1: v = QStringLiteral("0") + S(1); break;
        case 2: v = QStringLiteral("1"); break;
        case 3: v = QStringLiteral("2") + S(0); break;
        case 4: v = QStringLiteral("20"); break;
        default: break;
        }
        return QStringLiteral("typ,uni,ch,") + num(a.Address) + QStringLiteral(",acmd,") + v + QStringLiteral(",seq,")
            + (a.ExtraLong ? QStringLiteral("18") : QStringLiteral("6"));
    case ActProto::Romotec:
        switch (c) {
        case 1: v = QStringLiteral("0") + S(1); break;
        case 2: v = QStringLiteral("1"); break;
        case 3: v = QStringLiteral("2") + S(0); break;
        case 4: v = QStringLiteral("20"); break;
        case 5: v = QStringLiteral("5") + S(1); break;
        case 6: v = QStringLiteral("6") + S(0); break;
        case 7: v = QStringLiteral("7"); break;
        case 8: v = QStringLiteral("8"); break;
        default: break;
        }
        return QStringLiteral("typ,rom,did,") + did + QStringLiteral(",acmd,") + v + QStringLiteral(",seq,")
            + (a.ExtraLong ? QStringLiteral("16") : QStringLiteral("4"));
    case ActProto::Siro:
        // The stored codes themselves are sent in the "did" field and there is no "acmd" field.
        // Command 2 takes Code3 and command 3 takes Code2, so the order of the codes is not that
        // of the commands.
        switch (c) {
        case 1: v = a.Code1 + S(1); break;
        case 2: v = a.Code3; break;
        case 3: v = a.Code2 + S(0); break;
        case 4: v = QStringLiteral("20"); break;
        default: break;
        }
        return QStringLiteral("typ,sir,did,") + v + QStringLiteral(",seq,8");
    case ActProto::Somfy:
        switch (c) {
        case 1: v = QStringLiteral("1") + S(1); break;
        case 2: v = QStringLiteral("0") + S(0); break;
        case 3: v = QStringLiteral("2") + S(2); break;
        case 4: v = QStringLiteral("3"); break;
        case 5: v = QStringLiteral("20"); break;
        default: break;
        }
        return QStringLiteral("typ,som,did,") + did + QStringLiteral(",aid,") + num(a.Index) + QStringLiteral(",acmd,") + v
            + QStringLiteral(",seq,3");
    case ActProto::OlympiaSiren:
        switch (c) {
        case 1: v = QStringLiteral("1") + S(1); break;
        case 2: v = QStringLiteral("0") + S(0); break;
        default: break;
        }
        // The id comes from the device settings, not from the actuator as in the remote's case
        // below.
        return QStringLiteral("typ,ol,did,") + HexMin(settings.olympiaId) + QStringLiteral(",acmd,") + v;
    case ActProto::OlympiaRemote:
        // The commands start at 3 here; a smaller number leaves "acmd" empty.
        switch (c) {
        case 3: v = QStringLiteral("3") + S(1); break;
        case 4: v = QStringLiteral("2") + S(0); break;
        case 5: v = QStringLiteral("4") + S(0); break;
        case 6: v = QStringLiteral("5") + S(0); break;
        default: break;
        }
        return QStringLiteral("typ,ol,did,") + did + QStringLiteral(",acmd,") + v;
    default:
        // Tells actuatorBody to take the text from a command slot instead.
        handled = false;
        return {};
    }
}

// The command slot an action uses for the slot-based protocols; -1 for none. `decode`
// tells whether its escapes are decoded.
int slotForAction(const TTreeData &d, const TTreeDataAktor &a, bool &decode)
{
    decode = false;
    const int c = d.command;
    // Tested before the switch, so the make table decides for every protocol it marks this way.
    // The commands count from 0 here: 0 is On and any other number is Off, whereas the protocols
    // in the switch start at 1.
    if (Actuators::MakeRowOf(a.Protocol).storedCommands) {
        decode = true;
        return c == 0 ? Slot::On : Slot::Off;
    }
    switch (a.Protocol) {
    case ActProto::AlexaBell:
        return Slot::On;
    case ActProto::Sonos:
        switch (c) {
        case 1: return Slot::Play;
        case 2: return Slot::Stop;
        case 3: return Slot::Louder;
        case 4: return Slot::Quieter;
        // Relies on the level slots following one another from Level0: level 30 gives Level0 + 30.
        // The test keeps a level above 100 from reaching a slot that belongs to something else.
        case 5: return d.level <= 100 ? Slot::Level0 + d.level : -1;
        case 6: return Slot::SkipNext;
        case 7: return Slot::SkipPrev;
        default: return -1;
        }
    case ActProto::Gira:
        switch (c) {
        case 1: return Slot::On;
        case 2: return Slot::Off;
        case 3: return Slot::Toggle;
        // Two command numbers share a slot here and in the next line.
        case 4: case 21: return Slot::Brighter;
        case 5: case 22: return Slot::Darker;
        // Commands 6 to 12 map to seven slots in a row from Scene1, so command 8 gives Scene1 + 2.
        // The Slot values must stay consecutive.
        case 6: case 7: case 8: case 9: case 10: case 11: case 12: return Slot::Scene1 + (c - 6);
        case 13: return Slot::Select;
        default: return -1;
        }
    case ActProto::Hue:
        decode = true;
        switch (c) {
        case 1: return Slot::On;
        case 2: return Slot::Off;
        case 3: return Slot::Brighter;
        case 4: return Slot::Darker;
        case 5: return Slot::Dim;
        case 6: return Slot::ColorTemp;
        case 7: return Slot::Color;
        default: return -1;
        }
    default:
        return -1;
    }
}

// Builds an action's body in two ways: composedBody writes it from the action's fields, and for
// the protocols it declines, slotForAction names the slot whose text is used. Either way the
// extender route goes in front when the make table asks for it and the context knows one.
QString actuatorBody(const TTreeData &d, const TTreeDataAktor &a, const DeviceSettings &settings,
                     const EncoderContext &ctx, CommandSets &sets)
{
    QString X;
    if (Actuators::MakeRowOf(a.Protocol).sceneExtenderPrefix) {
        const QString ip = ctx.extenderRoute(a.Extender);
        if (!ip.isEmpty())
            X = QStringLiteral("ext,") + ip + QLatin1Char(',');
    }
    bool handled = false;
    const QString composed = composedBody(d, a, settings, handled);
    if (handled)
        return X + composed;

    bool decode = false;
    const int slot = slotForAction(d, a, decode);
    QString text;
    // Without a slot the text stays empty and the body is at most the extender prefix.
    if (slot >= 0) {
        // Hue commands depend on the action's own brightness, colour and transition time, so they
        // are encoded anew for each action. The command set is looked up by the actuator alone and
        // cannot carry these values.
        if (a.Protocol == ActProto::Hue) {
            CommandParams p;
            p.transitionTime = d.value;
            p.brightness = d.hueBrightness;
            p.color = d.hueColor;
            p.colorTemp = d.hueMired;
            text = Actuators::EncodeActuatorSlot(a, p, ctx, slot);
        } else {
            text = sets.of(a).at(slot);
        }
    }
    // The slot may carry the extender prefix already: never write it twice.
    if (!X.isEmpty() && text.startsWith(X))
        X.clear();
    // Decoding comes after the prefix comparison, so the prefix is compared with the slot's text
    // as stored, and X itself is never decoded.
    return X + (decode ? Generate::PercentDecodeSlot(text) : text);
}

// Returns -1 for anything but an ASCII hex digit; PercentDecodeSlot uses this to tell an escape
// from a plain percent sign.
int hexValue(QChar ch)
{
    const ushort u = ch.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

} // namespace

// No leading zeros: 10 gives "A" and 0 gives "0". A negative value is written as its 64-bit two's
// complement, so -1 gives sixteen "F".
QString Generate::MinimalHex(qint64 value)
{
    return QString::number(quint64(value), 16).toUpper();
}

QString Generate::MarkerSetText(quint32 low, quint32 high)
{
    // The two halves form one 64-bit number. The low half needs its full eight digits once a high
    // half precedes it: high 1 and low 0x2A give "10000002A", where unpadded text would read
    // "12A". With high 0 the result is just "2A".
    if (high != 0)
        return Generate::MinimalHex(high) + QString::number(low, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return Generate::MinimalHex(low);
}

// Collects everything as UTF-8 bytes and converts once at the end, because one character may be
// spread over several escapes: "%C3%BC" gives the bytes C3 BC and only together "ü". "%u00FC"
// gives the same two bytes. An incomplete or invalid escape stays in the text as written.
QString Generate::PercentDecodeSlot(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype n = text.size();
    // ASCII is appended as a single byte, which is its UTF-8 form, and so avoids a temporary array
    // per character.
    auto appendUtf8 = [&bytes](const QChar *p, qsizetype len) {
        if (len == 1 && p->unicode() < 0x80)
            bytes += char(p->unicode());
        else
            bytes += QStringView(p, len).toUtf8();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('%')) {
            // The long form needs four digits after the "u", hence the look at i + 5. If one is
            // not hexadecimal, the short form below fails on the "u" as well and the percent sign
            // is copied.
            if (i + 5 < n && (text.at(i + 1) == QLatin1Char('u') || text.at(i + 1) == QLatin1Char('U'))) {
                const int h1 = hexValue(text.at(i + 2)), h2 = hexValue(text.at(i + 3)), h3 = hexValue(text.at(i + 4)),
                          h4 = hexValue(text.at(i + 5));
                if (h1 >= 0 && h2 >= 0 && h3 >= 0 && h4 >= 0) {
                    const QChar u(ushort((h1 << 12) | (h2 << 8) | (h3 << 4) | h4));
                    appendUtf8(&u, 1);
                    // Skips five characters; the loop's own step passes the sixth.
                    i += 5;
                    continue;
                }
            }
            if (i + 2 < n) {
                const int h1 = hexValue(text.at(i + 1)), h2 = hexValue(text.at(i + 2));
                if (h1 >= 0 && h2 >= 0) {
                    // The byte is not looked at again, so decoding happens once: "%2541" gives
                    // "%41", not "A".
                    bytes += char((h1 << 4) | h2);
                    i += 2;
                    continue;
                }
            }
        }
        // Both halves of a surrogate pair must be converted together, since a single half has no
        // valid UTF-8 form.
        if (ch.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            appendUtf8(text.constData() + i, 2);
            ++i;
            continue;
        }
        appendUtf8(&ch, 1);
    }
    return QString::fromUtf8(bytes);
}

// Writes one block per active trigger: its line, a line per action and an empty line. The
// children's order is kept throughout.
QByteArray Generate::GenerateScenesInc(const Configuration &cfg, const DeviceSettings &settings, CommandSets *given)
{
    // Holds the command sets when the caller gives none; it must live as long as the reference
    // below, which then points into it.
    std::optional<CommandSets> own;
    CommandSets &sets = given ? *given : own.emplace(Generate::ToEncoderContext(settings));
    // Taken from the sets in use, so the slot texts and the extender prefixes rest on the same
    // context. A caller who passes its own sets must have made them from matching settings,
    // because the settings given here still supply values to composedBody.
    const EncoderContext &ctx = sets.context();
    const QHash<qint32, ActuatorNode *> byIndex = Model::ActuatorsByIndex(cfg.actuators);
    // The file's bytes as the lines are made; about a line's length per node, so that the
    // text is not copied as it grows.
    QByteArray out;
    out.reserve(qsizetype(cfg.scenes.totalCount()) * 64);
    for (const auto &trigger : cfg.scenes.children()) {
        const TTreeData &t = trigger->data;
        // An inactive trigger is left out together with its actions, without an empty line in its
        // place.
        if (!t.active)
            continue;
        Generate::AppendCp1252(out, triggerLine(cfg, t));
        out.append("\r\n");
        for (const auto &action : trigger->children()) {
            const TTreeData &d = action->data;
            QString body;
            switch (d.kind) {
            case nkMarkerCommand:
                body = QStringLiteral("typ,mka,did,") + num(d.target) + QStringLiteral(",acmd,") + num(d.command);
                break;
            case nkShortPause:
                // Widened before the multiplication so that a large value cannot overflow 32 bits;
                // a value of 25 is written as 250.
                body = QStringLiteral("typ,pse,du,") + num(qint64(d.value) * 10);
                break;
            case nkLongPause:
                body = QStringLiteral("typ,psl,du,") + num(d.value);
                break;
            case nkRepeatScene:
                body = QStringLiteral("typ,rpt,du,") + num(d.value);
                break;
            case nkActuatorCommand: {
                const ActuatorNode *node = byIndex.value(d.target, nullptr);
                // The continue leaves the switch and goes on with the next action, so not even the
                // prefix is written.
                if (!node)
                    continue; // actuator no longer registered: no line
                body = actuatorBody(d, node->data, settings, ctx, sets);
                break;
            }
            default:
                break;
            }
            // A line break inside a stored code or payload (a LAN request's data, a learned
            // code from an imported zone file) would split the action and let the rest read
            // as further program lines: an action line never carries one.
            const qsizetype from = out.size();
            // From here on the bytes belong to this action alone; the start was noted so that the
            // clean-up below does not touch the line ends of earlier lines.
            Generate::AppendCp1252(out, actionPrefix(d));
            Generate::AppendCp1252(out, body);
            // The code page keeps CR and LF as they are and maps nothing else onto them.
            const auto lineBreak = [](char b) { return b == '\r' || b == '\n'; };
            // remove_if moves the kept bytes together and returns their new end, and truncate
            // drops the rest: "A", CR, LF, "B" becomes "AB". The real line end must be added after
            // this step, or it would be removed too.
            out.truncate(std::remove_if(out.begin() + from, out.end(), lineBreak) - out.begin());
            out.append("\r\n");
        }
        // The empty line closes the block, also for a trigger without actions.
        out.append("\r\n");
    }
    return out;
}
