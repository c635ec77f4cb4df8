// '+' chains build their text in one allocation (a page holds tens of thousands of them).
#define QT_USE_QSTRINGBUILDER
#include "generate/ConfigXml.h"

#include <QDir>

#include <charconv>
#include <cmath>
#include <cstring>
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

// The file's Windows-1252 bytes, built as they are written: the elements are mostly
// fixed ASCII, so only the texts from the configuration go through the code page.
struct Xml
{
    // Grows only at its end; escaped() relies on this when it takes back and rewrites the tail it
    // has just appended.
    QByteArray bytes;

    Xml &raw(QByteArrayView s)
    {
        bytes.append(s);
        return *this;
    }
    Xml &text(QStringView s)
    {
        Generate::AppendCp1252(bytes, s);
        return *this;
    }
    Xml &number(qint64 v)
    {
        // A qint64 needs at most 20 characters with its sign, so to_chars cannot run out of room.
        // It writes no terminating zero, hence the length from r.ptr.
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, v);
        bytes.append(digits, r.ptr - digits);
        return *this;
    }
    // Every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "&#" + decimal + ";".
    Xml &charRefs(const QString &s)
    {
        // Works on one UTF-16 unit at a time, and the number written is the Windows-1252 byte, not
        // the Unicode value. "Tür 1" becomes "T&#252;r&#32;1".
        for (const QChar c : s) {
            char b = 0;
            Cp1252::fromUnicode(&c, 1, &b);
            const uchar u = uchar(b);
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
                || u == '_' || u == '~')
                bytes.append(b);
            else
                raw("&#").number(u).raw(";");
        }
        return *this;
    }
    // &, ", ', < and > as entities. The code page keeps ASCII as it is (and turns what it
    // lacks into '?'), so escaping its bytes is escaping the text.
    Xml &escaped(QStringView s)
    {
        // Marks where this text starts, so that the markup already in the buffer is not escaped a
        // second time.
        const qsizetype from = bytes.size();
        text(s);
        qsizetype extra = 0;
        // First pass: counts the bytes the entities add beyond the character they replace. "a<b"
        // gives 3, as "&lt;" has four characters for one.
        for (qsizetype i = from; i < bytes.size(); ++i)
            if (const char *e = entity(bytes[i]))
                extra += qsizetype(std::strlen(e)) - 1;
        if (extra == 0)
            return *this;
        // The unescaped bytes are copied out before the tail is cut off and written again with
        // entities. Text without special characters has returned above and pays for no copy.
        const QByteArray plain = bytes.mid(from);
        bytes.truncate(from);
        bytes.reserve(from + plain.size() + extra);
        for (const char b : plain) {
            if (const char *e = entity(b))
                bytes.append(e);
            else
                bytes.append(b);
        }
        return *this;
    }
    Xml &end() { return raw("\r\n"); }
    Xml &line(QByteArrayView s) { return raw(s).end(); }

    // nullptr means that the byte is written as it is; both passes of escaped() depend on this, so
    // the counted and the written length agree.
    static const char *entity(char b)
    {
        switch (b) {
        case '&': return "&amp;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return nullptr;
        }
    }
};

// One command of an actuator. The name is the label and, unless it is a percent level, also the
// first word of the parameter; the command may still start with the extender prefix.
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

// Here the 17 levels lie in consecutive slots: i = 3 is named "18%" and takes slot Level0 + 3.
// Compare addPercents(), where the slot follows the percent value.
void addLevels(QVector<Entry> &e, const TCmdSet &c)
{
    for (int i = 0; i <= 16; ++i)
        e.append({levelName(i), c[Slot::Level0 + i]});
}

// The slot offset is the percent value itself, cut off as in levelName(): i = 3 gives 18.75, so
// "18%" takes slot Level0 + 18, and i = 16 takes Level0 + 100.
void addPercents(QVector<Entry> &e, const TCmdSet &c)
{
    for (int i = 0; i <= 16; ++i)
        e.append({levelName(i), c[Slot::Level0 + int(std::trunc(i * 6.25))]});
}

