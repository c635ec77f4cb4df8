/*
 * Translates between the input fields of a manager page and the stored actuator record, and
 * carries out the edits on the actuator tree. Adding runs in a fixed order: check the page, look
 * for a node with the same identity, pick or append a node, fill it, then apply its marker name.
 * PageFromRecord is the way back, and ApplyReceivedCode fills the same fields from a received
 * radio code. Deleting, renaming and moving work directly on the tree and refuse what would break
 * its rules. The snapshot pair writes the scene and actuator trees to two files in a folder and
 * reads them back together.
 */
#include "actuators/ManagerOps.h"

#include "base/HexText.h"
#include "base/Translate.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFileRecords.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"
#include "model/TreeStream.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// 256 MiB; readFile refuses a larger file before loading it into memory.
constexpr qint64 kMaxSnapshotSize = 256ll * 1024 * 1024;

// Empty or unreadable text gives 0, the same as a typed zero, so a caller that must refuse bad
// input has to test for 0. "1A" gives 26.
qint64 hexValue(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 16);
    return ok ? v : 0;
}

// The position is the type index of the page's list, so the order must match TypeListEntries. The
// first four entries must also stay equal to kBasicTypes, because TypeIndexOfSwitchType searches
// this table for both kinds of page.
const quint8 kTrustTypes[] = {ActSwitch::Switch, ActSwitch::Dimmer, ActSwitch::BlindLR, ActSwitch::BlindRL,
                              ActSwitch::Pulse};
const quint8 kBasicTypes[] = {ActSwitch::Switch, ActSwitch::Dimmer, ActSwitch::BlindLR, ActSwitch::BlindRL};

// Pages where typeIndex has a meaning. For the others TypeListEntries is empty and PageFromRecord
// leaves typeIndex as it was.
bool hasTypeList(int page)
{
    return page == ManagerPage::Trust || page == ManagerPage::FS20 || page == ManagerPage::Gira
        || page == ManagerPage::Somfy;
}

// Removes the seven characters of the prefix once, and only in lower case; an https prefix stays
// in the text.
QString withoutLeadingHttp(QString url)
{
    if (url.startsWith(QLatin1String("http://")))
        url.remove(0, 7);
    return url;
}

// Finds an actuator that fits pred, skipping zones and the node given as except. The tree is
// searched as const, but callers edit the hit, hence the const_cast. Without a hit the result is
// nullptr.
ActuatorNode *findIf(const ActuatorNode &root, const std::function<bool(const TTreeDataAktor &)> &pred,
                     const ActuatorNode *except)
{
    ActuatorNode *found = nullptr;
    root.forEachDescendant([&](const ActuatorNode &n) {
        if (&n != except && !n.data.isZone() && pred(n.data)) {
            found = const_cast<ActuatorNode *>(&n);
            return false;
        }
        return true;
    });
    return found;
}

// QSaveFile writes to a temporary file and puts it in place of the target at commit, so a failed
// or short write leaves an earlier file as it was.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// On failure out keeps its old content. An empty file counts as read; whether its content makes
// sense is left to the tree reader.
bool readFile(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSnapshotSize)
        return false;
    out = f.readAll();
    return true;
}

} // namespace

namespace IrOption {
// The position in the table is the option number on the page. A number outside 0 to Count - 1
// falls back to infrared, so the result is always a usable protocol.
quint8 protocol(int option)
{
    static const quint8 p[] = {ActProto::IR, ActProto::Rf433, ActProto::Rf868, ActProto::Homematic, ActProto::Lan,
                               ActProto::PcCommand};
    return (option >= 0 && option < Count) ? p[option] : ActProto::IR;
}
// Searches the table above instead of keeping a second one, so both directions stay in step. The
// -1 also tells PageOfProtocol that a protocol does not belong to this page.
int fromProtocol(quint8 protocol)
{
    for (int i = 0; i < Count; ++i)
        if (IrOption::protocol(i) == protocol)
            return i;
    return -1;
}
}

// The order is that of kBasicTypes, with the pulse switch last for Trust as in kTrustTypes; the
// selected row is used directly as the table index.
QStringList Actuators::TypeListEntries(int page)
{
    QStringList basic{QStringLiteral("Schalter"), QStringLiteral("Dimmer"), QStringLiteral("Jalousie L/R"),
                      QStringLiteral("Jalousie R/L")};
    if (page == ManagerPage::Trust)
        basic << QStringLiteral("Impulsschalter");
    return hasTypeList(page) ? basic : QStringList{};
}

// Out of range indexes are clamped: -1 (nothing selected) becomes Switch, and 9 becomes Pulse on
// the Trust page but BlindRL elsewhere.
quint8 Actuators::SwitchTypeOfTypeIndex(int page, int typeIndex)
{
    if (page == ManagerPage::Trust)
        return kTrustTypes[qBound(0, typeIndex, 4)];
    return kBasicTypes[qBound(0, typeIndex, 3)];
}

int Actuators::TypeIndexOfSwitchType(int page, quint8 switchType)
{
    // The shorter search keeps Pulse out of the pages that do not offer it: there it is not found
    // and shows as index 0, Switch.
    const int n = page == ManagerPage::Trust ? 5 : 4;
    for (int i = 0; i < n; ++i)
        if (kTrustTypes[i] == switchType)
            return i;
    return 0;
}

