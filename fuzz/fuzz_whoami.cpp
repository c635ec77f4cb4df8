// Fuzz target: the WhoAmI reader, its log masking, the line splitter and the sender-code
// reader, with the JSON key scan of the gateway's answers.
#include "link/HttpExchange.h"
#include "link/WhoAmI.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const WhoAmIReply r = Link::ReadWhoAmI(text);
    if (r.lineCount > 0 && Link::SplitReplyLines(text).size() != r.lineCount)
        __builtin_trap();
    const QString masked = Link::MaskWhoAmI(text);
    if (masked.size() != text.size())
        __builtin_trap();
    if (const auto code = Link::ReadSenderCode(text)) {
        if (code->senderText.isEmpty())
            __builtin_trap();
    }
    Link::JsonKeyValue(text, QStringLiteral("firmware ver"));
    Link::JsonKeyValue(text, text.left(4));
    return 0;
}
