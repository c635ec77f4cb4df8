// Fuzz target: the simulated gateway's reading of an upload, the oracle of the transfer
// tests: the multipart body (its first line here is the content type) and the check of
// the MPFS2 image in it. The whole input is also checked as an image of its own.
#include "../tools/gateway-sim/SimImage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    sim::CheckImage(in);
    const qsizetype nl = in.indexOf('\n');
    if (nl < 0)
        return 0;
    const sim::UploadPart part = sim::ReadUploadPart(in.left(nl), in.mid(nl + 1));
    if (part.ok != part.reason.isEmpty())
        __builtin_trap();
    if (part.ok) {
        const sim::ImageCheck check = sim::CheckImage(part.image);
        if (check.accepted != check.reason.isEmpty())
            __builtin_trap();
    }
    return 0;
}