// Both Olympia protocols share one page, and olympiaRemote tells them apart there. A protocol
// without a case is looked up among the options of the IrRfLan page; -1 means that no page can
// show it.
int Actuators::PageOfProtocol(quint8 protocol)
{
    switch (protocol) {
    case ActProto::IT: return ManagerPage::Trust;
    case ActProto::FS20: return ManagerPage::FS20;
    case ActProto::Uniroll: return ManagerPage::Uniroll;
    case ActProto::Sonos: return ManagerPage::Sonos;
    case ActProto::Gira: return ManagerPage::Gira;
    case ActProto::Romotec: return ManagerPage::Romotec;
    case ActProto::Siro: return ManagerPage::Siro;
    case ActProto::Somfy: return ManagerPage::Somfy;
    case ActProto::OlympiaSiren:
    case ActProto::OlympiaRemote: return ManagerPage::Olympia;
    case ActProto::IPCamera: return ManagerPage::Camera;
    case ActProto::AlexaBell: return ManagerPage::AlexaBell;
    case ActProto::Hue: return ManagerPage::Hue;
    default: break;
    }
    return IrOption::fromProtocol(protocol) >= 0 ? ManagerPage::IrRfLan : -1;
}

// Accepts exactly four groups of one to three digits, each at most 255. "1..2.3" fails on its
// empty group; leading zeros as in "010" pass.
bool Actuators::IsDottedIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 3)
            return false;
        // QChar::isDigit also accepts digits of other scripts, so the code point is limited to
        // ASCII as well.
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

// Decides on a key before it enters the field, assuming it goes to the end of the text. It limits
// dots and group length but not the value: "999" can be typed and is refused later by
// IsDottedIPv4.
bool Actuators::AcceptAddressKey(const QString &text, QChar key)
{
    if (key == QLatin1Char('.'))
        return text.count(QLatin1Char('.')) < 3;
    if (key < QLatin1Char('0') || key > QLatin1Char('9'))
        return false;
    // Length of the digit group at the end. After "192.168" it is 3, so another digit is refused
    // while a dot is still accepted.
    int run = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && text.at(i).isDigit(); --i)
        ++run;
    return run < 3;
}

bool Actuators::AcceptNonZeroHexKey(QChar key)
{
    return (key >= QLatin1Char('1') && key <= QLatin1Char('9')) || (key >= QLatin1Char('A') && key <= QLatin1Char('F'))
        || (key >= QLatin1Char('a') && key <= QLatin1Char('f'));
}

bool Actuators::AcceptHexKey(QChar key)
{
    return key == QLatin1Char('0') || Actuators::AcceptNonZeroHexKey(key);
}

// A negative channel, which the page holds for a free identity, counts as channel 0.
QString Actuators::TrustDeviceIdText(int house, int channel, bool addressSwitch)
{
    const int ch = channel < 0 ? 0 : channel;
    return Base::HexMinText(addressSwitch ? Model::ItAddressSwitchId(house, ch) : Model::ItSelfLearningId(house, ch));
}

// Packs house into bits 8 to 23, group into bits 4 to 7 and sub into bits 0 to 3: 0x1234, 5 and 6
// give 0x123456. The masks keep an oversized value from spilling into its neighbour.
QString Actuators::Fs20FieldText(int house, int group, int sub)
{
    return Model::Fs20CodeText((qint64(house & 0xFFFF) << 8) | ((group & 0xF) << 4) | (sub & 0xF));
}

// Reverses the packing of Fs20FieldText. If the text is not a valid code, the three outputs keep
// their values, so the page goes on showing what it had.
bool Actuators::Fs20FieldParts(const QString &field, int *house, int *group, int *sub)
{
    bool ok = false;
    const qint64 code = Model::Fs20CodeFromText(field, &ok);
    if (!ok)
        return false;
    *house = int((code >> 8) & 0xFFFF);
    *group = int((code >> 4) & 0xF);
    *sub = int(code & 0xF);
    return true;
}

// Looks at the page's own fields alone, without the tree; duplicates are the task of
// FindSameIdentity. Pages without a case keep the defaults of PageCheck.
PageCheck Actuators::CheckPageForAdd(const PageValues &v)
{
    PageCheck c;
    auto refuse = [&c](const char *german, bool focus = false) {
        c.ok = false;
        c.message = QString::fromUtf8(german);
        c.focusField = focus;
    };
    switch (v.page) {
    case ManagerPage::Trust:
        // hexValue also returns 0 for empty and unreadable text, so those are refused here too.
        // The message stays empty.
        if (hexValue(v.trustDeviceId) == 0)
            c.ok = false; // nothing happens
        break;
    case ManagerPage::Gira:
    case ManagerPage::Somfy:
        if ((v.page == ManagerPage::Gira ? v.giraId : v.somfyId).size() != 6)
            refuse("Bitte einen 6-stelligen Hauscode wählen!");
        break;
    case ManagerPage::Romotec:
        if (v.romotecId.size() != 7)
            refuse("Bitte einen 7-stelligen Hauscode wählen!");
        break;
    case ManagerPage::Sonos:
        if (!Actuators::IsDottedIPv4(v.sonosIp.trimmed()))
            refuse(kMsgCheckInput, true);
        break;
    default: break;
    }
    return c;
}

