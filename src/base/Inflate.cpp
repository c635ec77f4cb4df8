/*
 * Inflates a zlib stream through a fixed 64 KiB buffer and appends each piece to the output until
 * the stream ends, breaks off, proves damaged or would exceed the limit. The result starts as
 * InitFailed, which is what a refused windowBits returns.
 */
#include "base/Inflate.h"

#include <zlib.h>

InflateResult Base::InflateBounded(const char *data, qsizetype size, int windowBits, qint64 maxOut, QByteArray *out)
{
    InflateResult result;
    out->clear();
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK)
        return result;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zs.avail_in = uInt(size);
    char buf[65536];
    result.status = InflateStatus::Ok;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            result.status = InflateStatus::Damaged;
            break;
        }
        const qsizetype got = qsizetype(sizeof buf - zs.avail_out);
        // Checked before appending, so *out never grows past maxOut; the piece that would cross
        // the limit is dropped whole.
        if (out->size() + got > maxOut) {
            result.status = InflateStatus::TooLarge;
            break;
        }
        out->append(buf, got);
        if (rc == Z_STREAM_END)
            break;
        // All input used and room left over: the stream needs bytes that are not there.
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            result.status = InflateStatus::Truncated;
            break;
        }
    }
    // Bytes behind the end of the stream stay in avail_in and are not counted, so a caller can
    // find where the stream stopped.
    result.consumed = size - qsizetype(zs.avail_in);
    inflateEnd(&zs);
    return result;
}
