#include "app/Translate.h"

// Identity until the language table is loaded.
QString Translate(const QString &german)
{
    return german;
}
