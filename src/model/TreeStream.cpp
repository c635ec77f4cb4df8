/*
 * Builds and checks the stream magic, emits caption chunks and converts node state bits to and
 * from their stored forms for the tree reader and writer templates.
 */
#include "model/TreeStream.h"

namespace TreeStream {

QByteArray magic(int streamVersion)
{
    // U+2045 "V" "T" <version> " " U+2046 as UTF-16LE.
    const char bytes[kMagicSize] = {0x45, 0x20, 0x56, 0x00, 0x54, 0x00,
                                    char(streamVersion & 0xFF), char((streamVersion >> 8) & 0xFF),
                                    0x20, 0x00, 0x46, 0x20};
    return QByteArray(bytes, kMagicSize);
}

int magicVersion(const char *data, qsizetype size)
{
    if (!data || size < kMagicSize)
        return -1;
    static const char head[6] = {0x45, 0x20, 0x56, 0x00, 0x54, 0x00};
    static const char tail[4] = {0x20, 0x00, 0x46, 0x20};
    for (int i = 0; i < 6; ++i)
        if (data[i] != head[i])
            return -1;
    for (int i = 0; i < 4; ++i)
        if (data[8 + i] != tail[i])
            return -1;
    // Little-endian; the quint8 casts keep bytes from 0x80 up from being sign-extended. The number
    // is returned unjudged, and readTree turns away versions outside 1 to 2.
    return int(quint8(data[6])) | (int(quint8(data[7])) << 8);
}

void writeCaptionChunk(ByteWriter &w, const QString &caption)
{
    if (caption.isEmpty())
        return;
    w.uint32(CaptionChunk);
    // Length in bytes without the 8-byte chunk header: "Zone" has 4 UTF-16 units and gives 8.
    w.uint32(quint32(caption.size() * 2));
    w.utf16le(caption);
}

quint16 persistentStates(quint32 states)
{
    return quint16((states | nsInitialized) & nsPersistentMask);
}

quint32 statesFromVersion1(quint8 b)
{
    // Bit 7 of the old byte meant "selected"; without it the node is visible.
    quint32 s = b & 0x7F;
    // 0x80 changes its meaning here: 0xA1 becomes 0x0121, while 0x21 becomes 0x00A1.
    s |= (b & 0x80) ? nsSelected : nsVisible;
    return s;
}

} // namespace TreeStream
