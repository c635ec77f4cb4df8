/*
 * Edits one network command of a LAN actuator in a modal window and hands it back as KeyFields.
 * edit() runs load(), exec() and fields() in that order, so the caller's record changes once the
 * window has closed. The chosen kind sits in m_method; load() and setMethod() set it first and
 * then let methodChanged() adapt the caption, the enabled state and the visibility of the other
 * controls. Typed keys reach the address and data fields through eventFilter(), which may swallow
 * or replace them, while pasted data is cut afterwards by limitData(). The test button sends the
 * shown values through the manager and leaves the window open.
 */
#include "actuators/ui/TForm22.h"

#include "actuators/LanCommand.h"
#include "actuators/ui/TForm9.h"
#include "base/Translate.h"
#include "model/ActuatorData.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Keys that move the cursor or leave the field; the filters let them pass.
bool isNavigationKey(const QKeyEvent *k)
{
    switch (k->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home:
    case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Tab: case Qt::Key_Backtab:
    case Qt::Key_Escape: case Qt::Key_Delete: case Qt::Key_Insert:
        return true;
    default:
        // A key without text, such as Shift alone, counts as navigation too. The filters rely on
        // this: past this check they read text().at(0), which needs at least one character.
        return k->text().isEmpty();
    }
}

QChar typedChar(const QKeyEvent *k)
{
    // Backspace is recognised by its key code and turned into 0x08, so the filters get the same
    // character whatever text the event carries. For other keys the text must not be empty.
    return k->key() == Qt::Key_Backspace ? QChar(0x08) : k->text().at(0);
}

} // namespace

TForm22::TForm22(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(QStringLiteral("LAN Kommandos"));

    auto *methods = new QButtonGroup(this);
    auto *methodRow = new QHBoxLayout;
    const char *names[] = {"GET", "POST", "PUT", "UDP", "TCP", "WOL"};
    // The loop index is the button id, the position in m_methods and the LanMethod value passed to
    // setMethod(), so the order of the names must follow the LanMethod numbers.
    for (int i = 0; i < 6; ++i) {
        auto *rb = new QRadioButton(QString::fromLatin1(names[i]), this);
        rb->setObjectName(QStringLiteral("RB_") + QString::fromLatin1(names[i]));
        rb->setProperty("hxNoTranslate", true); // the kinds' own names
        methods->addButton(rb, i);
        methodRow->addWidget(rb);
        m_methods.push_back(rb);
    }
    methodRow->addStretch(1);
    m_methods[0]->setChecked(true);
    // idClicked comes from user clicks and not from setChecked(), so load() and setMethod() can
    // check a button without running setMethod() again.
    connect(methods, &QButtonGroup::idClicked, this, [this](int id) { setMethod(id); });

    m_urlLabel = new QLabel(QStringLiteral("IP oder URL:"), this);
    m_urlLabel->setObjectName(QStringLiteral("LB_URL"));
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("ED_URL"));
    m_url->setMaxLength(Actuators::LanAddressMaxLength(LanMethod::HttpGet));
    m_url->installEventFilter(this);
    m_urlLabel->setBuddy(m_url);

    m_noEncode = new QCheckBox(QStringLiteral("Keine URL Codierung"), this);
    m_noEncode->setObjectName(QStringLiteral("cb_noEncode"));

    m_dataLabel = new QLabel(QStringLiteral("Daten:"), this);
    m_dataLabel->setObjectName(QStringLiteral("LB_Daten"));
    m_data = new QPlainTextEdit(this);
    m_data->setObjectName(QStringLiteral("me_daten"));
    m_data->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab moves on to the next control instead of putting a tab character into the data.
    m_data->setTabChangesFocus(true);
    m_data->installEventFilter(this);
    m_data->setMinimumHeight(120);
    connect(m_data, &QPlainTextEdit::textChanged, this, [this] { limitData(); });
    m_dataLabel->setBuddy(m_data);
    m_hexNote = new QLabel(QStringLiteral("(Daten im Hex-Format eingeben.)"), this);
    m_hexNote->setObjectName(QStringLiteral("LB_HexNote"));

    m_test = new QPushButton(QStringLiteral("Test"), this);
    m_test->setObjectName(QStringLiteral("BT_Test"));
    connect(m_test, &QPushButton::clicked, this, &TForm22::BT_TestClick);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BT_OK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_grid = new QGridLayout;
    auto *grid = m_grid;
    grid->addWidget(m_urlLabel, 0, 0);
    grid->addWidget(m_url, 0, 1);
    grid->addWidget(m_noEncode, 1, 1);
    grid->addWidget(m_dataLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(m_data, 2, 1);
    grid->addWidget(m_hexNote, 3, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_test);
    buttons->addWidget(m_ok);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(methodRow);
    lay->addLayout(grid, 1);
    lay->addLayout(buttons);
    setMinimumWidth(480);
    methodChanged();
}

