/*
 * Helpers for the actuator tree and the records in its nodes: searching and counting, placeholder
 * names, device number encodings, display texts and the repairs of older data. The searches share
 * one walk that yields the first match, and the bulk changes share another that visits the
 * descendants. Names may hold language-neutral placeholders that are translated only for display,
 * so comparisons for a free name use the displayed form. Device numbers are built and taken apart
 * by matching pairs of functions, which have to change together. RunActuatorPostLoadRepairs()
 * chains the repairs in their required setting: once per loaded tree, with its version.
 */
#include "model/ActuatorOps.h"

#include "base/HexText.h"
#include "base/Translate.h"
#include "model/Configuration.h"

#include <QSet>
#include <QStringList>

#include <tuple>

namespace {

// Stored names keep these markers and only the display functions replace them, so the names follow
// the language: "%actuator%3" is shown as "Aktor 3" when the word is left untranslated.
const QString kActuatorPlaceholder = QStringLiteral("%actuator%");
const QString kZonePlaceholder = QStringLiteral("%zone%");

// Keeps the first node the predicate accepts and ends the walk by returning false; null means no
// match. The tree is taken as const, but the node is handed out writable, so a caller can change
// the tree through the result.
template<class Pred>
ActuatorNode *findFirst(const ActuatorNode &root, Pred pred)
{
    ActuatorNode *found = nullptr;
    root.forEachDescendant([&](const ActuatorNode &n) {
        if (pred(n)) {
            found = const_cast<ActuatorNode *>(&n);
            return false;
        }
        return true;
    });
    return found;
}

// Wraps f so that it needs no return value: the walk is told to go on after every node.
template<class F>
void forEachNode(ActuatorNode &root, F f)
{
    root.forEachDescendant([&](ActuatorNode &n) {
        f(n);
        return true;
    });
}

} // namespace

bool TTreeDataAktor::operator==(const TTreeDataAktor &o) const
{
    // std::tie holds references, so no strings are copied for the comparison. A new stored field
    // must be added to this list, or a change to it goes unnoticed by the comparison.
    auto tie = [](const TTreeDataAktor &a) {
        return std::tie(a.Index, a.SwitchType, a.Protocol, a.Address, a.SubAddress, a.SelfLearning,
                        a.Name, a.HueKey, a.Code1, a.Code2, a.SonosIP, a.DeviceId, a.ExtraLong,
                        a.Url1, a.Data1, a.Reserved60, a.Method1, a.Repeats, a.Extender, a.Note,
                        a.Background, a.Marker, a.HideWeb, a.Reserved89, a.HideLongCommands,
                        a.HideCenterCommand, a.Code3, a.Reserved100, a.AlexaLight, a.AlexaZoneName,
                        a.HideAlexa, a.NoEncode1, a.Button1, a.Button2, a.Url2, a.Data2, a.Method2,
                        a.NoEncode2, a.HueColorMode, a.HueUser);
    };
    return tie(*this) == tie(o);
}

// The node is not yet part of a tree and belongs to the caller until it is appended. The index is
// taken as given; keeping it unique is the caller's task.
std::unique_ptr<ActuatorNode> Model::NewZoneNode(qint32 index, const QString &name)
{
    TTreeDataAktor z;
    z.Index = index;
    z.SwitchType = kZoneSwitchType;
    z.Name = name;
    auto n = std::make_unique<ActuatorNode>(std::move(z));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    return n;
}

QString ActuatorDisplayName(const TTreeDataAktor &a)
{
    QString s = a.Name;
    if (s.contains(kActuatorPlaceholder))
        s.replace(kActuatorPlaceholder, Translate(QStringLiteral("Aktor")) + QLatin1Char(' '));
    return s;
}

QString ZoneDisplayName(const TTreeDataAktor &a)
{
    QString s = a.Name;
    if (s.contains(kZonePlaceholder))
        s.replace(kZonePlaceholder, Translate(QStringLiteral("Zone")) + QLatin1Char(' '));
    return s;
}

