// Zone export file: its bytes, reading back, importing with new indices, refusals.
#include "model/ActuatorOps.h"
#include "model/ByteReader.h"
#include "model/Configuration.h"
#include "model/ZoneFile.h"

#include "test_configfile_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using fx::Bytes;

namespace {

// A registry with zone 1 (two actuators 2, 3) and zone 4 (actuator 5).
void buildRegistry(Configuration &cfg)
{
    // The tests address zones by position, so the tree must be empty before the first one is
    // appended.
    cfg.clearTrees();
    auto z1 = Model::NewZoneNode(1, QStringLiteral("Wohnzimmer"));
    TTreeDataAktor a;
    a.Index = 2; a.Protocol = ActProto::FS20; a.Name = QStringLiteral("Stehlampe"); a.DeviceId = 0x123456;
    a.Note = QStringLiteral("Fenster");
    z1->appendChild(a);
    // The record is reused and only the fields named here change: actuator 3 also carries the
    // DeviceId and the note of actuator 2.
    a.Index = 3; a.Protocol = ActProto::IR; a.Name = QStringLiteral("Fernseher"); a.Code1 = QStringLiteral("A,1F");
    a.Repeats = 3;
    z1->appendChild(a);
    // The zone is moved into the tree and z1 must not be used afterwards, so its actuators are
    // appended first.
    cfg.actuators.appendChild(std::move(z1));
    auto z2 = Model::NewZoneNode(4, QStringLiteral("%zone%2"));
    // Reset, so that nothing from the actuators of the first zone carries over into this one.
    a = {};
    a.Index = 5; a.Protocol = ActProto::Sonos; a.Name = QStringLiteral("Radio"); a.SonosIP = QStringLiteral("1.2.3.4");
    z2->appendChild(a);
    cfg.actuators.appendChild(std::move(z2));
}

} // namespace

class TestZoneFile : public QObject
{
    Q_OBJECT
private slots:
    // Walks through the head of the file field by field, in the order of the bytes; each read
    // moves the reader on, so the checks cannot be reordered.
    void layout()
    {
        Configuration cfg;
        buildRegistry(cfg);
        const ActuatorNode &zone = *cfg.actuators.child(0);
        const QByteArray b = Model::ZoneFileBytes(cfg, zone);
        ByteReader r(b);
        // The file version stands before the tree stream, whose magic follows at byte 4.
        QCOMPARE(r.int32(), 91);
        QCOMPARE(QByteArray(r.peek(12), 12), fx::magic(2));
        r.skip(12);
        // One top node: the registry has two zones, but only the exported one is in the file.
        QCOMPARE(r.uint32(), 1u);
        QCOMPARE(r.uint32(), 1u); // the zone's node chunk spans the rest of the file
        // The 28 bytes before the chunk's content are 4 for the version, 12 for the magic, 4 for
        // the node count and 8 for the chunk's type and size. The size therefore does not count
        // its own header.
        QCOMPARE(qsizetype(r.uint32()), b.size() - 28);
        QCOMPARE(r.uint32(), 2u);
        // The size of the inner chunk is read only to step over it.
        r.uint32();
        QCOMPARE(r.uint32(), 2u); // ChildCount
        // Every node has a caption chunk with its column-0 text.
        QVERIFY(b.contains(QByteArray("W\0o\0h\0n\0", 8)));
        // The start of "Stehlampe", the zone's first actuator: captions are written for children
        // as well as for the zone.
        QVERIFY(b.contains(QByteArray("S\0t\0e\0h\0", 8)));
    }

