/*
 * Holds the one shared set of window hooks and shows link messages, logging them when no presenter
 * exists.
 */
#include "link/LinkHooks.h"

#include "base/Messages.h"
#include "link/LinkLog.h"

LinkHooks &Link::linkHooks()
{
    static LinkHooks hooks;
    return hooks;
}

void Link::ShowLinkMessage(const QString &text)
{
    if (Messages::hasPresenter()) {
        Base::ShowTranslatedMessage(text);
        return;
    }
    LinkLog::append(text);
    Base::ShowTranslatedMessage(Link::MaskSecrets(text));
}
