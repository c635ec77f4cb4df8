// Fuzz target: what a gateway or the cloud service answers to the transfer and the
// download. The first byte picks the reader: the gateway's gzip copy of the configuration,
// or the cloud's firmware answer ("version,MAC" or "access denied"). Any input ends with a
// result or a message, never with more than the limit; an inflated copy survives a gzip
// round trip unchanged.
#include "link/ConfigDownload.h"
#include "transfer/CloudTransfer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <zlib.h>

namespace {
QByteArray gzip(const QByteArray &data)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        __builtin_trap();
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        __builtin_trap();
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

void copy(const QByteArray &input)
{
    constexpr qint64 limit = 1 << 20;
    QByteArray out;
    QString error;
    if (!Link::GunzipConfigurationCopy(input, &out, &error, limit)) {
        if (error.isEmpty() || !out.isEmpty())
            __builtin_trap();
        return;
    }
    if (out.size() > limit)
        __builtin_trap();
    QByteArray again;
    if (!Link::GunzipConfigurationCopy(gzip(out), &again, &error, limit) || again != out)
        __builtin_trap();
}

void firmwareAnswer(const QByteArray &input)
{
    const QString text = QString::fromUtf8(input);
    CloudFirmwareAnswer a;
    Transfer::ParseCloudFirmwareAnswer(text, &a);
    if (a.accessDenied != (text == QLatin1String("access denied")))
        __builtin_trap();
    if (!text.contains(QLatin1Char(',')) && !a.mac.isEmpty())
        __builtin_trap();
    if (a.mac.size() > text.size())
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        firmwareAnswer(rest);
    else
        copy(rest);
    return 0;
}
