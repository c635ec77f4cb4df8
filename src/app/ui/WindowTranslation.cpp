#include "app/ui/WindowTranslation.h"

#include "base/Language.h"
#include "base/LanguageTable.h"
#include "base/Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QTranslator>
#include <QTreeView>

namespace {

using Lookup = std::function<QString(const LanguageTable &, const QString &, bool)>;

QString viaWindowText(const LanguageTable &t, const QString &s, bool fwd)
{
    return t.windowText(s, fwd).value_or(s);
}
QString viaMenuText(const LanguageTable &t, const QString &s, bool fwd)
{
    // Leading line breaks place a caption lower on its button; they stay.
    qsizetype lead = 0;
    while (lead < s.size() && (s[lead] == u'\n' || s[lead] == u'\r'))
        ++lead;
    const QString text = s.mid(lead);
    // Without a mnemonic the caption is looked up as it is.
    return s.left(lead) + (text.contains(QLatin1Char('&')) ? t.menuText(text, fwd) : t.controlText(text, fwd));
}
QString viaMemoText(const LanguageTable &t, const QString &s, bool fwd) { return t.memoText(s, fwd); }

// True during a forward pass that no pass back to German preceded (the start in another
// language): the windows were built while that language was in use.
bool g_builtInLanguage = false;
bool g_backPassBefore = false;

// The German text is remembered beside the translation, so that translating back returns
// exactly the text the window had (two German texts may share one translation).
QString translated(QObject *o, const char *slot, const QString &current, bool forward, const LanguageTable &table,
                   const Lookup &lookup)
{
    const QByteArray de = QByteArray("hxde_") + slot;
    const QByteArray tr = QByteArray("hxtr_") + slot;
    if (forward) {
        // Also remembered when the text stays: translating back must not turn it into
        // another German text that shares its translation.
        const QString out = lookup(table, current, true);
        // A window built while this language was in use (the start in that language) has
        // texts already translated through Translate: their German text is the one they
        // go back to. After a pass back every text is German, and a German text without
        // an entry may equal another text's translation ("Timer").
        QString german = current;
        if (out == current && g_builtInLanguage) {
            const QString back = lookup(table, current, false);
            if (!back.isEmpty())
                german = back;
        }
        o->setProperty(de.constData(), german);
        o->setProperty(tr.constData(), out);
        Base::RecordTranslatedText(german, true);
        return out;
    }
    const QVariant wasDe = o->property(de.constData());
    const QVariant wasTr = o->property(tr.constData());
    o->setProperty(de.constData(), QVariant());
    o->setProperty(tr.constData(), QVariant());
    if (wasDe.isValid() && wasTr.toString() == current)
        return wasDe.toString();
    return lookup(table, current, false);
}

bool excluded(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->property("hxNoTranslate").toBool())
            return true;
    return false;
}

void translateAction(QAction *a, bool forward, const LanguageTable &table)
{
    if (a->isSeparator() || a->text().isEmpty() || a->property("hxNoTranslateText").toBool())
        return;
    // A tool tip the action made itself from its text ("&Speichern unter..." gives
    // "Speichern unter") follows the text; only one of its own is translated.
    QString derived = a->text();
    derived.remove(QLatin1String("...")).remove(QChar(0x2026)).remove(QLatin1Char('&'));
    const bool ownTip = !a->toolTip().isEmpty() && a->toolTip() != a->text() && a->toolTip() != derived.trimmed();
    const QString t = translated(a, "text", a->text(), forward, table, viaMenuText);
    if (t != a->text())
        a->setText(t);
    if (ownTip) {
        const QString tip = translated(a, "tip", a->toolTip(), forward, table, viaWindowText);
        if (tip != a->toolTip())
            a->setToolTip(tip);
    }
}

