// The simulated gateway itself: its image check, the files it serves, its faults, its
// access check and the datagrams it sends on request. Other tests rely on it.
#include "ProcessGuard.h"
#include "GatewaySim.h"

#include "link/HttpExchange.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QJsonArray>
#include <QUdpSocket>
#include <QtTest>

#include <zlib.h>

namespace {
// Builds a complete gzip member in memory: a fixed ten-byte header, a raw deflate stream, then the
// CRC-32 and the length of the unpacked data. Several tests rely on this fixed layout and reach
// into the result by byte position, counted from the start or from the end.
QByteArray gzip(const QByteArray &data)
{
    // The length has to be given because the header contains zero bytes; without it the array
    // would end at the first of them.
    QByteArray out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x00", 10);
    z_stream zs{};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, which would otherwise sit between the gzip header and trailer.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for this stream's settings, so the single deflate call with
    // Z_FINISH has room to finish. It needs the initialised stream and therefore comes after
    // deflateInit2.
    QByteArray buf(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(buf.data());
    zs.avail_out = uInt(buf.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer from its worst-case size to the bytes really produced; leftover zeros would
    // push the trailer away from the end of the deflate data.
    buf.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    out += buf;
    // The checksum covers the unpacked input, not the compressed bytes.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    for (int i = 0; i < 4; ++i)
        out.append(char(crc >> (8 * i)));
    // The last four bytes hold the unpacked length, low byte first. For kConfig with its 20 bytes
    // they are 14 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        out.append(char(quint32(data.size()) >> (8 * i)));
    return out;
}

// Appends the value low byte first whatever the host's byte order: 6 becomes 06 00 00 00.
void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
}

// One entry of the image. In the records built here flags is 1 where data is gzip-compressed, 2
// where the next record holds the positions of the variables, and 0 otherwise.
struct Rec
{
    QByteArray name;
    QByteArray data;
    quint16 flags;
};

// Gives the 16-bit name hash stored in the image: add each byte, double, keep the low 16 bits. "a"
// (97) gives 194, and "ab" gives (194 + 98) * 2 = 584. A nameless record gets 0xFFFF instead of
// the 0 that the loop would leave.
quint16 hashOf(const QByteArray &name)
{
    if (name.isEmpty())
        return 0xFFFF;
    quint32 h = 0;
    // The cast to quint8 keeps bytes above 127 positive where char is signed.
    for (char c : name)
        h = ((h + quint8(c)) * 2) & 0xFFFF;
    return quint16(h);
}

// An MPFS2 image laid out by hand.
QByteArray image(const QList<Rec> &recs)
{
    // The order is an 8-byte head, n hashes of 2 bytes, n table entries of 22 bytes, all names,
    // all data. So h = 8 + 24 * n is where the names start; for the six records of goodRecords
    // that is 152.
    const quint32 n = quint32(recs.size());
    const quint32 h = 8 + 24 * n;
    QByteArray names, data, table, hashes;
    // The names need a pass of their own, since the data offsets in the table can be worked out
    // only once the total length of all names is known.
    for (const Rec &r : recs) {
        hashes.append(char(hashOf(r.name) & 0xFF)).append(char(hashOf(r.name) >> 8));
        // Each name is closed by a zero byte, so a nameless record still takes one byte here.
        names += r.name + '\0';
    }
    quint32 namePos = 0, dataPos = 0;
    for (const Rec &r : recs) {
        // Both offsets count from the start of the image. With goodRecords the names take 53
        // bytes, so the first record has its name at 152 and its data at 152 + 53 = 205, and the
        // second name starts at 162.
        put32(table, h + namePos);
        put32(table, h + quint32(names.size()) + dataPos);
        put32(table, quint32(r.data.size()));
        put32(table, 1700000000);
        put32(table, 0);
        table.append(char(r.flags & 0xFF)).append(char(r.flags >> 8));
        // The added 1 is the zero byte after the name; leaving it out would shift the name offset
        // of every later record.
        namePos += quint32(r.name.size()) + 1;
        dataPos += quint32(r.data.size());
        data += r.data;
    }
    QByteArray img("MPFS\x02\x01", 6);
    // The record count takes bytes 6 and 7, low byte first, which completes the 8-byte head.
    img.append(char(n & 0xFF)).append(char(n >> 8));
    return img + hashes + table + names + data;
}

const QByteArray kIndex = "<html><body>Szenen</body></html>";
const QByteArray kJson = "{\"t\":\"~temp~\"}";
// The explicit 20 is the full length, 17 characters of text plus three control bytes. It must be
// changed together with the text.
const QByteArray kConfig = QByteArray("HBC config bytes \x01\x02\x03", 20);
const QByteArray kScript = "function x() { return 1; }";

// The image content that the simulator is expected to accept. The order matters: the nameless
// record belongs to data.json directly before it, and the bad-image rows change records by
// position (0 is index.htm, 2 the nameless one).
QList<Rec> goodRecords()
{
    // A single entry of two 32-bit values, for the one variable in data.json. The first value must
    // hit the opening "~" exactly; changing kJson in front of it means changing the 6 as well.
    QByteArray idx;
    put32(idx, 6); // offset of "~" in kJson
    put32(idx, 3);
    return {{"index.htm", gzip(kIndex), 1},
            {"data.json", kJson, 2},
            {"", idx, 0},
            {"config.hbc", gzip(kConfig), 1},
            {"scenes.inc", "scene 1\r\n", 0},
            {"js/app.js", gzip(kScript), 1}};
}

// Wraps an image as a browser's file form would. The delimiter lines carry two more dashes than
// the boundary itself, and the last one ends with another two.
QByteArray multipart(const QByteArray &img)
{
    // Must stay identical to the boundary named in the content type that upload() sends, or the
    // receiver cannot find the parts.
    const QByteArray b = "-----------------------8d5f709274d14be";
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"mpfs.bin\"\r\n"
        + "Content-Type: application/octet-stream\r\n\r\n" + img + "\r\n--" + b + "--\r\n";
}

// Posts a ready-made body unchanged, so that a test can also send one that is damaged outside the
// image. What the simulator decided is read from its records, not from this answer alone.
HttpAnswer upload(const GatewaySim &sim, const QByteArray &body)
{
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1/mpfsupload").arg(sim.hostWithPort()));
    call.contentType = "multipart/form-data; boundary=-----------------------8d5f709274d14be";
    call.body = body;
    return Link::PerformHttp(call);
}

// The path is appended as it stands, so it has to begin with a slash and may carry a query, as in
// "/spi.htm?spir=868,3".
HttpAnswer get(const GatewaySim &sim, const QString &path)
{
    HttpCall call;
    call.url = QUrl(QStringLiteral("http://%1%2").arg(sim.hostWithPort(), path));
    return Link::PerformHttp(call);
}
}

// Qt Test runs the private slots in the order of their declaration and feeds a slot from its
// namesake ending in _data, once per row. Each test that talks to a running simulator starts its
// own, so settings, faults and uploaded files do not carry over.
class TestGatewaySim : public QObject
{
    Q_OBJECT
private slots:
    void acceptsAndServesImage();
    void refusesBadImages_data();
    void refusesBadImages();
    void faultsOnRequest();
    void requiresAuthentication();
    void datagramsOnRequest();
    void serverFirmwareUpdate();
    void ftpFirmwareUpdate_data();
    void ftpFirmwareUpdate();
    void commandLine();
    void diagnosticsAnswers();
    void clockSetByCommand();
};

namespace {
// Collects the datagrams the simulator sends to the PC side (127.0.0.1, same port).
struct PcSide
{
    QUdpSocket socket;
    QStringList texts;
    bool bind(quint16 port)
    {
        // The simulator uses the same port number on its own address, hence the sharing flags.
        if (!socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            return false;
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            // One readyRead can stand for several datagrams, so all waiting ones are taken; the
            // buffer is sized for each in turn because a datagram read into too short a buffer
            // loses its rest.
            while (socket.hasPendingDatagrams()) {
                QByteArray b(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(b.data(), b.size());
                texts << QString::fromLatin1(b);
            }
        });
        return true;
    }
};

// Just enough of an FTP server for the gateway's firmware download.
struct MiniFtp
{
    QTcpServer control;
    QTcpServer data;
    QMap<QByteArray, QByteArray> files;
    QStringList commands;
    bool listen()
    {
        // Port 0 lets the system pick free ports; the test passes on the control port and PASV
        // announces the data port.
        if (!control.listen(QHostAddress::LocalHost, 0) || !data.listen(QHostAddress::LocalHost, 0))
            return false;
        QObject::connect(&control, &QTcpServer::newConnection, &control, [this] {
            QTcpSocket *s = control.nextPendingConnection();
            s->write("220 ready\r\n");
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                // A read may bring several commands or only part of one. Complete lines are all
                // handled now, and a partial line stays buffered until its end arrives.
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine().trimmed();
                    commands << QString::fromLatin1(line);
                    // Only the verb is compared without regard to case; commands keeps the line as
                    // it was received.
                    const QByteArray verb = line.split(' ').value(0).toUpper();
                    if (verb == "USER") s->write("331 send password\r\n");
                    else if (verb == "PASS") s->write("230 logged in\r\n");
                    else if (verb == "TYPE") s->write("200 binary\r\n");
                    else if (verb == "PASV") {
                        // The port is sent as high and low byte: 50000 becomes 195,80, since 195 *
                        // 256 + 80 = 50000.
                        const quint16 p = data.serverPort();
                        s->write("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p >> 8) + "," + QByteArray::number(p & 0xFF) + ")\r\n");
                    } else if (verb == "RETR") {
                        // Skips "RETR " with its five characters; the rest must equal a key in
                        // files.
                        const QByteArray name = line.mid(5);
                        // The client may send RETR before its data connection has been noticed
                        // here, so wait up to three seconds for it.
                        if (!data.hasPendingConnections())
                            data.waitForNewConnection(3000);
                        QTcpSocket *d = data.nextPendingConnection();
                        // Covers both a missing data connection and an unknown name. Deleting d is
                        // allowed when it is null and otherwise closes the unused connection, so
                        // that the next RETR does not pick it up.
                        if (!d || !files.contains(name)) {
                            s->write("550 no such file\r\n");
                            delete d;
                            continue;
                        }
                        s->write("150 sending\r\n");
                        d->write(files.value(name));
                        d->waitForBytesWritten(3000);
                        // Closing the data connection tells the client that the file is complete,
                        // as no length is sent. Bytes still queued are written first.
                        d->disconnectFromHost();
                        // The socket may already be closed at this point, and waitForDisconnected
                        // is not meant to be called in that state.
                        if (d->state() != QAbstractSocket::UnconnectedState)
                            d->waitForDisconnected(3000);
                        delete d;
                        // Sent only after the data connection has been dealt with, so success is
                        // not reported ahead of the file's end.
                        s->write("226 done\r\n");
                    } else if (verb == "QUIT") {
                        s->write("221 bye\r\n");
                        s->disconnectFromHost();
                    } else {
                        s->write("500 unknown\r\n");
                    }
                }
            });
        });
        return true;
    }
};
}

