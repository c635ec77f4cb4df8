// '+' chains build each command text in one allocation (every actuator has dozens).
#define QT_USE_QSTRINGBUILDER
#include "actuators/CommandEncoding.h"

#include "base/HexText.h"
#include <algorithm>
#include <cmath>

#include "base/IniFile.h"
#include "base/UrlEncoding.h"
#include "model/ActuatorOps.h"

namespace {

// Turns one actuator record into the gateway's comma-separated command texts, one per slot of a
// TCmdSet. EncodeActuator picks an encoder by protocol, the encoder writes the slots it knows, and
// the extender prefix goes on last, over the finished texts. Several radio encoders share
// RadioForm for their common shape, the others mostly assemble their texts in local lambdas.
// EncodeActuatorSlot takes a shorter path for Hue and has to give the same text as the full table.
// Nothing is kept between calls: settings arrive in an EncoderContext, which LoadEncoderContext
// fills beforehand.
QString num(qint64 v) { return QString::number(v); }

// Longest learned code the gateway takes in one command.
constexpr int kMaxCodeChars = 998;

// Builder of the "typ,xx,...,acmd,n,seq,s" forms shared by the radio protocols.
struct RadioForm
{
    QString head;   // everything before ",acmd,"
    QString seq;    // ",seq," + count, or empty
    // Taken from the actuator as it is; MarkerSuffix turns values below 1 into no suffix.
    qint32 marker;

