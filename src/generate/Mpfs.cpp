#include "generate/Mpfs.h"

#include "base/CheckedWrite.h"
#include "base/Clock.h"
#include "base/Cp1252.h"
#include "base/Inflate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

void putU16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void putU32(QByteArray &out, quint32 v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

quint32 getU16(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8);
}

quint32 getU32(const char *p)
{
    return getU16(p) | (getU16(p + 2) << 16);
}

// The order in which the gateway's original tool saw a folder: case-insensitive by name.
bool nameLess(const QFileInfo &a, const QFileInfo &b)
{
    const QString ua = a.fileName().toUpper();
    const QString ub = b.fileName().toUpper();
    if (ua != ub)
        return ua < ub;
    return a.fileName() < b.fileName();
}

void collect(const QString &dir, const QString &prefix, QStringList &out)
{
    QDir d(dir);
    QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(files.begin(), files.end(), nameLess);
    for (const QFileInfo &f : files)
        out.append(prefix + f.fileName());
    // Linked folders are not followed, so a link cannot pull in files from elsewhere or loop.
    QFileInfoList dirs = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
                                             | QDir::System | QDir::NoSymLinks,
                                         QDir::NoSort);
    std::sort(dirs.begin(), dirs.end(), nameLess);
    for (const QFileInfo &sub : dirs) {
        if (sub.fileName().startsWith(QLatin1Char('.')))
            continue;
        collect(sub.filePath(), prefix + sub.fileName() + QLatin1Char('/'), out);
    }
}

// Local wall-clock time counted as if it were UTC, rounded to the second (ties to even).
quint32 localUnixSeconds(const QDateTime &now)
{
    const QDateTime wall(now.date(), now.time(), Qt::UTC);
    const qint64 ms = wall.toMSecsSinceEpoch();
    qint64 q = ms / 1000;
    qint64 r = ms % 1000;
    if (r < 0) {
        r += 1000;
        --q;
    }
    if (r > 500 || (r == 500 && (q & 1)))
        ++q;
    return quint32(q);
}

bool isCompressible(const QString &name, qsizetype size, bool hasVariables)
{
    if (size <= 10 || hasVariables)
        return false;
    const QString ext = QFileInfo(name).suffix().toLower();
    return ext != QLatin1String("inc") && ext != QLatin1String("jpg");
}

// Deflate of one piece of a file. A large file is cut into pieces that are compressed on
// several threads, each primed with the 32 KiB before it (so matches reach back as in one
// stream) and ended with a sync flush; the pieces joined give one valid deflate stream.
constexpr qsizetype kPieceSize = 128 * 1024;
constexpr qsizetype kWindow = 32 * 1024;

struct GzipPiece
{
    QByteArray deflated;
    quint32 crc = 0;
    qsizetype length = 0;
    bool ok = false;
};

// One compressor per thread, reset between pieces (the same output as a fresh one), with
// one output buffer for the worst case: setting up zlib's tables and a buffer for every
// piece cost more in fresh memory than the pieces' matching.
class Deflater
{
public:
    Deflater() = default;
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_zs);
    }

    GzipPiece piece(const QByteArray &data, qsizetype from, qsizetype length, bool last)
    {
        GzipPiece piece;
        piece.length = length;
        if (!m_ready) {
            if (deflateInit2(&m_zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
                return piece;
            m_ready = true;
        } else if (deflateReset(&m_zs) != Z_OK) {
            return piece;
        }
        const auto *bytes = reinterpret_cast<const Bytef *>(data.constData());
        if (from > 0) {
            const qsizetype dict = std::min(from, kWindow);
            deflateSetDictionary(&m_zs, bytes + from - dict, uInt(dict));
        }
        // Room for the worst case plus the empty block of the sync flush.
        const qsizetype room = qsizetype(deflateBound(&m_zs, uLong(length))) + 16;
        if (m_out.size() < room)
            m_out.resize(room);
        m_zs.next_in = const_cast<Bytef *>(bytes + from);
        m_zs.avail_in = uInt(length);
        m_zs.next_out = reinterpret_cast<Bytef *>(m_out.data());
        m_zs.avail_out = uInt(room);
        const int rc = deflate(&m_zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        const bool done = last ? rc == Z_STREAM_END : (rc == Z_OK && m_zs.avail_in == 0 && m_zs.avail_out > 0);
        piece.deflated = QByteArray(m_out.constData(), qsizetype(m_zs.total_out));
        piece.crc = quint32(crc32(0L, bytes + from, uInt(length)));
        piece.ok = done;
        return piece;
    }

private:
    z_stream m_zs{};
    bool m_ready = false;
    QByteArray m_out;
};

GzipPiece deflatePiece(const QByteArray &data, qsizetype from, qsizetype length, bool last)
{
    Deflater d;
    return d.piece(data, from, length, last);
}

// The gzip member of the gateway: fixed header, the pieces' deflate data, CRC-32, length.
QByteArray gzipMember(const std::vector<GzipPiece> &pieces, qsizetype total)
{
    static const char header[10] = {'\x1F', '\x8B', '\x08', 0, 0, 0, 0, 0, 0, 0};
    qsizetype size = 18;
    for (const GzipPiece &p : pieces)
        size += p.deflated.size();
    QByteArray out;
    out.reserve(size);
    out.append(header, 10);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const GzipPiece &p : pieces) {
        out.append(p.deflated);
        crc = crc32_combine(crc, p.crc, z_off_t(p.length));
    }
    putU32(out, quint32(crc));
    putU32(out, quint32(total));
    return out;
}

} // namespace

