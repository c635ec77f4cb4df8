// Fuzz target: the plain HTTP reader of the gateway requests: when the bytes received
// count as a whole answer, and their judgement (head, sized or chunked body, gzip
// encoding, status) when the connection ends. The first byte chooses the circumstances.
#include "link/HttpExchange.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool wholeRequestSent = data[0] & 1;
    const bool headRequest = data[0] & 2;
    const qint64 limit = (data[0] & 4) ? 64 : 1024 * 1024;
    const QByteArray in(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Link::HttpAnswerComplete(in, headRequest);
    const HttpAnswer a = Link::JudgeHttpAnswer(in, limit, wholeRequestSent);
    if (a.body.size() > limit)
        __builtin_trap();
    if (a.kind == HttpAnswer::Ok && (a.status < 200 || a.status >= 300))
        __builtin_trap();
    if (a.kind != HttpAnswer::Ok && a.error.isEmpty())
        __builtin_trap();
    return 0;
}