    // The value v is what the marker is set to along with the command, and a negative v leaves the
    // marker out even if the actuator has one. With head "typ,fs,did,12", seq ",seq,3" and marker
    // 5, cmd(1, 1) gives "typ,fs,did,12,acmd,1,seq,3,smk,4,1".
    QString cmd(int acmd, int v) const
    {
        return head + QStringLiteral(",acmd,") + num(acmd) + seq + (v < 0 ? QString() : Actuators::MarkerSuffix(marker, v));
    }
};

// Passed as v to commands that must not touch the marker; any negative value would do.
constexpr int kNoMarker = -1;

// A blind's up and down commands are its "EIN" and "AUS" as well.
void putUpDown(TCmdSet &c, const QString &up, const QString &down)
{
    c[Slot::On] = up;
    c[Slot::Up] = up;
    c[Slot::Off] = down;
    c[Slot::Down] = down;
}

// The levels are written for every switch type, while the brighter, darker and dim slots belong to
// dimmers only. On and Off have to be set before Level0 and Level0 + 16, which copy them.
void encodeFs20(const TTreeDataAktor &a, TCmdSet &c)
{
    const QString did = HexMin(a.DeviceId);
    const RadioForm f{QStringLiteral("typ,fs,did,") + did, QStringLiteral(",seq,3"), a.Marker};
    switch (a.SwitchType) {
    case ActSwitch::BlindLR:
        putUpDown(c, f.cmd(1, 1), f.cmd(0, 0));
        break;
    // For the mirrored blind the marker value moves with the command number, so up sends acmd 0
    // and sets the marker to 0. Gira below keeps the marker tied to the direction instead.
    case ActSwitch::BlindRL:
        putUpDown(c, f.cmd(0, 0), f.cmd(1, 1));
        break;
    default:
        c[Slot::On] = f.cmd(1, 1);
        c[Slot::Off] = f.cmd(0, 0);
        break;
    }
    c[Slot::Toggle] = f.cmd(2, 2);
    c[Slot::SetTimer] = f.cmd(9, 0);
    for (int n = 1; n <= 15; ++n)
        c[Slot::Level0 + n] = f.head + QStringLiteral(",aid,") + num(a.Index) + QStringLiteral(",acmd,5,lvl,")
            + num(n) + f.seq + Actuators::MarkerSuffix(a.Marker, 1);
    // The two end levels are plain off and on commands; only 1 to 15 travel as "lvl" numbers.
    c[Slot::Level0] = c[Slot::Off];
    c[Slot::Level0 + 16] = c[Slot::On];
    if (a.SwitchType == ActSwitch::Dimmer) {
        c[Slot::Brighter] = f.cmd(3, 1);
        c[Slot::Darker] = f.cmd(4, 1);
        const QString dim = f.head + QStringLiteral(",acmd,5,lvl,0") + f.seq + Actuators::MarkerSuffix(a.Marker, 1);
        c[Slot::Dim] = dim;
        c[Slot::Dim2] = dim;
    }
}

// Blinds get their two directions in On and Off only; Up and Down stay empty for this protocol.
// Unlike FS20, level 16 is sent as a real "lvl,16", and only level 0 falls back to the off
// command.
void encodeIt(const TTreeDataAktor &a, TCmdSet &c)
{
    const QString seq = a.ExtraLong ? QStringLiteral("21") : QStringLiteral("6");
    const RadioForm f{QStringLiteral("typ,it,did,") + HexMin(a.DeviceId) + QStringLiteral(",aid,") + num(a.Index),
                      QStringLiteral(",seq,") + seq, a.Marker};
    if (a.SwitchType == ActSwitch::BlindRL) {
        c[Slot::On] = f.cmd(0, 0);
        c[Slot::Off] = f.cmd(1, 1);
    } else {
        c[Slot::On] = f.cmd(1, 1);
        c[Slot::Off] = f.cmd(0, 0);
    }
    c[Slot::Toggle] = f.cmd(2, 2);
    if (a.SwitchType == ActSwitch::Dimmer) {
        auto lvl = [&](int n, int level) -> QString {
            return f.head + QStringLiteral(",acmd,") + num(n) + QStringLiteral(",lvl,") + num(level) + f.seq
                + Actuators::MarkerSuffix(a.Marker, 1);
        };
        c[Slot::Brighter] = lvl(3, 0);
        c[Slot::Darker] = lvl(4, 0);
        c[Slot::Dim] = lvl(5, 0);
        c[Slot::Dim2] = lvl(5, 0);
        for (int level = 1; level <= 16; ++level)
            c[Slot::Level0 + level] = lvl(5, level);
        // Copies Off, so it has to come after the On and Off assignments above.
        c[Slot::Level0] = c[Slot::Off];
    }
}

// Command numbers and marker values are independent here: up is acmd 0 but sets the marker to 1,
// down is acmd 2 and sets it to 0. Stopping also sets it to 0.
void encodeUniroll(const TTreeDataAktor &a, TCmdSet &c)
{
    const RadioForm f{QStringLiteral("typ,uni,ch,") + num(a.Address),
                      QStringLiteral(",seq,") + (a.ExtraLong ? QStringLiteral("18") : QStringLiteral("6")),
                      a.Marker};
    putUpDown(c, f.cmd(0, 1), f.cmd(2, 0));
    c[Slot::BlindStop] = f.cmd(1, 0);
}

// The switch type decides what acmd 0, 1, 3 and 4 mean, so each case fills its own slots; toggle,
// scenes, master and select are common to all types and follow after the switch.
void encodeGira(const TTreeDataAktor &a, TCmdSet &c)
{
    const RadioForm f{QStringLiteral("typ,in,did,") + HexMin(a.DeviceId) + QStringLiteral(",hc,") + num(a.Address)
                          + QStringLiteral(",ch,") + num(a.SubAddress),
                      QStringLiteral(",seq,4"), a.Marker};
    switch (a.SwitchType) {
    case ActSwitch::Dimmer: {
        c[Slot::On] = f.cmd(1, 1);
        c[Slot::Off] = f.cmd(0, 0);
        c[Slot::Brighter] = f.cmd(21, 1);
        c[Slot::Darker] = f.cmd(22, 1);
        const QString dim = f.head + QStringLiteral(",acmd,19,lvl,0") + f.seq + Actuators::MarkerSuffix(a.Marker, 1);
        c[Slot::Dim] = dim;
        c[Slot::Dim2] = dim;
        break;
    }
    case ActSwitch::BlindLR:
        putUpDown(c, f.cmd(3, 1), f.cmd(4, 0));
        c[Slot::Brighter] = f.cmd(1, 1);
        c[Slot::Darker] = f.cmd(0, 1);
        break;
    // Both command pairs are swapped against BlindLR, 3 with 4 and 0 with 1, but the marker still
    // becomes 1 for up and 0 for down.
    case ActSwitch::BlindRL:
        putUpDown(c, f.cmd(4, 1), f.cmd(3, 0));
        c[Slot::Brighter] = f.cmd(0, 1);
        c[Slot::Darker] = f.cmd(1, 1);
        break;
    default:
        c[Slot::On] = f.cmd(1, 1);
        c[Slot::Off] = f.cmd(0, 0);
        break;
    }
    c[Slot::Toggle] = f.cmd(2, 2);
    // Scene1 + i relies on the five scene slots being consecutive: slot 122 sends acmd 5 and slot
    // 126 sends acmd 9.
    for (int i = 0; i < 5; ++i)
        c[Slot::Scene1 + i] = f.cmd(5 + i, 1);
    c[Slot::MasterOn] = f.cmd(10, 1);
    c[Slot::MasterOff] = f.cmd(11, 0);
    c[Slot::Select] = f.cmd(20, 3);
}

void encodeRomotec(const TTreeDataAktor &a, TCmdSet &c)
{
    const RadioForm f{QStringLiteral("typ,rom,did,") + HexMin(a.DeviceId),
                      QStringLiteral(",seq,") + (a.ExtraLong ? QStringLiteral("12") : QStringLiteral("4")),
                      a.Marker};
    putUpDown(c, f.cmd(0, 1), f.cmd(2, 0));
    c[Slot::BlindStop] = f.cmd(1, 0);
    c[Slot::UpLong] = f.cmd(5, 1);
    c[Slot::DownLong] = f.cmd(6, 0);
    // The centre and P2 commands leave the marker as it was, since neither stands for an up or
    // down state.
    c[Slot::Center] = f.cmd(7, kNoMarker);
    c[Slot::P2Key] = f.cmd(8, kNoMarker);
}

// There is no acmd field: each direction has a complete code of its own, which goes into the "did"
// field, Code1 for up, Code2 for down and Code3 for stop.
void encodeSiro(const TTreeDataAktor &a, TCmdSet &c)
{
    auto cmd = [&](const QString &code, int v) -> QString {
        return QStringLiteral("typ,sir,did,") + code + QStringLiteral(",seq,8") + Actuators::MarkerSuffix(a.Marker, v);
    };
    putUpDown(c, cmd(a.Code1, 1), cmd(a.Code2, 0));
    c[Slot::BlindStop] = cmd(a.Code3, 0);
}

void encodeSomfy(const TTreeDataAktor &a, TCmdSet &c)
{
    const QString head = QStringLiteral("typ,som,did,") + HexMin(a.DeviceId) + QStringLiteral(",aid,") + num(a.Index);
    auto cmd = [&](int acmd, int seq, int v) -> QString {
        return head + QStringLiteral(",acmd,") + num(acmd) + QStringLiteral(",seq,") + num(seq)
            + (v < 0 ? QString() : Actuators::MarkerSuffix(a.Marker, v));
    };
    putUpDown(c, cmd(1, 3, 1), cmd(0, 3, 0));
    c[Slot::Toggle] = cmd(2, 3, 0);
    c[Slot::BlindStop] = cmd(3, 3, 0);
    // My is the same command as BlindStop without the marker part; MyLong differs from it only in
    // the repeat count, 40 in place of 3.
    c[Slot::My] = cmd(3, 3, kNoMarker);
    c[Slot::MyLong] = cmd(3, 40, kNoMarker);
    c[Slot::Prog] = cmd(4, 40, kNoMarker);
    // Covers the slots UpDown, MyUp, MyDown, SunOn and SunOff with acmd 5 to 9, so their slot
    // numbers have to stay consecutive and in this order.
    for (int i = 0; i < 5; ++i)
        c[Slot::UpDown + i] = cmd(5 + i, 3, kNoMarker);
}

// The siren is addressed by the identity from the settings, the remote by the actuator's own
// DeviceId. Neither form has a repeat count, hence the empty seq. The on and off numbers differ
// too: 1 and 0 for the siren, 3 and 2 for the remote.
void encodeOlympia(const TTreeDataAktor &a, const EncoderContext &ctx, TCmdSet &c)
{
    if (a.Protocol == ActProto::OlympiaSiren) {
        const RadioForm f{QStringLiteral("typ,ol,did,") + HexMin(ctx.olympiaId), QString(), a.Marker};
        c[Slot::On] = f.cmd(1, 1);
        c[Slot::Off] = f.cmd(0, 0);
    } else {
        const RadioForm f{QStringLiteral("typ,ol,did,") + HexMin(a.DeviceId), QString(), a.Marker};
        c[Slot::On] = f.cmd(3, 1);
        c[Slot::Off] = f.cmd(2, 0);
        c[Slot::HomeMode] = f.cmd(4, 1);
        c[Slot::Sos] = f.cmd(5, 0);
    }
}

void encodeSonos(const TTreeDataAktor &a, TCmdSet &c)
{
    // The address and index follow the command word, so a word may bring its own level:
    // "vol,lvl,0" becomes "typ,son,cmd,vol,lvl,0,ip,...".
    const QString tail = QStringLiteral(",ip,") + a.SonosIP + QStringLiteral(",aid,") + num(a.Index);
    auto cmd = [&](const QString &word, int v) -> QString {
        return QStringLiteral("typ,son,cmd,") + word + tail + Actuators::MarkerSuffix(a.Marker, v);
    };
    c[Slot::Play] = cmd(QStringLiteral("play"), 1);
    c[Slot::Stop] = cmd(QStringLiteral("pause"), 0);
    // Sends the same pause as Stop but sets the marker to 1 rather than 0, so the two slots are
    // not interchangeable when a marker is in use.
    c[Slot::BlindStop] = cmd(QStringLiteral("pause"), 1);
    c[Slot::SkipNext] = cmd(QStringLiteral("next"), 1);
    c[Slot::SkipPrev] = cmd(QStringLiteral("prev"), 1);
    c[Slot::Volume0] = cmd(QStringLiteral("vol,lvl,0"), 1);
    c[Slot::Louder] = cmd(QStringLiteral("volup,lvl,0"), 1);
    c[Slot::Quieter] = cmd(QStringLiteral("voldn,lvl,0"), 1);
    for (int n = 0; n <= 100; ++n)
        c[Slot::Level0 + n] = QStringLiteral("typ,son,cmd,vol,lvl,") + num(n) + tail + Actuators::MarkerSuffix(a.Marker, 1);
}

// The marker comes directly after the type word and the code last, unlike in the RadioForm texts.
// A code longer than kMaxCodeChars is cut without notice. An empty code still yields a text ending
// in ",dta,", so a filled slot does not prove that a code was learned.
void encodeLearned(const TTreeDataAktor &a, TCmdSet &c)
{
    QString word;
    switch (a.Protocol) {
    case ActProto::IR: word = QStringLiteral("ir"); break;
    case ActProto::Rf433: word = QStringLiteral("rf4"); break;
    default: word = QStringLiteral("rf8"); break;
    }
    auto cmd = [&](const QString &code, int v) -> QString {
        return QStringLiteral("typ,") + word + Actuators::MarkerSuffix(a.Marker, v) + QStringLiteral(",seq,") + num(a.Repeats)
            + QStringLiteral(",dta,") + code.left(kMaxCodeChars);
    };
    c[Slot::On] = cmd(a.Code1, 1);
    c[Slot::Off] = cmd(a.Code2, 0);
}

void encodeHomematic(const TTreeDataAktor &a, TCmdSet &c)
{
    // Battery-driven actuators: "bat" followed by an empty field.
    const QString head = a.ExtraLong ? QStringLiteral("typ,rfh,bat,") : QStringLiteral("typ,rfh");
    // Together with the battery form the marker suffix, which starts with a comma of its own,
    // gives two commas in a row: "typ,rfh,bat,,smk,4,1,dta,...". They delimit the empty field and
    // must both stay.
    auto cmd = [&](const QString &code, int v) -> QString {
        return head + Actuators::MarkerSuffix(a.Marker, v) + QStringLiteral(",dta,") + code.left(kMaxCodeChars);
    };
    c[Slot::On] = cmd(a.Code1, 1);
    c[Slot::Off] = cmd(a.Code2, 0);
}

// Builds the plain text for one method and percent-encodes all of it at the end, so a GET address
// or POST data encoded on the way passes through a second encoding. Only GET and POST look at
// noEncode; PUT, UDP and TCP flatten their data to one line, and Wake-on-LAN ignores it.
QString lanCommand(qint32 method, const QString &url, const QString &data, bool noEncode, const QString &suffix)
{
    QString t;
    switch (method) {
    case LanMethod::HttpGet:
        t = QStringLiteral("typ,get") + suffix + QStringLiteral(",uri,") + (noEncode ? url : EncodeUrlQuery(url));
        break;
    case LanMethod::HttpPost:
        // The "nec" field goes along whenever the data is passed unencoded, so the two have to
        // change together.
        if (noEncode)
            t = QStringLiteral("typ,pst,nec") + suffix + QStringLiteral(",uri,") + url + QStringLiteral(",dta,") + data;
        else
            t = QStringLiteral("typ,pst") + suffix + QStringLiteral(",uri,") + url + QStringLiteral(",dta,")
                + EncodeQueryPairs(data);
        break;
    case LanMethod::HttpPut:
        t = QStringLiteral("typ,put") + suffix + QStringLiteral(",uri,") + url + QStringLiteral(",dta,") + FlattenPayload(data);
        break;
    case LanMethod::Udp:
        t = QStringLiteral("typ,udp") + suffix + QStringLiteral(",uri,") + url + QStringLiteral(",dta,") + FlattenPayload(data);
        break;
    case LanMethod::Tcp:
        t = QStringLiteral("typ,tcp") + suffix + QStringLiteral(",uri,") + url + QStringLiteral(",dta,") + FlattenPayload(data);
        break;
    case LanMethod::WakeOnLan:
        t = QStringLiteral("typ,wol") + suffix + QStringLiteral(",uri,") + url;
        break;
    default:
        return {}; // unknown kind: no command
    }
    return PercentEncode(t);
}

void encodeLan(const TTreeDataAktor &a, TCmdSet &c)
{
    c[Slot::On] = lanCommand(a.Method1, a.Url1, a.Data1, a.NoEncode1, Actuators::MarkerSuffix(a.Marker, 1));
    c[Slot::Off] = lanCommand(a.Method2, a.Url2, a.Data2, a.NoEncode2, Actuators::MarkerSuffix(a.Marker, 0));
}

void encodePc(const TTreeDataAktor &a, TCmdSet &c)
{
    const QString head = QStringLiteral("typ,pc,aid,") + num(a.Index);
    c[Slot::On] = head + QStringLiteral(",acmd,1") + Actuators::MarkerSuffix(a.Marker, 1);
    c[Slot::Off] = head + QStringLiteral(",acmd,0") + Actuators::MarkerSuffix(a.Marker, 0);
}

// n x 2.54 rounded to the nearest integer (halves up), computed exactly.
int huePercentToBri(int n) { return (n * 254 + 50) / 100; }

// Fills every Hue slot, or only slot `only` when it is 0..144.
void encodeHue(const TTreeDataAktor &a, const CommandParams &p, const EncoderContext &ctx, TCmdSet &c,
               int only = -1)
{
    // A user stored with the actuator wins over the one from the settings.
    const QString user = a.HueUser.isEmpty() ? ctx.hueUsername : a.HueUser;
    // Pulse recalls a scene through the group's action address, so it needs the group path even
    // though it is a switch type of its own.
    const bool groupTarget = a.SwitchType == ActSwitch::HueGroup || a.SwitchType == ActSwitch::Pulse;
    const QString target = a.Url1 + QStringLiteral("/api/") + user
        + (groupTarget ? QStringLiteral("/groups/") + num(a.Address) + QStringLiteral("/action")
                       : QStringLiteral("/lights/") + num(a.Address) + QStringLiteral("/state"));
    // Zero or a negative time drops the field altogether. The tail begins with a comma, so it may
    // only follow another JSON member.
    const QString tail = p.transitionTime > 0 ? QStringLiteral(", \"transitiontime\": ") + num(p.transitionTime) : QString();
    auto head = [&](int v) -> QString {
        return QStringLiteral("typ,put") + Actuators::MarkerSuffix(a.Marker, v) + QStringLiteral(",uri,") + target
            + QStringLiteral(",dta,");
    };
    // The body is a callable so that it is built only if its slot is wanted, which is the saving
    // of the single-slot form. Only the JSON body is percent-encoded; the address and the fields
    // before it go out as they are.
    auto put = [&](int slot, int v, auto body) {
        if (only < 0 || only == slot)
            c[slot] = head(v) + PercentEncode(body());
    };
    if (a.SwitchType == ActSwitch::Pulse)
        put(Slot::On, 1, [&]() -> QString { return QStringLiteral("{\"scene\": \"") + a.HueKey + QStringLiteral("\"}"); });
    else
        put(Slot::On, 1, [&]() -> QString { return QStringLiteral("{\"on\": true") + tail + QStringLiteral("}"); });
    put(Slot::Off, 0, [&]() -> QString { return QStringLiteral("{\"on\": false") + tail + QStringLiteral("}"); });
    put(Slot::Brighter, 1, [&]() -> QString { return QStringLiteral("{\"on\": true, \"bri_inc\": 20") + tail + QStringLiteral("}"); });
    put(Slot::Darker, 1, [&]() -> QString { return QStringLiteral("{\"on\": true, \"bri_inc\": -20") + tail + QStringLiteral("}"); });
    put(Slot::Dim, 1, [&]() -> QString { return QStringLiteral("{\"on\": true, \"bri\": ") + num(p.brightness) + tail + QStringLiteral("}"); });
    // The "xxx" is a placeholder for the brightness, so this text is not a usable command until it
    // has been replaced. It carries no transition time, even when one is given.
    put(Slot::Dim2, 1, [&]() -> QString { return QStringLiteral("{\"on\": true, \"bri\": xxx}"); });
    // The 101 levels differ in their number only: the rest is encoded once (the encoding
    // goes byte by byte and keeps digits as they are).
    const QString levelHead = head(1) + PercentEncode(QStringLiteral("{\"on\": true, \"bri\": "));
    const QString levelTail = PercentEncode(tail + QStringLiteral("}"));
    // Percent levels are mapped to 0..254: 25 gives (6350 + 50) / 100 = 64, 100 gives 254.
    // Spelling the level out in this loop must keep the same text that put would produce.
    for (int n = 0; n <= 100; ++n)
        if (only < 0 || only == Slot::Level0 + n)
            c[Slot::Level0 + n] = levelHead + num(huePercentToBri(n)) + levelTail;
    put(Slot::ColorloopOn, 1, [&]() -> QString { return QStringLiteral("{\"effect\": \"colorloop\"") + tail + QStringLiteral("}"); });
    put(Slot::ColorloopOff, 1, [&]() -> QString { return QStringLiteral("{\"effect\": \"none\"") + tail + QStringLiteral("}"); });
    put(Slot::Color, 1, [&]() -> QString {
        const int r = p.color & 0xFF, g = (p.color >> 8) & 0xFF, b = (p.color >> 16) & 0xFF;
        // The xy pair carries no brightness, so that is taken from the strongest channel: 255
        // gives 254, 128 gives (65024 + 255) / 510 = 127, and black gives 0 while the lamp is
        // still switched on.
        const int maxc = std::max({r, g, b});
        const int bri = (maxc * 254 * 2 + 255) / 510; // nearest integer to maxc * 254 / 255
        return QStringLiteral("{\"on\": true, \"xy\": ") + HueXY(p.color) + QStringLiteral(", \"bri\": ") + num(bri)
            + QStringLiteral("}");
    });
    put(Slot::ColorTemp, 1, [&]() -> QString { return QStringLiteral("{\"on\": true, \"ct\": ") + num(p.colorTemp) + tail + QStringLiteral("}"); });
}

} // namespace

