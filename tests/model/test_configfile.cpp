// Configuration file: the version 91 layout, round trips, every reading rule of the
// older versions, the legacy formats, failures, bounds and saving.
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "model/ActuatorOps.h"
#include "model/ByteReader.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/DemoSample.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"
#include "model/TreeStream.h"

#include "test_configfile_fixtures.h"

#include <limits>

#include "CpuTimer.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using fx::Bytes;

// Qt Test keeps each table cell in a QVariant, so TTreeData has to be a known metatype before
// addColumn<TTreeData> and QFETCH can carry an expected record to the scene test.
Q_DECLARE_METATYPE(TTreeData)

namespace {

// Turns a scene record into one labelled string, so a single QCOMPARE covers all the listed fields
// and a failure prints both records with the differing field named. A field added to the record is
// checked by these tests only once it is added here as well.
QString dump(const TTreeData &d)
{
    return QStringLiteral(
               "kind=%1 text=[%2] num=%3 cmd=%4 value=%5 level=%6 h=%7 m=%8 days=%9 thr=%10 cmp=%11 eve=%12 "
               "day=%13 act=%14 target=%15 legacy=%16 code=%17 type=%18 mail=%19 hideWeb=%20 fast=%21 "
               "sel=%22/%23 val=%24/%25 or=%26 alexa=%27 lock=%28 ch=%29 hue=%30/%31/%32 partner=%33")
        .arg(d.kind).arg(d.text).arg(d.sceneNumber).arg(d.command).arg(d.value).arg(d.level).arg(d.hour)
        .arg(d.minute).arg(d.dayMask).arg(d.threshold).arg(d.compare).arg(d.onlyEvening).arg(d.onlyDaytime)
        .arg(d.active).arg(d.target).arg(d.legacyMarkerMask).arg(d.senderCode).arg(d.senderType)
        .arg(d.emailFlags).arg(d.hideWeb).arg(d.fastRepeat).arg(d.markerSelectLow).arg(d.markerSelectHigh)
        .arg(d.markerValueLow).arg(d.markerValueHigh).arg(d.markerOr).arg(d.hideAlexa).arg(d.groupLock)
        .arg(d.sensorChannel).arg(d.hueBrightness).arg(d.hueColor).arg(d.hueMired).arg(d.groupPartner);
}

// The same idea for a registry record, joined with "|" in a fixed order and without labels, so a
// difference is located by its position. Editing is not part of the string, which is why the round
// trip checks it separately. The registry table stores this string as its expected value and so
// needs no metatype for the record.
QString dump(const TTreeDataAktor &a)
{
    QStringList s;
    s << QString::number(a.Index) << QString::number(a.SwitchType) << QString::number(a.Protocol)
      << QString::number(a.Address) << QString::number(a.SubAddress) << QString::number(a.SelfLearning) << a.Name
      << a.HueKey << a.Code1 << a.Code2 << a.SonosIP << QString::number(a.DeviceId) << QString::number(a.ExtraLong)
      << a.Url1 << a.Data1 << QString::number(a.Reserved60) << QString::number(a.Method1)
      << QString::number(a.Repeats) << QString::number(a.Extender) << a.Note << a.Background
      << QString::number(a.Marker) << QString::number(a.HideWeb) << QString::number(a.Reserved89)
      << QString::number(a.HideLongCommands) << QString::number(a.HideCenterCommand) << a.Code3
      << QString::number(a.Reserved100) << QString::number(a.AlexaLight) << QString::number(a.AlexaZoneName)
      << QString::number(a.HideAlexa) << QString::number(a.NoEncode1) << a.Button1 << a.Button2 << a.Url2
      << a.Data2 << QString::number(a.Method2) << QString::number(a.NoEncode2) << QString::number(a.HueColorMode)
      << a.HueUser;
    return s.join(QLatin1Char('|'));
}

// The caption chunks of a version 2 tree stream, in the order the nodes end (children
// before their parent); an empty entry for a node without one.
bool collectCaptions(ByteReader &r, QStringList &out)
{
    // Every chunk starts with a UInt32 type and a UInt32 size. Taking the size through sub() gives
    // the body its own reader, so the nested reads are confined to this node and the outer reader
    // already stands at the next one.
    const quint32 type = r.uint32();
    ByteReader body = r.sub(r.uint32());
    if (type != 1 || r.failed())
        return false;
    QString caption;
    while (!body.atEnd()) {
        // The chunks are told apart by type: 2 is the base chunk, 3 the caption. Other types, such
        // as the user chunk 4, fall through both branches and are passed over, because sub() has
        // already consumed them.
        const quint32 ct = body.uint32();
        ByteReader c = body.sub(body.uint32());
        if (body.failed())
            return false;
        if (ct == 2) {
            // The base chunk begins with the child count. The 13 bytes skipped are height (4),
            // states (2), align, check state and check type (1 each) and one more UInt32 (4);
            // together with the count they make the 17 bytes of a childless node. The child nodes
            // follow inside this same chunk.
            const quint32 children = c.uint32();
            c.skip(13);
            for (quint32 i = 0; i < children; ++i)
                if (!collectCaptions(c, out))
                    return false;
        } else if (ct == 3) {
            // The chunk size is in bytes and UTF-16 units take two, hence the division. No
            // terminator is stored, so the length must be passed along.
            caption = QString::fromUtf16(reinterpret_cast<const char16_t *>(c.peek(c.size())), c.size() / 2);
        }
    }
    // Appending only after the loop puts the captions of the children, gathered by the recursion,
    // in front of their parent's. The caption test builds its expected list in the same order.
    out << caption;
    return true;
}

// A file of version v with one top-level scene node (record bytes as given), an
// empty registry and the given tail.
QByteArray fileWithScene(qint32 v, const QByteArray &record, const QByteArray &tail = {})
{
    // The order is fixed by the format: header, scene tree, registry tree, then the sections. With
    // no tail the file simply stops after the registry, which still loads because values past the
    // end of the sections read as zero.
    Bytes f;
    f.raw(fx::header(v)).raw(fx::tree({fx::node(record)})).raw(fx::emptyTree()).raw(tail);
    return f;
}

// Load options for tests that look only at the result. The two Oregon channels are given different
// values, 7 and 9, so an expected record shows which one was chosen: 7 where bit 2 of compare is
// set, 9 where it is clear. Passing them here also keeps these tests independent of the settings
// file.
LoadOptions quietOptions()
{
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    o.oregonChannel1 = 7;
    o.oregonChannel2 = 9;
    return o;
}

// Collects the messages a load shows. The callback captures this, so the Hooked object has to stay
// alive and in place for as long as the options it handed out are used.
struct Hooked
{
    QStringList messages;
    LoadOptions options()
    {
        LoadOptions o = quietOptions();
        o.silent = false;
        o.onMessage = [this](const QString &m) { messages << m; };
        return o;
    }
};

} // namespace

