#include "link/LinkHooks.h"

#include "link/LinkLog.h"

#include <cstdio>

LinkHooks &linkHooks()
{
    static LinkHooks hooks;
    return hooks;
}

void ShowLinkMessage(const QString &text)
{
    if (linkHooks().message) {
        linkHooks().message(text);
        return;
    }
    LinkLog::append(text);
    const QByteArray b = MaskSecrets(text).toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
}
