/*
 * Translates between the controls of the action editor, the stored action record and the encoder's
 * slots. A constant table of command pages, looked up by protocol, gives the buttons and captions,
 * which are then narrowed to what one actuator can do. Loading turns a record into page values and
 * filling turns them back, so the two have to mirror each other for each protocol. For a test, the
 * page values select a slot, and the encoder's text for that slot becomes the command string.
 * Button codes, stored command codes and slots are three separate numberings, and nothing but the
 * page table is kept between calls.
 */
#include "editor/ActionRules.h"

#include "actuators/TeachIn.h"
#include "actuators/CommandEncoding.h"
#include "base/HexText.h"
#include <cmath>
#include "model/ActuatorOps.h"
#include "model/ModelTexts.h"
#include "model/TreeData.h"

namespace {
// Numbers the captions upwards from first, so their order is part of the data: inserting one in
// the middle shifts the codes of all that follow. Pages with gaps in their codes list them
// explicitly.
QList<CommandInfo> seq(std::initializer_list<const char *> captions, int first = 1)
{
    QList<CommandInfo> out;
    int code = first;
    for (const char *c : captions)
        out.append({code++, QString::fromUtf8(c)});
    return out;
}

// QString::asprintf writes a point whatever the locale, and the labels show a comma: "2.5" becomes
// "2,5".
QString comma(QString s)
{
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}
}

// Built on the first call and never changed afterwards, which is why CommandPageForProtocol can
// hand out pointers into the list.
const QList<CommandPageInfo> &Editor::CommandPages()
{
    static const QList<CommandPageInfo> pages = [] {
        QList<CommandPageInfo> p;
        // Has no protocol and no commands; pageNameForProtocol never returns this name, so no
        // actuator leads here.
        p.append({QStringLiteral("TS_New"), QStringLiteral("Neu"), {}, {}});
        p.append({QStringLiteral("TS_FS"), QStringLiteral("FS20"), QStringLiteral("FS20"),
                  seq({"EIN", "AUS", "Toggeln", "Heller", "Dunkler", "Dimmen", "Auswählen"})});
        // The codes skip 4 and 5 and put dimming at 7, before brighter and darker, so FS20 and IT
        // codes cannot be exchanged beyond 3.
        p.append({QStringLiteral("TS_IT"), QStringLiteral("Trust"), QStringLiteral("IT"),
                  {{1, QStringLiteral("EIN")}, {2, QStringLiteral("AUS")}, {3, QStringLiteral("Toggeln")},
                   {6, QStringLiteral("Auswählen")}, {7, QStringLiteral("Dimmen")}, {8, QStringLiteral("Heller")},
                   {9, QStringLiteral("Dunkler")}}});
        p.append({QStringLiteral("TS_IK"), QStringLiteral("IKEA"), QStringLiteral("IKEA"),
                  seq({"Einschalten", "Ausschalten", "Toggeln", "Heller", "Dunkler", "Dimmen auf ->", "Auswählen"})});
        p.append({QStringLiteral("TS_Uni"), QStringLiteral("Uniroll"), QStringLiteral("Uniroll"),
                  seq({"Rauf", "Stopp", "Runter", "Auswählen"})});
        p.append({QStringLiteral("TS_Sonos"), QStringLiteral("Sonos"), QStringLiteral("Sonos"),
                  seq({"Play", "Stop", "Lauter", "Leiser", "Volume ->", "Skip +", "Skip -"})});
        // Starts at 0, not 1: the two codes stand for the actuator's Button1 and Button2.
        p.append({QStringLiteral("TS_IRLAN"), QStringLiteral("IR - Funk - LAN"), QStringLiteral("IR"),
                  seq({"EIN", "AUS"}, 0)});
        p.append({QStringLiteral("TS_Insta"), QStringLiteral("GIRA"), QStringLiteral("GIRA"),
                  seq({"EIN", "AUS", "Toggeln", "Heller", "Dunkler", "Szene 1", "Szene 2", "Szene 3", "Szene 4",
                       "Szene 5", "Master EIN", "Master AUS", "Auswählen"})});
        p.append({QStringLiteral("TS_Romo"), QStringLiteral("Romotec"), QStringLiteral("Romotec"),
                  seq({"Rauf", "Stopp", "Runter", "Auswählen", "Rauf (Langbefehl)", "Runter (Langbefehl)",
                       "Mittelposition", "P2 Taste"})});
        p.append({QStringLiteral("TS_Olympia"), QStringLiteral("Olympia Protect"), QStringLiteral("Olympia"),
                  seq({"Einschalten", "Ausschalten", "Zuhause Modus", "SOS"})});
        p.append({QStringLiteral("TS_Siro"), QStringLiteral("SIRO ERB"), QStringLiteral("Siro"),
                  seq({"Rauf", "Stopp", "Runter", "Auswählen"})});
        CommandPageInfo somfy{QStringLiteral("TS_Somfy"), QStringLiteral("Somfy RTS"), QStringLiteral("Somfy"),
                              seq({"EIN", "AUS", "Toggeln", "My", "Auswählen", "PROG", "Rauf + Runter", "My + Rauf",
                                   "My + Runter", "Sonne Ein", "Sonne Aus", "My lange"})};
        // Marks PROG (6) up to "My lange" (12) as setup commands. This has to happen before the
        // append, which copies the page.
        for (auto &c : somfy.commands)
            c.setup = c.code >= 6;
        p.append(somfy);
        p.append({QStringLiteral("TS_Doorbell"), QStringLiteral("Alexa Türklingel"), QStringLiteral("Doorbell"),
                  seq({"Benachrichtigung senden"})});
        p.append({QStringLiteral("TS_Hue"), QStringLiteral("Hue"), QStringLiteral("Hue"),
                  seq({"EIN", "AUS", "Heller", "Dunkler", "Dimmen", "Temperatur", "Farbe", "Colorloop Ein",
                       "Colorloop Aus"})});
        return p;
    }();
    return pages;
}