// What makes two actuators the same depends on the page, and each key must be built exactly as
// FillFromPage stores it, or duplicates go unnoticed. Pages without a case, such as cameras and
// learned codes, have no identity and give nullptr, so the same entry can be added twice.
ActuatorNode *Actuators::FindSameIdentity(const ActuatorNode &root, const PageValues &v, const ActuatorNode *except)
{
    switch (v.page) {
    case ManagerPage::Trust:
        return Model::FindActuatorByDeviceId(root, ActProto::IT, hexValue(v.trustDeviceId), except);
    case ManagerPage::FS20:
        return Model::FindActuatorByDeviceId(root, ActProto::FS20, Model::Fs20CodeFromText(v.fs20Code), except);
    case ManagerPage::Uniroll:
        return Model::FindActuatorByAddress(root, ActProto::Uniroll, v.blind, 0, except);
    case ManagerPage::Sonos:
        return Model::FindActuatorBySonosIP(root, v.sonosIp.trimmed(), except);
    // Several Gira actuators share one house code, so group and channel must match as well.
    case ManagerPage::Gira: {
        const qint64 id = hexValue(v.giraId);
        return findIf(root, [&](const TTreeDataAktor &a) {
            return a.Protocol == ActProto::Gira && a.Address == v.giraGroup && a.SubAddress == v.giraChannel
                && a.DeviceId == id;
        }, except);
    }
    case ManagerPage::Romotec:
        return Model::FindActuatorByDeviceId(root, ActProto::Romotec, hexValue(v.romotecId) * 16 + v.romotecChannel, except);
    case ManagerPage::Olympia:
        // A remote gets a random id when it is filled, so the page holds nothing to compare.
        if (v.olympiaRemote)
            return nullptr;
        return Model::FindActuatorByDeviceId(root, ActProto::OlympiaSiren, hexValue(v.sirenId), except);
    case ManagerPage::Siro:
        return Model::FindActuatorByDeviceId(root, ActProto::Siro, hexValue(v.siroUp), except);
    case ManagerPage::Somfy:
        return Model::FindActuatorByDeviceId(root, ActProto::Somfy, hexValue(v.somfyId), except);
    default: break;
    }
    return nullptr;
}

// Writes just the fields that belong to the page. Index, name and note are not touched, which lets
// the same method fill a new node and update an existing one. AddFromPage checks the page first;
// this method does not repeat those checks.
void Actuators::FillFromPage(TTreeDataAktor &a, const PageValues &v, const RandomFn &random)
{
    const quint8 type = Actuators::SwitchTypeOfTypeIndex(v.page, v.typeIndex);
    switch (v.page) {
    case ManagerPage::Trust:
        a.Protocol = ActProto::IT;
        a.DeviceId = hexValue(v.trustDeviceId);
        a.ExtraLong = v.extraLong;
        a.SwitchType = type;
        a.Marker = v.marker;
        break;
    case ManagerPage::FS20:
        a.Protocol = ActProto::FS20;
        a.DeviceId = Model::Fs20CodeFromText(v.fs20Code);
        a.ExtraLong = v.extraLong;
        a.SwitchType = type;
        a.Marker = v.marker;
        break;
    case ManagerPage::Uniroll:
        a.Protocol = ActProto::Uniroll;
        a.Address = v.blind;
        a.SubAddress = 0;
        a.SwitchType = ActSwitch::Switch;
        a.Marker = v.marker;
        a.ExtraLong = v.extraLong;
        break;
    case ManagerPage::Sonos:
        a.Protocol = ActProto::Sonos;
        // An empty address keeps the stored one.
        if (!v.sonosIp.trimmed().isEmpty())
            a.SonosIP = v.sonosIp.trimmed();
        break;
    case ManagerPage::IrRfLan: {
        a.Protocol = IrOption::protocol(v.irOption);
        // These actuators have no type list; their SwitchType carries the protocol number, as with
        // the camera and the Alexa bell below.
        a.SwitchType = a.Protocol;
        a.Button1 = v.button1;
        a.Button2 = v.button2;
        // LAN requests live in the Url, Data, Method and NoEncode fields, the other options in
        // Code1 and Code2. PageFromRecord and CommitCellText make the same split, so a change here
        // concerns them too.
        if (a.Protocol == ActProto::Lan) {
            a.Url1 = v.key1.code;
            a.Url2 = v.key2.code;
            a.Data1 = v.key1.data;
            a.Data2 = v.key2.data;
            a.Method1 = v.key1.method;
            a.Method2 = v.key2.method;
            a.NoEncode1 = v.key1.noEncode;
            a.NoEncode2 = v.key2.noEncode;
        } else {
            a.Code1 = v.key1.code;
            a.Code2 = v.key2.code;
            a.Repeats = qBound(1, v.duration, 20);
            // ExtraLong holds the battery flag here, not the long command flag as on the Trust or
            // FS20 page.
            a.ExtraLong = v.battery;
        }
        a.Marker = v.marker;
        break;
    }
    case ManagerPage::Camera: {
        QString url = withoutLeadingHttp(v.cameraUrl.trimmed());
        // The stored address has a question mark in any case: "cam/set" becomes "cam/set?", while
        // "cam/set?a=1" stays as it is.
        if (!url.contains(QLatin1Char('?')))
            url += QLatin1Char('?');
        a.Protocol = ActProto::IPCamera;
        a.SwitchType = ActProto::IPCamera;
        a.Code1 = url;
        break;
    }
    case ManagerPage::Gira:
        a.Protocol = ActProto::Gira;
        a.SwitchType = type;
        a.DeviceId = hexValue(v.giraId);
        a.SubAddress = quint8(v.giraChannel);
        a.Address = v.giraGroup;
        a.ExtraLong = false;
        a.Marker = v.marker;
        break;
    case ManagerPage::Romotec:
        a.Protocol = ActProto::Romotec;
        // The channel takes the lowest hex digit: id 0x1234567 with channel 3 is stored as
        // 0x12345673. It must stay within 0 to 15, or it would change the id. PageFromRecord
        // splits the number again with / 16 and % 16.
        a.DeviceId = hexValue(v.romotecId) * 16 + v.romotecChannel;
        a.SubAddress = 0;
        a.SwitchType = ActSwitch::BlindLR;
        a.ExtraLong = v.extraLong;
        a.Marker = v.marker;
        a.HideLongCommands = v.hideLong;
        a.HideCenterCommand = v.hideCenter;
        break;
    case ManagerPage::Siro:
        a.Protocol = ActProto::Siro;
        // The number of the up code doubles as the identity that FindSameIdentity compares. Mind
        // the order of the codes: Code1 is up, Code2 down and Code3 stop.
        a.DeviceId = hexValue(v.siroUp);
        a.Code1 = v.siroUp;
        a.Code3 = v.siroStop;
        a.Code2 = v.siroDown;
        a.SwitchType = ActSwitch::BlindLR;
        a.Marker = v.marker;
        break;
    case ManagerPage::Somfy:
        a.Protocol = ActProto::Somfy;
        a.SwitchType = type;
        a.DeviceId = hexValue(v.somfyId);
        a.Marker = v.marker;
        break;
    case ManagerPage::Olympia:
        if (v.olympiaRemote) {
            a.Protocol = ActProto::OlympiaRemote;
            // Each call draws an id; without a random function it is 0.
            a.DeviceId = random ? random(16777215) : 0;
        } else {
            a.Protocol = ActProto::OlympiaSiren;
            a.DeviceId = hexValue(v.sirenId);
            a.Marker = v.marker;
        }
        break;
    case ManagerPage::AlexaBell:
        a.Protocol = ActProto::AlexaBell;
        a.SwitchType = ActProto::AlexaBell;
        break;
    default: break;
    }
}

