#include "model/ByteReader.h"

#include "base/Cp1252.h"

#include <QSysInfo>

#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

QString ByteReader::text()
{
    if (m_failed)
        return {};
    if (m_pos == m_size) {
        m_short = true;
        return {};
    }
    quint32 n = 0;
    if (!tryUInt32(n)) {
        fail();
        return {};
    }
    // Compare against what remains before touching anything: a 4 GB length in a
    // small file must not allocate.
    if (quint64(n) > quint64(m_size - m_pos)) {
        fail();
        return {};
    }
    const char *p = m_data + m_pos;
    m_pos += qsizetype(n);
    const void *zero = n ? std::memchr(p, 0, n) : nullptr;
    const qsizetype len = zero ? static_cast<const char *>(zero) - p : qsizetype(n);
    return Cp1252::toUnicode(p, len);
}

ByteReader ByteReader::sub(qsizetype n)
{
    if (m_failed || n < 0 || n > m_size - m_pos) {
        fail();
        ByteReader r;
        r.fail();
        return r;
    }
    ByteReader r(m_data + m_pos, n);
    m_pos += n;
    return r;
}

bool ByteReader::skip(qsizetype n)
{
    if (m_failed || n < 0 || n > m_size - m_pos) {
        fail();
        return false;
    }
    m_pos += n;
    return true;
}

const char *ByteReader::peek(qsizetype n) const
{
    if (m_failed || n < 0 || n > m_size - m_pos)
        return nullptr;
    return m_data + m_pos;
}

void ByteWriter::text(const QString &s)
{
    // Straight into the buffer: length, one byte per character, the 0 byte.
    const qsizetype n = s.size();
    char *p = grow(4 + n + 1);
    qToLittleEndian<quint32>(quint32(n + 1), p);
    Cp1252::fromUnicode(s.constData(), n, p + 4);
    p[4 + n] = '\0';
}

void ByteWriter::utf16le(const QString &s)
{
    char *p = grow(s.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        if (!s.isEmpty())
            std::memcpy(p, s.constData(), size_t(s.size()) * 2);
    } else {
        for (QChar ch : s) {
            qToLittleEndian<quint16>(ch.unicode(), p);
            p += 2;
        }
    }
}

qsizetype ByteWriter::reserveUInt32()
{
    const qsizetype at = pos();
    uint32(0);
    return at;
}

void ByteWriter::patchUInt32(qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, m_buf.data() + at);
}

void ByteWriter::adviseLarge()
{
#ifdef Q_OS_LINUX
    // A buffer of many MiB is written once from start to end: huge pages spare the
    // kernel a fault for every 4 KiB of it.
    constexpr quintptr kHuge = 2 << 20;
    if (m_buf.size() < qsizetype(4 * kHuge))
        return;
    const quintptr begin = (reinterpret_cast<quintptr>(m_buf.data()) + kHuge - 1) & ~(kHuge - 1);
    const quintptr end = (reinterpret_cast<quintptr>(m_buf.data()) + quintptr(m_buf.size())) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
