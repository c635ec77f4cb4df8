// Fuzz target: HTTPPrint.idx, the list of the pages' dynamic variables.
#include "generate/Mpfs.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &name : Generate::ParseHttpPrintIdx(text))
        if (name.contains('+') || name.contains('\n'))
            __builtin_trap();
    return 0;
}