    void exportAndImportIntoTheSameTree()
    {
        QTemporaryDir dir;
        Configuration cfg;
        buildRegistry(cfg);
        const QString path = Model::ZoneFilePathFor(dir.filePath(QStringLiteral("Wohnzimmer")));
        QCOMPARE(path, dir.filePath(QStringLiteral("Wohnzimmer.hbz")));
        QString error;
        QVERIFY(Model::SaveZoneFile(path, cfg, *cfg.actuators.child(0), &error));
        auto zone = Model::ReadZoneFile(path, &error);
        QVERIFY2(zone, qPrintable(error));
        // The tree takes the zone over, so zone must not be used after this; the returned pointer
        // is the node inside the tree.
        ActuatorNode *added = Model::AppendImportedZone(cfg.actuators, std::move(zone));
        QCOMPARE(cfg.actuators.childCount(), 3);
        QCOMPARE(added, cfg.actuators.child(2));
        QVERIFY(added->data.isZone());
        QCOMPARE(added->data.Name, QStringLiteral("Wohnzimmer"));
        // The highest index in the whole registry is 5, in the other zone, so numbering goes on at
        // 6 with the zone itself, then 7 and 8 for its actuators in order.
        QCOMPARE(added->data.Index, 6);
        QCOMPARE(added->childCount(), 2);
        QCOMPARE(added->child(0)->data.Index, 7);
        QCOMPARE(added->child(1)->data.Index, 8);
        // Everything but the index came back.
        TTreeDataAktor expected = cfg.actuators.child(0)->child(1)->data;
        expected.Index = 8;
        QVERIFY(added->child(1)->data == expected);
        QCOMPARE(added->child(0)->data.Note, QStringLiteral("Fenster"));
    }

    void extensionIsCaseSensitive_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << "Zone" << "Zone.hbz";
        QTest::newRow("present") << "Zone.hbz" << "Zone.hbz";
        // Only the exact lower-case ending counts as present; any other spelling gets the ending
        // added.
        QTest::newRow("upper case") << "Zone.HBZ" << "Zone.HBZ.hbz";
    }
    void extensionIsCaseSensitive()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        QCOMPARE(Model::ZoneFilePathFor(chosen), path);
    }

    void olderVersionIsReadWithItsRules()
    {
        // Version 59: no DeviceId in the records (derived from the address), no LAN fields.
        Bytes zone;
        zone.i32(30).by32(8).by32(0).i32(0).by32(11).b8(false).text("Keller").text("").text("").text("").text("");
        Bytes act;
        act.i32(31).by32(0).by32(ActProto::FS20).i32(1).by32(2).b8(false).text("Pumpe").text("").text("").text("")
            .text("");
        Bytes f;
        // The leading 59 makes the reader use the old record layout for both the zone and its
        // actuator.
        f.i32(59).raw(fx::tree({fx::node(zone, {fx::node(act)})}));
        QString error;
        auto z = Model::ReadZoneFileBytes(f, &error, 0x0100);
        QVERIFY2(z, qPrintable(error));
        QCOMPARE(z->data.Name, QStringLiteral("Keller"));
        QCOMPARE(z->data.SubAddress, quint8(11));
        // The base 0x0100 passed to the reader is joined with the record's 1 and 2: 256 * 256 + 1
        // * 16 + 2 = 65554, or 0x10012.
        QCOMPARE(z->child(0)->data.DeviceId, qint64(0x0100) * 256 + 1 * 16 + 2);
        QCOMPARE(z->child(0)->state.height, kDefaultNodeHeight);
    }

    void invalidFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // 0x5B is 91, low byte first: a valid version with no tree stream after it.
        QTest::newRow("version only") << QByteArray("\x5B\0\0\0", 4);
        // The stream itself is well formed here, but it holds no zone to return.
        QTest::newRow("no node") << QByteArray(Bytes().i32(91).raw(fx::tree({})));
        // The node chunk announces 500 bytes and only two follow.
        QTest::newRow("chunk past end") << QByteArray(Bytes().i32(91).raw(fx::magic(2)).u32(1).u32(1).u32(500).raw("zz"));
        QByteArray rec = fx::actuator91(1, 8, 0, "Z");
        // The name's length starts at byte 4 * 5 + 1 = 21. Four bytes replace four, so the record
        // keeps its size and the chunk sizes built around it still fit; only the text length is
        // wrong.
        rec.replace(4 * 5 + 1, 4, QByteArray("\xFF\xFF\xFF\x7F", 4)); // Name length of 2 GB
        QTest::newRow("huge name") << QByteArray(Bytes().i32(91).raw(fx::tree({fx::node(rec)})));
    }
    void invalidFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        // A refusal is a null result together with a message, so both are checked for every row.
        QVERIFY(!Model::ReadZoneFileBytes(bytes, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZoneFile)
#include "test_zonefile.moc"