// Several protocols can share a page, such as the two Olympia devices. The names must match those
// in CommandPages exactly, as they are the only link between the two.
static QString pageNameForProtocol(int protocol)
{
    switch (protocol) {
    case ActProto::FS20: return QStringLiteral("TS_FS");
    case ActProto::IT: return QStringLiteral("TS_IT");
    case ActProto::Ikea: return QStringLiteral("TS_IK");
    case ActProto::Uniroll: return QStringLiteral("TS_Uni");
    case ActProto::Sonos: return QStringLiteral("TS_Sonos");
    case ActProto::IR: case ActProto::Lan: case ActProto::Rf433: case ActProto::Rf868:
    case ActProto::Homematic: case ActProto::PcCommand:
        return QStringLiteral("TS_IRLAN");
    case ActProto::Gira: return QStringLiteral("TS_Insta");
    case ActProto::Romotec: return QStringLiteral("TS_Romo");
    case ActProto::OlympiaSiren: case ActProto::OlympiaRemote: return QStringLiteral("TS_Olympia");
    case ActProto::Siro: return QStringLiteral("TS_Siro");
    case ActProto::Somfy: return QStringLiteral("TS_Somfy");
    case ActProto::AlexaBell: return QStringLiteral("TS_Doorbell");
    case ActProto::Hue: return QStringLiteral("TS_Hue");
    default: return {};
    }
}

// Returns null for a protocol without a page: its name is empty and no page has an empty name.
const CommandPageInfo *Editor::CommandPageForProtocol(int protocol)
{
    const QString name = pageNameForProtocol(protocol);
    for (const auto &p : Editor::CommandPages())
        if (p.name == name)
            return &p;
    return nullptr;
}

// The same six protocols that share the TS_IRLAN page. A protocol added to only one of the two
// places would get a page without its button captions, or the reverse.
static bool isCodeProtocol(int p)
{
    return p == ActProto::IR || p == ActProto::Lan || p == ActProto::Rf433 || p == ActProto::Rf868
        || p == ActProto::Homematic || p == ActProto::PcCommand;
}

// Olympia Protect: radio positions 1..4; the siren stores 1/2, the remote 3..6.
static int olympiaCodeForPosition(int protocol, int pos)
{
    // The siren has only two codes, so positions 2 to 4 all give 2. The remote shifts by two:
    // position 1 is stored as 3 and position 4 as 6.
    if (protocol == ActProto::OlympiaSiren)
        return pos == 1 ? 1 : 2;
    return pos + 2;
}

