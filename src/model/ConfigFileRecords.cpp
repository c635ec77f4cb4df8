/*
 * Moves scene and actuator records between their structs and an untagged byte stream, where only
 * the order and width of the fields say what a value is. The two writers emit one fixed layout.
 * The readers walk the same order and use the file's version and the .cbl flag to decide which
 * fields are present and how wide they are, converting old encodings on the way. Two further
 * readers handle the older program's own layouts, which share no field order with the current one.
 * A field added to a writer needs the same position in its reader, behind a version test.
 */
#include "model/ConfigFileRecords.h"

#include "base/Cp1252.h"
#include "model/ActuatorOps.h"

#include <limits>

namespace {

// Files before version 84 stored the LAN target and payload percent-encoded.
QString percentDecoded(const QString &s)
{
    // A text without '%' skips the trip through Windows-1252 and comes back unchanged. Decoded
    // bytes count as Windows-1252 too: "a%20b" becomes "a b" and %E4 becomes "ä".
    if (!s.contains(QLatin1Char('%')))
        return s;
    return Cp1252::toUnicode(QByteArray::fromPercentEncoding(Cp1252::fromUnicode(s)));
}

// Files of version 80 and older keep the marker condition only in the legacy mask:
// select bits in its upper, value bits in its lower half.
void conditionFromLegacyMask(TTreeData &d)
{
    // Shifting as unsigned keeps a set top bit from being extended. A mask of 0x0000000300000001
    // gives select 3 and value 1: bits 0 and 1 are compared, and only bit 0 is expected to be set.
    const quint64 m = quint64(d.legacyMarkerMask);
    d.markerSelectLow = quint32(m >> 32);
    d.markerValueLow = quint32(m & 0xFFFFFFFFu);
    // The mask has room for 32 markers only, so the upper words are cleared rather than left at
    // whatever d held.
    d.markerSelectHigh = 0;
    d.markerValueHigh = 0;
    d.markerOr = false;
}

} // namespace

// The order here must stay equal to the path ReadSceneRecord takes for version 91; a swapped or
// resized field would shift every value after it.
void Model::WriteSceneRecord(ByteWriter &w, const TTreeData &d)
{
    w.byte32(d.kind);
    w.text(d.text);
    w.byte32(d.sceneNumber);
    w.byte32(d.command);
    w.int32(d.value);
    w.byte32(d.level);
    w.byte32(d.hour);
    w.byte32(d.minute);
    w.byte32(d.dayMask);
    w.int32(d.threshold);
    w.byte32(d.compare);
    w.bool8(d.onlyEvening);
    w.bool8(d.onlyDaytime);
    w.bool8(d.active);
    w.int32(d.target);
    // The old mask keeps its slot although the condition follows in four words further down. At
    // version 91 the reader takes the two independently and does not derive one from the other.
    w.int64(d.legacyMarkerMask);
    w.int64(d.senderCode);
    w.int32(d.senderType);
    w.byte32(d.emailFlags);
    w.bool8(d.hideWeb);
    w.bool8(d.fastRepeat);
    w.uint32(d.markerSelectLow);
    w.uint32(d.markerSelectHigh);
    w.uint32(d.markerValueLow);
    w.uint32(d.markerValueHigh);
    w.bool8(d.markerOr);
    w.bool8(d.hideAlexa);
    w.bool8(d.groupLock);
    w.int32(d.sensorChannel);
    w.int32(d.hueBrightness);
    w.int32(d.hueColor);
    w.int32(d.hueMired);
    w.int32(d.groupPartner);
}

