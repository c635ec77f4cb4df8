#include "link/LinkHooks.h"

#include "base/Messages.h"
#include "link/LinkLog.h"

LinkHooks &linkHooks()
{
    static LinkHooks hooks;
    return hooks;
}

void ShowLinkMessage(const QString &text)
{
    if (Messages::hasPresenter()) {
        ShowTranslatedMessage(text);
        return;
    }
    LinkLog::append(text);
    ShowTranslatedMessage(MaskSecrets(text));
}
