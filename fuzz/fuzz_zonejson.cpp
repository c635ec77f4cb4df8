// Fuzz target: the zone descriptions mk3.json/mk4.json turned into zone blocks. Any input
// ends with blocks or the refusal (nothing written, the zone counter unchanged); texts of
// the file never add markup of their own.
#include "generate/WebPages.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    int counter = 5;
    QByteArray out("stale");
    if (!Generate::JsonZoneBlocks(json, counter, &out)) {
        if (!out.isEmpty() || counter != 5)
            __builtin_trap();
        return 0;
    }
    if (counter < 5)
        __builtin_trap();
    // Texts of the file are escaped: only the generator itself opens a zone head, one per
    // counted "main" zone.
    if (out.count("<div class=\"zoneHead\" id=\"") != counter - 5)
        __builtin_trap();
    return 0;
}
