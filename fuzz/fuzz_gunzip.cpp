// Fuzz target: inflating one gzip member (image members, downloaded copies). Any input
// ends with the data or a message, never more than the limit; what was inflated packs and
// unpacks to the same bytes again.
#include "generate/Mpfs.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray member = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    constexpr qint64 limit = 1 << 20;
    QByteArray out;
    QString error;
    if (!Generate::MpfsGunzip(member, &out, &error, limit)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (out.size() > limit)
        __builtin_trap();
    QByteArray again;
    if (!Generate::MpfsGunzip(Generate::MpfsGzip(out), &again, &error, limit) || again != out)
        __builtin_trap();
    return 0;
}