// Starts from the current values, so the fields of other pages survive when a record is shown. A
// zone, or a protocol that has no page, changes nothing at all.
PageValues Actuators::PageFromRecord(const TTreeDataAktor &a, const PageValues &current)
{
    PageValues v = current;
    const int page = Actuators::PageOfProtocol(a.Protocol);
    if (page < 0 || a.isZone())
        return v;
    v.page = page;
    v.marker = a.Marker;
    v.extraLong = a.ExtraLong;
    if (hasTypeList(page))
        v.typeIndex = Actuators::TypeIndexOfSwitchType(page, a.SwitchType);
    switch (page) {
    case ManagerPage::Trust:
        v.trustDeviceId = Base::HexMinText(a.DeviceId);
        switch (Model::ItDeviceIdForm(a.DeviceId)) {
        case ItForm::SelfLearning:
        case ItForm::AddressSwitches:
            v.trustHouse = Model::ItHouseCode(a.DeviceId);
            v.trustChannel = Model::ItChannel(a.DeviceId);
            v.trustAddressSwitch = Model::ItDeviceIdForm(a.DeviceId) == ItForm::AddressSwitches;
            break;
        case ItForm::Free:
            // House 16 and channel -1 lie outside the real values and mean that the identity comes
            // from no house and channel setting. ApplyReceivedCode uses the same pair.
            v.trustHouse = 16;
            v.trustChannel = -1;
            v.trustAddressSwitch = false;
            break;
        }
        break;
    case ManagerPage::FS20:
        v.fs20Code = Model::Fs20CodeText(a.DeviceId);
        Actuators::Fs20FieldParts(v.fs20Code, &v.fs20House, &v.fs20Group, &v.fs20Sub);
        break;
    case ManagerPage::Uniroll: v.blind = qBound(0, a.Address, 99); break;
    case ManagerPage::Sonos: v.sonosIp = a.SonosIP; break;
    case ManagerPage::Gira:
        v.giraId = Base::HexMinText(a.DeviceId);
        // Group and channel are clamped to 0 to 2 and 0 to 7, so a stray number in the record
        // still gives a valid choice.
        v.giraGroup = qBound(0, a.Address, 2);
        v.giraChannel = qBound(0, int(a.SubAddress), 7);
        break;
    case ManagerPage::Romotec:
        v.romotecId = Base::HexMinText(a.DeviceId / 16);
        v.romotecChannel = int(a.DeviceId % 16);
        v.hideLong = a.HideLongCommands;
        v.hideCenter = a.HideCenterCommand;
        break;
    case ManagerPage::Siro:
        v.siroUp = a.Code1;
        v.siroStop = a.Code3;
        v.siroDown = a.Code2;
        break;
    case ManagerPage::Somfy: v.somfyId = Base::HexMinText(a.DeviceId); break;
    case ManagerPage::Olympia:
        v.olympiaRemote = a.Protocol == ActProto::OlympiaRemote;
        v.sirenId = v.olympiaRemote ? QString() : Base::HexMinText(a.DeviceId);
        break;
    case ManagerPage::Camera: v.cameraUrl = a.Code1; break;
    case ManagerPage::IrRfLan: {
        v.irOption = IrOption::fromProtocol(a.Protocol);
        v.button1 = a.Button1;
        v.button2 = a.Button2;
        const bool lan = a.Protocol == ActProto::Lan;
        // Only LAN requests have data, a method and the encoding flag; the other options show
        // these as empty, 0 and false.
        v.key1 = lan ? KeyFields{a.Url1, a.Data1, a.Method1, a.NoEncode1} : KeyFields{a.Code1, {}, 0, false};
        v.key2 = lan ? KeyFields{a.Url2, a.Data2, a.Method2, a.NoEncode2} : KeyFields{a.Code2, {}, 0, false};
        v.duration = qMin(a.Repeats, 20);
        // ExtraLong is read as the battery flag for Homematic only; the other options show it
        // unset.
        v.battery = a.Protocol == ActProto::Homematic && a.ExtraLong;
        break;
    }
    case ManagerPage::Hue: v.hueBridge = a.Url1; break;
    default: break;
    }
    return v;
}