quint16 Generate::MpfsNameHash(const QByteArray &name)
{
    if (name.isEmpty())
        return 0xFFFF;
    quint32 hash = 0;
    for (char c : name)
        hash = ((hash + quint8(c)) << 1) & 0xFFFF;
    return quint16(hash);
}

QByteArray Generate::MpfsGzip(const QByteArray &data)
{
    GzipPiece piece = deflatePiece(data, 0, data.size(), true);
    if (!piece.ok)
        return {};
    return gzipMember({piece}, data.size());
}

bool Generate::MpfsGunzip(const QByteArray &member, QByteArray *out, QString *error, qint64 maxSize)
{
    // 15 + 16: expect a gzip header and trailer and check the CRC.
    const InflateResult r = Base::InflateBounded(member.constData(), member.size(), 15 + 16, maxSize, out);
    switch (r.status) {
    case InflateStatus::Ok:
        return true;
    case InflateStatus::InitFailed:
        *error = QStringLiteral("zlib could not be initialised");
        break;
    case InflateStatus::Damaged:
        *error = QStringLiteral("invalid gzip data");
        break;
    case InflateStatus::TooLarge:
        *error = QStringLiteral("gzip data inflates to more than %1 bytes").arg(maxSize);
        break;
    case InflateStatus::Truncated:
        *error = QStringLiteral("gzip data is truncated");
        break;
    }
    return false;
}

QList<QByteArray> Generate::ParseHttpPrintIdx(const QByteArray &text)
{
    QList<QByteArray> names;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        QByteArray line = text.mid(pos, end - pos);
        line.replace("+", "");
        names.append(line);
        // A line ends at CR LF, a lone CR or a lone LF; the last line needs no end.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            pos = end + 2;
        else
            pos = end + 1;
    }
    return names;
}

bool Generate::ReadHttpPrintIdx(const QString &path, QList<QByteArray> *names, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    *names = Generate::ParseHttpPrintIdx(f.readAll());
    return true;
}

QByteArray Generate::MpfsVariableIndex(const QByteArray &data, const QList<QByteArray> &names)
{
    QByteArray index;
    const char *d = data.constData();
    const qsizetype size = data.size();
    qsizetype pos = data.indexOf('~');
    while (pos >= 0) {
        for (qsizetype v = 0; v < names.size(); ++v) {
            const QByteArray &name = names[v];
            const qsizetype need = name.size() + 2;
            if (size - pos < need)
                continue;
            if (d[pos + need - 1] == '~' && memcmp(d + pos + 1, name.constData(), size_t(name.size())) == 0) {
                putU32(index, quint32(pos));
                putU32(index, quint32(v));
            }
        }
        pos = data.indexOf('~', pos + 1);
    }
    return index;
}

QStringList Generate::MpfsCollectFiles(const QString &sourceFolder)
{
    QStringList files;
    collect(sourceFolder, QString(), files);
    return files;
}