// Takes the stored code and gives the general caption of the page, without the changes
// AvailabilityFor makes for a single actuator. An unknown protocol or code gives an empty string.
QString Editor::DefaultCommandCaption(int protocol, int code)
{
    const CommandPageInfo *p = Editor::CommandPageForProtocol(protocol);
    if (!p)
        return {};
    // The remote's stored 3 to 6 go back to the page's 1 to 4; the siren's codes already match the
    // page.
    if (protocol == ActProto::OlympiaSiren || protocol == ActProto::OlympiaRemote)
        code = protocol == ActProto::OlympiaSiren ? code : code - 2;
    // Codes 21 and 22 share the captions of 4 and 5, "Heller" and "Dunkler".
    if (protocol == ActProto::Gira && (code == 21 || code == 22))
        code -= 17;
    for (const auto &c : p->commands)
        if (c.code == code)
            return c.caption;
    return {};
}

// Starts with each button of the page enabled under its general caption, then lets the protocol's
// case restrict or rename some. Protocols without a case keep the page as it is; one without a
// page returns the untouched default.
CommandAvailability Editor::AvailabilityFor(const TTreeDataAktor &a)
{
    CommandAvailability r;
    const CommandPageInfo *page = Editor::CommandPageForProtocol(a.Protocol);
    if (!page)
        return r;
    r.page = page->name;
    for (const auto &c : page->commands)
        r.buttons.insert(c.code, {c.caption, true});
    // operator[] creates a missing entry, so a code that is not on the page would add a button
    // instead of being ignored.
    auto set = [&](int code, bool enabled) { r.buttons[code].enabled = enabled; };
    auto caption = [&](int code, const QString &text) { r.buttons[code].caption = text; };
    const bool blind = a.SwitchType == ActSwitch::BlindLR || a.SwitchType == ActSwitch::BlindRL;

    switch (a.Protocol) {
    case ActProto::FS20:
        if (blind) {
            caption(1, QStringLiteral("Rauf"));
            caption(2, QStringLiteral("Runter"));
        }
        // Switches and blinds lose brighter, darker and dim, and with them the level control; the
        // other switch types keep all three.
        if (a.SwitchType == ActSwitch::Switch || blind) {
            set(4, false); set(5, false); set(6, false);
            r.levelEnabled = false;
        }
        break;
    case ActProto::IT:
        if (a.SwitchType == ActSwitch::Dimmer) {
            caption(1, QStringLiteral("EIN (Dimmen)"));
            // The limit itself does not count: a dimmer with DeviceId 4096 has no dim buttons, one
            // with 4097 has them.
            const bool dim = a.DeviceId > 4096;
            set(7, dim); set(8, dim); set(9, dim);
            r.levelEnabled = dim;
        } else if (blind) {
            caption(1, QStringLiteral("Rauf"));
            caption(2, QStringLiteral("Runter"));
            set(7, false); set(8, false); set(9, false);
            r.levelEnabled = false;
        } else if (a.SwitchType == ActSwitch::Switch || a.SwitchType == ActSwitch::Pulse) {
            set(7, false); set(8, false); set(9, false);
            r.levelEnabled = false;
            // A pulse also loses off and toggle, which leaves only codes 1 and 6 enabled.
            if (a.SwitchType == ActSwitch::Pulse) {
                set(2, false); set(3, false);
            }
        }
        break;
    case ActProto::Ikea:
        if (a.SwitchType == ActSwitch::Switch) {
            set(4, false); set(5, false); set(6, false);
            r.levelEnabled = false;
        }
        break;
    case ActProto::Gira:
        // For a blind, 4 and 5 turn the slats and stay enabled; otherwise they are dimming steps,
        // which a plain switch lacks.
        if (blind) {
            caption(1, QStringLiteral("Rauf"));
            caption(2, QStringLiteral("Runter"));
            caption(4, QStringLiteral("Wenden L"));
            caption(5, QStringLiteral("Wenden R"));
        } else {
            set(4, a.SwitchType != ActSwitch::Switch);
            set(5, a.SwitchType != ActSwitch::Switch);
        }
        break;
    // The siren shares a page of four buttons with the remote but has only two states, so 3 and 4
    // are disabled.
    case ActProto::OlympiaSiren:
        caption(1, QStringLiteral("EIN"));
        caption(2, QStringLiteral("AUS"));
        set(3, false); set(4, false);
        break;
    case ActProto::OlympiaRemote:
        caption(1, QStringLiteral("Alarm-Modus"));
        caption(2, QStringLiteral("Unscharf-Modus"));
        break;
    case ActProto::Somfy:
        if (blind) {
            caption(1, QStringLiteral("Rauf"));
            caption(2, QStringLiteral("Runter"));
        }
        // Decides only whether the setup commands are shown; their buttons stay enabled in the
        // map.
        r.somfySetupVisible = blind;
        break;
    case ActProto::Hue:
        // Code 1 is the only one left, so it is also forced as the choice; an earlier selection
        // could point at a disabled button.
        if (a.SwitchType == ActSwitch::Pulse) {
            for (int c = 2; c <= 9; ++c)
                set(c, false);
            r.forceChoice = 1;
        } else {
            // A group gets temperature whatever its mode. With HueColorMode 2, a single lamp has
            // temperature and colour but no colour loop; with 1 it has all of them, with 0 none.
            const bool group = a.SwitchType == ActSwitch::HueGroup;
            set(6, a.HueColorMode != 0 || group);
            const bool colour = a.HueColorMode == 1 || (group && a.HueColorMode == 0);
            set(7, colour || a.HueColorMode == 2);
            set(8, colour);
            set(9, colour);
        }
        break;
    default:
        if (isCodeProtocol(a.Protocol)) {
            // German: the window translates every caption it shows.
            caption(0, a.Button1.isEmpty() ? QStringLiteral("Senden") : a.Button1);
            // Without a second button only code 0 remains, so it is forced as the choice.
            if (a.Button2.isEmpty()) {
                caption(1, QStringLiteral("-/-"));
                set(1, false);
                r.forceChoice = 0;
            } else {
                caption(1, a.Button2);
            }
        }
        break;
    }
    return r;
}