// Only the first selected node counts. A zone takes the new actuator itself, an actuator passes it
// on to its own parent. Without a selection it goes into the first top-level node, and in an empty
// tree to the root.
ActuatorNode *Actuators::TargetParentForAdd(ActuatorNode &root, const std::vector<ActuatorNode *> &selected)
{
    if (!selected.empty() && selected.front()) {
        ActuatorNode *first = selected.front();
        if (first->data.isZone())
            return first;
        ActuatorNode *p = first->parent();
        return p ? p : &root;
    }
    return root.firstChild() ? root.firstChild() : &root;
}

ActuatorNode *Actuators::AppendNewActuator(ActuatorNode &root, ActuatorNode &parent)
{
    TTreeDataAktor a;
    // One above the highest index in the tree, so it is unique. Index and placeholder name are
    // taken before the node is appended and do not count the new node.
    a.Index = Model::HighestActuatorIndex(root) + 1;
    a.Name = Model::NextActuatorPlaceholderName(root);
    ActuatorNode *n = parent.appendChild(std::move(a));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    if (!parent.isRoot())
        parent.state.states |= nsHasChildren | nsExpanded;
    return n;
}

// Without updateNode a new actuator is added, otherwise that node is overwritten. Each refusal
// returns before the tree is touched, so a failed add leaves no empty node behind.
AddOutcome Actuators::AddFromPage(Configuration &cfg, const PageValues &v, const std::vector<ActuatorNode *> &selected,
                       ActuatorNode *updateNode, const RandomFn &random)
{
    AddOutcome out;
    const PageCheck check = Actuators::CheckPageForAdd(v);
    if (!check.ok) {
        out.message = check.message;
        out.focusField = check.focusField;
        return out;
    }
    if (v.page == ManagerPage::Hue)
        return out; // the bridge import replaces the add
    ActuatorNode *existing = Actuators::FindSameIdentity(cfg.actuators, v);
    ActuatorNode *node = nullptr;
    if (!updateNode) {
        if (existing) {
            out.kind = AddOutcome::Existing;
            out.node = existing;
            out.message = QString::fromUtf8(kMsgExistsAlready);
            return out;
        }
        node = Actuators::AppendNewActuator(cfg.actuators, *Actuators::TargetParentForAdd(cfg.actuators, selected));
        out.kind = AddOutcome::Added;
    } else {
        // The search does not exclude updateNode, so finding the node itself is normal when its
        // identity has not changed. Only a different node is a conflict.
        if (existing && existing != updateNode) {
            out.kind = AddOutcome::Existing;
            out.node = existing;
            out.message = QString::fromUtf8(kMsgExistsAlready);
            return out;
        }
        node = updateNode;
        out.kind = AddOutcome::Updated;
    }
    Actuators::FillFromPage(node->data, v, random);
    out.node = node;
    // Must follow FillFromPage, which sets the marker. Values below 1 have no marker name to
    // apply.
    if (node->data.Marker >= 1)
        out.markersChanged = Model::ApplyActuatorMarkerName(cfg, node->data);
    return out;
}