QString Model::NodeDisplayName(const TTreeDataAktor &a)
{
    return a.isZone() ? ZoneDisplayName(a) : ActuatorDisplayName(a);
}

ActuatorNode *Model::FindActuatorByIndex(const ActuatorNode &root, qint32 index)
{
    return findFirst(root, [&](const ActuatorNode &n) { return n.data.Index == index; });
}

ActuatorNode *Model::FindActuatorByIndex(const Configuration &cfg, qint32 index)
{
    return Model::FindActuatorByIndex(cfg.actuators, index);
}

// With duplicate numbers the first node in walk order stays, the same one FindActuatorByIndex()
// returns. The pointers do not own their nodes, and the map is a snapshot: build it again after
// nodes are removed or renumbered.
QHash<qint32, ActuatorNode *> Model::ActuatorsByIndex(const ActuatorNode &root)
{
    QHash<qint32, ActuatorNode *> map;
    root.forEachDescendant([&](const ActuatorNode &n) {
        if (!map.contains(n.data.Index))
            map.insert(n.data.Index, const_cast<ActuatorNode *>(&n));
        return true;
    });
    return map;
}

// Protocol and number must both match, since the same number can occur under different protocols.
// "except" leaves out one node, so that an actuator can be checked for duplicates without finding
// itself; null leaves out none.
ActuatorNode *Model::FindActuatorByDeviceId(const ActuatorNode &root, quint8 protocol, qint64 deviceId,
                                     const ActuatorNode *except)
{
    return findFirst(root, [&](const ActuatorNode &n) {
        return &n != except && !n.data.isZone() && n.data.Protocol == protocol
            && n.data.DeviceId == deviceId;
    });
}

// Zones are skipped because their SubAddress holds a temperature sensor, not part of an actuator's
// address.
ActuatorNode *Model::FindActuatorByAddress(const ActuatorNode &root, quint8 protocol, qint32 address,
                                    quint8 subAddress, const ActuatorNode *except)
{
    return findFirst(root, [&](const ActuatorNode &n) {
        return &n != except && !n.data.isZone() && n.data.Protocol == protocol
            && n.data.Address == address && n.data.SubAddress == subAddress;
    });
}

// Compares the text exactly and does not look at the protocol, so an empty ip matches the first
// actuator whose SonosIP is empty.
ActuatorNode *Model::FindActuatorBySonosIP(const ActuatorNode &root, const QString &ip,
                                    const ActuatorNode *except)
{
    return findFirst(root, [&](const ActuatorNode &n) {
        return &n != except && !n.data.isZone() && n.data.SonosIP == ip;
    });
}

// Looks at the direct parent only. A node at the top level, or one whose parent is not a zone,
// gives null.
ActuatorNode *Model::ZoneOf(const ActuatorNode &node)
{
    ActuatorNode *p = node.parent();
    return (p && !p->isRoot() && p->data.isZone()) ? p : nullptr;
}

// Zones and actuators share one range of numbers, so both count here. Callers add one to the
// result to get a free number.
qint32 Model::HighestActuatorIndex(const ActuatorNode &root)
{
    qint32 best = 0;
    bool any = false;
    root.forEachDescendant([&](const ActuatorNode &n) {
        best = any ? std::max(best, n.data.Index) : n.data.Index;
        any = true;
        return true;
    });
    // An empty tree (or one holding only negative numbers) still hands out 1 next.
    return std::max(best, qint32(0));
}

int Model::ZoneCount(const ActuatorNode &root)
{
    int c = 0;
    root.forEachDescendant([&](const ActuatorNode &n) {
        c += n.data.isZone() ? 1 : 0;
        return true;
    });
    return c;
}

int Model::ActuatorCount(const ActuatorNode &root)
{
    int c = 0;
    root.forEachDescendant([&](const ActuatorNode &n) {
        c += n.data.isZone() ? 0 : 1;
        return true;
    });
    return c;
}