// Fields that the file's version lacks are mostly left unassigned, so d should arrive freshly
// constructed.
void Model::ReadSceneRecord(ByteReader &r, TTreeData &d, const RecordReadContext &ctx)
{
    const int v = ctx.version;
    const bool c = ctx.corbel;
    d.kind = r.byte32();
    d.text = r.text().trimmed();
    d.sceneNumber = r.byte32();
    d.command = r.byte32();
    // One byte up to version 64, four bytes afterwards. Choosing the wrong width would misplace
    // everything that follows.
    d.value = (c || v <= 64) ? qint32(r.byte32()) : r.int32();
    d.level = r.byte32();
    d.hour = r.byte32();
    d.minute = r.byte32();
    d.dayMask = r.byte32();
    // For versions 66 to 73 a stored 21 becomes 210; the product is formed in 64 bits so that it
    // cannot overflow before the clamp.
    if (c || v < 66)
        d.threshold = qint32(r.byte32()) / 2;
    else if (v <= 73)
        // Whole units then; a stored value beyond what tenths can hold is clamped rather
        // than refused: the rest of the scene stays usable and the editor shows the limit.
        d.threshold = qint32(qBound(qint64(std::numeric_limits<qint32>::min()), qint64(r.int32()) * 10,
                                   qint64(std::numeric_limits<qint32>::max())));
    else
        d.threshold = r.int32();
    d.compare = r.byte32();
    // Old files number these two comparisons 0 and 1; other codes pass unchanged. The else keeps a
    // code from being mapped twice.
    if (c || v < 66) {
        if (d.compare == 0)
            d.compare = 5;
        else if (d.compare == 1)
            d.compare = 6;
    }
    d.onlyEvening = r.bool8();
    d.onlyDaytime = r.bool8();
    d.active = r.bool8();
    d.target = r.int32();
    // The target just read is replaced, because the old code names the marker itself: 6 becomes
    // kMarkerOff with target 2. Codes above 7 keep both values as read.
    if ((c || v < 60) && d.kind == nkMarkerCommand && d.command <= 7) {
        // Old combined code: 0..3 switch marker 0..3 on, 4..7 switch it off.
        const int old = d.command;
        d.command = old < 4 ? kMarkerOn : kMarkerOff;
        d.target = old < 4 ? old : old - 4;
    }
    if (v >= 32) {
        const qint64 g = v < 75 ? qint64(r.int32()) : r.int64();
        if (c || v < 60) {
            // Four value bits sit below four select bits: 0x31 becomes 0x0000000300000001, the
            // form conditionFromLegacyMask splits. Higher bits are dropped.
            d.legacyMarkerMask = (g & 0x0F) | (((g >> 4) & 0x0F) << 32);
        } else if (v < 75) {
            // 16 value bits and 16 select bits. Taken from the 32 stored bits, so that a
            // selected marker 16 (the sign bit) does not spill into markers 17 to 32.
            const quint32 g32 = quint32(g);
            // For example 0x80008000, marker 16 selected and set, becomes 0x0000800000008000.
            d.legacyMarkerMask = qint64(g32 & 0xFFFF) | (qint64(g32 >> 16) << 32);
        } else {
            d.legacyMarkerMask = g;
        }
    }
    if (c) {
        // Nothing more in such files; the rest keeps its zero defaults, except the marker
        // condition: it is the one the mask holds (otherwise every condition of the old
        // file would silently vanish from the scenes).
        conditionFromLegacyMask(d);
        return;
    }
    if (v >= 60) {
        // Up to version 67 the code has 32 bits and is read unsigned, so one with its top bit set
        // stays positive in the 64-bit field.
        d.senderCode = v <= 67 ? qint64(r.uint32()) : r.int64();
        d.senderType = r.int32();
        d.emailFlags = r.byte32();
    }
    if (v >= 70)
        d.hideWeb = r.bool8();
    if (v > 78)
        d.fastRepeat = r.bool8();
    // This must follow the mask conversion above, since it splits the already widened mask.
    if (v <= 80) {
        conditionFromLegacyMask(d);
    } else {
        d.markerSelectLow = r.uint32();
        d.markerSelectHigh = r.uint32();
        d.markerValueLow = r.uint32();
        d.markerValueHigh = r.uint32();
        d.markerOr = r.bool8();
    }
    if (v > 83)
        d.hideAlexa = r.bool8();
    if (v >= 87) {
        d.groupLock = r.bool8();
        d.sensorChannel = r.int32();
    } else if (ctx.oregonChannel) {
        // Before version 87 a bit in compare chose the sensor; the callback turns 1 or 2 into the
        // channel. With no callback, sensorChannel keeps its default.
        d.sensorChannel = ctx.oregonChannel((d.compare & kCompareOldChannel1) ? 1 : 2);
    }
    if (v > 88) {
        d.hueBrightness = r.int32();
        d.hueColor = r.int32();
        d.hueMired = r.int32();
    }
    if (v > 90)
        d.groupPartner = r.int32();
}