void TForm22::edit(int key, KeyFields &fields)
{
    // The key number is kept for BT_TestClick(), which tells the manager which of the two keys is
    // being tried.
    m_key = key;
    load(fields);
    exec();
    // Every way of closing keeps what the window shows.
    fields = this->fields();
}

KeyFields TForm22::fields() const
{
    KeyFields f;
    // The clean-up works on a copy of the text; the address field itself keeps what was typed
    // until normalizeAddress() runs.
    f.code = Actuators::NormalizeLanAddress(m_url->text(), m_method);
    f.data = m_data->toPlainText();
    f.method = m_method;
    f.noEncode = m_noEncode->isChecked();
    return f;
}

void TForm22::load(const KeyFields &f)
{
    // A kind outside the known range falls back to GET, because m is used as an index into
    // m_methods two lines below.
    const int m = f.method >= LanMethod::HttpGet && f.method <= LanMethod::WakeOnLan ? f.method : LanMethod::HttpGet;
    m_method = m;
    m_methods[size_t(m)]->setChecked(true);
    // The limit is set before the text: QLineEdit cuts a text to the limit in force, so the
    // shorter limit of the former kind could cost the new address its end.
    m_url->setMaxLength(Actuators::LanAddressMaxLength(m));
    m_url->setText(f.code);
    {
        // The text is already cut to the allowed length here, so limitData() need not run for it.
        const QSignalBlocker block(m_data);
        m_data->setPlainText(f.data.left(Actuators::kLanDataMaxLength));
    }
    m_noEncode->setChecked(f.noEncode);
    methodChanged();
}

int TForm22::method() const
{
    return m_method;
}

void TForm22::setMethod(int method)
{
    // Unknown kinds are ignored and the current one stays, which keeps the index into m_methods
    // valid.
    if (method < LanMethod::HttpGet || method > LanMethod::WakeOnLan)
        return;
    m_method = method;
    m_methods[size_t(method)]->setChecked(true);
    // A text longer than the new kind allows is cut.
    m_url->setText(Actuators::CutLanAddress(m_url->text(), method));
    // The address has been cut by the rule of the new kind before this limit applies, so the field
    // itself has nothing left to cut.
    m_url->setMaxLength(Actuators::LanAddressMaxLength(method));
    // Choosing GET drops the data. load() does not come through here, so data delivered together
    // with a GET command is not cleared by loading it.
    if (method == LanMethod::HttpGet)
        m_data->clear();
    methodChanged();
}

void TForm22::clearCommand()
{
    m_url->clear();
    m_data->clear();
}

void TForm22::methodChanged()
{
    m_urlLabel->setText(Translate(Actuators::LanAddressCaption(m_method)));
    // The fields keep their place whichever caption the kind shows.
    int widest = m_dataLabel->sizeHint().width();
    // Measures the caption of every kind, not just the current one, and takes the widest. With the
    // data label at 40 pixels and captions of 70 and 95, column 0 gets 97.
    for (int m = LanMethod::HttpGet; m <= LanMethod::WakeOnLan; ++m)
        widest = qMax(widest, m_urlLabel->fontMetrics().horizontalAdvance(Translate(Actuators::LanAddressCaption(m))));
    m_grid->setColumnMinimumWidth(0, widest + 2);
    m_data->setEnabled(Actuators::LanDataEnabled(m_method));
    m_dataLabel->setEnabled(m_data->isEnabled());
    m_hexNote->setVisible(Actuators::LanDataIsHex(m_method));
    m_noEncode->setVisible(Actuators::LanNoEncodeShown(m_method));
}