// Only zones at the top level are searched, and the first one using the channel gives it its name;
// otherwise the label is like "Ch 3". Channels count from 1, as 0 in a zone means that it has no
// sensor.
QString Model::SensorChannelLabel(const ActuatorNode &root, int n)
{
    for (const auto &z : root.children())
        if (z->data.isZone() && z->data.SubAddress == n)
            return ZoneDisplayName(z->data);
    return QStringLiteral("Ch ") + QString::number(n);
}

static QString nextPlaceholder(const ActuatorNode &root, bool zones)
{
    const QString &ph = zones ? kZonePlaceholder : kActuatorPlaceholder;
    // Displayed names are collected, not stored ones, so a typed "Aktor 1" also blocks
    // "%actuator%1" when both look the same. Zones and actuators are numbered separately.
    QSet<QString> taken;
    root.forEachDescendant([&](const ActuatorNode &n) {
        if (n.data.isZone() == zones)
            taken.insert(zones ? ZoneDisplayName(n.data) : ActuatorDisplayName(n.data));
        return true;
    });
    // Takes the lowest free number, filling gaps: with 1 and 3 taken the result is 2. The loop
    // ends because the set of taken names is finite.
    for (int i = 1;; ++i) {
        TTreeDataAktor probe;
        probe.Name = ph + QString::number(i);
        const QString shown = zones ? ZoneDisplayName(probe) : ActuatorDisplayName(probe);
        if (!taken.contains(shown))
            return probe.Name;
    }
}

QString Model::NextActuatorPlaceholderName(const ActuatorNode &root)
{
    return nextPlaceholder(root, false);
}

QString Model::NextZonePlaceholderName(const ActuatorNode &root)
{
    return nextPlaceholder(root, true);
}

bool Model::ApplyActuatorMarkerName(Configuration &cfg, const TTreeDataAktor &a)
{
    // Marker counts from 1 while the array counts from 0, so marker 3 is entry 2; 0 means that no
    // marker is assigned.
    if (a.isZone() || a.Marker < 1 || a.Marker > kMarkerCount)
        return false;
    MarkerInfo &m = cfg.markers[size_t(a.Marker - 1)];
    // A name given by the user stays. Only an empty name, or one still holding the actuator
    // placeholder, is replaced.
    if (!m.markerName.isEmpty() && !m.markerName.contains(kActuatorPlaceholder))
        return false;
    // True is returned only for a real change, so an equal name does not count as one.
    if (m.markerName == a.Name)
        return false;
    m.markerName = a.Name;
    return true;
}

QString Model::MarkerListEntryText(const Configuration &cfg, int marker)
{
    // The marker counts from 0 here, unlike the Marker field of an actuator: 2 gives "3", followed
    // by the name in brackets if there is one.
    if (marker < 0 || marker >= kMarkerCount)
        return {};
    const QString &name = cfg.markers[size_t(marker)].markerName;
    QString s = QString::number(marker + 1);
    if (!name.isEmpty()) {
        TTreeDataAktor probe;
        probe.Name = name;
        s += QStringLiteral(" (") + ActuatorDisplayName(probe) + QLatin1Char(')');
    }
    return s;
}

// Mirrors the four bits inside each half of the byte and leaves the halves in place: 0x12 becomes
// 0x84. Applying it twice restores the byte, so the same function serves for building and for
// reading IT numbers.
quint8 NibbleReverse(quint8 b)
{
    auto rev4 = [](unsigned v) {
        return ((v & 1u) << 3) | ((v & 2u) << 1) | ((v & 4u) >> 1) | ((v & 8u) >> 3);
    };
    return quint8((rev4(b >> 4) << 4) | rev4(b & 0x0F));
}

// Each digit stands for two bits, written as 1 to 4 with the highest pair first: 0x1B with four
// digits is 00 01 10 11, so "1234". Bits above the requested digits are dropped.
QString Fs20Digits(quint32 value, int digits)
{
    QString s;
    s.reserve(digits);
    for (int i = digits - 1; i >= 0; --i)
        s += QChar(u'1' + ((value >> (2 * i)) & 3u));
    return s;
}

