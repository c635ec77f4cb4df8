#pragma once
// Bounded little-endian reading and writing of the values configuration files,
// zone files and tree streams are made of. The reader never reads or allocates
// past what the data holds: a length that runs past the end marks it failed.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstring>


class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const char *data, qsizetype size) : m_data(data), m_size(size < 0 ? 0 : size) {}
    // The array must outlive the reader (no copy is made).
    explicit ByteReader(const QByteArray &bytes) : ByteReader(bytes.constData(), bytes.size()) {}

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_failed ? 0 : m_size - m_pos; }
    bool atEnd() const { return remaining() == 0; }

    // Unreadable at this point; every later read gives zeros and moves nothing.
    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }
    // Whether a value was missing because the data ended early (read as zero).
    bool ranShort() const { return m_short; }

    // Values of the file formats. Missing bytes read as 0 / false (see ranShort()).
    qint32 int32() { return qint32(le(4)); }
    quint32 uint32() { return quint32(le(4)); }
    qint64 int64() { return qint64(le(8)); }
    quint16 uint16() { return quint16(le(2)); }
    quint8 byte8() { return quint8(le(1)); }
    // An 8-bit value in 4 bytes; the upper three are ignored.
    quint8 byte32() { return quint8(le(4) & 0xFF); }
    bool bool8() { return le(1) != 0; }

    // Strict forms for framing: false (and nothing consumed) when too few bytes remain.
    bool tryUInt32(quint32 &v)
    {
        if (!peekUInt32(v))
            return false;
        m_pos += 4;
        return true;
    }
    bool peekUInt32(quint32 &v) const
    {
        if (m_failed || m_size - m_pos < 4)
            return false;
        v = qFromLittleEndian<quint32>(m_data + m_pos);
        return true;
    }

    // A length-prefixed Windows-1252 text (length = bytes + 1, a 0 byte after the text);
    // the text ends at the first 0 byte. No bytes left at all: empty text. A length that
    // runs past the end: failed.
    QString text();

    // The next n bytes as their own reader (this one moves past them); fails when fewer
    // than n remain.
    ByteReader sub(qsizetype n);
    // Moves past n bytes; fails when fewer remain.
    bool skip(qsizetype n);
    // Raw view of the next n bytes (nullptr when fewer remain); does not move.
    const char *peek(qsizetype n) const;

private:
    quint64 le(int n)
    {
        if (m_failed)
            return 0;
        if (m_size - m_pos < n) {
            // A value the data ends in the middle of is missing as a whole.
            m_short = true;
            m_pos = m_size;
            return 0;
        }
        const char *p = m_data + m_pos;
        m_pos += n;
        switch (n) {
        case 1:
            return quint8(*p);
        case 2:
            return qFromLittleEndian<quint16>(p);
        case 4:
            return qFromLittleEndian<quint32>(p);
        default:
            return qFromLittleEndian<quint64>(p);
        }
    }

    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    bool m_failed = false;
    bool m_short = false;
};

class ByteWriter
{
public:
    // What was written so far (shares the buffer; no copy).
    QByteArray bytes() const
    {
        m_buf.resize(m_len);
        return m_buf;
    }
    qsizetype pos() const { return m_len; }
    // The bytes written so far, valid until the next write.
    const char *constData() const { return m_buf.constData(); }
    void reserve(qsizetype n)
    {
        if (n > m_buf.size()) {
            m_buf.resize(n);
            adviseLarge();
        }
    }
    // Drops the last n bytes.
    void chop(qsizetype n) { m_len = n < m_len ? m_len - n : 0; }

    void int32(qint32 v) { qToLittleEndian<quint32>(quint32(v), grow(4)); }
    void uint32(quint32 v) { qToLittleEndian<quint32>(v, grow(4)); }
    void int64(qint64 v) { qToLittleEndian<quint64>(quint64(v), grow(8)); }
    void uint16(quint16 v) { qToLittleEndian<quint16>(v, grow(2)); }
    void byte8(quint8 v) { *grow(1) = char(v); }
    void byte32(quint8 v) { qToLittleEndian<quint32>(v, grow(4)); }
    void bool8(bool v) { *grow(1) = v ? char(1) : char(0); }
    // Windows-1252 bytes, length + 1 in front, a 0 byte after them.
    void text(const QString &s);
    // The characters as UTF-16LE, without length or terminator.
    void utf16le(const QString &s);
    void raw(const QByteArray &b) { raw(b.constData(), b.size()); }
    void raw(const char *p, qsizetype n)
    {
        if (n > 0)
            std::memcpy(grow(n), p, size_t(n));
    }
    // Writes a 4-byte placeholder and returns its position.
    qsizetype reserveUInt32();
    void patchUInt32(qsizetype at, quint32 v);

private:
    // Room for n more bytes at the end; returns where they go.
    char *grow(qsizetype n)
    {
        if (m_len + n > m_buf.size())
            m_buf.resize(std::max<qsizetype>(m_len + n, 2 * m_buf.size() + 256));
        char *p = m_buf.data() + m_len;
        m_len += n;
        return p;
    }
    void adviseLarge();
    // The bytes are m_buf[0, m_len); the rest is room for more.
    mutable QByteArray m_buf;
    qsizetype m_len = 0;
};