// Uploads a valid image, then follows it through three places: the upload record, the unpacked
// files on disk and the pages served over HTTP.
void TestGatewaySim::acceptsAndServesImage()
{
    GatewaySim sim({QStringLiteral("--var"), QStringLiteral("temp=23.5")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const HttpAnswer a = upload(sim, multipart(image(goodRecords())));
    QVERIFY2(a.ok(), qPrintable(a.error));
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o.contains(QStringLiteral("upload")); });
    const QJsonObject up = r[QStringLiteral("upload")].toObject();
    QVERIFY2(up[QStringLiteral("accepted")].toBool(), qPrintable(up[QStringLiteral("reason")].toString()));
    const QJsonArray files = up[QStringLiteral("files")].toArray();
    // Six records give five files, because the nameless index record is not listed. That is also
    // why js/app.js, sixth in the image, is found at position 4 below.
    QCOMPARE(files.size(), 5);
    QCOMPARE(files[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("index.htm"));
    // Size and MD5 are those of the unpacked page, although the image holds it compressed.
    QCOMPARE(files[0].toObject()[QStringLiteral("size")].toInt(), int(kIndex.size()));
    QCOMPARE(files[0].toObject()[QStringLiteral("md5")].toString(),
             QString::fromLatin1(QCryptographicHash::hash(kIndex, QCryptographicHash::Md5).toHex()));
    QCOMPARE(files[1].toObject()[QStringLiteral("variables")].toInt(), 1);
    QCOMPARE(files[4].toObject()[QStringLiteral("name")].toString(), QStringLiteral("js/app.js"));

    // Unpacked into the files folder.
    QFile f(sim.filesDir() + QStringLiteral("/js/app.js"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kScript);

    // Served: gzip members with their encoding, the index page at "/".
    QCOMPARE(get(sim, QStringLiteral("/")).body, kIndex);
    QCOMPARE(get(sim, QStringLiteral("/scenes.inc")).body, QByteArray("scene 1\r\n"));
    // Variables get their live values.
    QCOMPARE(get(sim, QStringLiteral("/data.json")).body, QByteArray("{\"t\":\"23.5\"}"));
    QCOMPARE(get(sim, QStringLiteral("/missing.htm")).status, 404);
    // The configuration copy arrives gzip-compressed.
    const HttpAnswer cfg = get(sim, QStringLiteral("/config.hbc"));
    QVERIFY(cfg.ok());
    QVERIFY(cfg.body.startsWith("\x1F\x8B\x08"));
    // The fourth byte from the end is the low byte of the unpacked length in the gzip trailer.
    // Comparing this one byte is enough as long as kConfig is shorter than 256 bytes.
    QCOMPARE(qsizetype(quint8(cfg.body[cfg.body.size() - 4])), kConfig.size());
}

// Each row damages one thing in an otherwise valid upload and names a piece of text that the
// refusal must contain, so a row passes only if the intended check responded.
void TestGatewaySim::refusesBadImages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    QList<Rec> recs = goodRecords();
    QByteArray good = image(recs);

    QByteArray sig = good;
    sig[0] = 'X';
    QTest::newRow("signature") << multipart(sig) << "signature";
    QByteArray ver = good;
    ver[5] = 0;
    QTest::newRow("version") << multipart(ver) << "version";
    QByteArray hash = good;
    // Byte 8 is the first one after the head, the low half of the hash for index.htm. Flipping a
    // bit guarantees a different value whatever the name.
    hash[8] = char(hash[8] ^ 1);
    QTest::newRow("hash") << multipart(hash) << "hash";
    QList<Rec> crc = goodRecords();
    // The trailer is eight bytes, four of CRC and then four of length, so size - 6 lies inside the
    // CRC. The compressed data and the length remain right.
    crc[0].data[crc[0].data.size() - 6] = char(crc[0].data[crc[0].data.size() - 6] ^ 0x55);
    QTest::newRow("crc") << multipart(image(crc)) << "CRC";
    QList<Rec> header = goodRecords();
    header[0].data[9] = 3; // operating system byte
    QTest::newRow("gzip header") << multipart(image(header)) << "header";
    QList<Rec> idx = goodRecords();
    // Moves the variable position from 6 to 7, where kJson has the "t" of "temp" instead of "~".
    idx[2].data[0] = 7;
    QTest::newRow("index entry") << multipart(image(idx)) << "~";
    QList<Rec> noIdx = goodRecords();
    // data.json keeps its flag 2 but is now followed by config.hbc rather than by its index
    // record.
    noIdx.removeAt(2);
    QTest::newRow("index record missing") << multipart(image(noIdx)) << "index record";
    QTest::newRow("trailing bytes") << multipart(good + "xx") << "after the last record";
    // The table still states the full length of js/app.js, whose last three bytes are gone.
    QTest::newRow("truncated") << multipart(good.left(good.size() - 3)) << "past the end";
    // The data alone is 2 * 1024 * 1024 bytes; head, table and name add 40, so the image is larger
    // than the 2 MiB named in the reason.
    QTest::newRow("2 MiB") << multipart(image({{"big.jpg", QByteArray(2097152, 'j'), 0}})) << "2 MiB";
    QByteArray open = multipart(good);
    // Removes the final "--" and line break, which turns the closing delimiter into the start of
    // an ordinary one.
    open.chop(4);
    QTest::newRow("multipart not closed") << open << "not closed";
}

void TestGatewaySim::refusesBadImages()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    upload(sim, body);
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o.contains(QStringLiteral("upload")); });
    const QJsonObject up = r[QStringLiteral("upload")].toObject();
    QCOMPARE(up[QStringLiteral("accepted")].toBool(), false);
    QVERIFY2(up[QStringLiteral("reason")].toString().contains(reason), qPrintable(up[QStringLiteral("reason")].toString()));
    // In most rows index.htm itself is intact. Finding it neither served nor on disk shows that a
    // refused image leaves no partly unpacked files behind.
    QCOMPARE(get(sim, QStringLiteral("/index.htm")).status, 404);
    QVERIFY(!QDir(sim.filesDir()).exists(QStringLiteral("index.htm")));
}