// Works through the selection and stops at the first node it must refuse; nodes removed before
// that stay removed and are counted in deleted. A zone can go together with its actuators if they
// come before it in the list. Removed nodes are gone, so no node may be listed twice.
DeleteOutcome Actuators::DeleteRegistryNodes(Configuration &cfg, const std::vector<ActuatorNode *> &selected)
{
    DeleteOutcome out;
    for (ActuatorNode *n : selected) {
        if (!n || n->isRoot())
            continue;
        if (n->data.isZone()) {
            if (n->hasChildren()) {
                out.message = QString::fromUtf8(kMsgZoneNotEmpty);
                break;
            }
            // At least one zone always remains.
            if (Model::ZoneCount(cfg.actuators) <= 1) {
                out.message = QString::fromUtf8(kMsgLastZone);
                break;
            }
        } else if (IsActuatorUsed(cfg, n->data.Index)) {
            out.message = QString::fromUtf8(kMsgActuatorInUse);
            break;
        }
        // The neighbours must be read before the node is taken out, since it has no parent or
        // siblings afterwards.
        ActuatorNode *parent = n->parent();
        ActuatorNode *next = n->nextSibling();
        ActuatorNode *prev = n->previousSibling();
        n->takeFromParent();
        ++out.deleted;
        // The focus goes to the next sibling, then the previous one, then the zone, then the first
        // top-level node. It is set anew for each deletion, as the node chosen before may be the
        // next to go.
        out.focus = next ? next : prev ? prev : (parent && !parent->isRoot() ? parent : cfg.actuators.firstChild());
        if (parent && !parent->isRoot() && !parent->hasChildren())
            parent->state.states &= ~nsHasChildren;
    }
    return out;
}

// Quotes are removed before trimming, so spaces inside a pair of quotes at the ends disappear as
// well.
QString Actuators::CleanCellText(const QString &typed)
{
    QString s = typed;
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}

// remembered is the name from before the edit. It is put back when the text is empty or the name
// is taken, so the node never keeps a refused name.
RenameOutcome Actuators::CommitNodeName(Configuration &cfg, ActuatorNode &node, const QString &typed, const QString &remembered)
{
    RenameOutcome out;
    const QString text = Actuators::CleanCellText(typed);
    // Display names are worked out on a copy, so the node stays unchanged until the name is
    // accepted. Names are compared as shown, not as stored, because two different stored names
    // could look the same to the user.
    TTreeDataAktor probe = node.data;
    probe.Name = remembered;
    const QString rememberedShown = Model::NodeDisplayName(probe);
    if (text.isEmpty()) {
        node.data.Name = remembered;
        return out;
    }
    probe.Name = text;
    const QString shown = Model::NodeDisplayName(probe);
    bool taken = false;
    // A zone name must be unique among the zones at the top level, an actuator name only among the
    // actuators with the same parent. "Lamp" may therefore exist once in each of two zones.
    if (node.data.isZone()) {
        for (const auto &z : cfg.actuators.children())
            if (z.get() != &node && z->data.isZone() && ZoneDisplayName(z->data) == shown)
                taken = true;
    } else if (ActuatorNode *parent = node.parent()) {
        for (const auto &s : parent->children())
            if (s.get() != &node && !s->data.isZone() && ActuatorDisplayName(s->data) == shown)
                taken = true;
    }
    if (taken) {
        node.data.Name = remembered;
        // Leaving the cell with the name unchanged gives no message, even if another node already
        // shows the same one.
        out.showTaken = shown != rememberedShown;
        return out;
    }
    node.data.Name = text;
    out.accepted = true;
    out.markersChanged = Model::ApplyActuatorMarkerName(cfg, node.data);
    return out;
}

// Columns 0 (name) and 5 (note) can be edited on zones too. Columns 6 and 7 hold the two commands
// and are open just for the protocols listed. The numbers must match CommitCellText.
bool Actuators::IsCellEditable(const TTreeDataAktor &a, int column)
{
    if (column == 0 || column == 5)
        return true;
    if ((column != 6 && column != 7) || a.isZone())
        return false;
    switch (a.Protocol) {
    case ActProto::IR:
    case ActProto::Lan:
    case ActProto::Rf433:
    case ActProto::Rf868:
    case ActProto::Homematic: return true;
    default: return false;
    }
}

// Writes without asking IsCellEditable, so the caller has to check that first. For LAN actuators
// columns 6 and 7 are the two addresses, otherwise the two codes.
void Actuators::CommitCellText(TTreeDataAktor &a, int column, const QString &typed)
{
    const QString text = Actuators::CleanCellText(typed);
    const bool lan = a.Protocol == ActProto::Lan;
    switch (column) {
    case 0: a.Name = text; break;
    case 5: a.Note = text; break;
    case 6: (lan ? a.Url1 : a.Code1) = text; break;
    case 7: (lan ? a.Url2 : a.Code2) = text; break;
    default: break;
    }
}

bool Actuators::MoveRegistryNode(ActuatorNode &root, ActuatorNode &dragged, ActuatorNode &target, RegistryDrop pos)
{
    // The checks come before the node is detached, so a refused move leaves the tree as it was. A
    // zone cannot be dropped into itself.
    if (&dragged == &target || dragged.isAncestorOf(&target) || dragged.isRoot() || target.isRoot())
        return false;
    ActuatorNode *parent = nullptr;
    const ActuatorNode *anchor = nullptr; // insert before/after this node
    bool after = pos == RegistryDrop::Below;
    if (!dragged.data.isZone()) {
        // An actuator dropped on a zone goes to its end, whatever pos says; on another actuator it
        // lands before or after that one.
        if (target.data.isZone()) {
            parent = &target;
            anchor = nullptr; // appended
        } else {
            parent = target.parent();
            anchor = &target;
        }
    } else {
        // Zones stay at the top level. One dropped on an actuator is placed beside the zone that
        // holds it.
        const ActuatorNode *t = &target;
        if (!target.data.isZone() && target.parent() && !target.parent()->isRoot())
            t = target.parent();
        if (t == &dragged)
            return false;
        parent = &root;
        anchor = t;
    }
    if (!parent)
        return false;
    // The position must be worked out after detaching, because removing an earlier sibling shifts
    // the rest. With A, B, C and A dropped below C, C is then at 1 and A goes to 2, giving B, C,
    // A; counted before, it would be 3, past the end.
    auto moved = dragged.takeFromParent();
    int at = parent->childCount();
    if (anchor) {
        at = anchor->indexInParent();
        if (after)
            ++at;
    }
    ActuatorNode *n = parent->insertChild(at, std::move(moved));
    if (!parent->isRoot())
        parent->state.states |= nsHasChildren;
    Q_UNUSED(n);
    return true;
}

