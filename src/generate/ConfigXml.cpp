// '+' chains build their text in one allocation (a page holds tens of thousands of them).
#define QT_USE_QSTRINGBUILDER
#include "generate/ConfigXml.h"

#include <QDir>

#include <cmath>
#include <optional>

#include "actuators/CommandEncoding.h"
#include "actuators/MakeTable.h"
#include "base/CheckedWrite.h"
#include "base/Cp1252.h"
#include "base/Translate.h"
#include "generate/AstroInc.h"
#include "generate/CommandSets.h"
#include "generate/CodesInc.h"
#include "generate/DeviceSettings.h"
#include "generate/ScenesInc.h"
#include "generate/TextEscape.h"
#include "base/UrlEncoding.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"

namespace {

struct Xml
{
    QString text;
    void line(const QString &s) { text += s + QStringLiteral("\r\n"); }
};

struct Entry
{
    QString name;
    QString command;
};

// The 17 level names 0%, 6%, 12% ... 100%.
QString levelName(int i) { return QString::number(int(std::trunc(i * 6.25))) + QLatin1Char('%'); }

void addOnToggleOff(QVector<Entry> &e, const TCmdSet &c)
{
    e.append({QStringLiteral("on"), c[Slot::On]});
    e.append({QStringLiteral("toggle"), c[Slot::Toggle]});
    e.append({QStringLiteral("off"), c[Slot::Off]});
}

void addUpDown(QVector<Entry> &e, const TCmdSet &c)
{
    e.append({QStringLiteral("up"), c[Slot::Up]});
    e.append({QStringLiteral("down"), c[Slot::Down]});
}

void addDimUpDown(QVector<Entry> &e, const TCmdSet &c)
{
    e.append({QStringLiteral("dimup"), c[Slot::Brighter]});
    e.append({QStringLiteral("dimdown"), c[Slot::Darker]});
}

void addLevels(QVector<Entry> &e, const TCmdSet &c)
{
    for (int i = 0; i <= 16; ++i)
        e.append({levelName(i), c[Slot::Level0 + i]});
}

void addPercents(QVector<Entry> &e, const TCmdSet &c)
{
    for (int i = 0; i <= 16; ++i)
        e.append({levelName(i), c[Slot::Level0 + int(std::trunc(i * 6.25))]});
}

QVector<Entry> commandEntries(const TTreeDataAktor &a, const TCmdSet &c)
{
    QVector<Entry> e;
    if (Actuators::MakeRowOf(a.Protocol).xmlOnToggleOff) {
        e.append({QStringLiteral("on"), c[Slot::On]});
        e.append({QStringLiteral("toggle"), QStringLiteral("toggle")});
        e.append({QStringLiteral("off"), c[Slot::Off]});
        return e;
    }
    const bool blind = Actuators::IsBlind(a.SwitchType);
    switch (a.Protocol) {
    case ActProto::FS20:
    case ActProto::IT:
        if (blind && a.Protocol == ActProto::IT) {
            // A Trust blind has its up and down commands only in slots 0 and 1 (the FS20
            // blind's slots 2 and 3 repeat those texts); slots 2 and 3 would be empty.
            e.append({QStringLiteral("up"), c[Slot::On]});
            e.append({QStringLiteral("down"), c[Slot::Off]});
        } else if (blind) {
            addUpDown(e, c);
        } else {
            addOnToggleOff(e, c);
        }
        if (Actuators::DimmerTakesLevels(a)) {
            addDimUpDown(e, c);
            addLevels(e, c);
        }
        break;
    case ActProto::Uniroll:
    case ActProto::Siro:
        addUpDown(e, c);
        e.append({QStringLiteral("stop"), c[Slot::BlindStop]});
        break;
    case ActProto::Sonos:
        e.append({QStringLiteral("on"), c[Slot::Play]});
        e.append({QStringLiteral("off"), c[Slot::BlindStop]});
        e.append({QStringLiteral("play"), c[Slot::Play]});
        e.append({QStringLiteral("stop"), c[Slot::BlindStop]});
        e.append({QStringLiteral("skip +"), c[Slot::SkipNext]});
        e.append({QStringLiteral("skip -"), c[Slot::SkipPrev]});
        e.append({QStringLiteral("vol +"), c[Slot::Louder]});
        e.append({QStringLiteral("vol -"), c[Slot::Quieter]});
        addPercents(e, c);
        break;
    case ActProto::Gira:
        if (blind) {
            addUpDown(e, c);
        } else {
            addOnToggleOff(e, c);
            for (int i = 0; i < 5; ++i)
                e.append({QStringLiteral("scene%1").arg(i + 1), c[Slot::Scene1 + i]});
            e.append({QStringLiteral("masteron"), c[Slot::MasterOn]});
            e.append({QStringLiteral("masteroff"), c[Slot::MasterOff]});
            if (a.SwitchType == ActSwitch::Dimmer)
                addDimUpDown(e, c);
        }
        break;
    case ActProto::Romotec:
        addUpDown(e, c);
        e.append({QStringLiteral("stop"), c[Slot::BlindStop]});
        e.append({QStringLiteral("up long"), c[Slot::UpLong]});
        e.append({QStringLiteral("down long"), c[Slot::DownLong]});
        e.append({QStringLiteral("center"), c[Slot::Center]});
        break;
    case ActProto::Somfy:
        if (blind) {
            addUpDown(e, c);
        } else {
            e.append({QStringLiteral("on"), c[Slot::On]});
            e.append({QStringLiteral("off"), c[Slot::Off]});
        }
        e.append({QStringLiteral("toggle"), c[Slot::Toggle]});
        e.append({QStringLiteral("my"), c[Slot::My]});
        break;
    case ActProto::Hue:
        if (a.SwitchType == ActSwitch::Pulse) {
            // A scene can only be activated.
            e.append({QStringLiteral("on"), c[Slot::On]});
            e.append({QStringLiteral("off"), c[Slot::On]});
        } else {
            addOnToggleOff(e, c);
            addDimUpDown(e, c);
            addPercents(e, c);
        }
        break;
    default:
        break;
    }
    return e;
}

void typeLines(Xml &x, const TTreeDataAktor &a)
{
    const MakeRow &make = Actuators::MakeRowOf(a.Protocol);
    if (!make.xmlType)
        return;
    const int steps = a.SwitchType == ActSwitch::Dimmer ? make.xmlDimmerSteps : make.xmlSteps;
    x.line(QStringLiteral("<type>") + QLatin1String(make.xmlType) + QStringLiteral("</type>"));
    x.line(QStringLiteral("<steps>") + QString::number(steps) + QStringLiteral("</steps>"));
}

void actuatorElement(Xml &x, const TTreeDataAktor &a, const DeviceSettings &s, CommandSets &sets)
{
    x.line(QStringLiteral("<actuator>"));
    x.line(QStringLiteral("<name>") + Generate::CharRefEscape(ActuatorDisplayName(a)) + QStringLiteral("</name>"));
    typeLines(x, a);
    if (a.Protocol == ActProto::IPCamera) {
        QString address = a.Code1;
        const qsizetype at = address.indexOf(QStringLiteral("myip"));
        if (at >= 0 && !s.dynDnsAddress.isEmpty()) {
            address.replace(at, 4, s.dynDnsAddress);
            const qsizetype h = address.indexOf(QStringLiteral("http://"));
            if (h >= 0)
                address.remove(h, 7);
        }
        x.line(QStringLiteral("<url>") + PercentEncode(QStringLiteral("http://") + address) + QStringLiteral("</url>"));
        x.line(QStringLiteral("<commandlist></commandlist>"));
    } else {
        const TCmdSet &set = sets.of(a);
        x.line(QStringLiteral("<commandlist>"));
        for (const Entry &e : commandEntries(a, set))
            x.text += Generate::BuildCommandEntry(e.name, e.command, a, sets.context());
        x.line(QStringLiteral("</commandlist>"));
    }
    x.line(QStringLiteral("</actuator>"));
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (Base::WriteFileWhole(path, bytes, &reason))
        return true;
    if (error)
        *error = Base::WriteFailureMessage(path, reason);
    return false;
}

} // namespace