MpfsBuildResult Generate::BuildMpfsImage(const QString &sourceFolder, const QList<QByteArray> &variables,
                               const Clock &clock, const QString &imagePath)
{
    MpfsBuildResult result;
    struct Rec
    {
        QByteArray name;
        quint32 namePos;
        quint32 dataPos;
        quint32 length;
        quint32 time;
        quint16 flags;
    };
    QList<Rec> recs;
    QByteArray names;
    QByteArray data;

    const QStringList files = Generate::MpfsCollectFiles(sourceFolder);
    const QDir src(sourceFolder);

    // Files are loaded and scanned in order; the compression then runs on a few threads in
    // pieces (largest first), so one large file (the configuration copy) does not keep the
    // other cores idle. The records are assembled in order afterwards.
    struct Prepared
    {
        QByteArray bytes;
        QByteArray varIndex;
        quint16 flags = 0;
        QString error;
        std::vector<GzipPiece> pieces;
        // The file stays open while bytes view its mapping.
        std::unique_ptr<QFile> file;
    };
    std::vector<Prepared> prepared(size_t(files.size()));
    struct Task
    {
        size_t file;
        size_t piece;
        qsizetype from;
        qsizetype length;
    };
    std::vector<Task> tasks;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &rel = files[i];
        Prepared &p = prepared[size_t(i)];
        p.file = std::make_unique<QFile>(src.filePath(rel));
        QFile &f = *p.file;
        if (!f.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
            return result;
        }
        // Mapped rather than read: the pages come from the cache as they are, without a
        // copy into fresh memory (an empty file cannot be mapped).
        const qint64 size = f.size();
        if (uchar *mapped = size > 0 ? f.map(0, size) : nullptr) {
            p.bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size));
        } else {
            f.unsetError(); // a refused mapping leaves its error behind
            p.bytes = f.readAll();
        }
        if (f.error() != QFileDevice::NoError) {
            result.error = QStringLiteral("Read error in \"%1\". %2")
                               .arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
            return result;
        }
        const QString ext = QFileInfo(rel).suffix().toLower();
        if (ext == QLatin1String("htm") || ext == QLatin1String("json"))
            p.varIndex = Generate::MpfsVariableIndex(p.bytes, variables);
        if (!p.varIndex.isEmpty())
            p.flags |= Mpfs::FlagHasIndex;
        if (isCompressible(rel, p.bytes.size(), !p.varIndex.isEmpty())) {
            p.flags |= Mpfs::FlagGzip;
            const qsizetype count = std::max<qsizetype>(1, (p.bytes.size() + kPieceSize - 1) / kPieceSize);
            p.pieces.resize(size_t(count));
            for (qsizetype k = 0; k < count; ++k) {
                const qsizetype from = k * kPieceSize;
                tasks.push_back({size_t(i), size_t(k), from, std::min(kPieceSize, p.bytes.size() - from)});
            }
        }
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task &a, const Task &b) { return a.length > b.length; });
    std::atomic<size_t> next{0};
    auto work = [&] {
        Deflater deflater;
        for (size_t k = next++; k < tasks.size(); k = next++) {
            const Task &t = tasks[k];
            Prepared &p = prepared[t.file];
            p.pieces[t.piece] = deflater.piece(p.bytes, t.from, t.length, t.piece + 1 == p.pieces.size());
        }
    };
    // The cores this process may use (idealThreadCount honours the affinity mask), at most
    // six: each compressor sets up its own zlib state in fresh memory, and beyond about six
    // the image is no sooner ready (loading and the pages come first) while every further
    // thread costs processor time (on the large configuration 15 threads took about 10 %
    // more than six for the same wall time).
    constexpr size_t kMaxCompressors = 6;
    const unsigned threads = std::min<unsigned>(unsigned(std::max(1, QThread::idealThreadCount())),
                                                unsigned(std::min(tasks.size(), kMaxCompressors)));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
    for (qsizetype i = 0; i < files.size(); ++i) {
        Prepared &p = prepared[size_t(i)];
        if (!(p.flags & Mpfs::FlagGzip))
            continue;
        for (const GzipPiece &piece : p.pieces)
            if (!piece.ok)
                p.error = QStringLiteral("Compression of \"%1\" failed").arg(files[i]);
        const qsizetype total = p.bytes.size();
        p.bytes = gzipMember(p.pieces, total);
        p.pieces.clear();
    }

    qsizetype dataSize = 0;
    for (const Prepared &p : prepared)
        dataSize += p.bytes.size() + p.varIndex.size();
    data.reserve(dataSize);
    for (qsizetype i = 0; i < files.size(); ++i) {
        Prepared &p = prepared[size_t(i)];
        if (!p.error.isEmpty()) {
            result.error = p.error;
            return result;
        }
        const QByteArray name = Cp1252::fromUnicode(files[i]);
        recs.append({name, quint32(names.size()), quint32(data.size()), quint32(p.bytes.size()),
                     localUnixSeconds(clock.now()), p.flags});
        names.append(name);
        names.append('\0');
        data.append(p.bytes);
        if (!p.varIndex.isEmpty()) {
            recs.append({QByteArray(), quint32(names.size()), quint32(data.size()),
                         quint32(p.varIndex.size()), localUnixSeconds(clock.now()), 0});
            names.append('\0');
            data.append(p.varIndex);
        }
        p = Prepared();
        ++result.fileCount;
        // Offsets are 32 bits; far beyond anything the gateway holds anyway.
        if (data.size() > 0x7FFFFFFF) {
            result.error = QStringLiteral("The image grows beyond 2 GiB");
            return result;
        }
    }
    if (recs.size() > 0xFFFF) {
        result.error = QStringLiteral("Too many files for one image (%1 records)").arg(recs.size());
        return result;
    }

    const quint32 n = quint32(recs.size());
    const quint32 h = 8 + 24 * n;
    const quint32 s = quint32(names.size());
    QByteArray image;
    image.reserve(qsizetype(h) + names.size() + data.size());
    image.append("MPFS", 4);
    image.append(char(2));
    image.append(char(1));
    putU16(image, n);
    for (const Rec &r : recs)
        putU16(image, Generate::MpfsNameHash(r.name));
    for (const Rec &r : recs) {
        putU32(image, h + r.namePos);
        putU32(image, h + s + r.dataPos);
        putU32(image, r.length);
        putU32(image, r.time);
        putU32(image, 0);
        putU16(image, r.flags);
    }
    image.append(names);
    image.append(data);

    if (!imagePath.isEmpty()) {
        // Created or truncated; a failed write removes the cut image (the caller reports the
        // error and sends nothing).
        QFile out(imagePath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.error = Base::WriteFailureMessage(imagePath, out.errorString());
            return result;
        }
        if (!Base::WriteOrRemove(out, image, &result.error))
            return result;
    }
    result.image = std::move(image);
    result.ok = true;
    return result;
}

