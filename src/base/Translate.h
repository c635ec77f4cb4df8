#pragma once
// Every text that is shown passes through the language table.
#include <QString>

// Returns the current language's text for a German text (the German text itself when
// German is chosen or no translation exists).
QString Translate(const QString &german);

namespace Base {
// For the completeness test: with HARBIX_TRANSLATION_LOG naming a folder, every German
// text passed to Translate and every window text the window translation looks up is
// written there once per run of the program (one file per program; "T" or "W", a tab, the
// language in use, a tab, the text with line breaks as "\n"). Does nothing otherwise.
void RecordTranslatedText(const QString &german, bool windowText);
} // namespace Base