QString Model::Fs20CodeText(qint64 code)
{
    // Only the low 24 bits count: 16 bits give the eight digits before the dash, 8 bits the four
    // after it. 0x1B becomes "11111111-1234".
    const quint32 c = quint32(code) & 0xFFFFFFu;
    return Fs20Digits(c >> 8, 8) + QLatin1Char('-') + Fs20Digits(c & 0xFF, 4);
}

// The reverse of Fs20CodeText(), accepting exactly eight digits, a dash and four digits. Failure
// returns 0, but "11111111-1111" is a valid 0 too, so only ok tells them apart. ok may be null.
qint64 Model::Fs20CodeFromText(const QString &text, bool *ok)
{
    if (ok)
        *ok = false;
    if (text.size() != 13 || text.at(8) != QLatin1Char('-'))
        return 0;
    quint32 v = 0;
    for (int i = 0; i < 13; ++i) {
        if (i == 8)
            continue;
        const QChar ch = text.at(i);
        if (ch < QLatin1Char('1') || ch > QLatin1Char('4'))
            return 0;
        // Twelve digits of two bits fill 24 bits, so the value cannot overflow.
        v = (v << 2) | quint32(ch.unicode() - u'1');
    }
    if (ok)
        *ok = true;
    return qint64(v);
}

ItForm Model::ItDeviceIdForm(qint64 id)
{
    // Self-learning numbers have 32 bits: house and channel in the top byte above a fixed lower
    // part. Address-switch numbers have 12 bits and end in the hexadecimal digit 6. The two cannot
    // overlap, and everything else is Free.
    if ((id & 0xFFFFFF) == kItSelfLearningLow && id >= 0 && id <= 0xFFFFFFFFll)
        return ItForm::SelfLearning;
    if (id >= 0 && id < 4096 && (id & 0xF) == 6)
        return ItForm::AddressSwitches;
    return ItForm::Free;
}

// Counts from 0. The number 0x12974500 gives house 1 and channel 2, and so does 0x846, whose upper
// byte 0x84 is mirrored back to 0x12. The Free form also returns 0, so check the form first where
// house 0 matters.
int Model::ItHouseCode(qint64 id)
{
    switch (Model::ItDeviceIdForm(id)) {
    case ItForm::SelfLearning: return int((id >> 28) & 0xF);
    case ItForm::AddressSwitches: return NibbleReverse(quint8(id >> 4)) >> 4;
    case ItForm::Free: break;
    }
    return 0;
}

int Model::ItChannel(qint64 id)
{
    switch (Model::ItDeviceIdForm(id)) {
    case ItForm::SelfLearning: return int((id >> 24) & 0xF);
    case ItForm::AddressSwitches: return NibbleReverse(quint8(id >> 4)) & 0xF;
    case ItForm::Free: break;
    }
    return 0;
}

qint64 Model::ItSelfLearningId(int house, int channel)
{
    // Each part is cut to four bits, so 16 becomes 0. The product is formed in 64 bits because a
    // house of 8 or more would not fit into a signed 32-bit number.
    return qint64((house & 0xF) * 16 + (channel & 0xF)) * 0x1000000 + kItSelfLearningLow;
}

qint64 Model::ItAddressSwitchId(int house, int channel)
{
    // House 1 and channel 2 make 0x12, mirrored to 0x84, and the final 6 gives 0x846.
    // ItDeviceIdForm() recognises the form by that last digit.
    return qint64(NibbleReverse(quint8((house & 0xF) * 16 + (channel & 0xF)))) * 16 + 6;
}

QString Model::SwitchTypeText(quint8 t)
{
    switch (t) {
    case ActSwitch::Switch: return Translate(QStringLiteral("Schalter"));
    case ActSwitch::Dimmer: return Translate(QStringLiteral("Dimmer"));
    case ActSwitch::BlindLR: return Translate(QStringLiteral("Jalousie L/R"));
    case ActSwitch::BlindRL: return Translate(QStringLiteral("Jalousie R/L"));
    case ActSwitch::Pulse: return Translate(QStringLiteral("Impulsschalter"));
    // Zones, Hue groups and unknown values have no text of their own here.
    default: return {};
    }
}