bool Generate::ReadMpfsImage(const QByteArray &image, QList<MpfsEntry> *entries, QString *error)
{
    entries->clear();
    const qsizetype size = image.size();
    const char *p = image.constData();
    if (size < 8 || memcmp(p, "MPFS", 4) != 0) {
        *error = QStringLiteral("not an MPFS image");
        return false;
    }
    if (quint8(p[4]) != 2) {
        *error = QStringLiteral("unsupported MPFS version %1.%2").arg(quint8(p[4])).arg(quint8(p[5]));
        return false;
    }
    const quint32 n = getU16(p + 6);
    const qint64 tableEnd = 8 + 24 * qint64(n);
    if (tableEnd > size) {
        *error = QStringLiteral("image too short for %1 records").arg(n);
        return false;
    }
    entries->reserve(n);
    // Names and data of different records never share bytes, so together they fit in what
    // follows the table; this also bounds what is copied out of a crafted image.
    const qint64 room = size - tableEnd;
    qint64 used = 0;
    for (quint32 i = 0; i < n; ++i) {
        MpfsEntry e;
        e.hash = quint16(getU16(p + 8 + 2 * i));
        const char *t = p + 8 + 2 * qint64(n) + 22 * qint64(i);
        e.nameOffset = getU32(t);
        e.dataOffset = getU32(t + 4);
        e.length = getU32(t + 8);
        e.timestamp = getU32(t + 12);
        e.microseconds = getU32(t + 16);
        e.flags = quint16(getU16(t + 20));
        if (e.nameOffset < tableEnd || e.nameOffset >= size) {
            *error = QStringLiteral("record %1: name offset %2 outside the image").arg(i).arg(e.nameOffset);
            return false;
        }
        const qsizetype nameEnd = image.indexOf('\0', e.nameOffset);
        if (nameEnd < 0) {
            *error = QStringLiteral("record %1: name is not terminated").arg(i);
            return false;
        }
        if (qint64(e.dataOffset) + qint64(e.length) > size || e.dataOffset < tableEnd) {
            *error = QStringLiteral("record %1: data (%2 bytes at %3) outside the image")
                         .arg(i).arg(e.length).arg(e.dataOffset);
            return false;
        }
        used += (nameEnd - e.nameOffset) + 1 + qint64(e.length);
        if (used > room) {
            *error = QStringLiteral("record %1: names and data overlap").arg(i);
            return false;
        }
        e.name = image.mid(e.nameOffset, nameEnd - e.nameOffset);
        e.data = image.mid(e.dataOffset, e.length);
        entries->append(std::move(e));
    }
    return true;
}