void translateWidget(QWidget *w, bool forward, const LanguageTable &table, QSet<QAction *> &actions)
{
    if (w->isWindow() && !w->windowTitle().isEmpty())
        w->setWindowTitle(translated(w, "title", w->windowTitle(), forward, table, viaWindowText));

    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (!combo->isEditable()) {
            const int chosen = combo->currentIndex();
            const QSignalBlocker block(combo);
            for (int i = 0; i < combo->count(); ++i) {
                const QByteArray slot = "item" + QByteArray::number(i);
                combo->setItemText(i, translated(combo, slot.constData(), combo->itemText(i), forward, table, viaWindowText));
            }
            combo->setCurrentIndex(chosen);
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        const QString t = memo->toPlainText();
        if (!t.isEmpty() && memo->isReadOnly())
            memo->setPlainText(translated(memo, "memo", t, forward, table, viaMemoText));
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (!button->text().isEmpty())
            button->setText(translated(button, "text", button->text(), forward, table, viaMenuText));
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        if (!label->text().isEmpty() && label->textFormat() != Qt::RichText)
            label->setText(translated(label, "text", label->text(), forward, table, viaMenuText));
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        if (!group->title().isEmpty())
            group->setTitle(translated(group, "title", group->title(), forward, table, viaMenuText));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QByteArray slot = "tab" + QByteArray::number(i);
            tabs->setTabText(i, translated(tabs, slot.constData(), tabs->tabText(i), forward, table, viaMenuText));
        }
    }
    if (!w->toolTip().isEmpty())
        w->setToolTip(translated(w, "tip", w->toolTip(), forward, table, viaWindowText));
    for (QAction *a : w->actions())
        actions.insert(a);
    if (auto *menu = qobject_cast<QMenu *>(w))
        actions.insert(menu->menuAction());
}

QMap<int, std::function<void()>> &afterHooks()
{
    static QMap<int, std::function<void()>> hooks;
    return hooks;
}

class ShortcutKeyNames : public QTranslator
{
public:
    bool german = true;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QShortcut") != 0)
            return QString();
        // Key names are English in every other language, also over Qt's Dutch.
        if (!german)
            return QString::fromLatin1(source);
        static const QHash<QByteArray, QString> names{
            {"Ctrl", QStringLiteral("Strg")},       {"Shift", QStringLiteral("Umschalt")},
            {"Del", QStringLiteral("Entf")},        {"Delete", QStringLiteral("Entf")},
            {"Ins", QStringLiteral("Einfg")},       {"Insert", QStringLiteral("Einfg")},
            {"Home", QStringLiteral("Pos1")},       {"End", QStringLiteral("Ende")},
            {"PgUp", QStringLiteral("Bild auf")},   {"PgDown", QStringLiteral("Bild ab")},
            {"Backspace", QStringLiteral("Rücktaste")}, {"Return", QStringLiteral("Eingabe")},
            {"Enter", QStringLiteral("Eingabe")},   {"Space", QStringLiteral("Leertaste")},
            {"Left", QStringLiteral("Links")},      {"Right", QStringLiteral("Rechts")},
            {"Up", QStringLiteral("Oben")},         {"Down", QStringLiteral("Unten")},
        };
        return names.value(QByteArray(source));
    }
};

ShortcutKeyNames *&shortcutKeyNames()
{
    static ShortcutKeyNames *names = nullptr;
    return names;
}

} // namespace

void TranslateWindow(QWidget *window, bool forward)
{
    const auto table = Language::instance().table();
    if (!window || !table || table->isEmpty() || excluded(window))
        return;
    QSet<QAction *> actions;
    translateWidget(window, forward, *table, actions);
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // Windows owned by this one are translated as windows of their own, once.
        if (child->window() != window) {
            // Menus are popups of their own but belong to the window that holds them.
            if (auto *menu = qobject_cast<QMenu *>(child); menu && !excluded(menu)) {
                for (QAction *a : menu->actions())
                    actions.insert(a);
                actions.insert(menu->menuAction());
            }
            continue;
        }
        if (!excluded(child))
            translateWidget(child, forward, *table, actions);
    }
    for (QAction *a : std::as_const(actions))
        translateAction(a, forward, *table);
}

