// The MPFS2 image builder, checked with a reader of the test's own: every hash, offset and
// length is recomputed, every gzip member is inflated and compared with its source file.
#include "base/Clock.h"
#include "generate/Mpfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// Bytes go through quint8 because char may be signed and 0x80 would otherwise fill the upper bits.
// The low byte comes first: 34 12 reads as 0x1234. The caller keeps at + 1 inside the array.
quint32 u16(const QByteArray &b, qsizetype at)
{
    return quint8(b[at]) | (quint32(quint8(b[at + 1])) << 8);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// One table record as parseImage reads it, with the name and data cut out of the image by its
// offsets. Flag 1 marks gzip data, flag 2 a page with a variable index, whose record follows under
// an empty name.
struct Rec
{
    quint16 hash;
    quint32 nameOff, dataOff, len, time, usec;
    quint16 flags;
    QByteArray name;
    QByteArray data;
};

// Parses the image the way the gateway does and fails the test on any inconsistency.
QList<Rec> parseImage(const QByteArray &img)
{
    QList<Rec> recs;
    // QVERIFY and QCOMPARE return without a value, so they sit in a lambda. After a failure the
    // records collected so far are still returned, and the caller's own checks run on them.
    [&] {
        QVERIFY(img.size() >= 8);
        QCOMPARE(img.left(4), QByteArray("MPFS"));
        QCOMPARE(int(quint8(img[4])), 2);
        QCOMPARE(int(quint8(img[5])), 1);
        const quint32 n = u16(img, 6);
        // Eight header bytes, then per record a 2-byte hash and 22 bytes of fields. With three
        // records the names start at 8 + 72 = 80.
        const quint32 h = 8 + 24 * n;
        QVERIFY(img.size() >= qsizetype(h));
        qsizetype expectName = h;
        for (quint32 i = 0; i < n; ++i) {
            Rec r;
            r.hash = quint16(u16(img, 8 + 2 * i));
            const qsizetype t = 8 + 2 * n + 22 * i;
            r.nameOff = u32(img, t);
            r.dataOff = u32(img, t + 4);
            r.len = u32(img, t + 8);
            r.time = u32(img, t + 12);
            r.usec = u32(img, t + 16);
            r.flags = quint16(u16(img, t + 20));
            // Names follow each other without gaps.
            QCOMPARE(qsizetype(r.nameOff), expectName);
            // Each name ends in a zero byte, which an empty name has too, so an index record still
            // moves the expected offset on by one.
            const qsizetype z = img.indexOf('\0', r.nameOff);
            QVERIFY(z >= 0);
            r.name = img.mid(r.nameOff, z - r.nameOff);
            expectName = z + 1;
            recs.append(r);
        }
        // Data follows the names block, in record order, without gaps.
        qsizetype expectData = expectName;
        for (Rec &r : recs) {
            QCOMPARE(qsizetype(r.dataOff), expectData);
            // Both values are widened before the addition, so on a 64-bit build two large 32-bit
            // fields cannot wrap round and pass the check.
            QVERIFY(qsizetype(r.dataOff) + qsizetype(r.len) <= img.size());
            r.data = img.mid(r.dataOff, r.len);
            expectData += r.len;
            QCOMPARE(r.usec, 0u);
            // Hash: (hash + byte) * 2, 16 bits; 0xFFFF for the empty name.
            quint32 hh = r.name.isEmpty() ? 0xFFFF : 0;
            // Doubling after each byte makes the order count: ab gives (97 * 2 + 98) * 2 = 584, ba
            // gives 586.
            for (char c : r.name)
                hh = ((hh + quint8(c)) * 2) & 0xFFFF;
            QCOMPARE(r.hash, quint16(hh));
        }
        QCOMPARE(expectData, img.size());
    }();
    return recs;
}

// It calls zlib directly and neither MpfsGzip nor MpfsGunzip, so a mistake common to those two
// would still show. Errors come back as a marker text, which then appears in the caller's
// QCOMPARE.
QByteArray gunzip(const QByteArray &gz)
{
    // The gateway only understands the plain header: no name, no time, OS 0.
    if (gz.size() < 18 || gz.left(10) != QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\0", 10))
        return QByteArray("<bad header>");
    z_stream zs{};
    // Negative window bits tell zlib to expect raw deflate data with no header or trailer; both
    // are handled by hand here, 10 bytes in front and 8 behind.
    inflateInit2(&zs, -15);
    // 4 MiB of room. A member that inflates to more does not reach Z_STREAM_END and comes back as
    // a bad deflate, so larger test files need a larger buffer.
    QByteArray out(1 << 22, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.constData() + 10));
    zs.avail_in = uInt(gz.size() - 18);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return QByteArray("<bad deflate>");
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size()));
    if (u32(gz, gz.size() - 8) != quint32(crc) || u32(gz, gz.size() - 4) != quint32(out.size()))
        return QByteArray("<bad trailer>");
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The position in this list is the number written to a variable index: a is 0, temp 3, mk 4.
// Reordering it breaks the expected bytes below.
const QList<QByteArray> kVars = {"a", "b", "x1", "temp", "mk"};

} // namespace