// The colour loop commands 8 and 9 take no transition time; brightness, temperature and colour
// each belong to one command.
HueControlState Editor::HueControlsFor(int command)
{
    HueControlState s;
    s.bright = command == 5;
    s.mired = command == 6;
    s.color = command == 7;
    s.time = !(command == 8 || command == 9);
    return s;
}

// Writes only the fields that the kind or protocol uses and leaves the others as they were in d.
// On the actuator page a null actuator leaves the whole record unchanged.
void Editor::FillActionRecord(TTreeData &d, const ActionPageValues &v, const TTreeDataAktor *a)
{
    if (v.page == ActionPageValues::Pause) {
        // Any kind other than long pause and repeat is stored as a short pause.
        d.kind = quint8(v.pauseKind == nkLongPause || v.pauseKind == nkRepeatScene ? v.pauseKind : nkShortPause);
        d.value = v.pausePos;
        return;
    }
    if (v.page == ActionPageValues::Marker) {
        d.kind = nkMarkerCommand;
        d.target = v.marker;
        // Out-of-range choices go to the nearest valid command: 0 becomes 1 and 7 becomes 3.
        d.command = quint8(std::clamp(v.markerCommand, 1, 3));
        return;
    }
    if (!a)
        return;
    // An action rewritten from this page becomes an actuator command whatever it was.
    d.kind = nkActuatorCommand;
    // The target comes from the actuator passed in, not from v.actuatorIndex, so the caller must
    // pass the one selected on the page.
    d.target = a->Index;
    // A negative choice would wrap round in quint8, -1 to 255, so it is stored as 0.
    const int cmd = std::max(v.command, 0);
    switch (a->Protocol) {
    case ActProto::FS20:
        d.level = quint8(v.fsLevel);
        d.value = v.fsTimer;
        d.command = quint8(cmd);
        break;
    case ActProto::IT:
        d.level = quint8(v.itLevel);
        d.command = quint8(cmd);
        break;
    case ActProto::Ikea:
        d.level = quint8(v.ikLevel);
        // For IKEA the value field holds the gradual flag, where FS20 keeps its timer and Hue its
        // transition time.
        d.value = v.graduell ? 1 : 0;
        d.command = quint8(cmd);
        break;
    case ActProto::Sonos:
        d.command = quint8(cmd);
        // Only the volume command carries a level. The slider runs downwards, so position 30 is
        // stored as level 70.
        if (cmd == 5)
            d.level = quint8(100 - v.sonosPos);
        break;
    case ActProto::OlympiaSiren:
    case ActProto::OlympiaRemote:
        // 0 is raised to position 1 first, since the remote would otherwise store 2, outside its
        // codes 3 to 6.
        d.command = quint8(olympiaCodeForPosition(a->Protocol, std::max(cmd, 1)));
        break;
    case ActProto::AlexaBell:
        d.command = 1;
        break;
    case ActProto::Hue:
        // The brightness and time sliders are inverted: position 0 means 254, and time position
        // 290 means 10, one second. All four values are stored whatever the command.
        d.hueBrightness = 254 - v.hueBrightPos;
        d.hueColor = v.hueColor;
        d.hueMired = v.hueMired;
        d.value = 300 - v.hueTimePos;
        d.command = quint8(cmd);
        break;
    case ActProto::Uniroll: case ActProto::Gira: case ActProto::Romotec: case ActProto::Siro:
    case ActProto::Somfy:
        d.command = quint8(cmd);
        break;
    default:
        // Any code other than 0 means the second button.
        if (isCodeProtocol(a->Protocol))
            d.command = cmd == 0 ? 0 : 1;
        break;
    }
}