// Relies on kind and active being read already, and overrides the check box and height that came
// with the node. Other kinds keep their check state.
void Model::FinishLoadedSceneNode(SceneNode &node)
{
    const quint8 k = node.data.kind;
    if (k == nkManual || k == nkTimeTrigger || k == nkTemperatureTrigger || k == nkSenderTrigger) {
        node.state.checkType = ctCheckBox;
        node.state.checkState = node.data.active ? csChecked : csUnchecked;
    }
    if (k != nkManual)
        node.data.hideWeb = false;
    node.state.height = kDefaultNodeHeight;
}

void Model::WriteActuatorRecord(ByteWriter &w, const TTreeDataAktor &a)
{
    w.int32(a.Index);
    w.byte32(a.SwitchType);
    w.byte32(a.Protocol);
    w.int32(a.Address);
    w.byte32(a.SubAddress);
    w.bool8(a.SelfLearning);
    w.text(a.Name);
    w.text(a.HueKey);
    w.text(a.Code1);
    w.text(a.Code2);
    w.text(a.SonosIP);
    w.int64(a.DeviceId);
    w.bool8(a.ExtraLong);
    w.text(a.Url1);
    w.text(a.Data1);
    // The Reserved fields are carried through unchanged: they hold their place in the layout, and
    // the fields behind them depend on it.
    w.int32(a.Reserved60);
    w.int32(a.Method1);
    w.int32(a.Repeats);
    w.int32(a.Extender);
    w.text(a.Note);
    w.text(a.Background);
    w.int32(a.Marker);
    w.bool8(a.HideWeb);
    w.bool8(a.Reserved89);
    w.bool8(a.HideLongCommands);
    w.bool8(a.HideCenterCommand);
    w.text(a.Code3);
    w.int32(a.Reserved100);
    w.bool8(a.AlexaLight);
    w.bool8(a.AlexaZoneName);
    w.bool8(a.HideAlexa);
    w.bool8(a.NoEncode1);
    w.text(a.Button1);
    w.text(a.Button2);
    // The second URL stands far from the first because newer fields are placed behind older ones;
    // the reader expects it only above version 86.
    w.text(a.Url2);
    w.text(a.Data2);
    w.int32(a.Method2);
    w.bool8(a.NoEncode2);
    w.int32(a.HueColorMode);
    w.text(a.HueUser);
}

