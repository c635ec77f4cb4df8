/*
 * Finds bridges and players from the answers to a LAN search, obtains a user name from a bridge,
 * and merges that bridge's members into the actuator tree. Discovery text enters through
 * searchAnswer, which fetches a description document and fills the address lists and name table.
 * AuthoriseAtBridge must have stored a user name before ImportFromBridge can do anything, as each
 * import request carries it in its path. The import fetches three JSON answers and hands them to
 * the merges, which match members to existing nodes by a computed DeviceId, so running it again
 * updates nodes instead of duplicating them. Network access goes through LanHttp, so callers can
 * replace it.
 */
#include "actuators/HueSonos.h"

#include "actuators/ManagerOps.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "link/GatewayClient.h"
#include "link/HttpExchange.h"
#include "model/ActuatorOps.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Section of the settings file that holds the user names, one key per bridge address.
const QString kHue = QStringLiteral("Hue");
// Bridges answer with a few kilobytes per lamp; more than this is not a bridge's answer.
constexpr qint64 kMaxBridgeAnswer = 4 * 1024 * 1024;
constexpr int kBridgeTimeoutMs = 5000;
// No bridge holds more lamps, scenes or groups than this.
constexpr int kMaxMembers = 4096;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

ActuatorNode *findHue(const ActuatorNode &root, qint64 id)
{
    return Model::FindActuatorByDeviceId(root, ActProto::Hue, id);
}

// The node of a bridge member: the existing one, or a new one in the zone.
ActuatorNode *nodeFor(ActuatorNode &root, ActuatorNode &zone, qint64 id, HueImport &out)
{
    if (ActuatorNode *n = findHue(root, id)) {
        // A member met twice in one import is reported once, and one that was added in this run is
        // not also listed as updated.
        if (std::find(out.updated.begin(), out.updated.end(), n) == out.updated.end()
            && std::find(out.added.begin(), out.added.end(), n) == out.added.end())
            out.updated.push_back(n);
        return n;
    }
    TTreeDataAktor a;
    // Taken before the node is appended, so the new entry does not count towards its own number.
    a.Index = Model::HighestActuatorIndex(root) + 1;
    ActuatorNode *n = zone.appendChild(std::move(a));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    // The flags are or-ed in because the zone keeps its other states, while the new node above
    // starts from a fixed set.
    zone.state.states |= nsHasChildren | nsExpanded;
    out.added.push_back(n);
    return n;
}