// Tests that build an image write a small folder first and then take the result apart with
// parseImage, which checks the layout on each call; the test itself looks at names, flags or
// content. The variable index, the name list and damaged images are tested by direct calls.
class TestMpfs : public QObject
{
    Q_OBJECT
    FixedClock m_clock{QDateTime(QDate(2026, 3, 15), QTime(9, 5, 7))};

private slots:
    void emptyFolderGivesHeaderOnly()
    {
        QTemporaryDir dir;
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, m_clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        // An empty folder is not an error. The length is passed because the literal ends in two
        // zero bytes, the record count.
        QCOMPARE(r.image, QByteArray("MPFS\x02\x01\x00\x00", 8));
    }

    void namesAndOrder()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("js/app.js"), "function f(){return 1;}");
        writeFile(dir.filePath("index.htm"), "<html>hello world</html>");
        writeFile(dir.filePath("Chart.htm"), "<html>chart chart</html>");
        writeFile(dir.filePath(".hidden.txt"), "hidden file content");
        writeFile(dir.filePath(".svn/entries"), "never packed at all");
        writeFile(dir.filePath("pic/a/deep.css"), "body{margin:0}");
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, m_clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<Rec> recs = parseImage(r.image);
        QStringList names;
        for (const Rec &x : recs)
            names << QString::fromLatin1(x.name);
        // Root files first (by name, case ignored), then subfolders; dot folders are left out.
        QCOMPARE(names, QStringList({".hidden.txt", "Chart.htm", "index.htm", "js/app.js", "pic/a/deep.css"}));
        QCOMPARE(Generate::MpfsNameHash("index.htm"), recs[2].hash);
    }

    // In the flags column 0 is stored, 1 gzip and 2 plain text with an index. The first two rows
    // sit on either side of the length limit, and the upper-case JPG shows that the extension's
    // case does not matter.
    void compressionRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("flags");
        QTest::newRow("10-byte htm stored") << "p.htm" << QByteArray("0123456789") << 0;
        QTest::newRow("11-byte htm compressed") << "p.htm" << QByteArray("0123456789A") << 1;
        QTest::newRow("inc stored") << "scenes.inc" << QByteArray("scn,man,1\r\n\r\nscn,man,2\r\n\r\n") << 0;
        QTest::newRow("jpg stored") << "pic/back.JPG" << QByteArray(300, 'j') << 0;
        QTest::newRow("js compressed") << "js/x.js" << QByteArray("var a = '~temp~';") << 1;
        QTest::newRow("json with variable") << "params.json" << QByteArray("{\"t\":\"~temp~\"}") << 2;
        QTest::newRow("unknown variable compressed") << "s.htm" << QByteArray("<b>~nothere~</b>") << 1;
        QTest::newRow("variables only in htm and json") << "s.css" << QByteArray("a{content:'~a~'}") << 1;
        QTest::newRow("hbc compressed") << "config.hbc" << QByteArray(100, 'c') << 1;
    }
    void compressionRules()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, flags);
        QTemporaryDir dir;
        writeFile(dir.filePath(name), content);
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, m_clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<Rec> recs = parseImage(r.image);
        QCOMPARE(recs.size(), (flags & 2) ? 2 : 1);
        QCOMPARE(int(recs[0].flags), flags);
        QCOMPARE(QString::fromLatin1(recs[0].name), name);
        QCOMPARE((flags & 1) ? gunzip(recs[0].data) : recs[0].data, content);
    }

    void variableIndexRecord()
    {
        QTemporaryDir dir;
        const QByteArray page = "<p>Temperatur: ~temp~ and ~a~b~ ~~ ~</p>";
        writeFile(dir.filePath("index.htm"), page);
        writeFile(dir.filePath("z.htm"), "plain page, long enough");
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, m_clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<Rec> recs = parseImage(r.image);
        QCOMPARE(recs.size(), 3);
        QCOMPARE(int(recs[0].flags), 2);
        QCOMPARE(recs[0].data, page);
        // The index record: empty name, flags 0, one entry per occurrence.
        QVERIFY(recs[1].name.isEmpty());
        QCOMPARE(recs[1].hash, quint16(0xFFFF));
        QCOMPARE(int(recs[1].flags), 0);
        const qsizetype t = page.indexOf("~temp~");
        const qsizetype a = page.indexOf("~a~b~");
        // Pairs of offset and list position. Here ~temp~ is at 15, ~a~ at 26 and ~b~ at 28, so the
        // pairs are 15 3, 26 0 and 28 1; the tilde between a and b closes one and opens the other.
        // The empty ~~ and the single ~ give no entry.
        QCOMPARE(recs[1].data, le32(quint32(t)) + le32(3) + le32(quint32(a)) + le32(0) + le32(quint32(a + 2)) + le32(1));
        QCOMPARE(QString::fromLatin1(recs[2].name), QStringLiteral("z.htm"));
        QCOMPARE(int(recs[2].flags), 1);
    }

    // A variable counts only with both tildes and an exact name: the blank in ~temp ~, the missing
    // end of ~mk and the unlisted x each give nothing.
    void variableIndexEdges_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("index");
        QTest::newRow("a~b") << QByteArray("~a~b~") << (le32(0) + le32(0) + le32(2) + le32(1));
        QTest::newRow("none") << QByteArray("~q~ ~temp ~") << QByteArray();
        QTest::newRow("at end") << QByteArray("xx~mk~") << (le32(2) + le32(4));
        QTest::newRow("truncated at end") << QByteArray("xx~mk") << QByteArray();
        QTest::newRow("x1 not x") << QByteArray("~x1~~x~") << (le32(0) + le32(2));
    }
    void variableIndexEdges()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, index);
        QCOMPARE(Generate::MpfsVariableIndex(text, kVars), index);
    }

    void httpPrintIdx()
    {
        // A plus at either end is dropped, a blank inside a name is kept, and the last line counts
        // without a line break. A closing line break must not add an empty name, since positions
        // in this list become the numbers in the index.
        const auto names = Generate::ParseHttpPrintIdx("+temp\r\nmk+\r\nfw ver\nlast");
        QCOMPARE(names, QList<QByteArray>({"temp", "mk", "fw ver", "last"}));
        QCOMPARE(Generate::ParseHttpPrintIdx("a\r\nb\r\n"), QList<QByteArray>({"a", "b"}));
        QList<QByteArray> out;
        QString err;
        QVERIFY(!Generate::ReadHttpPrintIdx("/nonexistent/HTTPPrint.idx", &out, &err));
        QVERIFY(!err.isEmpty());
    }

    void timestampIsLocalWallClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<quint32>("seconds");
        // 2026-03-15 09:05:07 counted as if it were UTC.
        const quint32 base = 1773565507u;
        QTest::newRow("whole") << QDateTime(QDate(2026, 3, 15), QTime(9, 5, 7)) << base;
        QTest::newRow("499 ms down") << QDateTime(QDate(2026, 3, 15), QTime(9, 5, 7, 499)) << base;
        // Half a second goes to the even second: 9:05:06.5 stays at 06, which is base - 1, while
        // 9:05:07.5 moves up to 08.
        QTest::newRow("tie to even stays") << QDateTime(QDate(2026, 3, 15), QTime(9, 5, 6, 500)) << base - 1;
        QTest::newRow("tie to even up") << QDateTime(QDate(2026, 3, 15), QTime(9, 5, 7, 500)) << base + 1;
        QTest::newRow("501 ms up") << QDateTime(QDate(2026, 3, 15), QTime(9, 5, 6, 501)) << base;
    }
    void timestampIsLocalWallClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(quint32, seconds);
        QTemporaryDir dir;
        writeFile(dir.filePath("a.inc"), "x");
        FixedClock clock(now);
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, clock);
        QCOMPARE(parseImage(r.image).value(0).time, seconds);
    }

    void largeFolderRoundTrip()
    {
        QTemporaryDir dir;    // the image goes here, outside the packed folder
        QTemporaryDir srcDir;
        QMap<QString, QByteArray> src;
        quint32 seed = 12345;
        // A fixed seed gives the same files in each run. The upper half is returned because the
        // low bits of such a generator repeat after a short cycle.
        auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
        for (int i = 0; i < 40; ++i) {
            QByteArray b;
            const int len = int(rnd() % 30000);
            // Two files in three use only the letters a to f and shrink well; every third one is
            // random bytes, which hardly compress.
            for (int k = 0; k < len; ++k)
                b.append(char((i % 3) ? ('a' + rnd() % 6) : rnd()));
            const QString name = (i % 4 == 0 ? QStringLiteral("sub/") : QString())
                + QStringLiteral("f%1.%2").arg(i).arg(i % 5 == 0 ? "jpg" : "js");
            src[name] = b;
            writeFile(srcDir.filePath(name), b);
        }
        const QString out = dir.filePath("mpfs.bin");
        const auto r = Generate::BuildMpfsImage(srcDir.path(), kVars, m_clock, out);
        QVERIFY2(r.ok, qPrintable(r.error));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), r.image);
        const QList<Rec> recs = parseImage(r.image);
        // One record per file holds because no .htm or .json is written, so random text that looks
        // like ~a~ cannot add an index record.
        QCOMPARE(recs.size(), src.size());
        for (const Rec &x : recs) {
            const QByteArray orig = src.value(QString::fromLatin1(x.name));
            QCOMPARE((x.flags & 1) ? gunzip(x.data) : x.data, orig);
        }
        // The production reader agrees with ours.
        QList<MpfsEntry> entries;
        QString err;
        QVERIFY(Generate::ReadMpfsImage(r.image, &entries, &err));
        QCOMPARE(entries.size(), recs.size());
        for (int i = 0; i < recs.size(); ++i) {
            QCOMPARE(entries[i].name, recs[i].name);
            QCOMPARE(entries[i].data, recs[i].data);
            QCOMPARE(entries[i].flags, recs[i].flags);
        }
    }

    // Large files are compressed in pieces on several threads; the member must still be one
    // valid stream, and the pieces must see the text before them (repeats across a piece
    // boundary stay cheap).
    void largeFilesCompressInPieces_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one piece exactly") << 128 * 1024;
        QTest::newRow("one byte into the second") << 128 * 1024 + 1;
        QTest::newRow("many pieces") << 900 * 1000;
    }
    void largeFilesCompressInPieces()
    {
        QFETCH(int, size);
        // Random 20 kB blocks, each written twice in a row: only a match reaching back
        // across the piece boundary compresses the second copy.
        quint32 seed = 777;
        auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
        QByteArray text;
        while (text.size() < size) {
            QByteArray block;
            for (int k = 0; k < 20000; ++k)
                block.append(char(rnd()));
            // The copy lies 20000 bytes behind its original, inside the 32768 bytes deflate can
            // look back, so a missed match is due to the piece boundary and not to distance.
            text += block + block;
        }
        text.truncate(size);
        QTemporaryDir dir;
        writeFile(dir.filePath("config.hbc"), text);
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, m_clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<Rec> recs = parseImage(r.image);
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0].flags, quint16(1));
        QCOMPARE(gunzip(recs[0].data), text);
        // About what one stream gives (random bytes: about half the size for the repeats).
        const qsizetype single = Generate::MpfsGzip(text).size();
        // Allows 2 percent plus 64 bytes over the single stream: for 460000 bytes that is 9264
        // more. Losing the text before a boundary could cost up to a whole 20000-byte block there.
        QVERIFY2(recs[0].data.size() <= single + single / 50 + 64,
                 qPrintable(QStringLiteral("%1 vs %2").arg(recs[0].data.size()).arg(single)));
    }

    void readerRejectsDamagedImages()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("index.htm"), QByteArray(500, 'h'));
        writeFile(dir.filePath("b.htm"), QByteArray("~temp~ page"));
        const QByteArray img = Generate::BuildMpfsImage(dir.path(), kVars, m_clock).image;
        QList<MpfsEntry> entries;
        QString err;
        QVERIFY(Generate::ReadMpfsImage(img, &entries, &err));
        QCOMPARE(entries.size(), 3);
        for (qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(20), img.size() - 1}) {
            QVERIFY2(!Generate::ReadMpfsImage(img.left(cut), &entries, &err), qPrintable(QString::number(cut)));
            QVERIFY(!err.isEmpty());
        }
        QByteArray bad = img;
        bad[8 + 2 * 3 + 4] = char(0xFF); // data offset of record 0 far outside
        bad[8 + 2 * 3 + 7] = char(0x7F);
        QVERIFY(!Generate::ReadMpfsImage(bad, &entries, &err));
        // Record 0 claiming the data of the others too: records never share bytes, so a
        // crafted table cannot make the reader copy the image many times over.
        bad = img;
        const quint32 data0 = u32(img, 8 + 2 * 3 + 4);
        // From record 0's data to the end of the image, so the length stays in range and only the
        // overlap can be the reason for refusing.
        const quint32 all = quint32(img.size()) - data0;
        for (int i = 0; i < 4; ++i)
            bad[8 + 2 * 3 + 8 + i] = char((all >> (8 * i)) & 0xFF);
        QVERIFY(!Generate::ReadMpfsImage(bad, &entries, &err));
        QVERIFY2(err.contains("overlap"), qPrintable(err));
        // A corrupt gzip member is reported, not inflated into garbage.
        QByteArray member = Generate::MpfsGzip(QByteArray(1000, 'q'));
        QByteArray outData;
        QVERIFY(Generate::MpfsGunzip(member, &outData, &err));
        QCOMPARE(outData, QByteArray(1000, 'q'));
        // The last 8 bytes are CRC and length, so the sixth from the end is in the CRC: the data
        // still inflates and only the checksum shows the damage.
        member[member.size() - 6] = char(member[member.size() - 6] ^ 0x55);
        QVERIFY(!Generate::MpfsGunzip(member, &outData, &err));
        // The last argument caps the output: 5000 bytes do not fit in 4096, so the call fails.
        QVERIFY(!Generate::MpfsGunzip(Generate::MpfsGzip(QByteArray(5000, 'q')), &outData, &err, 4096));
    }

    void unreadableFileEndsTheBuild()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.htm"), "some page content");
        const QString locked = dir.filePath("b.htm");
        writeFile(locked, "locked page content");
        QFile::setPermissions(locked, QFileDevice::Permissions());
        QFile probe(locked);
        if (probe.open(QIODevice::ReadOnly)) {
            // Root reads any file (the CI runner may be root): a link whose target is gone
            // cannot be opened by anyone and is listed with the folder's files.
            probe.close();
            QVERIFY(QFile::remove(locked));
            QVERIFY(QFile::link(dir.filePath("gone.htm"), locked));
            QVERIFY(!QFile(locked).open(QIODevice::ReadOnly));
        }
        const auto r = Generate::BuildMpfsImage(dir.path(), kVars, m_clock, dir.filePath("x.bin"));
        // The readable a.htm does not save the build: it fails as a whole and the error names
        // b.htm, rather than giving an image with a page left out.
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains("b.htm"));
    }
};

QTEST_GUILESS_MAIN(TestMpfs)
#include "test_mpfs.moc"