void Model::ReadActuatorRecord(ByteReader &r, TTreeDataAktor &a, const RecordReadContext &ctx)
{
    const int v = ctx.version;
    const bool c = ctx.corbel;
    a.Index = r.int32();
    a.SwitchType = r.byte32();
    a.Protocol = r.byte32();
    a.Address = r.int32();
    a.SubAddress = r.byte32();
    a.SelfLearning = r.bool8();
    a.Name = r.text();
    a.HueKey = r.text();
    a.Code1 = r.text();
    a.Code2 = r.text();
    if (v >= 50)
        a.SonosIP = r.text();
    // Version 60 alone stores a 32-bit id. Older files and .cbl files of whatever version have
    // none, so it is derived from the fields read so far and the house code.
    if (!c && v >= 60) {
        a.DeviceId = v == 60 ? qint64(r.uint32()) : r.int64();
        a.ExtraLong = r.bool8();
    } else {
        a.ExtraLong = false;
        Model::DeriveLegacyDeviceId(a, ctx.fs20HouseCode);
    }
    if (!c) {
        if (v > 67) {
            a.Url1 = r.text();
            a.Data1 = r.text();
            a.Reserved60 = r.int32();
            a.Method1 = r.int32();
            // Only versions 68 to 83 get here. Url2 and Data2 arrived after that range and need no
            // decoding.
            if (v < 84) {
                a.Url1 = percentDecoded(a.Url1);
                a.Data1 = percentDecoded(a.Data1);
            }
        }
        if (v > 76) {
            a.Repeats = r.int32();
            a.Extender = r.int32();
            a.Note = r.text();
            a.Background = r.text().trimmed();
        }
        if (v >= 80) {
            a.Marker = r.int32();
            a.HideWeb = r.bool8();
            a.Reserved89 = r.bool8();
            a.HideLongCommands = r.bool8();
            a.HideCenterCommand = r.bool8();
            a.Code3 = r.text();
        }
        if (v > 80)
            a.Reserved100 = r.int32();
        if (v > 81)
            a.AlexaLight = r.bool8();
        if (v > 82)
            a.AlexaZoneName = r.bool8();
        if (v > 83)
            a.HideAlexa = r.bool8();
        if (v > 86) {
            a.NoEncode1 = r.bool8();
            a.Button1 = r.text();
            a.Button2 = r.text();
            a.Url2 = r.text();
            a.Data2 = r.text();
            a.Method2 = r.int32();
            a.NoEncode2 = r.bool8();
        }
        if (v > 88)
            a.HueColorMode = r.int32();
        if (v >= 90)
            a.HueUser = r.text();
    }
    if (a.Protocol == ActProto::IPCamera && a.Code1.startsWith(QLatin1String("http://")))
        a.Code1.remove(0, 7);
}

void Model::ReadLegacySceneRecord(ByteReader &r, TTreeData &d, int version, qint32 &fs20HouseCode,
                           LegacySceneRef &ref)
{
    r.byte32(); // ignored
    // Each scene node overwrites the caller's house code, so the last one read remains.
    fs20HouseCode = r.int32();
    d.kind = r.byte32();
    d.text = r.text().trimmed();
    d.sceneNumber = r.byte32();
    // These records identify a device by protocol and address instead of a target. The parts go
    // back through ref, and d.target is not touched.
    ref.protocol = r.byte32();
    ref.address = r.byte32();
    ref.subAddress = r.byte32();
    if (ref.protocol == 5)
        d.kind = nkShortPause; // the old program kept pauses as a pseudo make
    // Discarded values must still be consumed to keep the position right.
    r.byte32();
    r.byte32();
    d.command = r.byte32();
    d.value = r.byte32();
    d.level = r.byte32();
    d.hour = r.byte32();
    d.minute = r.byte32();
    d.dayMask = r.byte32();
    r.byte32();
    r.byte32();
    d.threshold = r.byte32();
    d.compare = r.byte32();
    // While the version is still 0, these blocks count as absent and the scene becomes active.
    if (version > 22) {
        r.bool8();
        r.byte32();
    }
    if (version > 26) {
        d.onlyEvening = r.bool8();
        d.onlyDaytime = r.bool8();
    }
    d.active = version >= 28 ? r.bool8() : true;
}

void Model::ReadLegacyActuatorRecord(ByteReader &r, TTreeDataAktor &a, bool fileHasHeader,
                              qint32 fs20HouseCode)
{
    a.Name = r.text();
    a.Protocol = r.byte32();
    a.Address = r.int32();
    a.SubAddress = r.byte32();
    a.SwitchType = r.byte32();
    // Header-less files end the record after SwitchType; reading on would eat into the next data.
    if (fileHasHeader) {
        a.SelfLearning = r.bool8();
        r.int32(); // skipped
    }
    a.ExtraLong = false;
    Model::DeriveLegacyDeviceId(a, fs20HouseCode);
}