// Broken JSON and a top-level array both become an empty object, so the merges find no "name" in
// any member and change nothing.
QJsonObject objectOf(const QByteArray &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    return err.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

// Runs for new and existing nodes alike, so a repeated import overwrites the local name with the
// bridge's and refreshes the user name after a new authorisation.
void fillCommon(TTreeDataAktor &a, const QString &bridge, const QString &user, qint64 id, const QJsonObject &m)
{
    a.Protocol = ActProto::Hue;
    a.HueUser = user;
    a.Url1 = bridge;
    a.DeviceId = id;
    a.Name = m.value(QStringLiteral("name")).toString();
}

// Accepts a JSON number or a number written as a string: 3 and "3" both give 3. Missing values and
// text that is no integer give 0.
qint32 numberOf(const QJsonValue &v)
{
    if (v.isDouble())
        return qint32(v.toDouble());
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Only the count of four parts and the range of the last one are checked here. A last part of 17
// gives 17, while 256 or an empty part gives -1, so a result that is not negative is a valid index
// into the 256 name slots.
int Actuators::LastAddressNumber(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return -1;
    bool ok = false;
    const int n = parts.last().toInt(&ok);
    return ok && n >= 0 && n <= 255 ? n : -1;
}

// Characters other than digits and dots are skipped rather than ending the scan; only a blank ends
// it, so "x12.3 y4" gives "12.3".
QString Actuators::AddressPart(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            break;
        if (c.isDigit() || c == QLatin1Char('.'))
            out += c;
    }
    return out;
}

bool Actuators::IsBridgeAnswer(const QString &text)
{
    return text.contains(QLatin1String("hue-bridgeid"));
}

bool Actuators::IsPlayerAnswer(const QString &text)
{
    return text.contains(QLatin1String("Sonos")) && text.contains(QLatin1String("rootdevice"));
}

// Counts open elements to tell the device's own fields from those of devices nested deeper, which
// may use the same element names. The first match wins. On malformed XML the reader reports its
// end, so the loop stops and the result is empty.
QString Actuators::DeviceElementText(const QString &xml, const QString &name)
{
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            // depth 1: document element, 2: the device element, 3: its children
            if (depth == 3 && r.name() == name)
                return r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return {};
}

// The suffix is cut by length, not by searching for it: the 3 stands for the blank and the two
// parentheses, so an address of 12 characters removes the last 15. The address must therefore be
// the one the bridge itself shows. A friendly name shorter than that gives an empty string.
QString Actuators::BridgeNameFromDescription(const QString &xml, const QString &address)
{
    if (!xml.contains(QLatin1String("<friendlyName>")))
        return {};
    const QString friendly = Actuators::DeviceElementText(xml, QStringLiteral("friendlyName"));
    return friendly.left(std::max<qsizetype>(0, friendly.size() - (address.size() + 3)));
}

QString Actuators::PlayerNameFromDescription(const QString &xml)
{
    if (!xml.contains(QLatin1String("<roomName>")))
        return {};
    return Actuators::DeviceElementText(xml, QStringLiteral("roomName"));
}

LanHttp Actuators::DefaultLanHttp()
{
    LanHttp h;
    h.get = [](const QString &addressAndPath, bool *failed) { return GetUrlText(addressAndPath, failed); };
    h.post = [](const QString &url, const QByteArray &body, bool *failed) {
        HttpCall call;
        call.method = "POST";
        call.url = QUrl(url);
        call.body = body;
        call.timeoutMs = kBridgeTimeoutMs;
        call.maxAnswerBytes = kMaxBridgeAnswer;
        const HttpAnswer a = Link::PerformHttp(call);
        // An answer that ended as GracefulClose still counts if it brought a body; without one it
        // is a failure.
        const bool got = a.ok() || (a.kind == HttpAnswer::GracefulClose && !a.body.isEmpty());
        if (failed)
            *failed = !got;
        return got ? a.body : QByteArray();
    };
    return h;
}

QString LanDeviceLists::name(const QString &address) const
{
    const int n = Actuators::LastAddressNumber(address);
    return n < 0 ? QString() : m_names[size_t(n)];
}

// The slot depends on the last number alone, so two addresses that share it also share a name.
// Invalid addresses are ignored.
void LanDeviceLists::setName(const QString &address, const QString &name)
{
    const int n = Actuators::LastAddressNumber(address);
    if (n >= 0)
        m_names[size_t(n)] = name;
}

// The two checks are independent, so one answer can enter both lists. A device is listed even when
// its description cannot be fetched, and once listed it is not asked again until clear().
bool LanDeviceLists::searchAnswer(const QString &address, const QString &text, const LanHttp &http)
{
    if (Actuators::LastAddressNumber(address) < 0)
        return false;
    bool added = false;
    auto addSorted = [](QStringList &list, const QString &a) {
        list.append(a);
        // Sorted as text, so an address ending in .10 comes before one ending in .9.
        list.sort();
    };
    if (Actuators::IsBridgeAnswer(text) && !m_bridges.contains(address)) {
        bool failed = false;
        const QString xml = http.get ? http.get(address + QStringLiteral("/description.xml"), &failed) : QString();
        // Tested here as well so that a document without the element leaves an existing name alone
        // instead of replacing it with an empty one.
        if (!failed && xml.contains(QLatin1String("<friendlyName>")))
            setName(address, Actuators::BridgeNameFromDescription(xml, address));
        addSorted(m_bridges, address);
        added = true;
    }
    if (Actuators::IsPlayerAnswer(text) && !m_players.contains(address)) {
        bool failed = false;
        const QString xml =
            http.get ? http.get(address + QStringLiteral(":1400/xml/device_description.xml"), &failed) : QString();
        if (!failed && xml.contains(QLatin1String("<roomName>")))
            setName(address, Actuators::PlayerNameFromDescription(xml));
        addSorted(m_players, address);
        added = true;
    }
    return added;
}

void LanDeviceLists::clear()
{
    m_bridges.clear();
    m_players.clear();
    m_names.fill(QString());
}

QString Actuators::HueStoreKey(const QString &address)
{
    return QStringLiteral("Hue User ") + address;
}

// An empty value in the store counts as absent and falls through to the settings file. An empty
// address is turned away first, since its store key would be the bare prefix.
QString Actuators::ReadHueUser(const IniFile &ini, const CredentialStore &store, const QString &address)
{
    if (address.isEmpty())
        return {};
    if (const auto v = store.read(Actuators::HueStoreKey(address)); v && !v->isEmpty())
        return *v;
    return ini.readString(kHue, address);
}

// The write is tried first in any case, so a store that lasts only for this run also holds the
// name, next to the copy in the settings file. That copy is erased only after a persistent store
// has accepted the name.
void Actuators::StoreHueUser(IniFile &ini, CredentialStore &store, const QString &address, const QString &user)
{
    // Where no store keeps it past the run, the settings file does (the same name travels
    // in every imported actuator anyway).
    if (store.write(Actuators::HueStoreKey(address), user) && store.persistent())
        ini.eraseKey(kHue, address);
    else
        ini.writeString(kHue, address, user);
}

// Both places have to be cleared, because ReadHueUser would otherwise fall back to the one that
// was left.
void Actuators::DropHueUser(IniFile &ini, CredentialStore &store, const QString &address)
{
    store.remove(Actuators::HueStoreKey(address));
    ini.eraseKey(kHue, address);
}

QByteArray Actuators::AuthorisationBody()
{
    return QByteArrayLiteral("{\"devicetype\": \" \"}");
}

// Only the first array element is looked at. Invalid JSON, an empty array and an empty user name
// all end as "error", the exact text AuthoriseAtBridge compares with, so the two must change
// together.
QString Actuators::ParseAuthorisationAnswer(const QByteArray &answer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    if (doc.isArray() && !doc.array().isEmpty()) {
        const QJsonObject first = doc.array().first().toObject();
        if (first.contains(QStringLiteral("success"))) {
            const QString user = first.value(QStringLiteral("success")).toObject().value(QStringLiteral("username")).toString();
            if (!user.isEmpty())
                return user;
        }
    }
    return QStringLiteral("error");
}

QString Actuators::HueAuthMessage(HueAuth outcome)
{
    switch (outcome) {
    case HueAuth::BadAddress: return QStringLiteral("Bitte prüfen Sie Ihre Eingaben!");
    case HueAuth::ConnectionFailed: return QStringLiteral("Verbindung zur Hue Bridge fehlgeschlagen!");
    case HueAuth::AlreadyAuthorised: return QStringLiteral("Sie haben sich bereits authentifiziert!");
    case HueAuth::Success: return QStringLiteral("Die Anmeldung war erfolgreich!");
    case HueAuth::PressLinkButton:
        return QStringLiteral("Bitte halten Sie den Knopf auf der Hue Bridge gedrückt und wiederholen den Vorgang!");
    case HueAuth::EmptyField:
    case HueAuth::NoDevice: break;
    }
    return {};
}

// Tests a stored user name first and asks for a new one only if the bridge no longer knows it. The
// readUser, dropUser, requireDevice and storeUser callbacks may be left empty, but http.post must
// be set, and http.get too once readUser can return a name; calling an empty std::function throws.
HueAuth Actuators::AuthoriseAtBridge(const QString &field, const HueAuthContext &ctx)
{
    const QString address = field.trimmed();
    if (address.isEmpty())
        return HueAuth::EmptyField;
    if (!Actuators::IsDottedIPv4(address))
        return HueAuth::BadAddress;
    const QString &ip = address;
    const QString stored = ctx.readUser ? ctx.readUser(ip) : QString();
    if (!stored.isEmpty()) {
        bool failed = false;
        const QString answer = ctx.http.get(ip + QStringLiteral("/api/") + stored + QStringLiteral("/config"), &failed);
        // A bridge that cannot be reached proves nothing about the stored name, so it is kept.
        if (failed)
            return HueAuth::ConnectionFailed;
        // The name counts as valid when the config answer mentions it; otherwise it is dropped
        // before a new one is requested.
        if (answer.contains(stored))
            return HueAuth::AlreadyAuthorised;
        if (ctx.dropUser)
            ctx.dropUser(ip);
    }
    // Asked only when a new name is needed, so an existing authorisation is confirmed without a
    // device.
    if (ctx.requireDevice && !ctx.requireDevice())
        return HueAuth::NoDevice;
    bool failed = false;
    const QByteArray answer = ctx.http.post(QStringLiteral("http://") + ip + QStringLiteral("/api"), Actuators::AuthorisationBody(), &failed);
    if (failed)
        return HueAuth::ConnectionFailed;
    const QString user = Actuators::ParseAuthorisationAnswer(answer);
    if (user == QLatin1String("error"))
        return HueAuth::PressLinkButton;
    if (ctx.storeUser)
        ctx.storeUser(ip, user);
    return HueAuth::Success;
}

// A small scanner that reads only the top-level keys and steps over their values:
// {"2":{"a":1},"1":{}} gives "2", "1". The merges use this order to number new nodes as the bridge
// lists them, where QJsonObject would give 1, 10, 2. Text cut off inside a value can still yield
// keys, but objectOf is empty then, so the merges skip them.
QStringList Actuators::JsonObjectKeysInOrder(const QByteArray &json)
{
    QStringList keys;
    const qsizetype n = json.size();
    qsizetype i = 0;
    auto ws = [&] {
        while (i < n && (json[i] == ' ' || json[i] == '\t' || json[i] == '\r' || json[i] == '\n'))
            ++i;
    };
    // Ends after the closing quote; false when the string runs off the end.
    auto skipString = [&]() -> bool {
        ++i;
        while (i < n) {
            if (json[i] == '\\')
                i += 2;
            else if (json[i++] == '"')
                return true;
        }
        return false;
    };
    ws();
    if (i >= n || json[i] != '{')
        return {};
    ++i;
    while (i < n && keys.size() < kMaxMembers) {
        ws();
        if (i < n && json[i] == '}')
            break;
        if (i >= n || json[i] != '"')
            return {};
        const qsizetype start = i;
        if (!skipString())
            return {};
        // The parser decodes escapes, so the key equals the one QJsonObject holds; the brackets
        // are there because it needs an array or object at the top level.
        const QJsonDocument k = QJsonDocument::fromJson("[" + json.mid(start, i - start) + "]");
        keys << k.array().first().toString();
        ws();
        if (i >= n || json[i] != ':')
            return {};
        ++i;
        // Depth counts the brackets opened within the value. A comma or closing bracket at depth 0
        // belongs to the outer object and ends the value, and strings are skipped whole so that
        // brackets inside them do not count.
        int depth = 0;
        while (i < n) {
            const char c = json[i];
            if (c == '"') {
                if (!skipString())
                    return {};
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0)
                break;
            ++i;
        }
        if (i < n && json[i] == ',')
            ++i;
    }
    return keys;
}

// Two hexadecimal digits per byte make 16 characters exactly 64 bits, so the conversion cannot
// overflow, though the signed result may be negative. "00:1a-2b" becomes 001a2b, which is 6699.
qint64 Actuators::HueLampId(const QString &uniqueId, bool *ok)
{
    QString s = uniqueId;
    s.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    s = s.left(16);
    qsizetype digits = 0;
    while (digits < s.size() && isHexDigit(s.at(digits)))
        ++digits;
    if (ok)
        *ok = digits > 0;
    return qint64(s.left(digits).toULongLong(nullptr, 16));
}

// Gives members without a hardware identity a number that is the same on each run. Changing the
// input text or the digits taken would make existing nodes unfindable, and the next import would
// add them again.
qint64 Actuators::HueDigestId(const QString &text)
{
    const QByteArray md5 = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    return qint64(md5.right(16).toULongLong(nullptr, 16));
}

void Actuators::MergeHueLights(ActuatorNode &root, ActuatorNode &zone, const QByteArray &json, const QString &bridge,
                    const QString &user, HueImport &out)
{
    const QJsonObject all = objectOf(json);
    for (const QString &k : Actuators::JsonObjectKeysInOrder(json)) {
        const QJsonObject m = all.value(k).toObject();
        if (!m.contains(QStringLiteral("name")))
            continue;
        bool ok = false;
        const qint64 id = Actuators::HueLampId(m.value(QStringLiteral("uniqueid")).toString(), &ok);
        if (!ok)
            continue; // no identity to find it by again
        TTreeDataAktor &a = nodeFor(root, zone, id, out)->data;
        fillCommon(a, bridge, user, id, m);
        // The object key is the lamp's number at the bridge: "7" gives 7, and a key that is no
        // number gives 0.
        a.Address = k.toInt();
        a.SwitchType = ActSwitch::Dimmer;
        const QString mode = m.value(QStringLiteral("state")).toObject().value(QStringLiteral("colormode")).toString();
        // "hs" and "xy" give 1, "ct" gives 2, and a lamp without a colour mode gives 0.
        a.HueColorMode = (mode == QLatin1String("hs") || mode == QLatin1String("xy")) ? 1 : mode == QLatin1String("ct") ? 2 : 0;
    }
}

void Actuators::MergeHueScenes(ActuatorNode &root, ActuatorNode &zone, const QByteArray &json, const QString &bridge,
                    const QString &user, HueImport &out)
{
    const QJsonObject all = objectOf(json);
    for (const QString &k : Actuators::JsonObjectKeysInOrder(json)) {
        const QJsonObject m = all.value(k).toObject();
        if (!m.contains(QStringLiteral("name")) || !m.contains(QStringLiteral("group")))
            continue;
        const qint64 id = Actuators::HueDigestId(k);
        TTreeDataAktor &a = nodeFor(root, zone, id, out)->data;
        fillCommon(a, bridge, user, id, m);
        // Address holds the scene's group here, not its own number; the scene itself is named by
        // HueKey.
        a.Address = numberOf(m.value(QStringLiteral("group")));
        a.SwitchType = ActSwitch::Pulse;
        a.HueKey = k;
    }
}

void Actuators::MergeHueGroups(ActuatorNode &root, ActuatorNode &zone, const QByteArray &json, const QString &bridge,
                    const QString &user, HueImport &out)
{
    const QJsonObject all = objectOf(json);
    for (const QString &k : Actuators::JsonObjectKeysInOrder(json)) {
        const QJsonObject m = all.value(k).toObject();
        if (!m.contains(QStringLiteral("name")))
            continue;
        // The prefix keeps a group apart from a scene with the same key, as both identities come
        // from the same digest.
        const qint64 id = Actuators::HueDigestId(QStringLiteral("group") + k);
        TTreeDataAktor &a = nodeFor(root, zone, id, out)->data;
        fillCommon(a, bridge, user, id, m);
        a.Address = k.toInt();
        a.SwitchType = ActSwitch::HueGroup;
        a.HueKey = k;
    }
}

HueImport Actuators::ImportFromBridge(ActuatorNode &root, ActuatorNode &zone, const QString &bridge, const QString &user,
                           const LanHttp &http)
{
    HueImport out;
    if (user.isEmpty()) {
        out.unauthorised = true;
        out.message = QString::fromUtf8(kMsgHueAuthenticate);
        return out;
    }
    // A failed request becomes an empty answer, which the merges treat as no members, so one
    // failure does not stop the remaining requests.
    auto fetch = [&](const char *what) {
        bool failed = false;
        const QString text = http.get(bridge + QStringLiteral("/api/") + user + QLatin1Char('/') + QLatin1String(what), &failed);
        return failed ? QByteArray() : text.toUtf8();
    };
    const QByteArray lights = fetch("lights");
    // Checked before any merge, so a refused user name leaves the tree untouched. The first answer
    // is enough, as the three requests use the same name.
    if (lights.contains("unauthorized")) {
        out.unauthorised = true;
        out.message = QString::fromUtf8(kMsgHueAuthenticate);
        return out;
    }
    Actuators::MergeHueLights(root, zone, lights, bridge, user, out);
    Actuators::MergeHueScenes(root, zone, fetch("scenes"), bridge, user, out);
    Actuators::MergeHueGroups(root, zone, fetch("groups"), bridge, user, out);
    // Depends on added alone, so an import that only updated nodes also gets this message.
    if (out.added.empty())
        out.message = QString::fromUtf8(kMsgHueNothingNew);
    return out;
}
