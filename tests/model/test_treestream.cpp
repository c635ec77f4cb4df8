// The tree stream framing on its own: sizes, states, stream version 1, limits.
#include "model/ByteReader.h"
#include "model/TreeStream.h"

#include "test_configfile_fixtures.h"

#include <QtTest>

using fx::Bytes;

namespace {

// A single integer keeps the user data trivial, so a mismatch in these tests points at the framing
// around it and not at the record.
struct Rec
{
    qint32 v = 0;
};
using Node = TreeNode<Rec>;

TreeStream::ReadHooks<Rec> readHooks()
{
    TreeStream::ReadHooks<Rec> h;
    h.readUser = [](Node &n, ByteReader &u) { n.data.v = u.int32(); };
    return h;
}

TreeStream::WriteHooks<Rec> writeHooks()
{
    TreeStream::WriteHooks<Rec> h;
    h.writeUser = [](const Node &n, ByteWriter &w) {
        if (n.data.v) // a zero record writes nothing: no user chunk
            w.int32(n.data.v);
    };
    // A zero record gets an empty caption too, so its node shows the stream with neither user data
    // nor caption text.
    h.caption = [](const Node &n) { return n.data.v ? QString::number(n.data.v) : QString(); };
    return h;
}

} // namespace

class TestTreeStream : public QObject
{
    Q_OBJECT
private slots:
    // The same tree is built twice, once through the writer and once from fixture specs, and the
    // two byte strings must be equal.
    void writesChunksWithSizes()
    {
        Node root;
        Node *a = root.appendChild(Rec{7});
        a->state.states = 0xFFFF;
        a->state.height = 30;
        a->appendChild(Rec{0});
        ByteWriter w;
        TreeStream::writeTree(w, root, writeHooks());
        fx::NodeSpec child;
        child.states = 0x0001; // initialized is always set
        child.height = 24;     // a height of 0 is written as the default
        fx::NodeSpec top;
        top.user = Bytes().i32(7);
        top.children = {fx::node(child)};
        // Of the 0xFFFF set above, the bits of 0x2216 (1, 2, 4, 9 and 13) are not stored: 0xFFFF -
        // 0x2216 = 0xDDE9.
        top.states = 0xDDE9;
        top.height = 30;
        // The length is given because the text holds a zero byte: "7" takes two bytes, low byte
        // first.
        top.caption = QByteArray("7\0", 2);
        QCOMPARE(w.bytes(), fx::tree({fx::node(top)}));
    }

    void readsBackWhatWasWritten()
    {
        Node root;
        for (int i = 1; i <= 3; ++i) {
            Node *n = root.appendChild(Rec{i});
            n->state = {nsInitialized | nsExpanded, 1, 2, 2, 24};
            // The value tells the node's place: 10 * i + k, so the second child of the third node
            // holds 10 * 3 + 1 = 31, which is checked after reading.
            for (int k = 0; k < i; ++k)
                n->appendChild(Rec{10 * i + k})->state.height = 24;
        }
        ByteWriter w;
        TreeStream::writeTree(w, root, writeHooks());
        w.raw("after");
        ByteReader r(w.bytes());
        Node back;
        int version = 0;
        QVERIFY(TreeStream::readTree(r, back, readHooks(), &version));
        QCOMPARE(version, 2);
        QCOMPARE(r.remaining(), 5); // the reader stops right after the stream
        QCOMPARE(back.childCount(), 3);
        QCOMPARE(back.child(2)->childCount(), 3);
        QCOMPARE(back.child(2)->child(1)->data.v, 31);
        QVERIFY(back.child(1)->state == root.child(1)->state);
    }

    // A version 1 stream is followed directly by a version 2 stream. The reader has to end the
    // first one where the second one's magic begins.
    void version1StopsAtTheNextStream()
    {
        Bytes b;
        b.raw(fx::treeV1({fx::nodeV1(Bytes().i32(1), {}, 0x80), fx::nodeV1(Bytes().i32(2), {}, 0x21)}))
            .raw(fx::tree({}));
        ByteReader r(b.b);
        Node root;
        int version = 0;
        QVERIFY(TreeStream::readTree(r, root, readHooks(), &version));
        QCOMPARE(version, 1);
        QCOMPARE(root.childCount(), 2);
        // The old state value 0x80 gives the selected flag alone; initialized is not added. The
        // 0x21 of the second node gives three flags.
        QCOMPARE(root.child(0)->state.states, quint32(nsSelected));
        QCOMPARE(root.child(1)->state.states, quint32(nsInitialized | nsExpanded | nsVisible));
        QCOMPARE(QByteArray(r.peek(12), 12), fx::magic(2));
    }

    void nestingIsLimited()
    {
        QByteArray deep = fx::node(Bytes().i32(1));
        // The loop wraps the first node kMaxDepth times, so the chain is kMaxDepth + 1 nodes long
        // and is still accepted. One more wrap below must be refused.
        for (int i = 0; i < TreeStream::kMaxDepth; ++i)
            deep = fx::node(Bytes().i32(1), {deep});
        Node root;
        const QByteArray okBytes = fx::tree({deep});
        ByteReader r1(okBytes);
        QVERIFY(TreeStream::readTree(r1, root, readHooks()));
        const QByteArray tooDeep = fx::tree({fx::node(Bytes().i32(1), {deep})});
        ByteReader r2(tooDeep);
        Node root2;
        QVERIFY(!TreeStream::readTree(r2, root2, readHooks()));
        QVERIFY(r2.failed());
    }

    void readerBounds()
    {
        // The length 3 counts the closing zero, which the returned text lacks. Length and text use
        // 4 + 3 = 7 of the 8 bytes.
        const QByteArray b("\x03\0\0\0ab\0\x01", 8);
        ByteReader r(b);
        QCOMPARE(r.text(), QStringLiteral("ab"));
        QCOMPARE(r.int32(), 0); // only one byte left: missing, reads as 0
        QVERIFY(r.ranShort());
        QVERIFY(!r.failed());
        QCOMPARE(r.text(), QString()); // nothing left: an empty text, no failure
        QVERIFY(!r.failed());

        // Here a length is present but wrong: 16 bytes announced, 3 there. Unlike missing data
        // this is a failure, after which the reader stands at its end and numbers read as 0.
        const QByteArray longer("\x10\0\0\0abc", 7);
        ByteReader t(longer);
        QCOMPARE(t.text(), QString());
        QVERIFY(t.failed());
        QCOMPARE(t.int32(), 0);
        QVERIFY(t.atEnd());

        const QByteArray six("abcdef", 6);
        ByteReader u(six);
        // Taking 4 of the 6 bytes leaves 2, so the request for 3 yields an empty reader and marks
        // the parent as failed.
        ByteReader part = u.sub(4);
        QCOMPARE(part.remaining(), 4);
        QVERIFY(!u.sub(3).remaining());
        QVERIFY(u.failed());
    }
};

QTEST_APPLESS_MAIN(TestTreeStream)
#include "test_treestream.moc"
