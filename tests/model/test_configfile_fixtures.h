#pragma once
// Byte-by-byte builders for configuration, zone file and tree stream fixtures. They
// spell out the stored bytes independently of the reader and writer under test.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace fx {

struct Bytes
{
    QByteArray b;
    Bytes &le(quint64 v, int n)
    {
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes &i32(qint32 v) { return le(quint32(v), 4); }
    Bytes &u32(quint32 v) { return le(v, 4); }
    Bytes &i64(qint64 v) { return le(quint64(v), 8); }
    Bytes &u16(quint16 v) { return le(v, 2); }
    Bytes &u8(quint8 v) { return le(v, 1); }
    Bytes &by32(quint8 v) { return le(v, 4); }
    Bytes &b8(bool v) { return le(v ? 1 : 0, 1); }
    // Windows-1252 bytes with length + 1 in front and a 0 after them.
    Bytes &text(const QByteArray &cp1252)
    {
        u32(quint32(cp1252.size() + 1));
        b.append(cp1252);
        b.append('\0');
        return *this;
    }
    Bytes &raw(const QByteArray &r)
    {
        b.append(r);
        return *this;
    }
    operator QByteArray() const { return b; }
};

inline QByteArray magic(int streamVersion)
{
    Bytes m;
    m.u16(0x2045).u16('V').u16('T').u16(quint16(streamVersion)).u16(' ').u16(0x2046);
    return m;
}

inline QByteArray chunk(quint32 type, const QByteArray &body)
{
    Bytes c;
    c.u32(type).u32(quint32(body.size())).raw(body);
    return c;
}

struct NodeSpec
{
    QByteArray user;              // empty: no user chunk
    QList<QByteArray> children;   // node chunks
    quint16 states = 0x0081;      // initialized, visible
    quint8 align = 0;
    quint8 checkState = 0;
    quint8 checkType = 0;
    quint32 height = 18;
    QByteArray caption;           // UTF-16LE bytes; empty: no caption chunk
};

// A stream version 2 node chunk.
inline QByteArray node(const NodeSpec &n)
{
    Bytes base;
    base.u32(quint32(n.children.size())).u32(n.height).u16(n.states).u8(n.align).u8(n.checkState)
        .u8(n.checkType).u32(0);
    for (const QByteArray &c : n.children)
        base.raw(c);
    Bytes body;
    body.raw(chunk(2, base));
    if (!n.user.isEmpty())
        body.raw(chunk(4, n.user));
    if (!n.caption.isEmpty())
        body.raw(chunk(3, n.caption));
    return chunk(1, body);
}
inline QByteArray node(const QByteArray &user, const QList<QByteArray> &children = {})
{
    NodeSpec n;
    n.user = user;
    n.children = children;
    return node(n);
}

// A stream version 1 node chunk (12-byte base chunk with one byte of states).
inline QByteArray nodeV1(const QByteArray &user, const QList<QByteArray> &children = {}, quint8 states = 0x01,
                         quint8 checkState = 0, quint8 checkType = 0)
{
    Bytes base;
    base.u32(quint32(children.size())).u32(18).u8(states).u8(0).u8(checkState).u8(checkType);
    for (const QByteArray &c : children)
        base.raw(c);
    Bytes body;
    body.raw(chunk(2, base));
    if (!user.isEmpty())
        body.raw(chunk(4, user));
    return chunk(1, body);
}

inline QByteArray tree(const QList<QByteArray> &nodes)
{
    Bytes t;
    t.raw(magic(2)).u32(quint32(nodes.size()));
    for (const QByteArray &n : nodes)
        t.raw(n);
    return t;
}
inline QByteArray treeV1(const QList<QByteArray> &nodes)
{
    Bytes t;
    t.raw(magic(1));
    for (const QByteArray &n : nodes)
        t.raw(n);
    return t;
}
inline QByteArray emptyTree() { return tree({}); }

inline QByteArray header(qint32 version, qint32 house = 0, qint32 shortPress = 0, qint32 longPress = 0,
                         bool reserved = false)
{
    Bytes h;
    h.i32(version).i32(house).i32(shortPress).i32(longPress).b8(reserved);
    return h;
}

// A version 91 scene record with every field zero except those given.
struct Scene91
{
    quint8 kind = 0;
    QByteArray text;
    quint8 sceneNumber = 0, command = 0;
    qint32 value = 0;
    quint8 level = 0, hour = 0, minute = 0, dayMask = 0;
    qint32 threshold = 0;
    quint8 compare = 0;
    bool onlyEvening = false, onlyDaytime = false, active = false;
    qint32 target = 0;
    qint64 legacyMarkerMask = 0, senderCode = 0;
    qint32 senderType = 0;
    quint8 emailFlags = 0;
    bool hideWeb = false, fastRepeat = false;
    quint32 selLow = 0, selHigh = 0, valLow = 0, valHigh = 0;
    bool markerOr = false, hideAlexa = false, groupLock = false;
    qint32 sensorChannel = 0, hueBrightness = 0, hueColor = 0, hueMired = 0, groupPartner = 0;

