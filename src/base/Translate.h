#pragma once
// Every text that is shown passes through the language table.
#include <QString>

// Returns the current language's text for a German text (the German text itself when
// German is chosen or no translation exists).
QString Translate(const QString &german);
