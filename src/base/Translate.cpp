#include "base/Translate.h"

#include "base/LanguageTable.h"

QString Translate(const QString &german)
{
    const auto table = currentLanguageTable();
    return table ? table->translate(german) : german;
}