// Changes only what the record defines, so v must already hold the page's defaults. A record of
// unknown kind changes nothing, and without an actuator the page and index are set but the command
// is not.
void Editor::LoadActionValues(const TTreeData &d, const TTreeDataAktor *a, ActionPageValues &v)
{
    switch (d.kind) {
    case nkShortPause: case nkLongPause: case nkRepeatScene:
        v.page = ActionPageValues::Pause;
        v.pauseKind = d.kind;
        v.pausePos = d.value;
        return;
    case nkMarkerCommand:
        v.page = ActionPageValues::Marker;
        // The target is limited to the markers 0 to 63, so a larger stored number shows the last
        // one.
        v.marker = std::clamp(int(d.target), 0, 63);
        v.markerCommand = d.command;
        return;
    case nkActuatorCommand:
        break;
    default:
        return;
    }
    v.page = ActionPageValues::Actuators;
    v.actuatorIndex = d.target;
    if (!a)
        return;
    int cmd = d.command;
    switch (a->Protocol) {
    case ActProto::FS20:
        v.fsTimer = std::clamp(int(d.value), 0, 111);
        // A level counts only with the dim command; for others the slider keeps the caller's
        // position.
        if (cmd == 6)
            v.fsLevel = d.level;
        break;
    case ActProto::IT:
        if (cmd == 7)
            v.itLevel = d.level;
        break;
    case ActProto::Ikea:
        if (cmd == 6)
            v.ikLevel = d.level;
        v.graduell = d.value > 0;
        break;
    case ActProto::Sonos:
        if (cmd == 5)
            v.sonosPos = 100 - d.level;
        break;
    case ActProto::Gira:
        // Both pairs show the same buttons, so 21 selects 4 and 22 selects 5.
        if (cmd == 21 || cmd == 22)
            cmd -= 17;
        break;
    case ActProto::OlympiaSiren:
        cmd = cmd == 1 ? 1 : 2;
        break;
    case ActProto::OlympiaRemote:
        // Reverses the shift by two: 3 gives 1 and 6 gives 4. Codes outside that range go to the
        // nearest button, 0 to the first.
        cmd = std::clamp(cmd - 2, 1, 4);
        break;
    case ActProto::Hue:
        // Each value is taken only for the command it belongs to, while the transition time counts
        // for every command once it is above 0.
        if (cmd == 5)
            v.hueBrightPos = 254 - d.hueBrightness;
        if (cmd == 7)
            v.hueColor = d.hueColor;
        if (cmd == 6)
            v.hueMired = d.hueMired;
        if (d.value > 0)
            v.hueTimePos = 300 - d.value;
        break;
    default:
        if (isCodeProtocol(a->Protocol))
            cmd = cmd == 0 ? 0 : 1;
        break;
    }
    v.command = cmd;
}