// Faults can come from the command line or from commands while running, and they concern single
// paths: /weather.json still answers while /temp.htm fails.
void TestGatewaySim::faultsOnRequest()
{
    GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/temp.htm=status=503")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QCOMPARE(get(sim, QStringLiteral("/temp.htm")).status, 503);
    QCOMPARE(get(sim, QStringLiteral("/weather.json")).body, QByteArray("{\"temperature\":\"21.5\"}"));
    QVERIFY(sim.command(QStringLiteral("fault /weather.json close")));
    QCOMPARE(get(sim, QStringLiteral("/weather.json")).kind, HttpAnswer::GracefulClose);
    QVERIFY(sim.command(QStringLiteral("clear-faults")));
    // This path got its fault from the command line, so clear-faults has to remove those as well.
    QCOMPARE(get(sim, QStringLiteral("/temp.htm")).body, QByteArray("21.5"));
    QVERIFY(sim.command(QStringLiteral("http down")));
    QCOMPARE(get(sim, QStringLiteral("/temp.htm")).kind, HttpAnswer::ConnectionFailed);
    QVERIFY(sim.command(QStringLiteral("http up")));
    QVERIFY(get(sim, QStringLiteral("/temp.htm")).ok());
    // A command that the simulator cannot interpret must be reported as failed rather than
    // silently ignored.
    QVERIFY(!sim.command(QStringLiteral("fault /x nonsense")));
    const QString ssid = QString::fromLatin1(get(sim, QStringLiteral("/ssid.htm")).body);
    QVERIFY(ssid.startsWith(QStringLiteral("HomeNet\r\n6,80\r\n")));
}

