// Fuzz target: a Pronto hex text from the clipboard, and learned-code and Homematic frame
// texts from the gateway, as the learning window reads them.
#include "link/CodeLearning.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Link::ProntoImport imported = Link::ImportPronto(text);
    if (imported.status == Link::ProntoStatus::Ok) {
        // At most a once sequence and a repeat sequence of 384 words each, every value
        // upper-case hex followed by ",".
        const qsizetype values = imported.code.count(QLatin1Char(','));
        if (values == 0 || values > 2 * Link::MaxProntoWords || !imported.code.endsWith(QLatin1Char(',')))
            __builtin_trap();
        for (QChar c : imported.code)
            if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(',')))
                __builtin_trap();
        Link::CodeBars(imported.code);
    } else if (!imported.code.isEmpty() || Link::ProntoRejectionText(imported.status).isEmpty()) {
        __builtin_trap();
    }
    for (const Link::CodeBar &b : Link::CodeBars(text.left(4096)))
        if (b.x < 2 || b.x >= 391 || b.top < 2 || b.top > b.bottom || b.red > 255 || b.blue > 255)
            __builtin_trap();
    // Two frames: the text's halves.
    const QString first = text.left(text.size() / 2), second = text.mid(text.size() / 2);
    if (const auto frame = Link::ParseHomematicFrame(first); frame && frame->size() > Link::MaxHomematicFrameBytes)
        __builtin_trap();
    if (const auto masked = Link::MatchHomematicFrames(first, second); masked && masked->count(QLatin1Char(',')) >= Link::MaxHomematicFrameBytes)
        __builtin_trap();
    return 0;
}