QString Model::ActuatorTypeText(const TTreeDataAktor &a)
{
    if (a.isZone())
        return {};
    // For these protocols the protocol alone names the kind, whatever SwitchType says; the default
    // branch falls back to SwitchType for the rest.
    switch (a.Protocol) {
    case ActProto::Uniroll: return Translate(QStringLiteral("Jalousie L/R"));
    case ActProto::Sonos: return Translate(QStringLiteral("Sonos Player"));
    case ActProto::IR: return Translate(QStringLiteral("Infrarot"));
    case ActProto::IPCamera: return Translate(QStringLiteral("IP Kamera"));
    case ActProto::Lan: return QStringLiteral("LAN");
    case ActProto::Rf433: return Translate(QStringLiteral("433 MHz"));
    case ActProto::Rf868: return Translate(QStringLiteral("868 MHz"));
    case ActProto::OlympiaSiren: return Translate(QStringLiteral("Sirene"));
    case ActProto::Homematic: return Translate(QStringLiteral("Homematic"));
    case ActProto::OlympiaRemote: return Translate(QStringLiteral("Fernbedienung"));
    case ActProto::AlexaBell: return Translate(QStringLiteral("Alexa Klingel"));
    case ActProto::PcCommand: return Translate(QStringLiteral("PC Kommando"));
    // Under Hue the switch type has its own meaning: Pulse is a scene, and whatever is neither
    // scene nor group counts as a lamp.
    case ActProto::Hue:
        if (a.SwitchType == ActSwitch::Pulse)
            return Translate(QStringLiteral("Hue Szene"));
        if (a.SwitchType == ActSwitch::HueGroup)
            return Translate(QStringLiteral("Hue Gruppe"));
        return Translate(QStringLiteral("Hue Lampe"));
    default:
        return Model::SwitchTypeText(a.SwitchType);
    }
}

QString Model::DeviceIdText(const TTreeDataAktor &a)
{
    if (a.isZone())
        return a.Background;
    // Keeps both sides of the slash visible when a button has no name: two empty names give "- /
    // -".
    auto orDash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    QString s;
    switch (a.Protocol) {
    case ActProto::FS20: {
        const quint32 c = quint32(a.DeviceId) & 0xFFFFFFu;
        s = QStringLiteral("FS20 [") + Fs20Digits(c >> 8, 8) + QLatin1Char('-')
            + Fs20Digits(c & 0xFF, 4) + QLatin1Char(']');
        break;
    }
    case ActProto::IT:
        // The breaks inside leave only this inner switch. House and channel are stored from 0 and
        // shown from A and 1, so 0x12974500 reads "Trust B-3"; the address-switch form adds "[M]".
        switch (Model::ItDeviceIdForm(a.DeviceId)) {
        case ItForm::SelfLearning:
            s = QStringLiteral("Trust ") + QChar(u'A' + Model::ItHouseCode(a.DeviceId)) + QLatin1Char('-')
                + QString::number(Model::ItChannel(a.DeviceId) + 1);
            break;
        case ItForm::AddressSwitches:
            s = QStringLiteral("Trust ") + QChar(u'A' + Model::ItHouseCode(a.DeviceId)) + QLatin1Char('-')
                + QString::number(Model::ItChannel(a.DeviceId) + 1) + QStringLiteral(" [M]");
            break;
        case ItForm::Free:
            s = QStringLiteral("Trust ") + QStringLiteral(" [") + Base::HexMinText(a.DeviceId) + QLatin1Char(']');
            break;
        }
        break;
    case ActProto::Ikea:
        // Stored from 0 and shown from 1: address 0 with subaddress 2 reads "IKEA [1, 3]".
        s = QStringLiteral("IKEA [") + QString::number(a.Address + 1) + QStringLiteral(", ")
            + QString::number(a.SubAddress + 1) + QLatin1Char(']');
        break;
    case ActProto::Uniroll:
        s = QStringLiteral("Uniroll [") + QString::number(a.Address + 1) + QLatin1Char(']');
        break;
    case ActProto::Virtual:
        s = Translate(QStringLiteral("Virtuell"));
        break;
    case ActProto::Sonos:
        s = QLatin1Char('[') + a.SonosIP + QLatin1Char(']');
        break;
    case ActProto::IR:
    case ActProto::Rf433:
    case ActProto::Rf868:
    case ActProto::Homematic:
    case ActProto::Lan:
    case ActProto::PcCommand:
        s = orDash(a.Button1) + QStringLiteral(" / ") + orDash(a.Button2);
        break;
    case ActProto::IPCamera:
        s = QStringLiteral("http://") + a.Code1;
        break;
    case ActProto::Gira:
        // The clamp keeps the letter between A and Z for an address outside 0 to 25.
        s = QStringLiteral("INSTA ") + QChar(u'A' + std::clamp(a.Address, 0, 25)) + QLatin1Char('-')
            + QString::number(a.SubAddress + 1) + QStringLiteral(" [")
            + QString::number(quint64(a.DeviceId), 16).toUpper() + QLatin1Char(']');
        break;
    case ActProto::Romotec:
        // The lowest four bits are shown separately in decimal: 298 splits into 18 and 10.
        s = QStringLiteral("Romotec [") + Base::HexMinText(a.DeviceId / 16) + QStringLiteral("] [")
            + QString::number(a.DeviceId % 16) + QLatin1Char(']');
        break;
    case ActProto::OlympiaSiren:
    case ActProto::OlympiaRemote:
        s = Translate(QStringLiteral("Olympia Protect")) + QStringLiteral(" [") + Base::HexMinText(a.DeviceId)
            + QLatin1Char(']');
        break;
    case ActProto::Siro:
        s = QStringLiteral("SIRO ERB [0") + a.Code1.left(5) + QLatin1Char(']');
        break;
    case ActProto::Somfy:
        s = QStringLiteral("Somfy RTS [") + Base::HexMinText(a.DeviceId) + QLatin1Char(']');
        break;
    case ActProto::AlexaBell:
        break;
    case ActProto::Hue:
        s = Base::HexMinText(a.DeviceId) + QLatin1Char('@') + a.Url1;
        break;
    default:
        break;
    }
    // Applied after the switch, so the mark is added for every protocol.
    if (a.ExtraLong)
        s += QStringLiteral(" +");
    return s;
}