void TestGatewaySim::requiresAuthentication()
{
    GatewaySim sim({QStringLiteral("--auth"), QStringLiteral("otto:pw")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1/params.json").arg(sim.hostWithPort()));
    call.basicAuth = true;
    call.access.login = QStringLiteral("otto");
    call.access.password = QStringLiteral("wrong");
    QCOMPARE(Link::PerformHttp(call).status, 401);
    call.access.password = QStringLiteral("pw");
    const HttpAnswer a = Link::PerformHttp(call);
    QVERIFY(a.ok());
    QCOMPARE(Link::JsonKeyValue(QString::fromLatin1(a.body), QStringLiteral("firmware ver")), QStringLiteral("8.8"));
    // A new login posted to /control takes effect for the next request.
    call.url = QUrl(QStringLiteral("http://%1/control").arg(sim.hostWithPort()));
    call.body = "&LOGINNAME=anna&LOGINPASS=neu&HTTPPORT=80&SAVECONF";
    QVERIFY(Link::PerformHttp(call).ok());
    call.access = AccessData{QStringLiteral("anna"), QStringLiteral("neu"), QStringLiteral("80")};
    call.body = "testled";
    QVERIFY(Link::PerformHttp(call).ok());
    // The old password must not show up in the recorded requests. The quotes in the search text
    // limit it to a JSON string that is exactly this password.
    for (const QJsonObject &o : sim.records(QStringLiteral("http")))
        QVERIFY(!QJsonDocument(o).toJson().contains("\"pw\""));
}

// Uses a plain socket instead of PcSide, because every step expects one particular datagram and
// next() takes them one by one.
void TestGatewaySim::datagramsOnRequest()
{
    GatewaySim sim({QStringLiteral("--port"), QStringLiteral("8080"), QStringLiteral("--login"), QStringLiteral("otto")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QUdpSocket pc;
    QVERIFY(pc.bind(QHostAddress(QStringLiteral("127.0.0.1")), sim.udpPort(), QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    auto next = [&pc]() -> QByteArray {
        // Datagrams already waiting are checked first, since waitForReadyRead waits for new ones.
        // After three seconds without any, the empty result makes the caller's comparison fail.
        if (!pc.hasPendingDatagrams() && !pc.waitForReadyRead(3000))
            return {};
        QByteArray b(int(pc.pendingDatagramSize()), '\0');
        pc.readDatagram(b.data(), b.size());
        return b;
    };
    QVERIFY(sim.command(QStringLiteral("announce")));
    QCOMPARE(next(), QByteArray("DOMRA"));
    QVERIFY(sim.command(QStringLiteral("sender it FFF")));
    QCOMPARE(next(), QByteArray("rcv,rfit,FFF,"));
    QVERIFY(sim.command(QStringLiteral("pc 12 3")));
    QCOMPARE(next(), QByteArray("typ,pc,aid,12,acmd,3"));
    QVERIFY(sim.command(QStringLiteral("learned ir 0000 006D")));
    QCOMPARE(next(), QByteArray("ir=0000 006D,"));
    QVERIFY(sim.command(QStringLiteral("debug hello")));
    QCOMPARE(next(), QByteArray("dbg: hello"));

    pc.writeDatagram("D", QHostAddress(sim.address()), sim.udpPort());
    QByteArray reply = next();
    // The empty piece behind a final line break is dropped, so the count is that of the lines with
    // content.
    QStringList lines = QString::fromLatin1(reply).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines[0], QStringLiteral("WhoAmI"));
    QCOMPARE(lines[3], QStringLiteral("Port:8080"));
    QCOMPARE(lines[4], QStringLiteral("Login:otto"));
    QCOMPARE(lines[5], QStringLiteral("Pass:-"));
    QCOMPARE(lines[8], QStringLiteral("Kind:Domra"));
    QVERIFY(sim.command(QStringLiteral("set lines 13")));
    pc.writeDatagram("D", QHostAddress(sim.address()), sim.udpPort());
    lines = QString::fromLatin1(next()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 13);
    QVERIFY(sim.command(QStringLiteral("set silent 1")));
    pc.writeDatagram("D", QHostAddress(sim.address()), sim.udpPort());
    QVERIFY(!pc.waitForReadyRead(300));
    // Three requests were sent, and the one left unanswered counts too: silent suppresses the
    // reply, not the record. The datagrams sent by the simulator are not among these records.
    QCOMPARE(sim.records(QStringLiteral("udp")).size(), 3);
}

void TestGatewaySim::serverFirmwareUpdate()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    PcSide pc;
    // Must be bound before the update is requested, or the first progress messages could be missed
    // and the check of texts.first() would fail.
    QVERIFY(pc.bind(sim.udpPort()));
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1/control").arg(sim.hostWithPort()));
    call.body = "FWUPDATESERV=88";
    QVERIFY(Link::PerformHttp(call).ok());
    // DOMRA is the announcement after the restart, so once it is there the progress messages can
    // be checked as a whole.
    QTRY_VERIFY_WITH_TIMEOUT(pc.texts.contains(QStringLiteral("DOMRA")), 5000);
    QCOMPARE(pc.texts.first(), QStringLiteral("FW FTPStart"));
    QVERIFY(pc.texts.contains(QStringLiteral("FW DL:10")));
    QVERIFY(pc.texts.indexOf(QStringLiteral("FW FTPSuccess")) < pc.texts.indexOf(QStringLiteral("FW Reset")));
}

void TestGatewaySim::ftpFirmwareUpdate_data()
{
    QTest::addColumn<bool>("goodChecksum");
    QTest::addColumn<QString>("result");
    // Both rows end with the DOMRA announcement, so the test waits for that and tells them apart
    // by the result text.
    QTest::newRow("valid") << true << "FW FTPSuccess";
    QTest::newRow("wrong checksum") << false << "FW Invalid";
}

void TestGatewaySim::ftpFirmwareUpdate()
{
    QFETCH(bool, goodChecksum);
    QFETCH(QString, result);
    MiniFtp ftp;
    QVERIFY(ftp.listen());
    QByteArray firmware(256512, '\0');
    // As 7 is odd, every run of 256 bytes contains each byte value once. Zero bytes and line-break
    // bytes are thus part of the transfer, which shows up any handling of the file as text.
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 7);
    ftp.files.insert("firmware88.bin", firmware);
    // The checksum file holds the 16 raw bytes, not hex text. Flipping one bit keeps that size, so
    // only the comparison with the image can reject it.
    QByteArray md5 = QCryptographicHash::hash(firmware, QCryptographicHash::Md5);
    if (!goodChecksum)
        md5[0] = char(md5[0] ^ 1);
    ftp.files.insert("checksum88.md5", md5);
    GatewaySim sim({QStringLiteral("--ftp-port"), QString::number(ftp.control.serverPort())});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    PcSide pc;
    QVERIFY(pc.bind(sim.udpPort()));
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1/control").arg(sim.hostWithPort()));
    call.body = "FWUPDATE=127.0.0.1";
    QVERIFY(Link::PerformHttp(call).ok());
    // This wait also keeps the event loop turning for MiniFtp; blocking here without events would
    // leave the simulator's FTP commands unanswered.
    QTRY_VERIFY_WITH_TIMEOUT(pc.texts.contains(QStringLiteral("DOMRA")), 10000);
    QVERIFY2(pc.texts.contains(result), qPrintable(pc.texts.join(QLatin1Char('|'))));
    QCOMPARE(pc.texts.first(), QStringLiteral("FW FTPStart"));
    QVERIFY(ftp.commands.contains(QStringLiteral("RETR firmware88.bin")));
    QVERIFY(ftp.commands.contains(QStringLiteral("RETR checksum88.md5")));
    const QJsonObject rec = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("type")] == QStringLiteral("ftp"); });
    QCOMPARE(rec[QStringLiteral("imageSize")].toInt(), 256512);
    QCOMPARE(rec[QStringLiteral("checksumSize")].toInt(), 16);
}