// Zones take their index from the same number range as actuators, so an index never stands for
// both.
ActuatorNode *Actuators::AppendNewZone(ActuatorNode &root)
{
    return root.appendChild(Model::NewZoneNode(Model::HighestActuatorIndex(root) + 1, Model::NextZonePlaceholderName(root)));
}

// The values are given by position, so the order of the fields in TeachInEntries matters. Trust
// identities up to 4096 get just the last entry; DimmerTakesLevels draws the same line. Zones and
// unlisted protocols get none.
TeachInEntries Actuators::TeachInMenuState(const TTreeDataAktor &a)
{
    if (a.isZone())
        return {};
    switch (a.Protocol) {
    case ActProto::FS20:
    case ActProto::Gira:
    case ActProto::Somfy: return {true, true, false, true};
    case ActProto::IT:
        if (a.DeviceId <= 4096)
            return {false, false, false, true};
        return {true, true, true, true};
    case ActProto::Uniroll: return {true, false, false, true};
    case ActProto::Romotec: return {true, true, false, false};
    case ActProto::OlympiaRemote: return {true, false, false, false};
    default: return {};
    }
}

bool Actuators::ProtocolTakesExtender(quint8 p)
{
    switch (p) {
    case ActProto::FS20:
    case ActProto::IT:
    case ActProto::Ikea:
    case ActProto::Uniroll:
    case ActProto::IR:
    case ActProto::Gira:
    case ActProto::Romotec:
    case ActProto::Rf433:
    case ActProto::Rf868:
    case ActProto::OlympiaSiren:
    case ActProto::Somfy: return true;
    default: return false;
    }
}

// The word names the kind of code, and the result is the page it belongs to, or -1 with v
// unchanged. v.page itself is not switched; that is up to the caller.
int Actuators::ApplyReceivedCode(PageValues &v, const QString &word, quint64 value, QString *foundMessage)
{
    if (word == QLatin1String("rfit")) {
        if (value < 4096) {
            // Bit 0 is dropped, so 0x154 and 0x155 give the same identity. The eight bits above
            // the lowest four then yield house and channel.
            const qint64 id = qint64(value & 0xFFE);
            v.trustDeviceId = Base::HexMinText(id);
            v.trustAddressSwitch = true;
            const quint8 hc = NibbleReverse(quint8(id >> 4));
            v.trustHouse = hc >> 4;
            v.trustChannel = hc & 0xF;
        } else {
            // Bit 4 is cleared, so two codes that differ only there lead to one identity:
            // 0x12345690 and 0x12345680 both give the latter.
            v.trustDeviceId = Base::HexMinText(qint64(value & ~quint64(0x10)));
            v.trustAddressSwitch = false;
            v.trustHouse = 16;
            v.trustChannel = -1;
        }
        return ManagerPage::Trust;
    }
    if (word == QLatin1String("rffs")) {
        // The lowest byte is not part of the address: 0x12345678 gives the code 0x123456, which is
        // house 0x1234, group 5 and sub 6.
        v.fs20Code = Model::Fs20CodeText(qint64((value >> 8) & 0xFFFFFF));
        Actuators::Fs20FieldParts(v.fs20Code, &v.fs20House, &v.fs20Group, &v.fs20Sub);
        return ManagerPage::FS20;
    }
    if (word == QLatin1String("rfin")) {
        v.giraId = Base::HexMinText(qint64(value >> 8));
        // The channel bits arrive in reverse order: bit 5 counts 4, bit 6 counts 2 and bit 7
        // counts 1. A low byte of 0x20 is channel 4, 0x80 is channel 1.
        v.giraChannel = int(((value >> 5) & 1) << 2 | ((value >> 6) & 1) << 1 | ((value >> 7) & 1));
        // Reversed as well: bit 3 counts 2 and bit 4 counts 1. A low byte of 0x18 would be group
        // 3, which the page does not have, so the group then stays as it was.
        const int group = int(((value >> 3) & 1) << 1 | ((value >> 4) & 1));
        if (group < 3)
            v.giraGroup = group;
        // typeIndex is the open page's list: another page keeps its type.
        if (v.page == ManagerPage::Gira)
            v.typeIndex = 0;
        return ManagerPage::Gira;
    }
    if (word == QLatin1String("rfro")) {
        // The lowest byte is skipped, the next hex digit is the channel and the rest is the id:
        // 0x1234567312 gives id 0x1234567 and channel 3.
        v.romotecId = Base::HexMinText(qint64(value >> 12));
        v.romotecChannel = int((value >> 8) & 0xF);
        return ManagerPage::Romotec;
    }
    if (word == QLatin1String("rfsi")) {
        // The codes are learned one after the other as up, stop and down, each going into the
        // first empty field. A repeat of the code stored just before is ignored, so one key press
        // received twice does not fill two fields. Once the three are filled, further codes change
        // nothing until a field is emptied.
        const QString hex = Base::HexMinText(qint64(value));
        if (v.siroUp.isEmpty())
            v.siroUp = hex;
        else if (v.siroStop.isEmpty()) {
            if (hex != v.siroUp)
                v.siroStop = hex;
        } else if (v.siroDown.isEmpty()) {
            if (hex != v.siroStop)
                v.siroDown = hex;
        }
        return ManagerPage::Siro;
    }
    if (word == QLatin1String("rfsr")) {
        v.sirenId = Base::HexMinText(qint64(value));
        // The message is optional; the id is stored even if the caller passes nullptr.
        if (foundMessage)
            *foundMessage = Translate(QStringLiteral("Gerät gefunden!")) + QStringLiteral(" [") + v.sirenId
                + QLatin1Char(']');
        return ManagerPage::Olympia;
    }
    return -1;
}

