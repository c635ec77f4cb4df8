/*
 * Edits the HTTP port held in CurrentAccess. An event filter on the field passes each key press to
 * acceptsKey() and swallows the refused ones; what gets into the field is stored at once through
 * textChanged, so OK only closes the dialog.
 */
#include "app/ui/TForm19.h"

#include "link/AccessData.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm19::TForm19(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Aktueller Port"));
    auto *info = new QLabel(QStringLiteral("Wenn der Zugriff auf die Wifi Bridge fehlschlägt, weil bereits ein Port "
                                           "vergeben wurde, kann dieser hier angegeben werden."),
                            this);
    info->setObjectName(QStringLiteral("LB_Info"));
    info->setWordWrap(true);
    // The 80 is set before textChanged is connected, so creating the dialog does not overwrite the
    // stored port.
    m_port = new QLineEdit(QStringLiteral("80"), this);
    m_port->setObjectName(QStringLiteral("ED_Port"));
    m_port->installEventFilter(this);
    auto *caption = new QLabel(QStringLiteral("HTTP Port:"), this);
    caption->setObjectName(QStringLiteral("LB_Port"));
    auto *form = new QFormLayout;
    form->addRow(caption, m_port);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BT_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addLayout(form);
    lay->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(360);
    connect(m_port, &QLineEdit::textChanged, this, [](const QString &t) { CurrentAccess::setPort(t); });
}

void TForm19::loadFromCurrent()
{
    // Keeps the loaded port from being written back to CurrentAccess as if it had been typed.
    const QSignalBlocker block(m_port);
    m_port->setText(CurrentAccess::get().port);
}

bool TForm19::acceptsKey(const QString &text, bool allSelected, int cursor, int key, Qt::KeyboardModifiers mods,
                         const QString &typed)
{
    if (key == Qt::Key_Backspace)
        return true;
    if (key == Qt::Key_V && (mods & Qt::ControlModifier))
        return true;
    // isDigit() also accepts the digits of other scripts, so the second test narrows it to 0 to 9.
    // Keys that produce no text fail on the size.
    if (typed.size() != 1 || !typed.at(0).isDigit() || typed.at(0).unicode() > '9')
        return false;
    // The digit will replace the whole text, so neither length nor value of the old text matters.
    if (allSelected)
        return true;
    if (text.size() >= 5)
        return false;
    // Tries the digit at the cursor, because the position decides the value: in "5000" a 7 at the
    // end gives 50007 and is taken, while at the front it gives 75000 and is refused. Likewise
    // "6553" takes a final 5 but not a 6.
    QString result = text;
    result.insert(qBound(0, cursor, int(text.size())), typed);
    return result.toLongLong() <= 65535;
}

bool TForm19::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_port && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Moving the cursor and leaving the field stay possible.
        const bool navigation = k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Home
                                || k->key() == Qt::Key_End || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
                                || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
                                || k->key() == Qt::Key_Escape;
        if (navigation)
            return false;
        const bool all = m_port->hasSelectedText() && m_port->selectedText() == m_port->text();
        // Returning true ends the event here, so the field never sees the key.
        if (!acceptsKey(m_port->text(), all, m_port->cursorPosition(), k->key(), k->modifiers(), k->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