// Slots are the encoder's numbering, not the command codes. A negative slot means there is nothing
// to test, as for "Auswählen", and TestCommandText then returns an empty text.
TestSelection Editor::TestSlotFor(const TTreeDataAktor &a, const ActionPageValues &v)
{
    TestSelection t;
    const int c = v.command;
    switch (a.Protocol) {
    case ActProto::FS20:
    case ActProto::IT: {
        // Address 16 selects no slot and no timer, whatever the command.
        if (a.Address == 16)
            break;
        const bool fs = a.Protocol == ActProto::FS20;
        const int level = fs ? v.fsLevel : v.itLevel;
        // Setting the timer takes precedence over the chosen command.
        if (fs && v.setTimer) {
            t.slot = 121;
        } else if (c == 1) {
            t.slot = 0;
        } else if (c == 2) {
            t.slot = 1;
        } else if (c == 3) {
            t.slot = 111;
        } else if (c == (fs ? 4 : 8)) {
            // FS20 and IT number brighter, darker and dim differently, 4, 5, 6 against 8, 9, 7,
            // but share the slots.
            t.slot = 6;
        } else if (c == (fs ? 5 : 9)) {
            t.slot = 7;
        } else if (c == (fs ? 6 : 7)) {
            // The level slider is inverted, so full brightness at 0 gives slot 26 and position 16
            // gives slot 10. Position 4, shown as 75%, gives 22.
            t.slot = 10 + (16 - level);
        }
        // Only timer positions 1 to 111 are converted to a timer byte.
        if (fs && v.fsTimer > 0 && v.fsTimer < 112)
            t.fs20Timer = Model::Fs20TimerByte(v.fsTimer);
        break;
    }
    case ActProto::Uniroll:
    case ActProto::Siro:
        t.slot = c == 1 ? 2 : c == 2 ? 119 : c == 3 ? 3 : -1;
        break;
    case ActProto::Sonos: {
        // Indexed by command code; entry 0 is filler because codes start at 1. Volume has no fixed
        // slot and is computed from slot 10 upwards: position 30 is volume 70 and gives slot 80.
        static const int slotTable[] = {-1, 112, 113, 117, 118, -1, 114, 115};
        if (c == 5)
            t.slot = 10 + (100 - v.sonosPos);
        else if (c >= 1 && c <= 7)
            t.slot = slotTable[c];
        break;
    }
    case ActProto::Gira: {
        // Has to follow the order of the captions in CommandPages: "Szene 1" is code 6 and gives
        // 122. The range check keeps an unselected or foreign code out of the array.
        static const int slotTable[] = {-1, 0, 1, 111, 6, 7, 122, 123, 124, 125, 126, 127, 128, 144};
        if (c >= 1 && c <= 13)
            t.slot = slotTable[c];
        break;
    }
    case ActProto::Romotec: {
        static const int slotTable[] = {-1, 2, 119, 3, -1, 4, 5, 120, 129};
        if (c >= 1 && c <= 8)
            t.slot = slotTable[c];
        break;
    }
    case ActProto::OlympiaSiren:
        t.slot = c == 1 ? 0 : c == 2 ? 1 : -1;
        break;
    case ActProto::OlympiaRemote: {
        static const int slotTable[] = {-1, 0, 1, 138, 139};
        if (c >= 1 && c <= 4)
            t.slot = slotTable[c];
        break;
    }
    case ActProto::Somfy: {
        // Code 5, "Auswählen", has no slot. The last entry, "My lange", breaks the rising order
        // with 132.
        static const int slotTable[] = {-1, 0, 1, 111, 131, -1, 130, 133, 134, 135, 136, 137, 132};
        if (c >= 1 && c <= 12)
            t.slot = slotTable[c];
        break;
    }
    case ActProto::AlexaBell:
        t.slot = 0;
        break;
    case ActProto::Hue: {
        // The same conversions as in FillActionRecord, so a test sends what the stored action
        // would hold.
        t.hueTransition = 300 - v.hueTimePos;
        t.hueBrightness = 254 - v.hueBrightPos;
        static const int slotTable[] = {-1, 0, 1, 6, 7, 8, 143, 142, 140, 141};
        if (c >= 1 && c <= 9)
            t.slot = slotTable[c];
        // Temperature and colour are set only for their own command, and TestCommandText passes on
        // only those that are not negative.
        if (c == 6)
            t.hueMired = v.hueMired;
        if (c == 7)
            t.hueColor = v.hueColor;
        break;
    }
    case ActProto::Ikea:
        break;
    default:
        if (isCodeProtocol(a.Protocol) && c >= 0)
            t.slot = c == 0 ? 0 : 1;
        break;
    }
    return t;
}