bool TCmdSet::isEmpty() const
{
    return std::all_of(slot.begin(), slot.end(), [](const QString &s) { return s.isEmpty(); });
}

// Returns empty for "send directly". An extender with the selected gateway's own address counts as
// direct, because the command already goes there. The comparison is plain text, so both addresses
// have to be in the same form, without a port.
QString EncoderContext::extenderRoute(qint32 n) const
{
    if (n < 1 || n > 8)
        return {};
    const QString &ip = extenderIP[size_t(n)];
    if (ip.isEmpty() || ip == selectedHost)
        return {};
    return ip;
}

EncoderContext Actuators::LoadEncoderContext(const IniFile &ini, const QString &selectedHost)
{
    // Index 0 of the addresses stays empty; extenderRoute refuses it anyway.
    EncoderContext ctx;
    for (int n = 1; n <= 8; ++n)
        ctx.extenderIP[size_t(n)] = ini.readString(QStringLiteral("Wifi"), QStringLiteral("Extender IP %1").arg(n)).trimmed();
    // Stored as given, while the extender addresses above are trimmed so that stray blanks cannot
    // spoil the comparison in extenderRoute.
    ctx.selectedHost = selectedHost;
    ctx.hueUsername = ini.readString(QStringLiteral("Hue"), QStringLiteral("Username"));
    ctx.olympiaId = ini.readInteger(QStringLiteral("Config"), QStringLiteral("Olympia ID"), 0);
    return ctx;
}

