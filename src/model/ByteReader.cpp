#include "model/ByteReader.h"

#include "app/Cp1252.h"

#include <cstring>

bool ByteReader::peekUInt32(quint32 &v) const
{
    if (m_failed || m_size - m_pos < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(m_data + m_pos);
    v = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    return true;
}

bool ByteReader::tryUInt32(quint32 &v)
{
    if (!peekUInt32(v))
        return false;
    m_pos += 4;
    return true;
}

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
    const QByteArray b = Cp1252::fromUnicode(s);
    uint32(quint32(b.size() + 1));
    raw(b);
    m_out.push_back('\0');
}

qsizetype ByteWriter::reserveUInt32()
{
    const qsizetype at = pos();
    uint32(0);
    return at;
}

void ByteWriter::patchUInt32(qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        m_out[size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
}