bool Actuators::SiroCodesComplete(const PageValues &v)
{
    return !v.siroUp.isEmpty() && !v.siroStop.isEmpty() && !v.siroDown.isEmpty();
}

QString Actuators::ActuatorSnapshotPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("~actuators.tmp"));
}

QString Actuators::SceneSnapshotPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("~config.tmp"));
}

// Both trees are turned into bytes before the first file is written. The scene file follows only
// if the actuator file succeeded, so true means that both are in place.
bool Actuators::SaveManagerSnapshot(const Configuration &cfg, const QString &folder)
{
    ByteWriter scenes;
    TreeStream::WriteHooks<TTreeData> sh;
    sh.writeUser = [](const SceneNode &n, ByteWriter &w) { Model::WriteSceneRecord(w, n.data); };
    // Built once for the captions of the whole scene tree. The caption function holds it by
    // reference, so it must live until writeTree is done.
    const auto byIndex = Model::ActuatorsByIndex(cfg.actuators);
    sh.caption = [&cfg, &byIndex](const SceneNode &n) { return Model::SceneColumnText(cfg, n, 0, &byIndex); };
    TreeStream::writeTree(scenes, cfg.scenes, sh);
    ByteWriter acts;
    TreeStream::WriteHooks<TTreeDataAktor> ah;
    ah.writeUser = [](const ActuatorNode &n, ByteWriter &w) { Model::WriteActuatorRecord(w, n.data); };
    ah.caption = [&cfg](const ActuatorNode &n) { return Model::ActuatorColumnText(cfg, n, 0); };
    TreeStream::writeTree(acts, cfg.actuators, ah);
    return writeFile(Actuators::ActuatorSnapshotPath(folder), acts.bytes()) && writeFile(Actuators::SceneSnapshotPath(folder), scenes.bytes());
}

// Both files are read into local trees, and the configuration changes only when both were read in
// full. On false it is exactly as before, never with scenes from one state and actuators from
// another.
bool Actuators::RestoreManagerSnapshot(Configuration &cfg, const QString &folder)
{
    QByteArray sb, ab;
    if (!readFile(Actuators::SceneSnapshotPath(folder), sb) || !readFile(Actuators::ActuatorSnapshotPath(folder), ab))
        return false;
    // Our own files: the current record layouts whatever the opened file's version was.
    RecordReadContext ctx;
    ctx.version = kCurrentFileVersion;
    SceneNode scenes;
    ByteReader sr(sb);
    TreeStream::ReadHooks<TTreeData> sh;
    sh.readUser = [&ctx](SceneNode &node, ByteReader &r) { Model::ReadSceneRecord(r, node.data, ctx); };
    ActuatorNode acts;
    ByteReader ar(ab);
    TreeStream::ReadHooks<TTreeDataAktor> ah;
    ah.readUser = [&ctx](ActuatorNode &node, ByteReader &r) { Model::ReadActuatorRecord(r, node.data, ctx); };
    if (!TreeStream::readTree(sr, scenes, sh) || !TreeStream::readTree(ar, acts, ah))
        return false;
    // The former nodes move into the local trees and are destroyed on return, so node pointers
    // kept from before the restore must be looked up again.
    cfg.scenes.swapChildren(scenes);
    cfg.actuators.swapChildren(acts);
    return true;
}

// The mail address is appended after translation, so the translated texts do not depend on it.
QString Actuators::CompatibleBrandsNote(const QString &supportMail)
{
    return Translate(QStringLiteral("Eine Listung bedeutet nicht automatisch, dass alle Produkte dieses Herstellers "
                                    "kompatibel sind. Bitte im Einzelfall prüfen!"))
        + QStringLiteral("\n\n") + Translate(QStringLiteral("Falls ein Eintrag fehlt, senden Sie uns bitte eine E-Mail an"))
        + QLatin1Char(' ') + supportMail;
}