QString Generate::CharRefEscape(const QString &text)
{
    const QByteArray bytes = Cp1252::fromUnicode(text);
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const uchar b = uchar(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~')
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("&#") + QString::number(b) + QLatin1Char(';');
    }
    return out;
}

QString Generate::XmlEscape(const QString &text)
{
    static const CharEscape table[] = {
        {u'&', QLatin1String("&amp;")}, {u'"', QLatin1String("&quot;")}, {u'\'', QLatin1String("&apos;")},
        {u'<', QLatin1String("&lt;")},  {u'>', QLatin1String("&gt;")},
    };
    return Generate::EscapeChars(text, table);
}

QString Generate::BuildCommandEntry(const QString &name, const QString &command, const TTreeDataAktor &a,
                          const EncoderContext &ctx)
{
    const QString ip = ctx.extenderRoute(a.Extender);
    const QString X = ip.isEmpty() ? QString() : QStringLiteral("ext,") + ip + QLatin1Char(',');
    const QString P = name.contains(QLatin1Char('%')) ? QStringLiteral("dim") : name;
    // Most command slots already start with the extender prefix; the entry puts it in
    // front of the name instead, so a command is routed once, as every scene line is.
    const QString C = (!X.isEmpty() && command.startsWith(X)) ? command.mid(X.size()) : command;
    Xml x;
    x.line(QStringLiteral("<command>"));
    x.line(QStringLiteral("<name>") + Generate::XmlEscape(name) + QStringLiteral("</name>"));
    x.line(QStringLiteral("<param>")
           + Generate::XmlEscape(QStringLiteral("cmd=") + X + P + QLatin1Char(',') + C + QStringLiteral("&id=")
                       + QString::number(a.Index))
           + QStringLiteral("</param>"));
    x.line(QStringLiteral("</command>"));
    return x.text;
}