QString HexMin(qint64 value)
{
    return Base::HexMinText(value);
}

// Undoes the sRGB gamma of each channel, converts to XYZ with a fixed matrix and scales to x and
// y. Pure red, colour 255, gives "[0.7006,0.2993]".
QString HueXY(qint32 color)
{
    auto lin = [](int byte) {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double R = lin(color & 0xFF), G = lin((color >> 8) & 0xFF), B = lin((color >> 16) & 0xFF);
    const double X = 0.664511 * R + 0.154324 * G + 0.162028 * B;
    const double Y = 0.283881 * R + 0.668433 * G + 0.047685 * B;
    const double Z = 0.000088 * R + 0.07231 * G + 0.986039 * B;
    const double S = X + Y + Z;
    double x = X, y = Y;
    // Black has a sum of 0; skipping the division leaves x and y at 0 instead of NaN, which would
    // not be valid JSON.
    if (S > 0) {
        x = X / S;
        y = Y / S;
    }
    // QString::number always uses "." whatever the locale.
    return QLatin1Char('[') + QString::number(x, 'f', 4) + QLatin1Char(',') + QString::number(y, 'f', 4) + QLatin1Char(']');
}

QString FlattenPayload(const QString &text)
{
    QString t = text;
    // Line breaks go first, because removing them can expose blanks at the ends: "a \r\n" becomes
    // "a " and is then trimmed to "a". Lines are joined with nothing between them, and tabs are
    // kept.
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && t.at(e - 1) == QLatin1Char(' '))
        --e;
    return t.mid(b, e - b);
}