// Chooses which slots of the encoded set are offered for this actuator and under which names. The
// order of the appends is the order of the elements in the file.
QVector<Entry> commandEntries(const TTreeDataAktor &a, const TCmdSet &c)
{
    QVector<Entry> e;
    // This flag of the make table wins over the switch below, so a protocol that has it set never
    // reaches its own case there.
    if (Actuators::MakeRowOf(a.Protocol).xmlOnToggleOff) {
        e.append({QStringLiteral("on"), c[Slot::On]});
        // The command is the plain word "toggle", not a slot text as in addOnToggleOff().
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
        // Checked apart from the choice above, so the dim and level entries follow whichever basic
        // commands were added.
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
        // "on" and "play" share one slot, as do "off" and "stop": the same command is offered
        // under both names.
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
            // The five scene slots must stay consecutive from Scene1 on; i = 4 gives "scene5" from
            // Scene1 + 4.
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
    // A protocol without a case yields no entries; actuatorElement() then writes a command list
    // with no commands in it.
    default:
        break;
    }
    return e;
}

void typeLines(Xml &x, const TTreeDataAktor &a)
{
    const MakeRow &make = Actuators::MakeRowOf(a.Protocol);
    // A make without a type name gets neither a type nor a steps element.
    if (!make.xmlType)
        return;
    const int steps = a.SwitchType == ActSwitch::Dimmer ? make.xmlDimmerSteps : make.xmlSteps;
    x.raw("<type>").raw(make.xmlType).raw("</type>").end();
    x.raw("<steps>").number(steps).raw("</steps>").end();
}

// The "ext,ADDRESS," an actuator behind an extender is routed with (empty otherwise).
QString extenderPrefix(const TTreeDataAktor &a, const EncoderContext &ctx)
{
    const QString ip = ctx.extenderRoute(a.Extender);
    return ip.isEmpty() ? QString() : QStringLiteral("ext,") + ip + QLatin1Char(',');
}

// One <command> element (four lines); X is the actuator's extenderPrefix.
void commandEntry(Xml &x, const QString &name, const QString &command, const QString &X, qint32 index)
{
    // The levels differ only in their command text, so the parameter carries the common word "dim"
    // while the name element keeps the percent value.
    const QStringView P = name.contains(QLatin1Char('%')) ? QStringView(u"dim") : QStringView(name);
    // Most command slots already start with the extender prefix; the entry puts it in
    // front of the name instead, so a command is routed once, as every scene line is.
    const QStringView C = (!X.isEmpty() && command.startsWith(X)) ? QStringView(command).mid(X.size())
                                                                   : QStringView(command);
    x.line("<command>");
    x.raw("<name>").escaped(name).raw("</name>").end();
    // With X = "ext,A,", name "50%", command "ext,A,c" and index 7 the parameter reads
    // "cmd=ext,A,dim,c&amp;id=7". The "&amp;" is written raw because it is already escaped.
    x.raw("<param>cmd=").escaped(X).escaped(P).raw(",").escaped(C).raw("&amp;id=").number(index).raw("</param>").end();
    x.line("</command>");
}

// Writes one actuator, inside a zone or outside. A camera gets a URL and an empty command list;
// the others get the entries chosen by commandEntries().
void actuatorElement(Xml &x, const TTreeDataAktor &a, const DeviceSettings &s, CommandSets &sets)
{
    x.line("<actuator>");
    x.raw("<name>").charRefs(ActuatorDisplayName(a)).raw("</name>").end();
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
        x.raw("<url>").text(PercentEncode(QStringLiteral("http://") + address)).raw("</url>").end();
        x.line("<commandlist></commandlist>");
    } else {
        // Encodes the actuator now if the sets do not hold it yet. The reference stays valid while
        // further actuators are encoded.
        const TCmdSet &set = sets.of(a);
        x.line("<commandlist>");
        // Taken from the context the sets were encoded with, so that commandEntry() recognises the
        // same prefix at the start of the command texts.
        const QString X = extenderPrefix(a, sets.context());
        for (const Entry &e : commandEntries(a, set))
            commandEntry(x, e.name, e.command, X, a.Index);
        x.line("</commandlist>");
    }
    x.line("</actuator>");
}

// Returns false on failure and leaves the message in error, which may be nullptr if the caller
// does not want it.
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
    Xml x;
    x.charRefs(text);
    return QString::fromLatin1(x.bytes); // only ASCII is left
}

