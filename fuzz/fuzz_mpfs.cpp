// Fuzz target: the MPFS2 image reader (harbix-cli mpfs-list, the simulator's upload check).
// Any input ends with a list of records or a message; every record lies inside the image,
// and the gzip members inflate within the limit or are reported.
#include "generate/Mpfs.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<MpfsEntry> entries;
    QString error;
    if (!Generate::ReadMpfsImage(image, &entries, &error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    qint64 total = 0;
    for (const MpfsEntry &e : entries) {
        if (qint64(e.dataOffset) + e.length > image.size() || e.data.size() != qsizetype(e.length))
            __builtin_trap();
        if (e.data != image.mid(e.dataOffset, e.length))
            __builtin_trap();
        total += e.data.size() + e.name.size();
        if (e.flags & Mpfs::FlagGzip) {
            QByteArray out;
            QString err;
            if (!Generate::MpfsGunzip(e.data, &out, &err, 1 << 20) && err.isEmpty())
                __builtin_trap();
            if (out.size() > (1 << 20))
                __builtin_trap();
        }
        Generate::MpfsNameHash(e.name);
    }
    // What the reader hands out never exceeds the image itself.
    if (total > image.size())
        __builtin_trap();
    return 0;
}
