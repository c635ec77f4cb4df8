// Language::shortcutText in a file of its own: it is the only part of Language that needs
// Qt Gui (QKeySequence), and an executable that never shows a shortcut (harbix-cli) then
// does not load Qt Gui for it.
#include "base/Language.h"

#include <QHash>

QString Language::shortcutText(const QKeySequence &keys, bool germanNames)
{
    static const QHash<QString, QString> germanKeys = {
        {QStringLiteral("Del"), QStringLiteral("Entf")},
        {QStringLiteral("Ins"), QStringLiteral("Einfg")},
        {QStringLiteral("Home"), QStringLiteral("Pos1")},
        {QStringLiteral("End"), QStringLiteral("Ende")},
        {QStringLiteral("PgUp"), QStringLiteral("Bild auf")},
        {QStringLiteral("PgDown"), QStringLiteral("Bild ab")},
        {QStringLiteral("Backspace"), QStringLiteral("R\u00fccktaste")},
        {QStringLiteral("Return"), QStringLiteral("Eingabe")},
        {QStringLiteral("Enter"), QStringLiteral("Eingabe")},
        {QStringLiteral("Space"), QStringLiteral("Leer")},
        {QStringLiteral("Left"), QStringLiteral("Links")},
        {QStringLiteral("Right"), QStringLiteral("Rechts")},
        {QStringLiteral("Up"), QStringLiteral("Nach oben")},
        {QStringLiteral("Down"), QStringLiteral("Nach unten")},
    };
    QStringList chords;
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combo = keys[i];
        const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
        QString text;
        if (mods & Qt::ControlModifier)
            text += germanNames ? QStringLiteral("Strg+") : QStringLiteral("Ctrl+");
        if (mods & Qt::ShiftModifier)
            text += germanNames ? QStringLiteral("Umschalt+") : QStringLiteral("Shift+");
        if (mods & Qt::AltModifier)
            text += QStringLiteral("Alt+");
        QString key = QKeySequence(combo.key()).toString(QKeySequence::PortableText);
        if (germanNames)
            key = germanKeys.value(key, key);
        chords << text + key;
    }
    return chords.join(QStringLiteral(", "));
}