void Model::DeriveLegacyDeviceId(TTreeDataAktor &a, qint32 fs20HouseCode)
{
    // Cleared for every protocol, while DeviceId is rebuilt only for FS20 and IT and otherwise
    // stays as it was.
    a.ExtraLong = false;
    if (a.Protocol == ActProto::FS20) {
        // House code 1, address 2 and subaddress 3 give 256 + 32 + 3 = 291. Address and subaddress
        // must stay below 16, or they carry into the next higher part.
        a.DeviceId = qint64(fs20HouseCode) * 256 + qint64(a.Address) * 16 + a.SubAddress;
    } else if (a.Protocol == ActProto::IT) {
        const qint64 hc = qint64(a.Address) * 16 + a.SubAddress;
        if (a.SelfLearning)
            a.DeviceId = hc * 0x1000000 + kItSelfLearningLow;
        else
            a.DeviceId = qint64(NibbleReverse(quint8(hc & 0xFF))) * 16 + 6;
    }
}

// Restores the rule that actuators lie under zones: those found at the top level move, in their
// order, into one new zone at the end. A tree without such actuators is left untouched.
void Model::RepairTopLevelActuators(ActuatorNode &root)
{
    bool needed = false;
    for (const auto &n : root.children())
        if (!n->data.isZone())
            needed = true;
    if (!needed)
        return;
    // Number and name are worked out from the tree before the new zone joins it.
    auto zone = Model::NewZoneNode(Model::HighestActuatorIndex(root) + 1, Model::NextZonePlaceholderName(root));
    zone->state.states |= nsExpanded;
    ActuatorNode *z = root.appendChild(std::move(zone));
    for (int i = 0; i < root.childCount();) {
        ActuatorNode *n = root.child(i);
        if (n == z || n->data.isZone()) {
            ++i;
            continue;
        }
        // Ownership passes from the root to the zone. i stays as it is because the next child
        // moves up into this place; advancing it would skip that child.
        z->appendChild(root.takeChild(i));
    }
    if (z->hasChildren())
        z->state.states |= nsHasChildren;
}