// Puts the delay before each "acmd" in the text: with timer byte 5, "acmd" becomes "del,5,acmd". 0
// means no timer and leaves the text alone.
QString Editor::ApplyFs20Timer(const QString &slotText, int timerByte)
{
    if (timerByte == 0)
        return slotText;
    QString s = slotText;
    return s.replace(QStringLiteral("acmd"), QStringLiteral("del,") + QString::number(timerByte) + QStringLiteral(",acmd"));
}

QString Editor::TestCommandText(const TTreeDataAktor &a, const ActionPageValues &v, const EncoderContext &ctx)
{
    const TestSelection t = Editor::TestSlotFor(a, v);
    if (t.slot < 0)
        return {};
    CommandParams params;
    if (a.Protocol == ActProto::Hue) {
        params.transitionTime = t.hueTransition;
        params.brightness = t.hueBrightness;
        if (t.hueMired >= 0)
            params.colorTemp = t.hueMired;
        if (t.hueColor >= 0)
            params.color = t.hueColor;
    }
    QString text = Actuators::EncodeActuatorSlot(a, params, ctx, t.slot);
    if (a.Protocol == ActProto::FS20)
        text = Editor::ApplyFs20Timer(text, t.fs20Timer);
    // The prefix is left off an empty text so that the caller can still recognise that there is
    // nothing to send.
    return text.isEmpty() ? QString() : QStringLiteral("cmd=") + text;
}

// Sixteen steps of 6.25%, counted down from the top: position 0 is 100%, 3 is 81.25 and shows 81%,
// 16 is 0%.
QString Editor::DimLevelLabel(int p)
{
    return QString::number(qRound((16 - p) * 6.25)) + QLatin1Char('%');
}

// Ten steps of 10%, also downwards: position 3 shows 70%.
QString Editor::IkeaLevelLabel(int p)
{
    return QString::number(100 - 10 * p) + QLatin1Char('%');
}

// Percent of the 254 steps, inverted: position 127 gives 12700 / 254, shown as 50 %.
QString Editor::HueBrightLabel(int p)
{
    return QString::number(qRound((25400 - 100.0 * p) / 254.0)) + QStringLiteral(" %");
}

// Kelvin is a million divided by mired, so 250 shows 4000 K. The test for 0 avoids the division.
QString Editor::HueMiredLabel(int p)
{
    return QString::number(p > 0 ? qRound(1000000.0 / p) : 0) + QStringLiteral(" K");
}

// The slider counts tenths of a second down from 30: position 285 shows 1,5 s.
QString Editor::HueTimeLabel(int p)
{
    return comma(QString::asprintf("%2.1f", (300 - p) / 10.0)) + QStringLiteral(" s");
}

// A short pause counts in tenths, so 25 shows "2,5". Every other kind is split at 60 with two
// digits each: 125 shows "02:05".
QString Editor::PauseValueLabel(int kind, int p)
{
    if (kind == nkShortPause)
        return comma(QString::asprintf("%3.1f", p / 10.0));
    return QStringLiteral("%1:%2").arg(p / 60, 2, 10, QLatin1Char('0')).arg(p % 60, 2, 10, QLatin1Char('0'));
}

// The scene number is used as given, without a clamp: 3 asks for command 16.
QString Editor::GiraSceneTeachCommand(const TTreeDataAktor &a, int scene)
{
    // GIRA scene n is taught with the teach-in text of command 13 + n.
    return Actuators::GiraTeachText(a, 13 + scene);
}