namespace {
HttpAnswer post(const GatewaySim &sim, const QString &path, const QByteArray &body)
{
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(QStringLiteral("http://%1%2").arg(sim.hostWithPort(), path));
    call.body = body;
    return Link::PerformHttp(call);
}
}

// The function test's and the register tool's answers as configured, register writes read
// back, and a GET of /control recorded with its parameters.
void TestGatewaySim::diagnosticsAnswers()
{
    GatewaySim sim({QStringLiteral("--spi"), QStringLiteral("testir=181 ok"), QStringLiteral("--register"), QStringLiteral("868,3=c4")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QCOMPARE(post(sim, QStringLiteral("/spi.htm"), "testir").body, QByteArray("181 ok"));
    QCOMPARE(post(sim, QStringLiteral("/spi.htm"), "test433").body, QByteArray("042 test")); // not configured
    QVERIFY(sim.command(QStringLiteral("spi test433 199")));
    QCOMPARE(post(sim, QStringLiteral("/spi.htm"), "test433").body, QByteArray("199"));
    // The value was configured as "c4" and comes back in upper case with the 0x prefix.
    QCOMPARE(get(sim, QStringLiteral("/spi.htm?spir=868,3")).body, QByteArray("reg 0xC4 (868,3)"));
    QCOMPARE(get(sim, QStringLiteral("/spi.htm?spir=433,0")).body, QByteArray("reg 0x2A (433,0)"));
    // The first two parts select the register, as in the read before; the last is the new value in
    // hex.
    QVERIFY(get(sim, QStringLiteral("/control?spi=433,0,5b")).ok());
    QCOMPARE(get(sim, QStringLiteral("/spi.htm?spir=433,0")).body, QByteArray("reg 0x5B (433,0)"));
    QVERIFY(sim.command(QStringLiteral("register 433,0 07")));
    QCOMPARE(get(sim, QStringLiteral("/spi.htm?spir=433,0")).body, QByteArray("reg 0x07 (433,0)"));
    // The request was made several steps earlier, so the match is by its exact query and not by
    // taking the latest record.
    const QJsonObject r = sim.waitForRecord([](const QJsonObject &o) { return o[QStringLiteral("query")] == QStringLiteral("spi=433,0,5b"); });
    QCOMPARE(r[QStringLiteral("method")].toString(), QStringLiteral("GET"));
    QCOMPARE(r[QStringLiteral("params")].toObject()[QStringLiteral("spi")].toString(), QStringLiteral("433,0,5b"));
}

// /params.json reports the configured clock values; "settime=" sets clock, weekday and flag.
void TestGatewaySim::clockSetByCommand()
{
    GatewaySim sim({QStringLiteral("--time"), QStringLiteral("--:--:--"), QStringLiteral("--weekday"), QStringLiteral("We"),
                    QStringLiteral("--dst"), QStringLiteral("1")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    // Fetches /params.json anew on each call, so every comparison sees the state after the last
    // command.
    auto value = [&sim](const char *key) {
        return Link::JsonKeyValue(QString::fromLatin1(post(sim, QStringLiteral("/params.json"), {}).body), QLatin1String(key));
    };
    QCOMPARE(value("time"), QStringLiteral("--:--:--"));
    QCOMPARE(value("weekday"), QStringLiteral("We"));
    QCOMPARE(value("is dst"), QStringLiteral("1"));
    // 3 February 2024 was a Saturday, so the "Su" expected below shows that the weekday comes from
    // wday=0 and is not worked out from the date.
    QVERIFY(post(sim, QStringLiteral("/control"), "settime=7:5:9&setdate=3.2.2024&dst=0&wday=0&SAVECONF").ok());
    // Single digits come back padded to two. The seconds are left out of the comparison so that a
    // clock that has moved on does not fail the test.
    QVERIFY2(value("time").startsWith(QStringLiteral("07:05:")), qPrintable(value("time")));
    QCOMPARE(value("weekday"), QStringLiteral("Su"));
    QCOMPARE(value("is dst"), QStringLiteral("0"));
    QVERIFY(sim.command(QStringLiteral("set time --:--:--")));
    QCOMPARE(value("time"), QStringLiteral("--:--:--"));
}

// Runs the program directly, without the GatewaySim helper, because these calls end by themselves.
// One QProcess serves all three; each run must have finished before the next start.
void TestGatewaySim::commandLine()
{
    QProcess p;
    ProcessGuard guard(p);
    p.start(GatewaySim::binary(), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    // Read before the next start, which discards the output of the previous run.
    const QByteArray help = p.readAllStandardOutput();
    for (const char *opt : {"--record", "--files-dir", "--fault", "--auth", "--control-port", "--lines", "--spi", "--register",
                            "--time", "--weekday", "--dst"})
        QVERIFY2(help.contains(opt), opt);
    p.start(GatewaySim::binary(), {QStringLiteral("--address"), QStringLiteral("192.0.2.1")});
    QVERIFY(p.waitForFinished(5000));
    // The exit codes differ on purpose: 1 for an address that is understood but refused, 2 for an
    // unknown option.
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("loopback"));
    p.start(GatewaySim::binary(), {QStringLiteral("--bogus")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
}

// The main function without a GUI still creates the application object that sockets, processes and
// timed waits need.
QTEST_GUILESS_MAIN(TestGatewaySim)
#include "test_gatewaysim.moc"