// Most tests assemble a file in memory from the fx fixtures, load it with
// LoadConfigurationFromBytes and compare the result; the tests near the end go through real files
// in m_dir. A slot named like a test plus _data fills the table for that test, and the test body
// then runs once per row with a fresh Configuration.
class TestConfigFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The settings folder has to point at the
    // temporary directory by then, since oregonChannelsComeFromTheSettings writes to the settings.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setSettingsFolderForTesting(m_dir.path());
    }

    // ---- the layout the program writes ----

    void emptyTextIsLengthOneAndZeroByte()
    {
        // The stored length counts the closing zero byte, so an empty text has length 1 and takes
        // 5 bytes in all. Offsets elsewhere in these tests rely on that, for example the 4 + 5 + 4
        // * 8 used to find compare in a record.
        ByteWriter w;
        w.text(QString());
        QCOMPARE(w.bytes(), QByteArray("\x01\x00\x00\x00\x00", 5));
    }

    // Saves a small configuration and reads it back field by field with a plain ByteReader instead
    // of the loader, so an error made in the same way by writer and loader cannot cancel out. The
    // header values differ from each other, which makes swapped fields visible.
    void writesVersion91Layout()
    {
        Configuration cfg;
        cfg.clearTrees();
        cfg.fs20HouseCode = 0x1234;
        cfg.shortPressScene = 3;
        cfg.longPressScene = 4;
        cfg.reservedFlag = true;
        cfg.powerLossScene = 7;
        cfg.hideUnnamedMarkers = true;
        // The folder part must not reach the file: the last text read below is just "Haus.hbc".
        cfg.fileName = QStringLiteral("/some/folder/Haus.hbc");
        auto n = Model::NewTriggerNode(nkManual);
        n->data.sceneNumber = 3;
        n->data.text = QStringLiteral("Küche");
        n->state.states = 0xFFFF; // transient bits must not reach the file
        cfg.scenes.appendChild(std::move(n));
        const QByteArray b = Model::SaveConfigurationToBytes(cfg);

        // The header is 17 bytes: four Int32 values (version, house code, short and long press
        // scene) and one flag byte. Other tests skip it as a literal 17.
        ByteReader r(b);
        QCOMPARE(r.int32(), 91);
        QCOMPARE(r.int32(), 0x1234);
        QCOMPARE(r.int32(), 3);
        QCOMPARE(r.int32(), 4);
        QCOMPARE(r.byte8(), quint8(1));
        // A tree starts with 12 bytes of magic, which carry the stream version, and a UInt32 count
        // of top-level nodes. These 16 bytes are also all there is to an empty tree.
        QCOMPARE(QByteArray(r.peek(12), 12), fx::magic(2));
        r.skip(12);
        QCOMPARE(r.uint32(), 1u);
        QCOMPARE(r.uint32(), 1u); // node chunk
        const quint32 nodeSize = r.uint32();
        QCOMPARE(r.uint32(), 2u); // base chunk of 17 bytes, no children
        QCOMPARE(r.uint32(), 17u);
        QCOMPARE(r.uint32(), 0u);                     // ChildCount
        QCOMPARE(r.uint32(), kDefaultNodeHeight);     // NodeHeight
        // 0xFFFF without 0xDDE9 leaves 0x2216, so bits 1, 2, 4, 9 and 13 are the ones dropped on
        // saving and the others are kept.
        QCOMPARE(r.uint16(), quint16(0xDDE9));        // states with the transient bits cleared
        QCOMPARE(r.byte8(), quint8(0));               // align
        QCOMPARE(r.byte8(), csChecked);
        QCOMPARE(r.byte8(), ctCheckBox);
        QCOMPARE(r.uint32(), 0u);
        QCOMPARE(r.uint32(), 4u); // user chunk: 117 bytes plus the text
        // The 117 bytes are a record with an empty text: 45 up to compare (eleven fields, the text
        // taking 5), 3 flags, target 4, mask 8, sender code 8, sender type and mail flags 8, two
        // flags, the marker condition 16, three flags, channel 4, Hue 12 and partner 4. "Küche"
        // adds one byte for each of its five letters.
        QCOMPARE(r.uint32(), 117u + 5u);
        const QByteArray user(r.peek(122), 122);
        fx::Scene91 s;
        s.kind = 0;
        // The literal is split because a hex escape takes in every hex digit that follows: written
        // in one piece, the "c" of "che" would become part of the escape. The umlaut is stored as
        // the single byte 0xFC, unlike in the caption, which is UTF-16.
        s.text = "K\xFC" "che";
        s.sceneNumber = 3;
        s.active = true;
        // Only four fields of the fixture are set, so the comparison also demands that a new
        // manual trigger is written with the fixture's defaults in all the others.
        QCOMPARE(user, s.bytes());
        r.skip(122);
        QCOMPARE(r.uint32(), 3u); // caption chunk, UTF-16LE
        const quint32 capSize = r.uint32();
        QVERIFY(capSize > 0 && capSize % 2 == 0);
        // The caption is derived from the node's first-column text. The check accepts the scene
        // name or its number, so it does not depend on the exact wording;
        // captionsAreTheFirstColumnTexts compares the full text.
        const QString caption = QString::fromUtf16(reinterpret_cast<const char16_t *>(r.peek(capSize)), capSize / 2);
        QVERIFY2(caption.contains(QStringLiteral("Küche")) || caption.contains(QLatin1String("3")), qPrintable(caption));
        r.skip(capSize);
        // The reader now stands just behind the node. Taking off the header (17), the magic and
        // count (16) and the node's own type and size (8) leaves the size that the node chunk must
        // have announced.
        QCOMPARE(r.pos() - 17 - 16 - 8, qsizetype(nodeSize)); // the node chunk ends here
        // An empty registry: the magic, then a count of 0.
        QCOMPARE(QByteArray(r.peek(16), 16), fx::emptyTree());
        r.skip(16);
        // All 64 marker entries are written even though none was named: a name, two Int32 colours
        // and two flags each, here with the values of an untouched marker.
        for (int i = 0; i < 64; ++i) {
            QCOMPARE(r.text(), QString());
            QCOMPARE(r.int32(), 7763711);
            QCOMPARE(r.int32(), 11206545);
            QCOMPARE(r.bool8(), true);
            QCOMPARE(r.bool8(), false);
        }
        // Longitude comes before latitude, followed by the power loss scene, the flag for unnamed
        // markers and the file name. The loader has no tags to go by in these sections, so the
        // order is part of the format.
        QCOMPARE(r.text(), QString::fromLatin1(kDefaultLongitude));
        QCOMPARE(r.text(), QString::fromLatin1(kDefaultLatitude));
        QCOMPARE(r.int32(), 7);
        QCOMPARE(r.bool8(), true);
        QCOMPARE(r.text(), QStringLiteral("Haus.hbc"));
        // Both checks are needed: the first rules out bytes left over after the last field, the
        // second a read beyond the end of the data.
        QVERIFY(r.atEnd());
        QVERIFY(!r.ranShort());
    }

    void captionsAreTheFirstColumnTexts_data()
    {
        // Both rows run the same test body. A farIndex of 0 keeps the sample's own index, any
        // other value is given to the actuator that the commands refer to.
        QTest::addColumn<qint32>("farIndex");
        QTest::newRow("indices one by one") << 0;
        // One index far beyond the others: the captions are kept by key, not in a table.
        QTest::newRow("scattered indices") << 50000000;
    }

    void captionsAreTheFirstColumnTexts()
    {
        // Commands to the same actuator with and without a marker condition, and to
        // actuators that do not exist: each caption is that node's column-0 text.
        QFETCH(qint32, farIndex);
        // The captions in the saved bytes are compared with SceneColumnText asked directly for
        // every node, so whatever the save does to avoid working a text out twice must not change
        // the outcome.
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        qint32 target = 0;
        cfg.actuators.forEachDescendant([&](ActuatorNode &n) {
            if (!n.data.isZone()) {
                // Replacing the index may leave commands of the sample without their actuator.
                // That does no harm, because the expected texts are computed from the changed
                // configuration too.
                if (farIndex != 0)
                    n.data.Index = farIndex;
                target = n.data.Index;
            }
            // The result stays true only until a target has been noted, so the walk is meant to
            // end at the first entry that is not a zone and only that one is renumbered.
            return target == 0;
        });
        QVERIFY(target != 0);
        SceneNode *scene = cfg.scenes.child(0);
        // A negative target and zero, neither of which names an actuator, must still give the same
        // caption as the column text.
        for (const qint32 missing : {-7, 0}) {
            auto a = Model::NewActionNode(nkActuatorCommand);
            a->data.target = missing;
            a->data.command = 1;
            scene->appendChild(std::move(a));
        }
        // Four commands: to the target, to the target with a marker condition, to the target
        // again, and to an index that does not exist. The marked one stands between two plain
        // ones, so a text remembered for the actuator alone would show up as a wrong caption on
        // one side or the other.
        for (int i = 0; i < 4; ++i) {
            auto a = Model::NewActionNode(nkActuatorCommand);
            a->data.target = i == 3 ? 99999 : target;
            a->data.command = 1;
            if (i == 1)
                a->data.markerSelectHigh = 1;
            scene->appendChild(std::move(a));
        }
        // Children first, then their top-level node, as collectCaptions delivers them. The loop
        // goes two levels deep, which has to cover the whole scene tree for the lists to match.
        QStringList expected;
        for (const auto &top : cfg.scenes.children()) {
            for (const auto &ch : top->children())
                expected << Model::SceneColumnText(cfg, *ch, 0);
            expected << Model::SceneColumnText(cfg, *top, 0);
        }
        const QByteArray b = Model::SaveConfigurationToBytes(cfg);
        ByteReader r(b);
        // Skips the header and the 12 bytes of magic; the next value is the number of top-level
        // nodes.
        r.skip(17 + 12);
        const quint32 count = r.uint32();
        QStringList captions;
        for (quint32 i = 0; i < count; ++i)
            QVERIFY(collectCaptions(r, captions));
        // Comparing whole lists also catches a missing or an additional node. A node without a
        // caption contributes an empty string, so it still holds its place.
        QCOMPARE(captions, expected);
        // The commands to one actuator differ by the marker mark only.
        const int n = scene->childCount();
        // The four commands are the last children, so n - 4 is the first plain one and n - 3 the
        // one with the marker condition. Their texts may differ only by the appended mark.
        QCOMPARE(Model::SceneColumnText(cfg, *scene->child(n - 3), 0),
                 Model::SceneColumnText(cfg, *scene->child(n - 4), 0) + QStringLiteral(" [M]"));
    }

    void nodesWithoutCaptionOrUserData()
    {
        // A node whose first-column text is empty has no caption chunk (an unknown kind
        // shows empty texts).
        Configuration cfg;
        cfg.clearTrees();
        TTreeData d;
        d.kind = 200;
        cfg.scenes.appendChild(d);
        const QByteArray b = Model::SaveConfigurationToBytes(cfg);
        const QByteArray node = b.mid(17 + 16);
        // Byte 4 of the node is its size field. The sum has room for a base chunk (8 + 17) and a
        // user chunk with an empty text (8 + 117), 150 bytes together; a caption chunk, even an
        // empty one, would add at least 8.
        QCOMPARE(ByteReader(node.constData() + 4, 4).uint32(), quint32(8 + 17 + 8 + 117));
        // A node without a user chunk reads as an all-zero record.
        Configuration in;
        // An empty record gives a node without a user chunk. The load has to accept that and may
        // not leave anything undefined in the record.
        const LoadResult res = Model::LoadConfigurationFromBytes(fileWithScene(91, QByteArray()), in, quietOptions());
        QVERIFY(res.ok);
        QCOMPARE(in.scenes.childCount(), 1);
        TTreeData zero;
        zero.sensorChannel = 0;
        QCOMPARE(dump(in.scenes.child(0)->data), dump(zero));
    }

    // Writes a configuration whose fields are set to unusual values, reads it and compares first
    // the fields and then the bytes of a second save. The field comparison shows what was lost;
    // the byte comparison also covers node states, captions and anything dump leaves out.
    void roundTripKeepsEveryField()
    {
        Configuration cfg;
        Model::BuildSampleConfiguration(cfg);
        cfg.fs20HouseCode = -5;
        cfg.reservedFlag = true;
        cfg.powerLossScene = 2;
        cfg.hideUnnamedMarkers = true;
        cfg.longitude = QStringLiteral("7.1");
        cfg.latitude = QStringLiteral("50.9");
        cfg.fileName = QStringLiteral("Probe.hbc");
        // The last marker of the 64 and a character outside Latin-1, so both the end of the table
        // and the text conversion are exercised.
        cfg.markers[63].markerName = QStringLiteral("Letzter €");
        cfg.markers[63].markerHidden = true;
        cfg.markers[5].markerOnColor = -1;
        // Unknown kinds with every field set, at both levels.
        TTreeData u;
        // The values lie at the edges of their types: single bytes up to 255, negative numbers,
        // and UInt32 values with the top bit set, which a signed or too narrow read would change.
        // Kind 77 is unknown to the program and must be carried through untouched.
        u.kind = 77; u.text = QStringLiteral("x"); u.sceneNumber = 250; u.command = 199; u.value = -123456;
        u.level = 255; u.hour = 201; u.minute = 202; u.dayMask = 0xFF; u.threshold = -400; u.compare = 0xF7;
        u.onlyEvening = true; u.onlyDaytime = true; u.active = true; u.target = 0x7FFFFFFF;
        u.legacyMarkerMask = qint64(0x8000000000000001ull); u.senderCode = -2; u.senderType = 30;
        // hideWeb stays false on purpose: as the version 80 row shows, loading clears it on a node
        // that is not a manual scene, so a true here would risk not coming back.
        u.emailFlags = 3; u.hideWeb = false; u.fastRepeat = true; u.markerSelectLow = 0xFFFFFFFF;
        u.markerSelectHigh = 0x80000000; u.markerValueLow = 1; u.markerValueHigh = 0xDEADBEEF; u.markerOr = true;
        u.hideAlexa = true; u.groupLock = true; u.sensorChannel = 11; u.hueBrightness = 254; u.hueColor = 0xABCDEF;
        u.hueMired = 500; u.groupPartner = -7;
        auto top = std::make_unique<SceneNode>(u);
        // Only lasting state bits are set. Transient ones are dropped on saving, and the
        // comparison of states below would then fail.
        top->state.states = nsInitialized | nsExpanded | nsVisible;
        top->state.checkType = ctCheckBox;
        top->state.checkState = csChecked;
        top->state.align = 3;
        // Loading gives every node the default height, whatever the file says. Any other height
        // here would make the second save differ from the first.
        top->state.height = kDefaultNodeHeight;
        TTreeData child = u;
        child.kind = 13;
        child.text.clear();
        top->appendChild(child);
        top->child(0)->state = top->state;
        cfg.scenes.appendChild(std::move(top));
        // An actuator with every field set.
        TTreeDataAktor a;
        // Every field gets a value that differs from its default, so one that is not written or
        // not read shows up. The "%20" in Url1 must come back unchanged, since percent-decoding
        // applies only to files before version 84.
        a.Index = 4242; a.SwitchType = 10; a.Protocol = ActProto::Lan; a.Address = -3; a.SubAddress = 7;
        a.SelfLearning = true; a.Name = QStringLiteral("Gäste \"WC\""); a.HueKey = QStringLiteral("k");
        a.Code1 = QStringLiteral("1,2"); a.Code2 = QStringLiteral("3"); a.SonosIP = QStringLiteral("10.0.0.2");
        a.DeviceId = qint64(0xFEDCBA9876543210ull); a.ExtraLong = true; a.Url1 = QStringLiteral("h%20x");
        a.Data1 = QStringLiteral("d1"); a.Reserved60 = 60; a.Method1 = 4; a.Repeats = 20; a.Extender = 8;
        a.Note = QStringLiteral("Notiz"); a.Background = QStringLiteral("bg.jpg"); a.Marker = 64; a.HideWeb = true;
        a.Reserved89 = true; a.HideLongCommands = true; a.HideCenterCommand = true; a.Code3 = QStringLiteral("c3");
        a.Reserved100 = 100; a.AlexaLight = true; a.AlexaZoneName = true; a.HideAlexa = true; a.NoEncode1 = true;
        a.Button1 = QStringLiteral("Auf"); a.Button2 = QStringLiteral("Zu"); a.Url2 = QStringLiteral("u2");
        a.Data2 = QStringLiteral("d2"); a.Method2 = 5; a.NoEncode2 = true; a.HueColorMode = 2;
        a.HueUser = QStringLiteral("user");
        QVERIFY(cfg.actuators.childCount() > 0);
        // The actuator goes into an existing zone, because loading moves a top-level actuator into
        // a new zone and the trees would no longer match. The default height is needed for equal
        // bytes, as with the scene nodes.
        cfg.actuators.child(0)->appendChild(a)->state.height = kDefaultNodeHeight;

        const QByteArray first = Model::SaveConfigurationToBytes(cfg);
        Configuration back;
        // The name passed here becomes back.fileName, from which the next save takes the stored
        // name. It has to equal the name in cfg, or the byte comparison at the end would fail on
        // that text alone.
        const LoadResult res = Model::LoadConfigurationFromBytes(first, back, quietOptions(), QStringLiteral("Probe.hbc"));
        QVERIFY(res.ok);
        QCOMPARE(res.version, 91);
        QCOMPARE(back.fs20HouseCode, -5);
        QCOMPARE(back.shortPressScene, cfg.shortPressScene);
        QCOMPARE(back.longPressScene, cfg.longPressScene);
        QCOMPARE(back.reservedFlag, true);
        QCOMPARE(back.powerLossScene, 2);
        QCOMPARE(back.hideUnnamedMarkers, true);
        QCOMPARE(back.longitude, QStringLiteral("7.1"));
        QCOMPARE(back.latitude, QStringLiteral("50.9"));
        // configName is the name read from inside the file, not the one passed to the loader; in
        // this test the two happen to be equal.
        QCOMPARE(back.configName, QStringLiteral("Probe.hbc"));
        QVERIFY(back.markers == cfg.markers);
        QCOMPARE(back.scenes.totalCount(), cfg.scenes.totalCount());
        const SceneNode *ut = back.scenes.lastChild();
        QCOMPARE(dump(ut->data), dump(u));
        QCOMPARE(dump(ut->child(0)->data), dump(child));
        // Align and states belong to the base chunk, not to the record, so dump does not show
        // them.
        QCOMPARE(ut->state.align, quint8(3));
        QCOMPARE(ut->state.states, quint32(nsInitialized | nsExpanded | nsVisible));
        // Every scene node of the sample keeps its record.
        for (int i = 0; i < cfg.scenes.childCount(); ++i) {
            QCOMPARE(dump(back.scenes.child(i)->data), dump(cfg.scenes.child(i)->data));
            QCOMPARE(back.scenes.child(i)->childCount(), cfg.scenes.child(i)->childCount());
            for (int k = 0; k < cfg.scenes.child(i)->childCount(); ++k)
                QCOMPARE(dump(back.scenes.child(i)->child(k)->data), dump(cfg.scenes.child(i)->child(k)->data));
        }
        const ActuatorNode *ba = back.actuators.child(0)->lastChild();
        QCOMPARE(dump(ba->data), dump(a));
        QVERIFY(!ba->data.Editing);
        // Saving what was read gives the same bytes.
        QCOMPARE(Model::SaveConfigurationToBytes(back), first);
    }

    // ---- reading rules of the older versions ----

    void sceneRecordOfVersion_data()
    {
        // Each row holds the user data exactly as a file of that version stores it and the record
        // that loading has to make of it. The numbers in the row names are the versions, chosen at
        // and next to the points where a field appears or changes its meaning. Fields not named in
        // a row are expected at their defaults.
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<TTreeData>("expected");
        TTreeData e;

        // 30: value and threshold as Byte32, threshold halved, compare 0 -> 5, no marker
        // mask, the sensor channel from the settings (bit 2 of 5 set: channel 1).
        e = {};
        // The file holds 45, and integer halving gives the 22 expected here. The stored text has
        // blanks around it, which loading trims. Compare becomes 5, binary 101, so bit 2 is set
        // and the channel is 7.
        e.kind = 0; e.text = QStringLiteral("Licht"); e.sceneNumber = 5; e.value = 7; e.level = 3;
        e.threshold = 22; e.compare = 5; e.onlyEvening = true; e.active = true; e.target = 3; e.sensorChannel = 7;
        QTest::newRow("30") << 30 << QString() << QByteArray(Bytes().by32(0).text("  Licht ").by32(5).by32(0).by32(7)
            .by32(3).by32(0).by32(0).by32(0).by32(45).by32(0).b8(true).b8(false).b8(true).i32(3)) << e;

        // 59: a marker command with the old combined code 6 is "off" for marker 2; the
        // 8-bit mask holds value bits 0..3 and select bits 4..7.
        e = {};
        // The stored record has command 6 and target 0; loading splits this into command 2 and
        // target 2. The stored compare 1 becomes 6, binary 110, so bit 2 is set here too and the
        // channel is 7.
        e.kind = 8; e.command = 2; e.target = 2; e.compare = 6; e.onlyDaytime = true;
        // The stored mask is 0x5A: the low four bits, 0xA, are the values and the high four, 5,
        // the selection. In the widened mask the values stay in the lower half and the selection
        // moves to the upper, and both also fill the marker condition.
        e.legacyMarkerMask = 0xA | (qint64(5) << 32); e.markerSelectLow = 5; e.markerValueLow = 0xA;
        e.sensorChannel = 7;
        QTest::newRow("59 marker command") << 59 << QString() << QByteArray(Bytes().by32(8).text("").by32(0)
            .by32(6).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(1).b8(false).b8(true).b8(false).i32(0)
            .i32(0x5A)) << e;

        // 60: sender fields appear, senderCode as UInt32 (zero-extended); the 32-bit mask
        // holds 16 value and 16 select bits (marker 16 selected: the sign bit).
        e = {};
        e.kind = 9; e.text = QStringLiteral("Tür"); e.compare = 2; e.active = true;
        // The stored 0x80010001 has 0x0001 as values and 0x8001 as selection. Shifting it down as
        // a signed number would drag the sign bit along and yield a selection with additional
        // markers.
        e.legacyMarkerMask = 1 | (qint64(0x8001) << 32); e.markerSelectLow = 0x8001; e.markerValueLow = 1;
        // Four bytes of 0xFF must become 4294967295 and not -1. The stored compare 2 is kept and
        // has bit 2 clear, so the channel is 9.
        e.senderCode = 4294967295LL; e.senderType = 3; e.emailFlags = 3; e.sensorChannel = 9;
        QTest::newRow("60 sender") << 60 << QString() << QByteArray(Bytes().by32(9).text("T\xFCr").by32(0).by32(0)
            .by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(2).b8(false).b8(false).b8(true).i32(0)
            .i32(qint32(0x80010001u)).u32(0xFFFFFFFFu).i32(3).by32(3)) << e;

        // 64: value still a Byte32 (the upper three bytes are ignored).
        e = {};
        // The four stored bytes are C8 FF FF FF. Only the first one counts, giving 200; read as an
        // Int32 they would be -56.
        e.kind = 5; e.value = 200; e.compare = 5; e.sensorChannel = 7;
        QTest::newRow("64 pause") << 64 << QString() << QByteArray(Bytes().by32(5).text("").by32(0).by32(0)
            .raw(QByteArray("\xC8\xFF\xFF\xFF", 4)).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0)
            .b8(false).b8(false).b8(false).i32(0).i32(0).u32(0).i32(0).by32(0)) << e;

        // 65: value is an Int32.
        e = {};
        // 300 does not fit into a byte: a reader that still took a Byte32 here would get 44.
        e.kind = 10; e.value = 300; e.compare = 5; e.sensorChannel = 7;
        QTest::newRow("65 long pause") << 65 << QString() << QByteArray(Bytes().by32(10).text("").by32(0).by32(0)
            .i32(300).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).b8(false).b8(false).b8(false).i32(0)
            .i32(0).u32(0).i32(0).by32(0)) << e;

        // 66: threshold Int32 in whole degrees (x10), compare kept as stored.
        e = {};
        // The stored -15 is multiplied to -150. From this version on compare is no longer
        // translated, so 2 stays 2; its bit 2 is clear and the channel is 9.
        e.kind = 3; e.threshold = -150; e.compare = 2; e.active = true; e.sensorChannel = 9;
        QTest::newRow("66 temperature") << 66 << QString() << QByteArray(Bytes().by32(3).text("").by32(0).by32(0)
            .i32(0).by32(0).by32(0).by32(0).by32(0).i32(-15).by32(2).b8(false).b8(false).b8(true).i32(0)
            .i32(0).u32(0).i32(0).by32(0)) << e;

        // 73: still x10, senderCode Int64 since 68, hideWeb since 70.
        e = {};
        // The stored 21 becomes 210. The sender code is -1 over eight bytes, which must stay
        // negative, in contrast to the unsigned four bytes of version 60. hideWeb survives because
        // kind 0 is a manual scene.
        e.kind = 0; e.sceneNumber = 1; e.threshold = 210; e.hideWeb = true; e.senderCode = -1; e.sensorChannel = 9;
        QTest::newRow("73") << 73 << QString() << QByteArray(Bytes().by32(0).text("").by32(1).by32(0).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(21).by32(0).b8(false).b8(false).b8(false).i32(0).i32(0).i64(-1)
            .i32(0).by32(0).b8(true)) << e;
        // 70: whole units beyond what tenths can hold are clamped to the Int32 range.
        e.threshold = std::numeric_limits<qint32>::min();
        // Ten times -2141519872 is far below the Int32 range. Multiplied in 32 bits it would wrap
        // round to the harmless-looking 59637760, so this number tells a real clamp from a check
        // made after the overflow.
        QTest::newRow("70 threshold clamped low") << 70 << QString() << QByteArray(Bytes().by32(0).text("").by32(1)
            .by32(0).i32(0).by32(0).by32(0).by32(0).by32(0).i32(-2141519872).by32(0).b8(false).b8(false).b8(false)
            .i32(0).i32(0).i64(-1).i32(0).by32(0).b8(true)) << e;
        e.threshold = std::numeric_limits<qint32>::max();
        // 214748365 is the first positive number that no longer fits: ten times it is 2147483650,
        // three above the Int32 maximum, while 214748364 would still fit.
        QTest::newRow("70 threshold clamped high") << 70 << QString() << QByteArray(Bytes().by32(0).text("").by32(1)
            .by32(0).i32(0).by32(0).by32(0).by32(0).by32(0).i32(214748365).by32(0).b8(false).b8(false).b8(false)
            .i32(0).i32(0).i64(-1).i32(0).by32(0).b8(true)) << e;
        // 74: threshold as stored.
        e.threshold = 21;
        // The record has the same bytes as the row for version 73, yet 21 stays 21 instead of
        // becoming 210. Only the version number decides about the factor.
        QTest::newRow("74") << 74 << QString() << QByteArray(Bytes().by32(0).text("").by32(1).by32(0).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(21).by32(0).b8(false).b8(false).b8(false).i32(0).i32(0).i64(-1)
            .i32(0).by32(0).b8(true)) << e;

        // 75: legacyMarkerMask as Int64 and no marker condition: select = upper, value = lower half.
        e = {};
        // Mask and sender code both take eight bytes from here on. The file has no marker
        // condition of its own yet, so the selection 3 and the value 1 are taken from the two
        // halves of the mask.
        e.kind = 1; e.command = 1; e.target = 12; e.legacyMarkerMask = (qint64(3) << 32) | 1;
        e.markerSelectLow = 3; e.markerValueLow = 1; e.sensorChannel = 9;
        QTest::newRow("75") << 75 << QString() << QByteArray(Bytes().by32(1).text("").by32(0).by32(1).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(0).by32(0).b8(false).b8(false).b8(false).i32(12)
            .i64((qint64(3) << 32) | 1).i64(0).i32(0).by32(0).b8(true)) << e;

        // 80: fastRepeat present; hideWeb cleared on a node that is not a manual scene.
        e = {};
        // The file has both hideWeb and fastRepeat set, but only fastRepeat is expected, because
        // kind 9 is not a manual scene.
        e.kind = 9; e.senderCode = 0x1234; e.senderType = 24; e.fastRepeat = true; e.active = true;
        e.sensorChannel = 9;
        QTest::newRow("80") << 80 << QString() << QByteArray(Bytes().by32(9).text("").by32(0).by32(0).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(0).by32(0).b8(false).b8(false).b8(true).i32(0).i64(0)
            .i64(0x1234).i32(24).by32(0).b8(true).b8(true)) << e;

        // 86: marker condition stored, hideAlexa present, sensor channel still from the
        // settings (bit 2 of compare: channel 1).
        e = {};
        // The stored mask is 0 while the condition is not, which proves that the condition is read
        // from its own fields and no longer derived. Selection and values use different bits in
        // the low and high words, so mixed-up words are noticed.
        e.kind = 11; e.threshold = 60; e.compare = 5; e.markerSelectLow = 0x10; e.markerSelectHigh = 0x20;
        e.markerValueLow = 0x10; e.markerValueHigh = 0; e.markerOr = true; e.hideAlexa = true; e.sensorChannel = 7;
        QTest::newRow("86") << 86 << QString() << QByteArray(Bytes().by32(11).text("").by32(0).by32(0).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(60).by32(5).b8(false).b8(false).b8(false).i32(0).i64(0).i64(0)
            .i32(0).by32(0).b8(false).b8(false).u32(0x10).u32(0x20).u32(0x10).u32(0).b8(true).b8(true)) << e;

        // 87: groupLock and the stored sensor channel.
        e = {};
        // Compare is 0 here, which by the earlier rule would give channel 9. The expected 11 can
        // come only from the file.
        e.kind = 3; e.groupLock = true; e.sensorChannel = 11;
        QTest::newRow("87") << 87 << QString() << QByteArray(Bytes().by32(3).text("").by32(0).by32(0).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(0).by32(0).b8(false).b8(false).b8(false).i32(0).i64(0).i64(0)
            .i32(0).by32(0).b8(false).b8(false).u32(0).u32(0).u32(0).u32(0).b8(false).b8(false).b8(true).i32(11))
            << e;

        // 89: the Hue fields; no group partner yet.
        e = {};
        // The final 99 in the record stands where a later version keeps the group partner. It must
        // be ignored, so the partner stays at its default.
        e.kind = 1; e.command = 7; e.target = 5; e.hueBrightness = 100; e.hueColor = 0xFF; e.hueMired = 153;
        QTest::newRow("89 hue") << 89 << QString() << QByteArray(Bytes().by32(1).text("").by32(0).by32(7).i32(0)
            .by32(0).by32(0).by32(0).by32(0).i32(0).by32(0).b8(false).b8(false).b8(false).i32(5).i64(0).i64(0)
            .i32(0).by32(0).b8(false).b8(false).u32(0).u32(0).u32(0).u32(0).b8(false).b8(false).b8(false).i32(0)
            .i32(100).i32(0xFF).i32(153).i32(99)) << e;

        // A ".cbl" file in today's format: Byte32 value and threshold, old compare and
        // marker command codes, the 8-bit mask, and nothing after it (the rest of the
        // user data is ignored). The marker condition comes from the mask: marker 2
        // takes part.
        e = {};
        // The stored mask 0x21 means value 1 and selection 2. Threshold 20 is halved to 10,
        // compare 1 becomes 6, and the combined command 1 gives command 1 for marker 1. Bit 2 of
        // compare is set, yet the channel stays 0: the settings are not consulted for these files.
        // The bytes after the mask (77, 3 and two flags) must leave no trace.
        e.kind = 8; e.command = 1; e.target = 1; e.value = 9; e.threshold = 10; e.compare = 6;
        e.legacyMarkerMask = 1 | (qint64(2) << 32); e.markerSelectLow = 2; e.markerValueLow = 1;
        QTest::newRow("cbl 88") << 88 << QStringLiteral("ALT.CBL") << QByteArray(Bytes().by32(8).text("").by32(0)
            .by32(1).by32(9).by32(0).by32(0).by32(0).by32(0).by32(20).by32(1).b8(false).b8(false).b8(false).i32(0)
            .i64(0x21).i64(77).i32(3).by32(1).b8(true)) << e;

        // The boundaries of the fields added over the versions. A trailing byte stands
        // where the next, not yet stored field would be: a reader that takes it too early
        // shows it (the rest of a user chunk is ignored).
        auto from66 = [](quint8 kind, quint8 num, bool active) {
            // Builds the front part of a record, from kind to target, in the layout used from
            // version 66 on, with value and threshold as Int32. The rows append the later fields
            // themselves, so each shows only the part it is about.
            return Bytes().by32(kind).text("").by32(num).by32(0).i32(0).by32(0).by32(0).by32(0).by32(0).i32(0)
                .by32(0).b8(false).b8(false).b8(active).i32(0);
        };
        e = {};
        // Counterpart to the version 59 row: one version later command and target are separate in
        // the file, so command 3 and target 5 must not be split again.
        e.kind = 8; e.command = 3; e.target = 5; e.compare = 5; e.sensorChannel = 7;
        QTest::newRow("60 marker command as stored") << 60 << QString() << QByteArray(Bytes().by32(8).text("")
            .by32(0).by32(3).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).b8(false).b8(false).b8(false)
            .i32(5).i32(0).u32(0).i32(0).by32(0)) << e;
        e = {};
        // Version 67 is the last with a four-byte sender code. Read as eight bytes it would
        // swallow the sender type that follows and shift the mail flags.
        e.kind = 9; e.active = true; e.senderCode = 4294967294LL; e.senderType = 4; e.emailFlags = 2;
        e.sensorChannel = 9;
        QTest::newRow("67 sender code UInt32") << 67 << QString() << QByteArray(from66(9, 0, true).i32(0)
            .u32(0xFFFFFFFEu).i32(4).by32(2).b8(true)) << e;
        e = {};
        e.kind = 0; e.sceneNumber = 3; e.senderCode = 0x1122334455667788LL; e.senderType = 4; e.emailFlags = 1;
        e.sensorChannel = 9;
        // Shared by two rows, since versions 68 and 69 have the same layout. The last byte is set
        // and stands where hideWeb appears in version 70. The kind is a manual scene, because on
        // any other kind loading would clear the flag and hide a premature read.
        const QByteArray int64Code = from66(0, 3, false).i32(0).i64(0x1122334455667788LL).i32(4).by32(1).b8(true);
        QTest::newRow("68 sender code Int64") << 68 << QString() << int64Code << e;
        QTest::newRow("69 no hideWeb") << 69 << QString() << int64Code << e;
        e.hideWeb = true;
        QTest::newRow("70 hideWeb") << 70 << QString() << QByteArray(from66(0, 3, false).i32(0)
            .i64(0x1122334455667788LL).i32(4).by32(1).b8(true).b8(true)) << e;
        e = {};
        e.kind = 9; e.active = true; e.senderCode = 5; e.senderType = 24; e.sensorChannel = 9;
        // The same bytes serve both sides of a boundary: the final true is surplus in version 78
        // and is fastRepeat in version 79.
        const QByteArray sender78 = from66(9, 0, true).i64(0).i64(5).i32(24).by32(0).b8(false).b8(true);
        QTest::newRow("78 no fastRepeat") << 78 << QString() << sender78 << e;
        e.fastRepeat = true;
        QTest::newRow("79 fastRepeat") << 79 << QString() << sender78 << e;
        e = {};
        e.kind = 1; e.legacyMarkerMask = (qint64(3) << 32) | 1; e.markerSelectLow = 0x10; e.markerSelectHigh = 0x20;
        e.markerValueLow = 0x30; e.markerValueHigh = 0x40; e.markerOr = true; e.sensorChannel = 9;
        // The mask, with selection 3 and value 1, contradicts the stored condition, so the
        // expected 0x10, 0x20, 0x30 and 0x40 show that the stored one wins as soon as it exists.
        // The final true would be hideAlexa, which versions 81 and 83 do not have.
        const QByteArray stored81 = from66(1, 0, false).i64((qint64(3) << 32) | 1).i64(0).i32(0).by32(0)
            .b8(false).b8(false).u32(0x10).u32(0x20).u32(0x30).u32(0x40).b8(true).b8(true);
        QTest::newRow("81 stored marker condition") << 81 << QString() << stored81 << e;
        QTest::newRow("83 no hideAlexa") << 83 << QString() << stored81 << e;
        e = {};
        e.kind = 0; e.sceneNumber = 2; e.hideAlexa = true; e.sensorChannel = 9;
        // After hideAlexa the bytes of groupLock and a channel of 11 follow. Neither is read yet,
        // so the lock stays off and the channel, with compare 0, is 9 from the options.
        QTest::newRow("84 hideAlexa, no groupLock") << 84 << QString() << QByteArray(from66(0, 2, false).i64(0)
            .i64(0).i32(0).by32(0).b8(false).b8(false).u32(0).u32(0).u32(0).u32(0).b8(false).b8(true).b8(true)
            .i32(11)) << e;
        // Extends from66 up to and including the stored sensor channel. The rows for 88 and 90 add
        // the Hue fields after it.
        auto upTo87 = [&](quint8 kind, quint8 num, qint32 channel) {
            return from66(kind, num, false).i64(0).i64(0).i32(0).by32(0).b8(false).b8(false).u32(0).u32(0)
                .u32(0).u32(0).b8(false).b8(false).b8(false).i32(channel);
        };
        e = {};
        e.kind = 1; e.sensorChannel = 3;
        // The three numbers after the channel are ignored in version 88; one version later the
        // same place holds brightness, colour and mired value.
        QTest::newRow("88 no Hue fields") << 88 << QString() << QByteArray(upTo87(1, 0, 3).i32(100).i32(5)
            .i32(200)) << e;
        e = {};
        e.kind = 0; e.sceneNumber = 4; e.hueBrightness = 1; e.hueColor = 2; e.hueMired = 3;
        // The 7 at the end would be the group partner. It is not read in version 90, and as the
        // node is not locked, no partner is assigned after loading either.
        QTest::newRow("90 no group partner") << 90 << QString() << QByteArray(upTo87(0, 4, 0).i32(1).i32(2).i32(3)
            .i32(7)) << e;

        // A ".cbl" file of an early version: the mask is an Int32 with 4 value and 4
        // select bits, and the condition comes from it; the sensor channel stays 0.
        e = {};
        // The stored mask 0x4B means value 0xB and selection 4. Compare 0 is translated to 5 as in
        // any early version, but unlike in the row for version 30 no channel is filled in.
        e.kind = 2; e.hour = 7; e.minute = 30; e.dayMask = 0x7F; e.compare = 5; e.active = true;
        e.legacyMarkerMask = 0xB | (qint64(4) << 32); e.markerSelectLow = 4; e.markerValueLow = 0xB;
        QTest::newRow("cbl 40") << 40 << QStringLiteral("alt.Cbl") << QByteArray(Bytes().by32(2).text("")
            .by32(0).by32(0).by32(0).by32(0).by32(7).by32(30).by32(0x7F).by32(0).by32(0).b8(false).b8(false)
            .b8(true).i32(0).i32(0x4B).u32(0x77).i32(3)) << e;
    }
    void sceneRecordOfVersion()
    {
        QFETCH(int, version);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, record);
        QFETCH(TTreeData, expected);
        Configuration cfg;
        // The files end after the registry although most versions would have sections there. For a
        // record test that is enough, and the load still has to succeed.
        const LoadResult res = Model::LoadConfigurationFromBytes(fileWithScene(version, record), cfg, quietOptions(), fileName);
        QVERIFY2(res.ok, qPrintable(res.message));
        QCOMPARE(res.version, version);
        QCOMPARE(cfg.version, version);
        // The rows with a file name all end in ".cbl" in varying case, so this also checks that
        // the extension is recognised regardless of case.
        QCOMPARE(res.corbel, !fileName.isEmpty());
        QCOMPARE(cfg.scenes.childCount(), 1);
        QCOMPARE(dump(cfg.scenes.child(0)->data), dump(expected));
        QCOMPARE(cfg.scenes.child(0)->state.height, kDefaultNodeHeight);
    }

    void checkBoxesAfterLoading()
    {
        // Kinds 0, 2, 3 and 9 get a check box mirroring active; other nodes keep theirs.
        QList<QByteArray> nodes;
        // Positions 0 to 3 are the kinds that get a check box, 4 and 5 two that do not. The checks
        // below go by position.
        const quint8 kinds[] = {0, 2, 3, 9, 11, 1};
        for (quint8 k : kinds) {
            fx::Scene91 s;
            s.kind = k;
            // Kind 3 alone is inactive, so exactly the node at position 2 has to end up unchecked.
            s.active = k != 3;
            fx::NodeSpec n;
            n.user = s.bytes();
            n.checkState = 0;
            n.checkType = 1;  // whatever the base chunk said
            // A height other than the default, so the last loop can show that it is replaced on
            // every node, with or without a check box.
            n.height = 50;
            nodes << fx::node(n);
        }
        Bytes f;
        // Unlike the record tests this file is complete, with all sections of version 91.
        f.raw(fx::header(91)).raw(fx::tree(nodes)).raw(fx::emptyTree()).raw(fx::tail91());
        Configuration cfg;
        QVERIFY(Model::LoadConfigurationFromBytes(f, cfg, quietOptions()).ok);
        QCOMPARE(cfg.scenes.childCount(), 6);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(cfg.scenes.child(i)->state.checkType, ctCheckBox);
            QCOMPARE(cfg.scenes.child(i)->state.checkState, i == 2 ? csUnchecked : csChecked);
        }
        QCOMPARE(cfg.scenes.child(4)->state.checkType, quint8(1));
        QCOMPARE(cfg.scenes.child(5)->state.checkType, quint8(1));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(cfg.scenes.child(i)->state.height, kDefaultNodeHeight);
    }

    void sectionsOfVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("tail");
        // Names run from "N1" to "Nn", starting at 1, so marker i of the array is expected to be
        // called N followed by i + 1.
        auto names = [](int n) {
            Bytes b;
            for (int i = 1; i <= n; ++i)
                b.text("N" + QByteArray::number(i));
            return QByteArray(b);
        };
        // A version 80 entry: the name, two colours and one flag. The colours are i and -i, so
        // exchanging them would be noticed. The second flag, markerHidden, comes only with the
        // next version.
        auto markers80 = [] {
            Bytes b;
            for (int i = 1; i <= 64; ++i)
                b.text("N" + QByteArray::number(i)).i32(i).i32(-i).b8(false);
            return QByteArray(b);
        };
        Bytes flags;
        for (int i = 0; i < 32; ++i)
            flags.b8(true);
        QTest::newRow("59") << 59 << QByteArray();
        QTest::newRow("60") << 60 << names(16);
        // Coordinates may be stored with a decimal comma; loading has to turn it into a point.
        QTest::newRow("64") << 64 << QByteArray(Bytes().raw(names(16)).text("13,4113").text("52,5"));
        QTest::newRow("76") << 76 << QByteArray(Bytes().raw(names(32)).raw(flags).text("1,5").text("2,5"));
        QTest::newRow("78") << 78 << QByteArray(Bytes().raw(names(32)).raw(flags).text("1,5").text("2,5").i32(4));
        QTest::newRow("80") << 80 << QByteArray(Bytes().raw(markers80()).text("1").text("2").i32(4).b8(false));
        QTest::newRow("85") << 85 << QByteArray(Bytes().raw(fx::markers91()).text("1").text("2").i32(4).b8(false));
        QTest::newRow("86") << 86 << fx::tail91("1", "2", 4, false, "Neu.hbc");
    }
    void sectionsOfVersion()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, tail);
        Configuration cfg;
        // What the previously open configuration had.
        for (MarkerInfo &m : cfg.markers) {
            // Everything the sections can set gets a recognisable earlier value. A section the
            // version does not have must leave that value in place, and a reader that resets it or
            // reads too far is found out.
            m.markerName = QStringLiteral("alt");
            m.markerOnColor = 111;
            m.markerHidden = true;
        }
        cfg.longitude = QStringLiteral("9.9");
        cfg.latitude = QStringLiteral("8.8");
        cfg.powerLossScene = 99;
        cfg.hideUnnamedMarkers = true;
        cfg.configName = QStringLiteral("alt.hbc");
        Bytes f;
        f.raw(fx::header(version)).raw(fx::tree({fx::node(QByteArray())})).raw(fx::emptyTree()).raw(tail);
        const LoadResult res = Model::LoadConfigurationFromBytes(f, cfg, quietOptions());
        QVERIFY2(res.ok, qPrintable(res.message));
        // The number of names per version: none before 60, 16 before 76, 32 before 80 and 64 from
        // then on.
        const int named = version < 60 ? 0 : version < 76 ? 16 : version < 80 ? 32 : 64;
        QCOMPARE(res.markersRead, named > 0);
        for (int i = 0; i < 64; ++i) {
            const MarkerInfo &m = cfg.markers[size_t(i)];
            QCOMPARE(m.markerName, i < named ? QStringLiteral("N%1").arg(i + 1) : QStringLiteral("alt"));
            // Colours are part of the file only from version 80; before that the 111 set above has
            // to survive, for named markers as well.
            QCOMPARE(m.markerOnColor, version >= 80 ? i + 1 : 111);
            // The fixture hides every third marker, starting with N3. In version 80 the flag is
            // not stored yet, so all markers keep the true from before.
            QCOMPARE(m.markerHidden, version > 80 ? (i + 1) % 3 == 0 : true);
        }
        if (version < 64) {
            QCOMPARE(cfg.longitude, QStringLiteral("9.9"));
            QVERIFY(!res.coordinatesRead);
        } else if (version == 64) {
            QCOMPARE(cfg.longitude, QStringLiteral("13.4113"));
            QCOMPARE(cfg.latitude, QStringLiteral("52.5"));
        }
        // Each scalar has its own first version: the power loss scene 78, the flag for unnamed
        // markers 80 and the stored name 86. The rows on either side of these versions show the
        // old value or the one from the file.
        QCOMPARE(cfg.powerLossScene, version > 77 ? 4 : 99);
        QCOMPARE(cfg.hideUnnamedMarkers, version >= 80 ? false : true);
        QCOMPARE(cfg.configName, version > 85 ? QStringLiteral("Neu.hbc") : QStringLiteral("alt.hbc"));
    }

    void version90PairsGroupLockedNeighbours()
    {
        // A complete manual scene in the version 90 layout. Only the scene number and the group
        // lock vary; the record ends with channel and Hue fields and has no group partner.
        auto rec = [](quint8 num, bool lock) {
            Bytes r;
            r.by32(0).text("").by32(num).by32(0).i32(0).by32(0).by32(0).by32(0).by32(0).i32(0).by32(0)
                .b8(false).b8(false).b8(true).i32(0).i64(0).i64(0).i32(0).by32(0).b8(false).b8(false)
                .u32(0).u32(0).u32(0).u32(0).b8(false).b8(false).b8(lock).i32(0).i32(0).i32(0).i32(0);
            return fx::node(r);
        };
        // 1+2 pair; 3 is locked but its neighbour is skipped; 4 was skipped, 5+6 pair.
        Bytes f;
        f.raw(fx::header(90)).raw(fx::tree({rec(1, true), rec(2, true), rec(3, true), rec(4, true), rec(5, true),
                                            rec(6, true), rec(7, false), rec(8, true)}))
            .raw(fx::emptyTree());
        Configuration cfg;
        QVERIFY(Model::LoadConfigurationFromBytes(f, cfg, quietOptions()).ok);
        // Neighbours that are both locked are joined two at a time: 1 with 2, 3 with 4, 5 with 6,
        // each holding the number of the other. Scene 2 is not joined to 3, because it is already
        // taken. Scene 7 is not locked, and 8 has no neighbour left, so both keep 0.
        const int expected[] = {2, 1, 4, 3, 6, 5, 0, 0};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(cfg.scenes.child(i)->data.groupPartner, expected[i]);
        // Other versions do not pair.
        f.b.replace(0, 4, QByteArray("\x59\x00\x00\x00", 4)); // 89
        // The first four bytes of the file are the version in little-endian order, so replacing
        // them turns the same data into a version 89 file. The scene records have the same layout
        // in both, which leaves the pairing as the only difference.
        Configuration other;
        QVERIFY(Model::LoadConfigurationFromBytes(f, other, quietOptions()).ok);
        QCOMPARE(other.scenes.child(0)->data.groupPartner, 0);
    }

    void oregonChannelsComeFromTheSettings()
    {
        IniFile ini = IniFile::harbix();
        QVERIFY(ini.writeInteger(QStringLiteral("Wifi"), QStringLiteral("Oregon Scientific Channel 1"), 4));
        QVERIFY(ini.writeInteger(QStringLiteral("Wifi"), QStringLiteral("Oregon Scientific Channel 2"), 6));
        // A version 86 record, the last layout without a stored channel. Compare is 4, which is
        // bit 2 alone, so the first channel applies.
        const QByteArray rec = Bytes().by32(3).text("").by32(0).by32(0).i32(0).by32(0).by32(0).by32(0).by32(0)
                                   .i32(0).by32(4).b8(false).b8(false).b8(true).i32(0).i64(0).i64(0).i32(0).by32(0)
                                   .b8(false).b8(false).u32(0).u32(0).u32(0).u32(0).b8(false).b8(false);
        Configuration cfg;
        // quietOptions() cannot be used here: it sets both channels itself. With the options left
        // at their defaults the loader has to look the channels up in the settings written above.
        LoadOptions o;
        o.silent = true;
        o.makeBackup = false;
        QVERIFY(Model::LoadConfigurationFromBytes(fileWithScene(86, rec), cfg, o).ok);
        QCOMPARE(cfg.scenes.child(0)->data.sensorChannel, 4);
        QByteArray rec2 = rec;
        // The offset counts kind (4 bytes), the empty text (5) and the eight four-byte fields from
        // scene number to threshold, which is 41. A Byte32 carries its value in the first byte, so
        // changing this one is enough.
        rec2[4 + 5 + 4 * 8] = 2; // compare without bit 2
        QVERIFY(Model::LoadConfigurationFromBytes(fileWithScene(86, rec2), cfg, o).ok);
        QCOMPARE(cfg.scenes.child(0)->data.compare, quint8(2));
        // The same Configuration is loaded a second time; child 0 is now the node of the second
        // file, and its compare has bit 2 clear.
        QCOMPARE(cfg.scenes.child(0)->data.sensorChannel, 6);
    }

    void registryRecordOfVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("expected");
        TTreeDataAktor e;
        // The part common to all versions here: index 5, switch type, protocol, address,
        // sub-address, self-learning, the name "A", an empty Hue key and the two codes. The next
        // field a row appends is SonosIP.
        auto head = [](quint8 sw, quint8 proto, qint32 addr, quint8 sub, bool self, const QByteArray &code1) {
            Bytes b;
            b.i32(5).by32(sw).by32(proto).i32(addr).by32(sub).b8(self).text("A").text("").text(code1).text("");
            return b;
        };
        // 59: no DeviceId in the file; FS20 derives it from the house code (0x1234).
        e = {};
        e.Index = 5; e.Protocol = ActProto::FS20; e.Address = 2; e.SubAddress = 3; e.Name = QStringLiteral("A");
        // The house code is 0x1234 from the header written by the test. With address 2 and
        // sub-address 3 the result is 0x123423.
        e.SonosIP = QStringLiteral("1.2.3.4"); e.DeviceId = 0x1234 * 256 + 2 * 16 + 3;
        QTest::newRow("59 fs20") << 59 << QString() << QByteArray(head(0, 3, 2, 3, false, "").text("1.2.3.4")) << dump(e);
        // 49: no SonosIP either; IT with SelfLearning derives form 1.
        e = {};
        e.Index = 5; e.Protocol = ActProto::IT; e.Address = 1; e.SubAddress = 2; e.SelfLearning = true;
        // Address 1 and sub-address 2 combine to 0x12, so the identifier is 0x12974500.
        // versionBelow30 checks the same formula with other numbers.
        e.Name = QStringLiteral("A"); e.DeviceId = (1 * 16 + 2) * 0x1000000LL + 0x974500;
        QTest::newRow("49 it") << 49 << QString() << QByteArray(head(0, 4, 1, 2, true, "")) << dump(e);
        // 60: DeviceId from 4 bytes (unsigned), ExtraLong.
        e = {};
        e.Index = 5; e.Protocol = ActProto::Somfy; e.Name = QStringLiteral("A"); e.DeviceId = 0xFFFFFFFFLL;
        // Four bytes of 0xFF must be widened without a sign, giving 4294967295. The next row reads
        // -2 from eight bytes and has to keep the sign.
        e.ExtraLong = true;
        QTest::newRow("60") << 60 << QString() << QByteArray(head(0, 24, 0, 0, false, "").text("").u32(0xFFFFFFFF).b8(true))
                            << dump(e);
        // 61: 8 bytes.
        e.DeviceId = -2;
        QTest::newRow("61") << 61 << QString() << QByteArray(head(0, 24, 0, 0, false, "").text("").i64(-2).b8(true))
                            << dump(e);
        // 77: LAN fields percent-decoded (before 84), Repeats..Background (trimmed).
        e = {};
        // "%20" becomes a blank and "%FC" the single-byte ü, so the decoding works on bytes rather
        // than on UTF-8 sequences. Of the two free texts only the background is trimmed; the note
        // keeps its blanks.
        e.Index = 5; e.SwitchType = 17; e.Protocol = ActProto::Lan; e.Name = QStringLiteral("A"); e.Url1 = QStringLiteral("a b/ü");
        e.Data1 = QStringLiteral("x=1&y"); e.Reserved60 = 6; e.Method1 = 1; e.Repeats = 3; e.Extender = 2;
        e.Note = QStringLiteral(" n "); e.Background = QStringLiteral("bg.jpg");
        QTest::newRow("77 lan") << 77 << QString() << QByteArray(head(17, 17, 0, 0, false, "").text("").i64(0).b8(false)
            .text("a%20b/%FC").text("x%3D1&y").i32(6).i32(1).i32(3).i32(2).text(" n ").text("  bg.jpg ")) << dump(e);
        // 84: no decoding any more; IP camera loses "http://".
        e = {};
        e.Index = 5; e.SwitchType = 14; e.Protocol = ActProto::IPCamera; e.Name = QStringLiteral("A"); e.Code1 = QStringLiteral("cam/snap.jpg");
        e.Url1 = QStringLiteral("a%20b"); e.Marker = 3; e.HideWeb = true; e.Code3 = QStringLiteral("c");
        e.Reserved100 = 1; e.AlexaLight = true; e.AlexaZoneName = true; e.HideAlexa = true;
        QTest::newRow("84 camera") << 84 << QString() << QByteArray(head(14, 14, 0, 0, false, "http://cam/snap.jpg").text("")
            .i64(0).b8(false).text("a%20b").text("").i32(0).i32(0).i32(0).i32(0).text("").text("").i32(3).b8(true)
            .b8(false).b8(false).b8(false).text("c").i32(1).b8(true).b8(true).b8(true)) << dump(e);
        // 67: IR code lists are doubled after loading (then written without leading zeros).
        e = {};
        e.Index = 5; e.SwitchType = 13; e.Protocol = ActProto::IR; e.Name = QStringLiteral("A");
        // The codes are hexadecimal: "a" is 10 and doubles to 20, which is 14, and "0F" is 15 and
        // doubles to 1E. Code2 comes back as the stored "0f", so in this version only the first
        // list is doubled.
        e.Code1 = QStringLiteral("14,1E"); e.Code2 = QStringLiteral("0f");
        QTest::newRow("67 ir") << 67 << QString() << QByteArray(Bytes().i32(5).by32(13).by32(13).i32(0).by32(0)
            .b8(false).text("A").text("").text("a,0F").text("0f").text("").i64(0).b8(false)) << dump(e);
        // 87: IR, 433 and 868 MHz lists, both codes, are doubled.
        e = {};
        e.Index = 5; e.SwitchType = 19; e.Protocol = ActProto::Rf433; e.Name = QStringLiteral("A");
        // "1,2" becomes "2,4", and here the second list is converted as well: "F" is 15, doubled
        // 30, written as 1E.
        e.Code1 = QStringLiteral("2,4"); e.Code2 = QStringLiteral("1E");
        QTest::newRow("87 433") << 87 << QString() << QByteArray(Bytes().i32(5).by32(19).by32(19).i32(0).by32(0)
            .b8(false).text("A").text("").text("1,2").text("F").text("").i64(0).b8(false)) << dump(e);
        // ".cbl" in today's format: no DeviceId/ExtraLong (derived) and nothing after SonosIP.
        e = {};
        e.Index = 5; e.Protocol = ActProto::IT; e.Address = 1; e.SubAddress = 2; e.Name = QStringLiteral("A");
        // The derived identifier replaces the stored 99, which must not be read. Without
        // self-learning the formula differs from the one in the row for version 49.
        e.SonosIP = QStringLiteral("s"); e.DeviceId = qint64(NibbleReverse(0x12)) * 16 + 6;
        QTest::newRow("cbl") << 91 << QStringLiteral("x.cbl") << QByteArray(head(0, 4, 1, 2, false, "").text("s").i64(99)
            .b8(true).text("url")) << dump(e);

        // The later groups at their boundaries: a LAN actuator with every field of its
        // version set, followed by the bytes of the next group, which must not be taken.
        const QList<int> later = {80, 81, 82, 83, 86, 88, 89, 90};
        // Versions just before or at the point where a group of fields is added. The record and
        // its expectation grow together in the steps below, so a condition there states from which
        // version on a field exists.
        for (int v : later) {
            Bytes b = head(17, 17, 0, 0, false, "");
            b.text("").i64(7).b8(true).text("h").text("d").i32(6).i32(2).i32(3).i32(4).text("n").text("bg.jpg")
                .i32(2).b8(true).b8(true).b8(true).b8(true).text("c");
            // The text fields contain no percent signs, so the decoding that still applies before
            // version 84 cannot influence these rows.
            e = {};
            e.Index = 5; e.SwitchType = 17; e.Protocol = ActProto::Lan; e.Name = QStringLiteral("A"); e.DeviceId = 7;
            e.ExtraLong = true; e.Url1 = QStringLiteral("h"); e.Data1 = QStringLiteral("d"); e.Reserved60 = 6;
            e.Method1 = 2; e.Repeats = 3; e.Extender = 4; e.Note = QStringLiteral("n"); e.Background = QStringLiteral("bg.jpg");
            e.Marker = 2; e.HideWeb = true; e.Reserved89 = true; e.HideLongCommands = true; e.HideCenterCommand = true;
            e.Code3 = QStringLiteral("c");
            // Each step: the field is in the file from that version on.
            if (v > 80) { b.i32(100); e.Reserved100 = 100; }
            if (v > 81) { b.b8(true); e.AlexaLight = true; }
            if (v > 82) { b.b8(true); e.AlexaZoneName = true; }
            if (v > 83) { b.b8(true); e.HideAlexa = true; }
            if (v > 86) {
                b.b8(true).text("Auf").text("Zu").text("u2").text("d2").i32(1).b8(true);
                e.NoEncode1 = true; e.Button1 = QStringLiteral("Auf"); e.Button2 = QStringLiteral("Zu");
                e.Url2 = QStringLiteral("u2"); e.Data2 = QStringLiteral("d2"); e.Method2 = 1; e.NoEncode2 = true;
            }
            if (v > 88) { b.i32(2); e.HueColorMode = 2; }
            if (v >= 90) { b.text("user"); e.HueUser = QStringLiteral("user"); }
            // What a newer version would hold next.
            if (v == 80) b.i32(100);
            else if (v <= 83) b.b8(true);
            else if (v == 86) b.b8(true).text("Auf");
            else if (v == 88) b.i32(2);
            else if (v == 89) b.text("user");
            // The surplus bytes added just before hold non-default values. If the reader took them
            // too early, the dump would show the field set; version 90 has none because its last
            // field is already in the record.
            QTest::newRow(qPrintable(QStringLiteral("%1 lan").arg(v))) << v << QString() << QByteArray(b) << dump(e);
        }
    }
    void registryRecordOfVersion()
    {
        QFETCH(int, version);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, record);
        QFETCH(QString, expected);
        // The house code 0x1234 in the header is what the FS20 row derives its DeviceId from. The
        // zone is always written in the current layout; an older version reads its own part of it
        // and ignores the rest.
        Bytes f;
        // A zone holding the actuator under test; no zone repair or renumbering needed
        // from version 86 on, so the zone's Index shows the repairs ran for older ones.
        f.raw(fx::header(version, 0x1234)).raw(fx::emptyTree())
            .raw(fx::tree({fx::node(fx::actuator91(1, 8, 0, "Z"), {fx::node(record)})}));
        Configuration cfg;
        const LoadResult res = Model::LoadConfigurationFromBytes(f, cfg, quietOptions(), fileName);
        QVERIFY2(res.ok, qPrintable(res.message));
        QVERIFY(cfg.actuators.childCount() >= 1);
        const ActuatorNode *zone = cfg.actuators.child(0);
        // The actuator has to stay in its zone. A count other than 1 would mean that it was lost
        // or moved by the repairs after loading.
        QCOMPARE(zone->childCount(), 1);
        QCOMPARE(dump(zone->child(0)->data), expected);
    }

    // ---- the legacy formats ----

    void headerlessFile()
    {
        // The first top-level node carries the version (28); its child comes first in the
        // stream and is read with version 0 (no flags, active).
        auto legacy = [](bool withVersion, qint32 version, quint8 kind, quint8 proto, quint8 addr, quint8 sub,
                         quint8 command, qint32 house, bool v22, bool v26, bool v28, bool active) {
            // Writes one node's data in the oldest layout. The three flags v22, v26 and v28 add
            // the groups that came with those versions, and withVersion puts the version number in
            // front, which only the first top-level node has.
            Bytes r;
            if (withVersion)
                r.i32(version);
            r.by32(0xEE).i32(house).by32(kind).text(" Alt ").by32(kind == 0 ? 4 : 0).by32(proto).by32(addr)
                .by32(sub).by32(1).by32(1).by32(command).by32(9).by32(8).by32(7).by32(6).by32(5).by32(1).by32(1)
                .by32(40).by32(1);
            if (v22)
                r.b8(true).by32(1);
            if (v26)
                r.b8(true).b8(false);
            if (v28)
                r.b8(active);
            return QByteArray(r);
        };
        // Both children are written without the later groups, because they are read before the
        // version is known. The first addresses protocol 3, address 1, sub-address 2; the second
        // has protocol 5 and has to turn into a pause.
        const QByteArray child = fx::nodeV1(legacy(false, 0, 1, 3, 1, 2, 1, 0x10, false, false, false, false));
        const QByteArray pause = fx::nodeV1(legacy(false, 0, 1, 5, 7, 7, 0, 0x10, false, false, false, false));
        const QByteArray top = fx::nodeV1(legacy(true, 28, 0, 0, 0, 0, 0, 0x10, true, true, true, false),
                                          {child, pause}, 0x80 | 0x20);
        // By the time this node is read the version 28 is known, so it carries all the groups but
        // no version number of its own. Its different house code shows which node has the last
        // word.
        const QByteArray second = fx::nodeV1(legacy(false, 0, 2, 0, 0, 0, 0, 0x4321, true, true, true, true));
        auto act = [](const QByteArray &name, quint8 proto, qint32 addr, quint8 sub) {
            return fx::nodeV1(Bytes().text(name).by32(proto).i32(addr).by32(sub).by32(0));
        };
        Bytes f;
        f.raw(fx::treeV1({top, second}))
            .raw(fx::treeV1({act("Eins", 3, 9, 9), act("Zwei", 3, 1, 2), act("Drei", 3, 1, 2)}));
        // The file starts directly with the stream magic instead of a version. Its first four
        // bytes, read as an Int32, are how the loader recognises the format.
        QCOMPARE(ByteReader(f.b).int32(), kHeaderlessMarker);

        Configuration cfg;
        const LoadResult res = Model::LoadConfigurationFromBytes(f, cfg, quietOptions(), QStringLiteral("alt.cbl"));
        QVERIFY2(res.ok, qPrintable(res.message));
        QVERIFY(res.legacy);
        QCOMPARE(res.version, 28);
        QCOMPARE(cfg.fs20HouseCode, 0x4321); // each node overwrites it
        QCOMPARE(cfg.scenes.childCount(), 2);
        const SceneNode *t = cfg.scenes.child(0);
        QCOMPARE(t->data.kind, quint8(0));
        QCOMPARE(t->data.text, QStringLiteral("Alt"));
        QCOMPARE(t->data.sceneNumber, quint8(4));
        QCOMPARE(t->data.threshold, 40);
        QCOMPARE(t->data.onlyEvening, true);
        QCOMPARE(t->data.active, false);
        QCOMPARE(t->state.checkType, ctCheckBox);
        QCOMPARE(t->state.checkState, csUnchecked);
        QVERIFY(t->state.states & nsSelected);  // stream version 1: bit 7 meant selected
        QVERIFY(t->state.states & nsExpanded);
        QCOMPARE(t->childCount(), 2);
        const TTreeData &c = t->child(0)->data;
        // The child carries an action with command 1, and its values 9, 8 and 7 land in value,
        // level and hour. As it has no flags of its own, onlyEvening is false and active true, in
        // contrast to its parent.
        QCOMPARE(c.kind, quint8(1));
        QCOMPARE(c.command, quint8(1));
        QCOMPARE(c.value, 9);
        QCOMPARE(c.level, quint8(8));
        QCOMPARE(c.hour, quint8(7));
        QCOMPARE(c.onlyEvening, false);
        QCOMPARE(c.active, true);
        QCOMPARE(t->child(1)->data.kind, quint8(nkShortPause));
        QCOMPARE(cfg.scenes.child(1)->data.active, true);
        // The registry: numbered 1, 2, 3 in order, then moved into one new zone; the action
        // refers to the first actuator with its make and address.
        QCOMPARE(cfg.actuators.childCount(), 1);
        const ActuatorNode *zone = cfg.actuators.child(0);
        QVERIFY(zone->data.isZone());
        // The three actuators take 1 to 3, so the zone created for them gets the next free index,
        // 4.
        QCOMPARE(zone->data.Index, 4);
        QCOMPARE(zone->childCount(), 3);
        QCOMPARE(zone->child(1)->data.Name, QStringLiteral("Zwei"));
        QCOMPARE(zone->child(1)->data.Index, 2);
        // The house code has to be the final one from the scene tree, 0x4321, which works because
        // that tree is read before the identifiers are derived.
        QCOMPARE(zone->child(1)->data.DeviceId, qint64(0x4321) * 256 + 1 * 16 + 2);
        // "Zwei" and "Drei" share the same protocol and addresses. The first match wins, so the
        // action refers to index 2 and not 3.
        QCOMPARE(c.target, 2);
        QCOMPARE(t->child(1)->data.target, 0);
        QCOMPARE(cfg.fileName, QStringLiteral("alt.cbl"));
        // Numbering, the new zone and the converted targets are results of loading, not of
        // editing, so the configuration must not count as changed.
        QVERIFY(!cfg.isChanged());
    }

    void versionBelow30()
    {
        // Version 25: header, legacy nodes (item 22 present, 23 not, active true), the
        // registry's legacy layout with SelfLearning and a skipped value.
        Bytes rec;
        // The node's house code 0x77 has to override the 0x55 of the header. The record ends after
        // the group of version 22, so active is not stored and is expected to be true.
        rec.by32(0).i32(0x77).by32(9).text("Sensor").by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0)
            .by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).by32(0).b8(true).by32(0);
        Bytes act;
        // Name, protocol, address, sub-address, switch type and self-learning. The 12345 after
        // them is a value that has to be read over without effect.
        act.text("IT").by32(4).i32(3).by32(4).by32(1).b8(true).i32(12345);
        Bytes f;
        f.raw(fx::header(25, 0x55, 6, 7, true)).raw(fx::tree({fx::node(rec)})).raw(fx::tree({fx::node(act)}));
        Configuration cfg;
        // A file this old has no sections, so the marker name and the power loss scene of the
        // configuration open before have to stay.
        cfg.markers[0].markerName = QStringLiteral("bleibt");
        cfg.powerLossScene = 3;
        const LoadResult res = Model::LoadConfigurationFromBytes(f, cfg, quietOptions());
        QVERIFY2(res.ok, qPrintable(res.message));
        QVERIFY(res.legacy);
        QCOMPARE(res.version, 25);
        QCOMPARE(cfg.shortPressScene, 6);
        QCOMPARE(cfg.longPressScene, 7);
        QCOMPARE(cfg.reservedFlag, true);
        QCOMPARE(cfg.fs20HouseCode, 0x77);
        QCOMPARE(cfg.scenes.child(0)->data.kind, quint8(9));
        QCOMPARE(cfg.scenes.child(0)->data.active, true);
        QCOMPARE(cfg.scenes.child(0)->data.text, QStringLiteral("Sensor"));
        const ActuatorNode *zone = cfg.actuators.child(0);
        QVERIFY(zone->data.isZone());
        const TTreeDataAktor &a = zone->child(0)->data;
        QCOMPARE(a.Index, 1);
        QCOMPARE(a.SwitchType, quint8(1));
        QCOMPARE(a.SelfLearning, true);
        // Address 3 and sub-address 4 combine to 0x34, which makes the identifier 0x34974500.
        QCOMPARE(a.DeviceId, (3 * 16 + 4) * 0x1000000LL + 0x974500);
        QCOMPARE(cfg.markers[0].markerName, QStringLiteral("bleibt"));
        QCOMPARE(cfg.powerLossScene, 3);
    }

    // ---- failures and bounds ----

    void failureKeepsWhatWasRead_data()
    {
        // Every row breaks at a different place and states what may remain: the number of
        // top-level scenes read before the error, whether the scene tree counts as loaded, and
        // whether the earlier marker names are still there.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("scenesKept");
        QTest::addColumn<bool>("sceneTreeLoaded");
        QTest::addColumn<bool>("markersKept");
        fx::Scene91 s;
        s.kind = 0;
        s.sceneNumber = 1;
        const QByteArray good = fx::node(s.bytes());
        // The second top-level node's chunk claims more bytes than the file has.
        Bytes cut;
        // The second node announces 1000 bytes but only 20 follow. The first node was complete and
        // stays.
        cut.raw(fx::header(91)).raw(fx::magic(2)).u32(2).raw(good).u32(1).u32(1000).raw(QByteArray(20, '\0'));
        QTest::newRow("node past end") << QByteArray(cut) << 1 << false << true;
        // Three nodes announced, one present.
        Bytes few;
        few.raw(fx::header(91)).raw(fx::magic(2)).u32(3).raw(good);
        QTest::newRow("too few nodes") << QByteArray(few) << 1 << false << true;
        // Stream version 3.
        Bytes v3;
        v3.raw(fx::header(91)).raw(fx::magic(3)).u32(0);
        QTest::newRow("stream version 3") << QByteArray(v3) << 0 << false << true;
        // Wrong magic.
        Bytes wrong;
        wrong.raw(fx::header(91)).raw(QByteArray(12, 'x')).u32(0);
        QTest::newRow("wrong magic") << QByteArray(wrong) << 0 << false << true;
        // The registry breaks: the scene tree stays, nothing more is read.
        Bytes reg;
        // The node chunk in the registry has size 3, too short for even the type and size of an
        // inner chunk. Two scenes have been read by then and are kept.
        reg.raw(fx::header(91)).raw(fx::tree({good, good})).raw(fx::magic(2)).u32(1).u32(1).u32(3).raw("abc")
            .raw(fx::tail91());
        QTest::newRow("registry past end") << QByteArray(reg) << 2 << true << true;
        // A text length of 4 GB in the marker section.
        Bytes txt;
        // Both trees are fine and only the first marker name is impossible. The load must fail
        // without replacing the names that were there.
        txt.raw(fx::header(91)).raw(fx::tree({good})).raw(fx::emptyTree()).u32(0xFFFFFFFFu).raw("tiny");
        QTest::newRow("4 GB marker name") << QByteArray(txt) << 1 << true << true;
    }
    void failureKeepsWhatWasRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, scenesKept);
        QFETCH(bool, sceneTreeLoaded);
        QFETCH(bool, markersKept);
        Configuration cfg;
        cfg.markers[0].markerName = QStringLiteral("vorher");
        cfg.fileName = QStringLiteral("vorher.hbc");
        Hooked h;
        const LoadResult res = Model::LoadConfigurationFromBytes(bytes, cfg, h.options(), QStringLiteral("neu.hbc"));
        QVERIFY(!res.ok);
        // Comparing the whole list demands exactly one message, even where the error is noticed on
        // several levels.
        QCOMPARE(h.messages, QStringList{QString::fromUtf8(kMsgBadFileFormat)});
        QCOMPARE(res.message, QString::fromUtf8(kMsgBadFileFormat));
        QCOMPARE(res.sceneTreeLoaded, sceneTreeLoaded);
        QCOMPARE(cfg.scenes.childCount(), scenesKept);
        // The new name is taken over only once the scene tree is complete. Before that the name is
        // cleared, not left as it was, so a half-read configuration is not tied to the earlier
        // file.
        QCOMPARE(cfg.fileName, sceneTreeLoaded ? QStringLiteral("neu.hbc") : QString());
        QCOMPARE(cfg.markers[0].markerName == QStringLiteral("vorher"), markersKept);
        QVERIFY(!cfg.isChanged());
    }

    void silentLoadShowsNothing()
    {
        Configuration cfg;
        Hooked h;
        LoadOptions o = h.options();
        o.silent = true;
        // The length is passed because the text contains zero bytes, at which a plain literal
        // would end. The first four bytes are version 91; what follows is too short for a header
        // and a tree.
        const LoadResult res = Model::LoadConfigurationFromBytes(QByteArray("\x5B\0\0\0garbage", 11), cfg, o);
        QVERIFY(!res.ok);
        // silent takes precedence over the callback, which is still set. The message remains
        // available in the result, so a caller can show it in its own way.
        QVERIFY(h.messages.isEmpty());
        QVERIFY(!res.message.isEmpty());
    }

    void hostileLengthsEndQuickly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        fx::Scene91 s;
        // A 4 GB text length inside the user data of a small file.
        QByteArray rec = s.bytes();
        // Offset 4 is the length of the text, directly after the four bytes of kind.
        rec.replace(4, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
        QTest::newRow("4 GB text in record") << QByteArray(Bytes().raw(fx::header(91)).raw(fx::tree({fx::node(rec)})));
        // A child chunk larger than its parent's base chunk.
        Bytes base;
        // One child is announced, and its chunk claims almost 2 GB inside a base chunk of a few
        // bytes. The size must be checked against the enclosing chunk, not just against the file.
        base.u32(1).u32(18).u16(1).u8(0).u8(0).u8(0).u32(0).u32(1).u32(0x7FFFFFF0u);
        QTest::newRow("chunk larger than parent") << QByteArray(Bytes().raw(fx::header(91)).raw(fx::magic(2)).u32(1)
            .raw(fx::chunk(1, fx::chunk(2, base))));
        // Billions of children announced.
        Bytes many;
        // The count is not backed by any data. A loop or an allocation that trusted it would run
        // for a very long time, so reading has to stop at the first child that is not there.
        many.u32(0xFFFFFFFFu).u32(18).u16(1).u8(0).u8(0).u8(0).u32(0);
        QTest::newRow("huge child count") << QByteArray(Bytes().raw(fx::header(91)).raw(fx::magic(2)).u32(1)
            .raw(fx::chunk(1, fx::chunk(2, many))));
        // Billions of top-level nodes announced.
        QTest::newRow("huge node count") << QByteArray(Bytes().raw(fx::header(91)).raw(fx::magic(2)).u32(0xFFFFFFFFu)
            .raw(fx::node(s.bytes())));
        // Deep nesting.
        QByteArray deep = fx::node(s.bytes());
        // Each pass wraps the node in another parent, which gives 201 levels. The structure itself
        // is well formed; it is the depth that must be refused, since nodes nested without limit
        // would exhaust the stack of a recursive reader.
        for (int i = 0; i < 200; ++i)
            deep = fx::node(QByteArray(), {deep});
        QTest::newRow("deep nesting") << QByteArray(Bytes().raw(fx::header(91)).raw(fx::tree({deep})));
        // A stream version 1 chunk size past the end.
        QTest::newRow("v1 chunk past end") << QByteArray(Bytes().raw(fx::header(91)).raw(fx::magic(1)).u32(1)
            .u32(0xFFFFFFF0u).raw("xy"));
    }
    void hostileLengthsEndQuickly()
    {
        QFETCH(QByteArray, bytes);
        Configuration cfg;
        CpuTimer t; // CPU time: a loaded test machine does not stretch it
        const LoadResult res = Model::LoadConfigurationFromBytes(bytes, cfg, quietOptions());
        // The time is checked before the result, so a load that ends with the right error but only
        // after working through the announced sizes fails as well.
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!res.ok);
        QCOMPARE(res.message, QString::fromUtf8(kMsgBadFileFormat));
    }

    void valuesMissingAtTheEndReadAsZero()
    {
        // A file that ends in the middle of the sections: no message, the rest reads as 0.
        Bytes f;
        f.raw(fx::header(91)).raw(fx::tree({fx::node(QByteArray())})).raw(fx::emptyTree()).raw(fx::markers91())
            .text("1").text("2").i32(5);
        // The two fields that the file no longer reaches are given earlier values. They must be
        // overwritten with false and an empty text, unlike fields that the file's version does not
        // have at all, which keep their values in sectionsOfVersion.
        Configuration cfg;
        cfg.hideUnnamedMarkers = true;
        cfg.configName = QStringLiteral("x");
        const LoadResult res = Model::LoadConfigurationFromBytes(f, cfg, quietOptions());
        QVERIFY(res.ok);
        QCOMPARE(cfg.powerLossScene, 5);
        QCOMPARE(cfg.hideUnnamedMarkers, false);
        QCOMPARE(cfg.configName, QString());
    }

    void postLoadRepairs()
    {
        // The scenes are number 3, a node of kind 2 without a number, 3 again and 9. The 9 stands
        // last, so the highest number has to be taken over the whole tree for the renumbered scene
        // to get 10.
        fx::Scene91 s;
        s.kind = 0;
        s.sceneNumber = 3;
        fx::Scene91 t = s;
        t.kind = 2;
        t.sceneNumber = 0;
        fx::Scene91 high = s;
        high.sceneNumber = 9;
        // Two manual scenes with number 3: one becomes highest + 1. A top-level
        // actuator moves into a new zone.
        Bytes f;
        f.raw(fx::header(91))
            .raw(fx::tree({fx::node(s.bytes()), fx::node(t.bytes()), fx::node(s.bytes()), fx::node(high.bytes())}))
            .raw(fx::tree({fx::node(fx::actuator91(1, 8, 0, "Z")), fx::node(fx::actuator91(7, 0, 3, "lose"))}))
            .raw(fx::tail91());
        Configuration cfg;
        QVERIFY(Model::LoadConfigurationFromBytes(f, cfg, quietOptions()).ok);
        // Walking in order: the first of the two matches the other and moves; then the
        // second is unique.
        QCOMPARE(cfg.scenes.child(0)->data.sceneNumber, quint8(10));
        QCOMPARE(cfg.scenes.child(2)->data.sceneNumber, quint8(3));
        // The existing zone "Z" and the new one that holds "lose". The actuator is not put into
        // the zone that is already there.
        QCOMPARE(cfg.actuators.childCount(), 2);
        QCOMPARE(cfg.actuators.child(1)->childCount(), 1);
        QCOMPARE(cfg.actuators.child(1)->child(0)->data.Name, QStringLiteral("lose"));
        // Repairs made while loading do not mark the configuration as changed.
        QVERIFY(!cfg.isChanged());
    }

    void unknownChunksAreSkipped()
    {
        fx::Scene91 s;
        s.kind = 0;
        s.sceneNumber = 8;
        Bytes body;
        // The chunk of unknown type 9 comes first, so skipping it must leave the reader exactly at
        // the base chunk. The user chunk has five bytes more than its record, which are to be
        // ignored as well.
        body.raw(fx::chunk(9, "whatever")).raw(fx::chunk(2, Bytes().u32(0).u32(18).u16(1).u8(0).u8(0).u8(0).u32(0)))
            .raw(fx::chunk(4, s.bytes() + QByteArray("extra")));
        Bytes f;
        f.raw(fx::header(91)).raw(fx::magic(2)).u32(1).raw(fx::chunk(1, body)).raw(fx::emptyTree()).raw(fx::tail91());
        Configuration cfg;
        const LoadResult res = Model::LoadConfigurationFromBytes(f, cfg, quietOptions());
        QVERIFY(res.ok);
        QCOMPARE(cfg.scenes.child(0)->data.sceneNumber, quint8(8));
        // The sections carry no marks to find them by. A first marker called "N1" shows that the
        // reader was still at the right place after the skipped bytes.
        QCOMPARE(cfg.markers[0].markerName, QStringLiteral("N1"));
    }

    // ---- files on disk ----

    void backupOfOlderVersions()
    {
        const QString path = m_dir.filePath(QStringLiteral("Alt.hbc"));
        const QByteArray bytes = fileWithScene(75, QByteArray());
        {
            // The inner scope closes the file, so its contents are on disk before it is loaded.
            // The other tests that prepare a file do the same.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QFile::remove(m_dir.filePath(QStringLiteral("Alt_Backup(75).hbc")));
        Configuration cfg;
        LoadOptions o = quietOptions();
        o.makeBackup = true;
        const LoadResult res = LoadConfiguration(path, cfg, o);
        QVERIFY(res.ok);
        // The backup lies beside the file and carries the version it was read with, here 75, in
        // its name.
        QCOMPARE(res.backupPath, m_dir.filePath(QStringLiteral("Alt_Backup(75).hbc")));
        QFile b(res.backupPath);
        QVERIFY(b.open(QIODevice::ReadOnly));
        // The backup is a copy of the bytes as they were, not a save in the current format.
        QCOMPARE(b.readAll(), bytes);
        QCOMPARE(cfg.fileName, path);
        // Version 91: no backup.
        QVERIFY(SaveConfiguration(path, cfg));
        // The save before this line has rewritten the file as version 91, so loading the same path
        // with makeBackup still on has nothing to back up.
        const LoadResult again = LoadConfiguration(path, cfg, o);
        QVERIFY(again.ok);
        QVERIFY(again.backupPath.isEmpty());
    }

    void missingFileChangesNothing()
    {
        Configuration cfg;
        // resetToNew leaves one top-level scene, which is counted below. If the load cleared the
        // configuration before looking for the file, that scene would be gone.
        cfg.resetToNew();
        cfg.fileName = QStringLiteral("bleibt.hbc");
        const LoadResult res = LoadConfiguration(m_dir.filePath(QStringLiteral("gibtsnicht.hbc")), cfg, quietOptions());
        QVERIFY(!res.ok);
        QVERIFY(!res.fileFound);
        QCOMPARE(res.message, QString::fromUtf8(kMsgFileMissing));
        QCOMPARE(cfg.scenes.childCount(), 1);
        QCOMPARE(cfg.fileName, QStringLiteral("bleibt.hbc"));
    }

    void unreadableFileShowsTheMessageOnce()
    {
        const QString path = m_dir.filePath(QStringLiteral("Kaputt.hbc"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Header and tree start take 33 bytes, so cutting at 40 ends the file within the 8
            // bytes of type and size of the first node.
            f.write(fileWithScene(91, QByteArray()).left(40));
        }
        Configuration cfg;
        QStringList shown;
        const LoadResult res = LoadConfiguration(path, cfg, [&](const QString &m) { shown << m; });
        QVERIFY(!res.ok);
        // Separates this case from a missing file: the file was there, only its contents could not
        // be read.
        QVERIFY(res.fileFound);
        QCOMPARE(shown, QStringList{QString::fromUtf8(kMsgBadFileFormat)});
        QVERIFY(cfg.fileName.isEmpty());
    }

    void saveClearsChangedAndCopyDoesNot()
    {
        Configuration cfg;
        cfg.resetToNew();
        // The document's name differs from both paths used for saving. The stored name comes from
        // cfg.fileName and not from the path written to, which is why both files contain
        // "Dokument.hbc".
        cfg.fileName = QStringLiteral("/x/Dokument.hbc");
        cfg.MarkChanged();
        const QString copy = m_dir.filePath(QStringLiteral("config.hbc"));
        QVERIFY(Model::SaveConfigurationCopy(copy, cfg));
        // Writing a copy leaves the document itself unsaved, so the changed mark has to remain;
        // only SaveConfiguration clears it.
        QVERIFY(cfg.isChanged());
        const QString path = m_dir.filePath(QStringLiteral("Gespeichert.hbc"));
        QVERIFY(SaveConfiguration(path, cfg));
        QVERIFY(!cfg.isChanged());
        QCOMPARE(cfg.configName, QStringLiteral("Dokument.hbc"));
        Configuration back;
        QVERIFY(LoadConfiguration(copy, back, quietOptions()).ok);
        QCOMPARE(back.configName, QStringLiteral("Dokument.hbc"));
    }

    void failedSaveKeepsPreviousFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("Vorher.hbc"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("previous contents");
        }
        Configuration cfg;
        cfg.resetToNew();
        // A long marker name makes the file clearly larger than the limit of 4096 bytes set below,
        // so that the write has to fail.
        cfg.markers[0].markerName = QString(20000, QLatin1Char('x'));
        cfg.MarkChanged();
        // The file system refuses to grow any file beyond 4 KiB during the save.
        struct rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without special rights.
        small.rlim_cur = 4096;
        // By default the system ends a process that exceeds the file size limit by sending
        // SIGXFSZ. With the signal ignored, the write returns an error instead, which the save can
        // report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool ok = SaveConfiguration(path, cfg, &error);
        // The limit and the handler are restored before anything is checked. A failing QVERIFY
        // leaves the function at once, and the lowered limit would then affect all later tests and
        // any log written to a file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QVERIFY(cfg.isChanged());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier contents must be complete, so a save may not truncate or overwrite the
        // target before the new data has been written successfully.
        QCOMPARE(f.readAll(), QByteArray("previous contents"));
        // A folder that does not exist.
        QVERIFY(!SaveConfiguration(m_dir.filePath(QStringLiteral("fehlt/x.hbc")), cfg, &error));
        // A failed save must leave the changed mark set, otherwise the edits could be discarded
        // without a question.
        QVERIFY(cfg.isChanged());
    }

    // The fuzz target's seed corpus is built from the fixtures above; with
    // HARBIX_WRITE_CORPUS=1 this writes it, otherwise it checks the committed files.
    void seedCorpus()
    {
        // HARBIX_SOURCE_DIR has to name the source folder when this test runs; without it the path
        // would start at the file system root.
        const QString folder = qEnvironmentVariable("HARBIX_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/config/");
        const bool write = qEnvironmentVariableIntValue("HARBIX_WRITE_CORPUS") == 1;
        for (const auto &[name, bytes] : fx::seedFiles()) {
            QFile f(folder + name);
            // After writing, the code goes on to the comparison below, so a write run also
            // verifies what it has put on disk. The file is closed in between, because it is
            // opened again for reading.
            if (write) {
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes);
                f.close();
            }
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            QCOMPARE(f.readAll(), bytes);
            // Files whose name starts with "zone" are compared byte by byte only and not loaded as
            // a configuration.
            if (name.startsWith(QLatin1String("zone")))
                continue;
            Configuration cfg;
            const LoadResult res = Model::LoadConfigurationFromBytes(bytes, cfg, quietOptions());
            // The file name states the outcome: seeds with "_cut" in their name must fail to load
            // and all others must succeed with at least one scene.
            QCOMPARE(res.ok, !name.contains(QLatin1String("_cut")));
            QVERIFY(cfg.scenes.childCount() > 0 || name.contains(QLatin1String("_cut")));
        }
    }

private:
    // Created with the test object and deleted with it, together with the settings, backups and
    // saved files of the tests. The tests share the folder, so each uses its own file names.
    QTemporaryDir m_dir;
};

// Provides a main function with a QCoreApplication only, so the tests run without a display. The
// moc output is included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "test_configfile.moc"