QByteArray Generate::GenerateConfigXml(const Configuration &cfg, const DeviceSettings &settings, CommandSets *given)
{
    std::optional<CommandSets> own;
    CommandSets &sets = given ? *given : own.emplace(Generate::ToEncoderContext(settings));
    Xml x;
    // About what an actuator's element takes, so that the text is not copied as it grows.
    x.text.reserve(4096 + qsizetype(cfg.actuators.totalCount()) * 1200);
    x.line(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    x.line(QStringLiteral("<domora>"));
    x.line(QStringLiteral("<lightscenes>"));
    for (const auto &node : cfg.scenes.children()) {
        const TTreeData &d = node->data;
        if (!d.active || d.kind != nkManual)
            continue;
        x.line(QStringLiteral("<scene>"));
        if (d.text.isEmpty())
            x.line(QStringLiteral("<name>") + Translate(QStringLiteral("Szene")) + QLatin1Char(' ')
                   + QString::number(d.sceneNumber) + QStringLiteral("</name>"));
        else
            x.line(QStringLiteral("<name>") + Generate::CharRefEscape(d.text) + QStringLiteral("</name>"));
        x.line(QStringLiteral("<param>scene=") + QString::number(d.sceneNumber) + QStringLiteral("</param>"));
        x.line(QStringLiteral("</scene>"));
    }
    x.line(QStringLiteral("</lightscenes>"));
    for (const auto &node : cfg.actuators.children()) {
        const TTreeDataAktor &a = node->data;
        if (!a.isZone()) {
            actuatorElement(x, a, settings, sets); // an actuator outside any zone
            continue;
        }
        if (!node->hasChildren())
            continue;
        x.line(QStringLiteral("<zone>"));
        x.line(QStringLiteral("<zonename>") + Generate::CharRefEscape(ZoneDisplayName(a)) + QStringLiteral("</zonename>"));
        x.line(QStringLiteral("<actuators>"));
        for (const auto &child : node->children())
            actuatorElement(x, child->data, settings, sets);
        x.line(QStringLiteral("</actuators>"));
        x.line(QStringLiteral("</zone>"));
    }
    x.line(QStringLiteral("</domora>"));
    return Cp1252::fromUnicode(x.text);
}

bool Generate::WriteDescriptionFiles(const QString &folder, const Configuration &cfg, const DeviceSettings &settings,
                           QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QDir dir(folder);
    return writeFile(dir.filePath(QStringLiteral("config.xml")), Generate::GenerateConfigXml(cfg, settings), error)
        && writeFile(dir.filePath(QStringLiteral("scenes.inc")), Generate::GenerateScenesInc(cfg, settings), error)
        && writeFile(dir.filePath(QStringLiteral("codes.inc")), Generate::GenerateCodesInc(cfg), error)
        && writeFile(dir.filePath(QStringLiteral("astro.inc")), Generate::GenerateAstroInc(settings), error);
}