void TranslateAllWindows(bool forward)
{
    const auto table = Language::instance().table();
    g_builtInLanguage = forward && !g_backPassBefore;
    g_backPassBefore = !forward;
    if (table && !table->isEmpty()) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Menus are translated through the windows that hold their actions; Qt's own
            // dialogs by Qt's translation (UpdateQtTranslations).
            if ((qobject_cast<QMenu *>(w) && w->parentWidget()) || w->inherits("QFileDialog") || w->inherits("QColorDialog")
                || w->inherits("QPrintDialog") || w->inherits("QPageSetupDialog") || w->inherits("QFontDialog"))
                continue;
            TranslateWindow(w, forward);
        }
    }
    g_builtInLanguage = false;
    // A pass back to German is followed by the pass forward into the next language; the
    // windows rebuild their lists once, after that, with the new table (rebuilt with the
    // old one they would reach the next pass in the old language).
    if (!forward)
        return;
    const auto hooks = afterHooks();
    for (const auto &fn : hooks)
        fn();
}

int addAfterTranslation(std::function<void()> fn)
{
    static int next = 1;
    afterHooks().insert(next, std::move(fn));
    return next++;
}

void removeAfterTranslation(int id) { afterHooks().remove(id); }

void UpdateShortcutKeyNames(bool german)
{
    ShortcutKeyNames *&names = shortcutKeyNames();
    if (!names) {
        names = new ShortcutKeyNames;
        QCoreApplication::installTranslator(names);
    }
    names->german = german;
    // Reinstalling tells every widget that the texts changed.
    QCoreApplication::removeTranslator(names);
    QCoreApplication::installTranslator(names);
}

QString QtTranslationName(const QString &language)
{
    if (language.compare(Language::german(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("qtbase_de");
    if (language.compare(QLatin1String("Nederlands"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("qtbase_nl");
    return {};
}

void UpdateQtTranslations(const QString &language)
{
    static QTranslator *qt = nullptr;
    static QString loaded;
    const QString name = QtTranslationName(language);
    if (qt && name == loaded)
        return;
    if (qt) {
        QCoreApplication::removeTranslator(qt);
        delete qt;
        qt = nullptr;
    }
    loaded = name;
    if (name.isEmpty())
        return;
    auto *next = new QTranslator;
    // Qt's folder, else a copy beside the program (a system without Qt's translations).
    if (next->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || next->load(name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))) {
        qt = next;
        QCoreApplication::installTranslator(qt);
    } else {
        delete next;
    }
    // The key names are asked first.
    if (ShortcutKeyNames *names = shortcutKeyNames()) {
        QCoreApplication::removeTranslator(names);
        QCoreApplication::installTranslator(names);
    }
}

QString UiFontFamily()
{
    static const QString family = [] {
        const QStringList have = QFontDatabase::families();
        for (const char *name : {"Microsoft Sans Serif", "DejaVu Sans", "Liberation Sans", "Noto Sans"})
            if (have.contains(QLatin1String(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        return QApplication::font().family();
    }();
    return family;
}

void ApplyFonts()
{
    const QString family = UiFontFamily();
    const bool segoe = QFontDatabase::families().contains(QStringLiteral("Segoe UI"), Qt::CaseInsensitive);
    // The family is set once for the application: every widget without a font of its own
    // inherits it (a setFont on each widget re-resolves its whole subtree every time).
    QFont base = QApplication::font();
    if (base.family() != family) {
        base.setFamily(family);
        QApplication::setFont(base);
    }
    const auto fixed = [](const QFont &f) {
        return f.fixedPitch() || f.family().contains(QLatin1String("Courier"), Qt::CaseInsensitive) || QFontInfo(f).fixedPitch();
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Only widgets that chose a family of their own still need it.
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *w : std::as_const(widgets)) {
            const QFont f = w->font();
            if ((f.resolveMask() & QFont::FamilyResolved) && f.family() != family && !fixed(f)) {
                QFont g = f;
                g.setFamily(family);
                w->setFont(g);
            }
        }
        for (QTreeView *tree : top->findChildren<QTreeView *>()) {
            if (segoe) {
                QFont header(QStringLiteral("Segoe UI"), 10);
                tree->header()->setFont(header);
                tree->setFont(QFont(QStringLiteral("Segoe UI"), 9));
            } else if (tree->header()->font().family() != family) {
                QFont header = tree->header()->font();
                header.setFamily(family);
                tree->header()->setFont(header);
            }
        }
    }
}