QString Generate::XmlEscape(const QString &text)
{
    // Holds the same five pairs as Xml::entity(); a change to one needs the same change in the
    // other, or the two escapes differ.
    static const CharEscape table[] = {
        {u'&', QLatin1String("&amp;")}, {u'"', QLatin1String("&quot;")}, {u'\'', QLatin1String("&apos;")},
        {u'<', QLatin1String("&lt;")},  {u'>', QLatin1String("&gt;")},
    };
    return Generate::EscapeChars(text, table);
}

// Runs the same commandEntry() as the whole document, then turns the bytes back into Unicode. A
// character that Windows-1252 lacks therefore shows here as it would in the file.
QString Generate::BuildCommandEntry(const QString &name, const QString &command, const TTreeDataAktor &a,
                          const EncoderContext &ctx)
{
    Xml x;
    commandEntry(x, name, command, extenderPrefix(a, ctx), a.Index);
    return Cp1252::toUnicode(x.bytes);
}

// With given, the caller's command sets are used and extended, so actuators already encoded are
// not encoded again. With nullptr, sets made from settings live until the function returns.
QByteArray Generate::GenerateConfigXml(const Configuration &cfg, const DeviceSettings &settings, CommandSets *given)
{
    // Stays empty when the caller passes sets. It is declared outside the choice because the
    // reference below may point into it.
    std::optional<CommandSets> own;
    CommandSets &sets = given ? *given : own.emplace(Generate::ToEncoderContext(settings));
    Xml x;
    // About what an actuator's element takes, so that the text is not copied as it grows.
    x.bytes.reserve(4096 + qsizetype(cfg.actuators.totalCount()) * 1200);
    x.line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    x.line("<domora>");
    x.line("<lightscenes>");
    for (const auto &node : cfg.scenes.children()) {
        const TTreeData &d = node->data;
        // Only active manual triggers are listed as scenes; the other kinds are passed over.
        if (!d.active || d.kind != nkManual)
            continue;
        x.line("<scene>");
        // A scene without a name is shown by its number: number 5 gives the translated word for
        // "Szene", a space and 5.
        if (d.text.isEmpty())
            x.raw("<name>").text(Translate(QStringLiteral("Szene"))).raw(" ").number(d.sceneNumber).raw("</name>").end();
        else
            x.raw("<name>").charRefs(d.text).raw("</name>").end();
        x.raw("<param>scene=").number(d.sceneNumber).raw("</param>").end();
        x.line("</scene>");
    }
    x.line("</lightscenes>");
    for (const auto &node : cfg.actuators.children()) {
        const TTreeDataAktor &a = node->data;
        if (!a.isZone()) {
            actuatorElement(x, a, settings, sets); // an actuator outside any zone
            continue;
        }
        // A zone without actuators is left out entirely, not written as an empty element.
        if (!node->hasChildren())
            continue;
        x.line("<zone>");
        x.raw("<zonename>").charRefs(ZoneDisplayName(a)).raw("</zonename>").end();
        x.line("<actuators>");
        // Goes down one level only: each child of a zone is written as an actuator, and children
        // of its own would not be visited.
        for (const auto &child : node->children())
            actuatorElement(x, child->data, settings, sets);
        x.line("</actuators>");
        x.line("</zone>");
    }
    x.line("</domora>");
    return x.bytes;
}

// Creates the folder if needed and writes the four files in a fixed order. Files written before a
// failure stay in place, so a false result can leave new files beside older ones.
bool Generate::WriteDescriptionFiles(const QString &folder, const Configuration &cfg, const DeviceSettings &settings,
                           QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QDir dir(folder);
    // The && chain stops at the first file that fails, so error describes that file and the later
    // ones are neither generated nor written.
    return writeFile(dir.filePath(QStringLiteral("config.xml")), Generate::GenerateConfigXml(cfg, settings), error)
        && writeFile(dir.filePath(QStringLiteral("scenes.inc")), Generate::GenerateScenesInc(cfg, settings), error)
        && writeFile(dir.filePath(QStringLiteral("codes.inc")), Generate::GenerateCodesInc(cfg), error)
        && writeFile(dir.filePath(QStringLiteral("astro.inc")), Generate::GenerateAstroInc(settings), error);
}
