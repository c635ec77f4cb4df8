/*
 * Takes an uploaded MPFS image apart and decides whether it is acceptable. ReadUploadPart cuts the
 * image out of the multipart body, and CheckImage walks through its header, tables, names and
 * data, using NameHash for the stored hashes and Gunzip for compressed files. Gzip is the
 * counterpart that writes the one gzip form Gunzip accepts. The functions share no state and
 * report a refusal as a readable reason. The checks in CheckImage build on each other: the early
 * ones establish the bounds that the later reads rely on.
 */
#include "SimImage.h"

#include <zlib.h>

namespace sim {
namespace {
// Reads four bytes, lowest first, so 78 56 34 12 gives 0x12345678. The cast to quint8 keeps bytes
// from 0x80 up from being sign-extended where char is signed. There is no range check here; the
// caller has to make sure that p + 3 lies inside the array.
quint32 le32(const QByteArray &b, qsizetype p)
{
    return quint32(quint8(b[p])) | quint32(quint8(b[p + 1])) << 8 | quint32(quint8(b[p + 2])) << 16
        | quint32(quint8(b[p + 3])) << 24;
}
quint16 le16(const QByteArray &b, qsizetype p) { return quint16(quint8(b[p]) | quint8(b[p + 1]) << 8); }
}

// Adds each byte and doubles the sum, keeping 16 bits: "a" gives 97 * 2 = 194, "ab" gives (194 +
// 98) * 2 = 584. The doubling makes the hash of a non-empty name even, so it never collides with
// the 0xFFFF of an empty name.
quint16 NameHash(const QByteArray &name)
{
    if (name.isEmpty())
        return 0xFFFF;
    quint32 h = 0;
    for (char c : name)
        h = ((h + quint8(c)) * 2) & 0xFFFF;
    return quint16(h);
}

// Unpacks one gzip member into out, which is written only on success. On failure why holds the
// reason, so both pointers must be valid. The limit applies to the unpacked size in bytes.
bool Gunzip(const QByteArray &m, QByteArray *out, qint64 limit, QString *why)
{
    static const unsigned char head[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0};
    // Ten bytes of header and eight of trailer are the minimum; the subtraction of 18 and the
    // trailer reads below depend on it.
    if (m.size() < 18) {
        *why = QStringLiteral("gzip member too short");
        return false;
    }
    if (memcmp(m.constData(), head, 3) != 0) {
        *why = QStringLiteral("not a gzip member");
        return false;
    }
    // The full header is fixed, which excludes optional fields such as a file name. The deflate
    // data therefore starts at offset 10.
    if (memcmp(m.constData(), head, 10) != 0) {
        *why = QStringLiteral("gzip header is not 1F 8B 08 00 00 00 00 00 00 00");
        return false;
    }
    z_stream zs{};
    // Negative window bits select raw deflate, because the gzip header and trailer are handled
    // here and not by zlib.
    if (inflateInit2(&zs, -15) != Z_OK) {
        *why = QStringLiteral("zlib init failed");
        return false;
    }
    QByteArray result;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m.constData() + 10));
    zs.avail_in = uInt(m.size() - 18);
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        result.append(buf, qsizetype(sizeof buf - zs.avail_out));
        // The limit is tested after each block, so at most 64 KiB beyond it are held in memory
        // before a strongly expanding stream is refused. This early return has to release the zlib
        // state itself.
        if (result.size() > limit) {
            inflateEnd(&zs);
            *why = QStringLiteral("unpacked data too large");
            return false;
        }
        // Input used up with room left in the buffer means that zlib has nothing more to deliver
        // and the end mark is missing. With a full buffer there may still be output pending, so
        // the loop goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR; // truncated stream
            break;
        }
    }
    const uInt left = zs.avail_in;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        *why = QStringLiteral("deflate stream damaged");
        return false;
    }
    if (left != 0) {
        *why = QStringLiteral("data after the deflate stream");
        return false;
    }
    // The trailer holds the CRC-32 of the unpacked data and then its length, both lowest byte
    // first.
    const quint32 crc = le32(m, m.size() - 8);
    const quint32 isize = le32(m, m.size() - 4);
    const quint32 actual = quint32(crc32(0, reinterpret_cast<const Bytef *>(result.constData()), uInt(result.size())));
    if (crc != actual) {
        *why = QStringLiteral("CRC-32 mismatch");
        return false;
    }
    if (isize != quint32(result.size())) {
        *why = QStringLiteral("length field mismatch");
        return false;
    }
    *out = result;
    return true;
}