    QByteArray bytes() const
    {
        Bytes r;
        r.by32(kind).text(text).by32(sceneNumber).by32(command).i32(value).by32(level).by32(hour)
            .by32(minute).by32(dayMask).i32(threshold).by32(compare).b8(onlyEvening).b8(onlyDaytime)
            .b8(active).i32(target).i64(legacyMarkerMask).i64(senderCode).i32(senderType).by32(emailFlags)
            .b8(hideWeb).b8(fastRepeat).u32(selLow).u32(selHigh).u32(valLow).u32(valHigh).b8(markerOr)
            .b8(hideAlexa).b8(groupLock).i32(sensorChannel).i32(hueBrightness).i32(hueColor).i32(hueMired)
            .i32(groupPartner);
        return r;
    }
};

// A version 91 actuator record: Index, SwitchType, Protocol, Name, DeviceId given, rest zero/empty.
inline QByteArray actuator91(qint32 index, quint8 switchType, quint8 protocol, const QByteArray &name,
                             qint64 deviceId = 0)
{
    Bytes r;
    r.i32(index).by32(switchType).by32(protocol).i32(0).by32(0).b8(false).text(name).text("").text("")
        .text("").text("").i64(deviceId).b8(false).text("").text("").i32(0).i32(0).i32(0).i32(0).text("")
        .text("").i32(0).b8(false).b8(false).b8(false).b8(false).text("").i32(0).b8(false).b8(false)
        .b8(false).b8(false).text("").text("").text("").text("").i32(0).b8(false).i32(0).text("");
    return r;
}

// 64 markers in the version 91 layout, named "N<n>".
inline QByteArray markers91()
{
    Bytes m;
    for (int i = 1; i <= 64; ++i)
        m.text("N" + QByteArray::number(i)).i32(i).i32(-i).b8(i % 2 == 0).b8(i % 3 == 0);
    return m;
}

// The sections after the trees of a version 91 file.
inline QByteArray tail91(const QByteArray &lon = "13.4", const QByteArray &lat = "52.5", qint32 powerLoss = 0,
                         bool hideUnnamed = false, const QByteArray &configName = "")
{
    Bytes t;
    t.raw(markers91()).text(lon).text(lat).i32(powerLoss).b8(hideUnnamed).text(configName);
    return t;
}

// Version 75: a manual scene with one actuator command, one zone with one actuator,
// 16 marker names and the coordinates.
inline QByteArray version75File()
{
    Bytes scene;
    scene.by32(0).text("Guten Morgen \x80").by32(12).by32(0).i32(0).by32(0).by32(0).by32(0).by32(0).i32(0)
        .by32(0).b8(false).b8(false).b8(true).i32(0).i64((qint64(4) << 32) | 4).i64(0).i32(0).by32(1).b8(true);
    Bytes action;
    action.by32(1).text("").by32(0).by32(2).i32(7).by32(3).by32(0).by32(0).by32(0).i32(0).by32(0).b8(true)
        .b8(false).b8(false).i32(9).i64(0).i64(0).i32(0).by32(0).b8(false);
    auto actuator = [](qint32 index, quint8 sw, quint8 proto, const QByteArray &name, qint64 id) {
        Bytes a;
        a.i32(index).by32(sw).by32(proto).i32(0).by32(0).b8(false).text(name).text("").text("").text("")
            .text("").i64(id).b8(true).text("").text("").i32(0).i32(0);
        return QByteArray(a);
    };
    Bytes f;
    f.raw(header(75, 0, 12, 0, true))
        .raw(tree({node(scene, {node(action)})}))
        .raw(tree({node(actuator(20, 8, 0, "%zone%1", 0),
                        {node(actuator(9, 0, 24, "Markise", 0x7FFFFFFFFFFFFFFFLL))})}));
    Bytes names;
    for (int i = 0; i < 16; ++i)
        names.text(i == 0 ? "Urlaub" : "");
    f.raw(names).text("13,4").text("52,5");
    return f;
}

// A small version 91 file: two manual scenes (one with actions), a zone with an IR
// actuator, the full tail.
inline QByteArray version91File()
{
    Scene91 s;
    s.kind = 0; s.text = "Abend"; s.sceneNumber = 1; s.active = true; s.groupPartner = 2;
    Scene91 s2 = s;
    s2.sceneNumber = 2; s2.groupPartner = 1; s2.text = "";
    Scene91 act;
    act.kind = 1; act.command = 1; act.target = 2; act.onlyEvening = true;
    Scene91 pause;
    pause.kind = 5; pause.value = 25;
    Scene91 t;
    t.kind = 2; t.hour = 128; t.minute = 0x8A; t.dayMask = 0x7F; t.active = true;
    Bytes f;
    f.raw(header(91, 0, 1, 2, false))
        .raw(tree({node(s.bytes(), {node(act.bytes()), node(pause.bytes())}), node(s2.bytes()), node(t.bytes())}))
        .raw(tree({node(actuator91(1, 8, 0, "%zone%1"), {node(actuator91(2, 13, 13, "TV"))})}))
        .raw(tail91("13.4113", "52.5234", 1, true, "Haus.hbc"));
    return f;
}

// A version 91 file as another writer might store it: row heights of its own, transient
// state bits, a reserved word, check boxes that do not follow `active`, captions that are
// not the program's (one of odd length), a chunk of an unknown type, a text with blanks
// around it, hideWeb on a timer, an IP camera with its "http://" prefix, Bool8 values
// stored as 2, a decimal comma in the longitude, bytes after the last field, two manual
// scenes with the same number.
inline QByteArray foreignVersion91File()
{
    Scene91 s;
    s.kind = 0; s.text = "  Abend "; s.sceneNumber = 1; s.active = true;
    NodeSpec scene;
    scene.states = 0x0087; // initialized, visible and two transient bits
    scene.height = 30;
    scene.caption = QByteArray("S\0z\0", 4);
    Scene91 act;
    act.kind = 1; act.command = 1; act.target = 2;
    NodeSpec action;
    action.user = act.bytes();
    action.caption = QByteArray("odd", 3);
    action.checkType = 2;
    scene.children = {node(action)};
    QByteArray sceneUser = s.bytes();
    sceneUser[sceneUser.size() - 21] = 2; // groupLock stored as 2
    scene.user = sceneUser;
    Scene91 t;
    t.kind = 2; t.hour = 7; t.minute = 30; t.dayMask = 0x1F; t.active = false; t.hideWeb = true;
    NodeSpec timer;
    timer.user = t.bytes();
    timer.checkType = 2;
    timer.checkState = 2; // checked although inactive
    // A chunk this program does not know, inside the node chunk.
    const QByteArray timerNode = node(timer);
    Bytes timerBody;
    timerBody.raw(timerNode.mid(8)).raw(chunk(77, "xyz!"));
    // A second manual scene with the first one's number (loading gives it a free one).
    Scene91 twin;
    twin.kind = 0; twin.text = "Nacht"; twin.sceneNumber = 1; twin.active = true;
    NodeSpec zone;
    zone.user = actuator91(1, 8, 0, "%zone%1");
    Bytes cam;
    cam.i32(2).by32(0).by32(14).i32(0).by32(0).b8(false).text("Kamera").text("").text("http://cam.local")
        .text("").text("").i64(0).b8(false).text("").text("").i32(0).i32(0).i32(0).i32(0).text("")
        .text(" Hof ").i32(0).b8(false).b8(false).b8(false).b8(false).text("").i32(0).b8(false).b8(false)
        .b8(false).b8(false).text("").text("").text("").text("").i32(0).b8(false).i32(0).text("");
    NodeSpec camera;
    camera.user = cam;
    camera.height = 20;
    zone.children = {node(camera)};
    // The reserved word of the zone's base chunk is not 0.
    QByteArray zoneNode = node(zone);
    zoneNode[8 + 8 + 13] = char(0x5A);
    Bytes f;
    f.raw(header(91, 0, 1, 0, true))
        .raw(tree({node(scene), chunk(1, timerBody), node(twin.bytes())}))
        .raw(tree({zoneNode}))
        .raw(tail91("13,4113", "52.5234", 0, false, "Fremd.hbc"))
        .raw("\xAA\xBB"); // bytes after the last field
    f.b[16] = 2; // reservedFlag stored as 2
    return f;
}

// A header-less early file: stream version 1, the version in the first node.
inline QByteArray headerlessFile()
{
    auto rec = [](bool withVersion, quint8 kind, quint8 proto) {
        Bytes r;
        if (withVersion)
            r.i32(28);
        r.by32(0).i32(7).by32(kind).text("Alt").by32(1).by32(proto).by32(1).by32(2);
        for (int i = 0; i < 12; ++i)
            r.by32(1);
        if (withVersion)
            r.b8(true).by32(0).b8(false).b8(true).b8(true);
        return QByteArray(r);
    };
    Bytes f;
    f.raw(treeV1({nodeV1(rec(true, 0, 0), {nodeV1(rec(false, 1, 3))})}))
        .raw(treeV1({nodeV1(Bytes().text("Lampe").by32(3).i32(1).by32(2).by32(0))}));
    return f;
}

// Version 25: header, the old node layout, the registry's old layout.
inline QByteArray version25File()
{
    Bytes rec;
    rec.by32(0).i32(0x77).by32(0).text("Szene").by32(3);
    for (int i = 0; i < 15; ++i)
        rec.by32(0);
    rec.b8(true).by32(0);
    Bytes act;
    act.text("IT").by32(4).i32(3).by32(4).by32(1).b8(true).i32(0);
    Bytes f;
    f.raw(header(25, 0x55, 3, 0, false)).raw(tree({node(rec)})).raw(tree({node(act)}));
    return f;
}

inline QByteArray zoneFile91()
{
    Bytes f;
    f.i32(91).raw(tree({node(actuator91(4, 8, 0, "Bad"), {node(actuator91(5, 0, 3, "Spiegel", 0x123456))})}));
    return f;
}

// The seed corpus of the configuration reader's fuzz target: each file whole and cut.
inline QList<QPair<QString, QByteArray>> seedFiles()
{
    const QList<QPair<QString, QByteArray>> whole = {
        {QStringLiteral("v91"), version91File()},     {QStringLiteral("v75"), version75File()},
        {QStringLiteral("headerless"), headerlessFile()}, {QStringLiteral("v25"), version25File()},
        {QStringLiteral("zone"), zoneFile91()},
    };
    QList<QPair<QString, QByteArray>> all;
    for (const auto &[name, bytes] : whole) {
        all.append({name + QStringLiteral(".bin"), bytes});
        all.append({name + QStringLiteral("_cut.bin"), bytes.left(bytes.size() / 2)});
    }
    return all;
}

} // namespace fx
