#pragma once
// Bounded zlib inflation for every reader of compressed outside bytes (HTTP answers, the
// configuration copy on the gateway, image members): never more than maxOut bytes out.
#include <QByteArray>

enum class InflateStatus { Ok, InitFailed, Damaged, TooLarge, Truncated };

struct InflateResult
{
    InflateStatus status = InflateStatus::InitFailed;
    qsizetype consumed = 0; // input bytes used up to the end of the stream
    bool ok() const { return status == InflateStatus::Ok; }
};

namespace Base {
// windowBits as for inflateInit2: -15 raw deflate, 15 + 16 gzip with header and CRC check.
// On failure *out holds what was inflated so far.
InflateResult InflateBounded(const char *data, qsizetype size, int windowBits, qint64 maxOut, QByteArray *out);
} // namespace Base
