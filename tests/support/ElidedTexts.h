#pragma once
// Texts of a window that do not fit the room the style gives them: labels, check boxes,
// radio buttons, push buttons, tabs and the entries of combo boxes, measured with each
// widget's own font metrics. Header only: the window tests include it, the logic tests
// (which link no widgets) never do. A control that shortens its text on purpose (a long
// path shown with "...") carries the property "hxElidesOnPurpose" and is left out.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

namespace ElidedTexts {

inline QString withoutMnemonic(QString text)
{
    // "&&" is a shown ampersand, a lone "&" marks the shortcut letter.
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

inline int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

inline QString where(const QWidget *w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return w->window()->objectName() + QLatin1Char('/') + name;
}

// One widget; appends "window/widget: text (needs n, has m)" for each text that is cut.
inline void checkWidget(QWidget *w, QStringList &cut)
{
    const auto report = [&](const QString &text, int needs, int has) {
        cut << QStringLiteral("%1: \"%2\" (needs %3, has %4)").arg(where(w), text).arg(needs).arg(has);
    };
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
            return;
        const QString shown = label->buddy() ? withoutMnemonic(text) : text;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const int indent = label->indent() > 0 ? label->indent() : 0;
        if (label->wordWrap()) {
            // A wrapped text must show every line: its height for the room it has fits.
            const int needs = label->heightForWidth(label->width());
            if (needs > label->height())
                report(shown, needs, label->height());
            return;
        }
        const int needs = widestLine(label->fontMetrics(), shown) + indent;
        if (needs > room.width())
            report(shown, needs, room.width());
        return;
    }
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QPushButton *>(w)) {
        auto *button = static_cast<QAbstractButton *>(w);
        const QString shown = withoutMnemonic(button->text());
        if (shown.isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        int iconRoom = 0;
        if (qobject_cast<QCheckBox *>(w))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(w))
            element = QStyle::SE_RadioButtonContents;
        else if (!button->icon().isNull())
            iconRoom = button->iconSize().width() + 4;
        const int has = button->style()->subElementRect(element, &opt, button).width() - iconRoom;
        const int needs = widestLine(button->fontMetrics(), shown);
        if (needs > has)
            report(shown, needs, has);
        return;
    }
    if (auto *bar = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect r = bar->tabRect(i);
            const QString shown = withoutMnemonic(bar->tabText(i));
            const int needs = bar->fontMetrics().horizontalAdvance(shown);
            // All tabs side by side without scroll buttons, each as wide as its text.
            if (r.right() >= bar->width() || r.width() < needs)
                report(shown, needs, r.right() >= bar->width() ? bar->width() - r.left() : r.width());
        }
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        opt.frame = combo->hasFrame();
        const int has = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width()
                        - (combo->iconSize().width() > 0 && !combo->itemIcon(0).isNull() ? combo->iconSize().width() + 4 : 0);
        // Every entry can be the chosen one, so each must fit the closed box.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            const int needs = combo->fontMetrics().horizontalAdvance(text);
            if (needs > has)
                report(text, needs, has);
        }
    }
}

// Every widget of the window that is shown now (hidden pages and controls are left out).
inline QStringList shownNow(QWidget *window)
{
    QStringList cut;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != window || !w->isVisibleTo(window) || w->property("hxElidesOnPurpose").toBool())
            continue;
        checkWidget(w, cut);
    }
    return cut;
}

inline void settle(QWidget *window)
{
    for (QLayout *l : window->findChildren<QLayout *>())
        l->activate();
    if (window->layout())
        window->layout()->activate();
    QCoreApplication::processEvents();
}

// The window as it is and every page of its page controls (nested ones too); the chosen
// pages are restored afterwards. Returns every cut text once.
inline QStringList inWindow(QWidget *window)
{
    QStringList cut;
    QSet<QString> seen;
    const auto collect = [&](const QStringList &found) {
        for (const QString &c : found)
            if (!seen.contains(c)) {
                seen.insert(c);
                cut << c;
            }
    };
    settle(window);
    collect(shownNow(window));
    std::function<void(QTabWidget *)> walk = [&](QTabWidget *tabs) {
        const int chosen = tabs->currentIndex();
        const QSignalBlocker block(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            settle(window);
            collect(shownNow(window));
            for (QTabWidget *inner : tabs->widget(i)->findChildren<QTabWidget *>())
                if (inner->parentWidget() && inner->isVisibleTo(window) && inner != tabs
                    && inner->parentWidget()->window() == window)
                    walk(inner);
        }
        tabs->setCurrentIndex(chosen);
    };
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        // Only the outermost page controls start a walk; inner ones are walked from them.
        bool outer = true;
        for (QWidget *p = tabs->parentWidget(); p && p != window; p = p->parentWidget())
            outer = outer && !qobject_cast<QTabWidget *>(p);
        if (outer && tabs->isVisibleTo(window))
            walk(tabs);
    }
    settle(window);
    return cut;
}

} // namespace ElidedTexts