// Markers count from 1 in the actuator data and from 0 in the command, and 0 or less means none:
// marker 5 with value 1 gives ",smk,4,1".
QString Actuators::MarkerSuffix(qint32 marker, int v)
{
    if (marker < 1)
        return {};
    return QStringLiteral(",smk,") + num(marker - 1) + QLatin1Char(',') + num(v);
}

QString Actuators::ExtenderPrefix(const TTreeDataAktor &a, const EncoderContext &ctx)
{
    const QString ip = ctx.extenderRoute(a.Extender);
    return ip.isEmpty() ? QString() : QStringLiteral("ext,") + ip + QLatin1Char(',');
}

bool Actuators::SlotTakesExtenderPrefix(int slot)
{
    // The second range ends at level 16, so levels 17 to 100 go without the prefix, as do the long
    // blind commands and the slots from 120 on.
    return (slot >= 0 && slot <= 3) || (slot >= 6 && slot <= 26) || (slot >= 111 && slot <= 119);
}

TCmdSet EncodeActuator(const TTreeDataAktor &a, const CommandParams &params, const EncoderContext &ctx)
{
    // Starts with all slots empty, and zones are returned that way.
    TCmdSet c;
    if (a.isZone())
        return c;
    switch (a.Protocol) {
    case ActProto::FS20: encodeFs20(a, c); break;
    case ActProto::IT: encodeIt(a, c); break;
    case ActProto::Uniroll: encodeUniroll(a, c); break;
    case ActProto::Gira: encodeGira(a, c); break;
    case ActProto::Romotec: encodeRomotec(a, c); break;
    case ActProto::Siro: encodeSiro(a, c); break;
    case ActProto::Somfy: encodeSomfy(a, c); break;
    case ActProto::OlympiaSiren:
    case ActProto::OlympiaRemote: encodeOlympia(a, ctx, c); break;
    case ActProto::Sonos: encodeSonos(a, c); break;
    case ActProto::IR:
    case ActProto::Rf433:
    case ActProto::Rf868: encodeLearned(a, c); break;
    case ActProto::Homematic: encodeHomematic(a, c); break;
    case ActProto::Lan: encodeLan(a, c); break;
    case ActProto::PcCommand: encodePc(a, c); break;
    case ActProto::AlexaBell: c[Slot::On] = QStringLiteral("typ,db,did,") + num(a.Index); break;
    case ActProto::Hue: encodeHue(a, params, ctx, c); break;
    default: break; // IKEA, virtual actuators, IP cameras: no commands
    }
    const QString prefix = Actuators::ExtenderPrefix(a, ctx);
    if (!prefix.isEmpty()) {
        // Empty slots are skipped because a prefix alone would make an undefined command look
        // defined. Running after the encoders also ensures that slots copied from On or Off get
        // the prefix just once.
        for (int i = 0; i < Slot::Count; ++i)
            if (Actuators::SlotTakesExtenderPrefix(i) && !c[i].isEmpty())
                c[i] = prefix + c[i];
    }
    return c;
}