void TForm22::normalizeAddress()
{
    const QString n = Actuators::NormalizeLanAddress(m_url->text(), m_method);
    // The text is replaced only on a difference, since setText() would move the cursor to the end.
    if (n != m_url->text())
        m_url->setText(n);
}

void TForm22::BT_TestClick()
{
    // The visible address is cleaned first, so the user sees the same address that the test sends.
    // The false passed below marks the values as typed and not as a learned code.
    normalizeAddress();
    if (m_manager)
        m_manager->testFromKeyWindow(m_key, fields(), false);
}

void TForm22::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Falls back to the parent window while the manager is not visible; with neither, the position
    // stays as the platform chose it. For a centre at 500, 400 and a window of 480 by 300 the top
    // left corner goes to 261, 251.
    if (QWidget *over = m_manager && m_manager->isVisible() ? static_cast<QWidget *>(m_manager) : parentWidget())
        move(over->frameGeometry().center() - rect().center());
}

bool TForm22::filterAddressKey(QKeyEvent *k)
{
    // Only Wake-on-LAN addresses are restricted while typing; for the other kinds the key goes on
    // to the field.
    if (m_method != LanMethod::WakeOnLan || isNavigationKey(k))
        return false;
    const std::optional<QChar> c = Actuators::FilterWolKey(typedChar(k));
    if (!c)
        return true;
    // The filter may answer with another character than the typed one. That one is inserted here
    // and the original key is swallowed, otherwise both would appear.
    if (*c != k->text().at(0)) {
        m_url->insert(QString(*c));
        return true;
    }
    return false;
}

bool TForm22::filterDataKey(QKeyEvent *k)
{
    if (isNavigationKey(k))
        return false;
    // A printable key is swallowed when the field is full and nothing is selected. With a
    // selection the key replaces text, so it may pass.
    if (!Actuators::LanDataIsHex(m_method)) {
        // Only the length is limited; clipboard keys and Backspace pass.
        return k->key() != Qt::Key_Backspace && k->text().at(0).isPrint()
               && m_data->toPlainText().size() >= Actuators::kLanDataMaxLength && !m_data->textCursor().hasSelection();
    }
    if (k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)
        || k->matches(QKeySequence::Cut))
        return false;
    // Decided on the text as it is once a selection is replaced.
    QTextCursor cur = m_data->textCursor();
    QString text = m_data->toPlainText();
    const int start = cur.selectionStart();
    // With "AB 12" in the field and "12" selected, start is 3 and the filter judges the new key
    // against "AB ".
    text.remove(start, cur.selectionEnd() - start);
    const std::optional<QChar> c = Actuators::FilterHexDataKey(text, start, typedChar(k));
    if (!c)
        return true;
    // An accepted Backspace is left to the field itself and must be let through before the length
    // check, or a full field could not be shortened.
    if (k->key() == Qt::Key_Backspace)
        return false;
    if (text.size() >= Actuators::kLanDataMaxLength)
        return true;
    if (*c != k->text().at(0)) {
        // Inserting through the cursor replaces the selection as normal typing would; handing the
        // cursor back puts the visible one behind the new character.
        cur.insertText(QString(*c));
        m_data->setTextCursor(cur);
        return true;
    }
    return false;
}

void TForm22::limitData()
{
    // A paste may bring more than the field holds.
    const QString t = m_data->toPlainText();
    if (t.size() <= Actuators::kLanDataMaxLength)
        return;
    // setPlainText() would emit textChanged and enter this method again. It also moves the cursor
    // to the start, which is why the position is remembered, clamped to the new end and set again.
    const QSignalBlocker block(m_data);
    QTextCursor cur = m_data->textCursor();
    const int pos = qMin(cur.position(), Actuators::kLanDataMaxLength);
    m_data->setPlainText(t.left(Actuators::kLanDataMaxLength));
    cur = m_data->textCursor();
    cur.setPosition(pos);
    m_data->setTextCursor(cur);
}

bool TForm22::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true from a filter swallows the key press; other events of the two fields go the
    // normal way.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == m_url)
            return filterAddressKey(k);
        if (watched == m_data)
            return filterDataKey(k);
    }
    return QDialog::eventFilter(watched, event);
}