// Comma-separated hexadecimal numbers, each rewritten by f (an item that is not
// hexadecimal counts as 0).
template<class F>
static QString mapCodeList(const QString &codes, F f)
{
    // An empty text still splits into one item and would come out as "0", which is why both
    // callers return early for it. Spaces, leading zeros and lower case disappear: "0a, 1f"
    // becomes "A,1F".
    const QStringList items = codes.split(QLatin1Char(','));
    QStringList out;
    out.reserve(items.size());
    for (const QString &item : items) {
        bool ok = false;
        quint64 v = item.trimmed().toULongLong(&ok, 16);
        if (!ok)
            v = 0;
        out << QString::number(f(v), 16).toUpper();
    }
    return out.join(QLatin1Char(','));
}

QString Model::DoubleCodeList(const QString &codes)
{
    if (codes.isEmpty())
        return codes;
    // "0A,1F" becomes "14,3E". Doubling is not repeatable, so a list may be converted only once.
    return mapCodeList(codes, [](quint64 v) { return v * 2; });
}

QString Model::NormaliseCodeList(const QString &codes)
{
    // An actuator that has learned nothing keeps its empty list.
    if (codes.isEmpty())
        return codes;
    // The values stay the same and only the notation changes, so repeating this does no harm.
    return mapCodeList(codes, [](quint64 v) { return v; });
}

void Model::ConvertLegacyCodeLists(ActuatorNode &root, int version)
{
    if (version >= 88)
        return;
    forEachNode(root, [&](ActuatorNode &n) {
        TTreeDataAktor &a = n.data;
        // Below version 68 only the first list of infrared actuators is doubled; from 68 to 87
        // both lists are, for infrared and the two radio protocols. The version is not updated
        // here, so a second call with the same old version would double again.
        if (version < 68) {
            if (a.Protocol == ActProto::IR)
                a.Code1 = Model::DoubleCodeList(a.Code1);
        } else if (a.Protocol == ActProto::IR || a.Protocol == ActProto::Rf433
                   || a.Protocol == ActProto::Rf868) {
            a.Code1 = Model::DoubleCodeList(a.Code1);
            if (!a.Code2.isEmpty())
                a.Code2 = Model::DoubleCodeList(a.Code2);
        }
    });
}

void Model::RenumberLegacyZones(ActuatorNode &root, int version)
{
    if (version >= 86)
        return;
    // Fixed before the walk, so the new numbers lie above all existing ones: with 12 as the
    // highest, two zones become 13 and 14. Actuators keep their numbers.
    qint32 next = Model::HighestActuatorIndex(root) + 1;
    forEachNode(root, [&](ActuatorNode &n) {
        if (n.data.isZone())
            n.data.Index = next++;
    });
}

void Model::NormaliseCodeLists(ActuatorNode &root)
{
    forEachNode(root, [&](ActuatorNode &n) {
        if (n.data.Protocol == ActProto::IR && !n.data.isZone())
            n.data.Code1 = Model::NormaliseCodeList(n.data.Code1);
    });
}

// Moving the loose actuators and normalising apply to every version, while the two steps between
// return at once for newer data. Run this once per loaded tree, because the code conversion is not
// repeatable.
void Model::RunActuatorPostLoadRepairs(ActuatorNode &root, int version)
{
    Model::RepairTopLevelActuators(root);
    Model::ConvertLegacyCodeLists(root, version);
    Model::RenumberLegacyZones(root, version);
    Model::NormaliseCodeLists(root);
}

void Model::RenumberTopLevelActuators(ActuatorNode &root)
{
    // Numbers the direct children from 1 in their present order, zones included. Deeper nodes keep
    // their numbers, so the result is sure to be unique only in a flat tree.
    qint32 i = 1;
    for (const auto &n : root.children())
        n->data.Index = i++;
}