QString Actuators::EncodeActuatorSlot(const TTreeDataAktor &a, const CommandParams &params, const EncoderContext &ctx, int slot)
{
    // Has to come first: encodeHue takes a negative slot as "fill all", and indexing the table
    // below is unchecked.
    if (slot < 0 || slot >= Slot::Count)
        return {};
    // Other protocols build the full table and pick from it; at() then returns the slot with its
    // prefix already in place.
    if (a.isZone() || a.Protocol != ActProto::Hue)
        return EncodeActuator(a, params, ctx).at(slot);
    TCmdSet c;
    encodeHue(a, params, ctx, c, slot);
    const QString prefix = Actuators::ExtenderPrefix(a, ctx);
    // Repeats the prefix rule of EncodeActuator for one slot; a change to either has to be made in
    // both.
    if (!prefix.isEmpty() && Actuators::SlotTakesExtenderPrefix(slot) && !c[slot].isEmpty())
        return prefix + c[slot];
    return c[slot];
}

TCmdSet EncodeActuator(const TTreeDataAktor &a, const EncoderContext &ctx)
{
    // With zero parameters the Hue dim text asks for brightness 0 and the colour text for black,
    // so callers needing those slots should pass real values.
    return EncodeActuator(a, CommandParams{}, ctx);
}