QByteArray Gzip(const QByteArray &data)
{
    // The length is given explicitly because the literal contains zero bytes, at which the
    // constructor would otherwise stop.
    QByteArray out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x00", 10);
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper limit for the packed size, so a single call with Z_FINISH has
    // enough room. The buffer is cut to the real size afterwards.
    QByteArray buf(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(buf.data());
    zs.avail_out = uInt(buf.size());
    deflate(&zs, Z_FINISH);
    buf.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    out += buf;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    const quint32 len = quint32(data.size());
    // Writes the lowest byte first, as le32 reads it: a length of 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.append(char((crc >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        out.append(char((len >> (8 * i)) & 0xFF));
    return out;
}

ImageCheck CheckImage(const QByteArray &img)
{
    ImageCheck r;
    // Drops the files collected so far, so a refused image never comes with a partial list.
    auto fail = [&r](const QString &why) {
        r.accepted = false;
        r.reason = why;
        r.files.clear();
        return r;
    };
    if (img.size() >= 2097152)
        return fail(QStringLiteral("image of %1 bytes exceeds the 2 MiB flash").arg(img.size()));
    if (img.size() < 8 || !img.startsWith("MPFS"))
        return fail(QStringLiteral("no MPFS signature"));
    if (quint8(img[4]) != 2 || quint8(img[5]) != 1)
        return fail(QStringLiteral("version %1.%2, expected 2.1").arg(quint8(img[4])).arg(quint8(img[5])));
    const quint32 n = le16(img, 6);
    // The table has 2 bytes of hash and 22 bytes of record for each entry, after a header of 8
    // bytes. With three entries it ends at 8 + 72 = 80. Once this fits into the image, the table
    // reads below stay in range.
    const qint64 h = 8 + 24 * qint64(n);
    if (h > img.size())
        return fail(QStringLiteral("record table runs past the end"));

    struct Rec { quint32 nameOff, dataOff, len, time, micro; quint16 flags; };
    QList<Rec> recs;
    for (quint32 i = 0; i < n; ++i) {
        // The hashes stand together in front of the records, so with three entries record 1 starts
        // at 8 + 6 + 22 = 36.
        const qsizetype p = 8 + 2 * qsizetype(n) + 22 * qsizetype(i);
        recs.append(Rec{le32(img, p), le32(img, p + 4), le32(img, p + 8), le32(img, p + 12), le32(img, p + 16),
                        le16(img, p + 20)});
    }
    // Names block: each record's name and a 0 byte, in order, right after the table.
    qint64 pos = h;
    QList<QByteArray> names;
    for (quint32 i = 0; i < n; ++i) {
        if (recs[i].nameOff != pos)
            return fail(QStringLiteral("record %1: name offset %2, expected %3").arg(i).arg(recs[i].nameOff).arg(pos));
        const qsizetype end = img.indexOf('\0', pos);
        if (end < 0)
            return fail(QStringLiteral("record %1: name not terminated").arg(i));
        names.append(img.mid(pos, end - pos));
        pos = end + 1;
    }
    const qint64 dataStart = pos;
    for (quint32 i = 0; i < n; ++i) {
        // The data blocks must follow the names without gaps or overlaps, in record order. The
        // position is kept in 64 bits, so a huge length cannot wrap round and pass the end check.
        if (recs[i].dataOff != pos)
            return fail(QStringLiteral("record %1: data offset %2, expected %3").arg(i).arg(recs[i].dataOff).arg(pos));
        if (pos + recs[i].len > img.size())
            return fail(QStringLiteral("record %1: data runs past the end").arg(i));
        pos += recs[i].len;
    }
    Q_UNUSED(dataStart);
    if (pos != img.size())
        return fail(QStringLiteral("%1 bytes after the last record").arg(img.size() - pos));
    for (quint32 i = 0; i < n; ++i) {
        const quint16 stored = le16(img, 8 + 2 * qsizetype(i));
        if (stored != NameHash(names[i]))
            return fail(QStringLiteral("record %1 (%2): name hash %3, expected %4")
                            .arg(i).arg(QString::fromLatin1(names[i])).arg(stored).arg(NameHash(names[i])));
        if (recs[i].micro != 0)
            return fail(QStringLiteral("record %1: microseconds not 0").arg(i));
    }
    // Unpacked bytes of the files so far. They share one budget of 64 MiB: after 60 MiB the next
    // compressed file may unpack to no more than 4 MiB.
    qint64 total = 0;
    for (quint32 i = 0; i < n; ++i) {
        const Rec &rec = recs[i];
        const QString name = QString::fromLatin1(names[i]);
        // The index record of a file is skipped together with that file, so an empty name met here
        // has no owner.
        if (names[i].isEmpty())
            return fail(QStringLiteral("record %1: index record without a file before it").arg(i));
        if (rec.flags & ~quint16(3))
            return fail(QStringLiteral("%1: unknown flags %2").arg(name).arg(rec.flags));
        ImageFile f;
        f.name = name;
        f.flags = rec.flags;
        f.storedLength = rec.len;
        f.timestamp = rec.time;
        const QByteArray data = img.mid(rec.dataOff, rec.len);
        if (rec.flags & 1) {
            QString why;
            if (!Gunzip(data, &f.content, 64LL * 1024 * 1024 - total, &why))
                return fail(name + QStringLiteral(": ") + why);
        } else {
            f.content = data;
        }
        total += f.content.size();
        if (rec.flags & 2) {
            if (rec.flags & 1)
                return fail(name + QStringLiteral(": compressed file with variables"));
            // The test for the last record comes first and keeps names[i + 1] inside the list.
            if (i + 1 >= n || !names[i + 1].isEmpty())
                return fail(name + QStringLiteral(": index record missing"));
            const Rec &idx = recs[i + 1];
            // An index entry takes 8 bytes, so a length of 24 means three variables. Only the
            // first four bytes, the offset into the content, are evaluated below.
            if (idx.flags != 0 || idx.len % 8 != 0)
                return fail(name + QStringLiteral(": bad index record"));
            const QByteArray entries = img.mid(idx.dataOff, idx.len);
            for (qsizetype e = 0; e < entries.size(); e += 8) {
                const quint32 off = le32(entries, e);
                if (off >= quint32(f.content.size()) || f.content[off] != '~')
                    return fail(name + QStringLiteral(": index entry %1 does not point at a \"~\"").arg(e / 8));
                f.variableOffsets.append(off);
            }
            f.variables = int(entries.size() / 8);
            ++i; // the index record belongs to this file
        }
        r.files.append(f);
    }
    r.accepted = true;
    return r;
}

// Fills the result step by step and sets a have flag after each stage, so a refused upload still
// shows how far it could be read. Only ok means that the whole body was accepted.
UploadPart ReadUploadPart(const QByteArray &contentType, const QByteArray &body)
{
    UploadPart u;
    const qsizetype b = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || b < 0) {
        u.reason = QStringLiteral("not multipart/form-data with a boundary");
        return u;
    }
    u.boundary = contentType.mid(b + 9);
    // The minimum of two characters keeps a single quotation mark from counting as both the
    // opening and the closing one.
    if (u.boundary.size() >= 2 && u.boundary.startsWith('"') && u.boundary.endsWith('"'))
        u.boundary = u.boundary.mid(1, u.boundary.size() - 2);
    u.haveBoundary = true;
    const QByteArray delim = "--" + u.boundary;
    if (!body.startsWith(delim + "\r\n")) {
        u.reason = QStringLiteral("body does not start with the boundary");
        return u;
    }
    const qsizetype headStart = delim.size() + 2;
    // The search starts at the line break of the boundary line, so a part without headers is found
    // as well. With the boundary "b" headStart is 5 and the match is at 3; the length of -2 is
    // then raised to 0.
    const qsizetype partHeadEnd = body.indexOf("\r\n\r\n", headStart - 2);
    u.partHeaders = partHeadEnd < 0 ? body.mid(headStart) : body.mid(headStart, qMax<qsizetype>(0, partHeadEnd - headStart));
    u.havePartHeaders = true;
    const QByteArray closing = "\r\n" + delim + "--\r\n";
    // The closing boundary must come after the part's head, not overlap it.
    if (partHeadEnd < 0 || !body.endsWith(closing) || body.size() - closing.size() < partHeadEnd + 4) {
        u.reason = QStringLiteral("multipart body not closed by the boundary");
        return u;
    }
    // The line break before the closing boundary belongs to the boundary and not to the image. In
    // a body of 100 bytes with a head end at 40 and a closing of 9 bytes, the image starts at 44
    // and has 47 bytes.
    u.image = body.mid(partHeadEnd + 4, body.size() - closing.size() - partHeadEnd - 4);
    u.haveImage = true;
    // The field name is checked last, so the image is available to the caller even when the name
    // is wrong.
    if (!u.partHeaders.contains("name=\"file\"")) {
        u.reason = QStringLiteral("no form field named file");
        return u;
    }
    u.ok = true;
    return u;
}

}
