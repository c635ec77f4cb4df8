#pragma once
// Translating every window as a whole, the key names in shortcut texts, and the fonts
// set for every window.
#include <QString>
#include <functional>

class QWidget;

// Translates the texts of every window and control: forward German -> current language,
// back (forward false) from the current language to German, with the table in use. A
// widget (and its children) with the property "hxNoTranslate" set is left alone. Texts
// changed by the program since the last forward translation are looked up again.
void TranslateAllWindows(bool forward);
// Translates one window tree (TranslateAllWindows does this for each top-level window).
void TranslateWindow(QWidget *window, bool forward);

// Run after every forward TranslateAllWindows (the main window repaints, rebuilds lists, ...).
// Returns an id for removeAfterTranslation.
int addAfterTranslation(std::function<void()> fn);
void removeAfterTranslation(int id);

// German key names ("Strg+", "Entf") in shortcut texts while German is in use, the
// English ones otherwise. Installs itself on the application once.
void UpdateShortcutKeyNames(bool german);

// Qt's own texts (standard dialogs, dialog buttons) in the language in use: Qt's German
// or Dutch translation, Qt's English for every other language. Keeps the key names of
// UpdateShortcutKeyNames in front.
void UpdateQtTranslations(const QString &language);
// The Qt translation file for a language ("qtbase_de"), empty when Qt's English is used.
QString QtTranslationName(const QString &language);

// Every control's font becomes the program's sans-serif face (fixed-pitch fonts stay);
// the trees get their header and row fonts. Runs once at start, after the translation.
void ApplyFonts();
// The face ApplyFonts chose from the fonts this system has.
QString UiFontFamily();
