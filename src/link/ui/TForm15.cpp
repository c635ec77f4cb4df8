/*
 * Builds a small dialog that reads and writes one gateway register, switches the mode of the
 * chosen band and sends rows of twelve frame cells. Most buttons turn the fields into a request
 * path with a Link helper and pass it to get(), which looks up the target, sends the request and
 * reports a failed connection; the Homematic button goes through SendControl instead. The
 * hexadecimal and the binary field show the same value and are kept in step from both sides, while
 * an event filter decides which keys reach them.
 */
#include "link/ui/TForm15.h"

#include "link/Diagnostics.h"
#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"
#include "link/LinkHooks.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Text that is not exactly one character fails, which covers keys that produce no text. Lower case
// passes here because the filter raises it afterwards.
bool isHexKey(const QString &t)
{
    if (t.size() != 1)
        return false;
    const QChar c = t[0];
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Keys that move or edit without typing a character.
bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home:
    case Qt::Key_End: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}
}

TForm15::TForm15(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QStringLiteral("Register"));

    m_433 = new QRadioButton(QStringLiteral("433 MHz"), this);
    m_433->setObjectName(QStringLiteral("RB_433"));
    // Radio buttons with the same parent exclude each other, so one of the two bands is always
    // chosen and band() needs to ask only one button.
    m_433->setChecked(true);
    m_868 = new QRadioButton(QStringLiteral("868 MHz"), this);
    m_868->setObjectName(QStringLiteral("RB_868"));

    m_reg = new QLineEdit(QStringLiteral("0"), this);
    m_reg->setObjectName(QStringLiteral("ed_reg"));
    m_reg->setFixedWidth(60);
    m_val = new QLineEdit(QStringLiteral("0"), this);
    m_val->setObjectName(QStringLiteral("ed_val"));
    m_val->setFixedWidth(60);
    m_val->setMaxLength(2);
    // Hexadecimal only; the filter below turns letters to upper case.
    m_val->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-F]{0,2}")), m_val));
    // The validator refuses lower-case letters, so without the filter typing "a" would have no
    // effect.
    m_val->installEventFilter(this);
    m_binary = new QLineEdit(this);
    m_binary->setObjectName(QStringLiteral("me_binary"));
    // Each B demands a 0 or 1. The space is a fixed part of the mask and stays in text(), so
    // BitsToHex receives it as well.
    m_binary->setInputMask(QStringLiteral("BBBB BBBB"));
    m_binary->setText(QStringLiteral("0000 0000"));
    m_binary->setFixedWidth(100);
    m_binary->installEventFilter(this);
    // textEdited fires for user input but not for setText, so these two connections cannot trigger
    // each other in a loop. Code that sets one field must therefore set the other itself.
    connect(m_val, &QLineEdit::textEdited, this, [this](const QString &t) { m_binary->setText(Link::HexToBits(t)); });
    connect(m_binary, &QLineEdit::textEdited, this, [this](const QString &t) { m_val->setText(Link::BitsToHex(t)); });

    auto *bandBox = new QHBoxLayout;
    bandBox->addWidget(m_433);
    bandBox->addWidget(m_868);
    bandBox->addStretch(1);

    auto *fields = new QGridLayout;
    auto *regCaption = new QLabel(QStringLiteral("Register"), this);
    regCaption->setObjectName(QStringLiteral("LB_Register"));
    auto *valCaption = new QLabel(QStringLiteral("Wert"), this);
    valCaption->setObjectName(QStringLiteral("LB_Value"));
    fields->addWidget(regCaption, 0, 0);
    fields->addWidget(m_reg, 0, 1);
    fields->addWidget(valCaption, 1, 0);
    fields->addWidget(m_val, 1, 1);
    fields->addWidget(m_binary, 1, 2);
    auto *read = button(this, "BT_Read", "Read");
    auto *write = button(this, "BT_Write", "Write");
    fields->addWidget(read, 0, 3);
    fields->addWidget(write, 1, 3);
    fields->setColumnStretch(4, 1);
    connect(read, &QPushButton::clicked, this, &TForm15::BT_ReadClick);
    connect(write, &QPushButton::clicked, this, &TForm15::BT_WriteClick);

    auto *modes = new QHBoxLayout;
    static const struct
    {
        const char *name, *caption, *mode;
    } modeButtons[] = {{"BT_Stdby", "Stdby", "4"}, {"BT_Transmit", "Transmit", "c"}, {"BT_Receive", "Receive", "10"}};
    for (const auto &m : modeButtons) {
        auto *b = button(this, m.name, m.caption);
        const QString mode = QString::fromLatin1(m.mode);
        connect(b, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
        modes->addWidget(b);
    }
    modes->addStretch(1);

    auto *frames = new QGridLayout;
    // Rows count from 0 in the code but from 1 in the object names: r = 1, i = 11 gives
    // "ED_Frame2_11". Column 12 holds the buttons, right of cells 0 to 11.
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 12; ++i) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("ED_Frame%1_%2").arg(r + 1).arg(i));
            e->setFixedWidth(34);
            m_rows[size_t(r)][size_t(i)] = e;
            frames->addWidget(e, r, i);
        }
        auto *send = new QPushButton(QStringLiteral("Send"), this);
        send->setObjectName(QStringLiteral("BT_Send%1").arg(r + 1));
        connect(send, &QPushButton::clicked, this, [this, r] { sendRow(r); });
        frames->addWidget(send, r, 12);
    }
    auto *homematic = button(this, "BT_Homematic", "Homematic");
    connect(homematic, &QPushButton::clicked, this, &TForm15::BT_HomematicClick);
    frames->addWidget(homematic, 2, 12);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bandBox);
    lay->addLayout(fields);
    lay->addLayout(modes);
    lay->addLayout(frames);
    lay->setSizeConstraint(QLayout::SetFixedSize);
}

QString TForm15::band() const
{
    return Link::RegisterBand(m_868->isChecked());
}

// Returning true swallows the key. The test for deleting in the bit field must come before the one
// for editing keys, which would let Backspace and Delete through.
bool TForm15::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_val || watched == m_binary)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Every bit position stays filled: deleting would leave a gap in the mask.
        if (watched == m_binary && (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete))
            return true;
        // Shortcuts such as copy and paste pass here, so pasted text is checked by the validator
        // or the input mask, not by the key tests below.
        if (isEditingKey(k->key()) || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QDialog::eventFilter(watched, event);
        const QString t = k->text();
        if (watched == m_binary)
            return !(t == QLatin1String("0") || t == QLatin1String("1")); // only the two bit keys
        if (!isHexKey(t))
            return true;
        if (t != t.toUpper()) {
            // Typed as the upper-case letter, so that the value reads as the gateway writes it.
            QKeyEvent upper(QEvent::KeyPress, k->key(), k->modifiers() | Qt::ShiftModifier, t.toUpper());
            // Calling event() directly bypasses the installed filter, so the replacement key is
            // not examined again. Digits have no upper case and take the normal way.
            m_val->event(&upper);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// True means that the gateway got the request, not that it answered with success. The answer
// pointer may be null when the caller needs no text.
bool TForm15::get(const QString &pathAndQuery, QString *answer)
{
    const GatewayTarget target = Link::CurrentGatewayTarget();
    if (!RequireDevice(target))
        return false;
    const HttpAnswer a = Link::RegisterToolGet(target, pathAndQuery);
    if (!a.deliveredToGateway()) {
        Link::ShowLinkMessage(Link::ConnectionFailureMessage(a));
        return false;
    }
    // A delivered answer of another kind leaves an empty string, which the caller must test for.
    if (answer)
        *answer = a.ok() || a.kind == HttpAnswer::GracefulClose ? QString::fromLatin1(a.body) : QString();
    return true;
}

void TForm15::BT_ReadClick()
{
    QString answer;
    if (!get(Link::RegisterReadPath(band(), m_reg->text()), &answer))
        return;
    const QString value = Link::RegisterValueFromAnswer(answer);
    if (value.isEmpty())
        return; // a 404 or an answer without a value changes nothing
    // The value is cut to two digits, so "a5f" would show as "A5". The bits are then set from the
    // field's own text, since setText does not start the mirroring.
    m_val->setText(value.left(2).toUpper());
    m_binary->setText(Link::HexToBits(m_val->text()));
}

// Sends the hexadecimal field alone, as bit edits are already mirrored there. The answer is
// dropped and the fields stay as typed.
void TForm15::BT_WriteClick()
{
    get(Link::RegisterWritePath(band(), m_reg->text(), m_val->text()));
}

void TForm15::setMode(const QString &mode)
{
    get(Link::RegisterModePath(band(), mode));
}

// Empty cells stay in the list as empty strings, so there are always twelve entries and each keeps
// its position.
QStringList TForm15::row(int r) const
{
    QStringList out;
    for (const QLineEdit *e : m_rows[size_t(r)])
        out << e->text();
    return out;
}

void TForm15::sendRow(int r)
{
    get(Link::FrameSendPath(row(r)));
}

// Uses the first row only, whatever the second contains.
void TForm15::BT_HomematicClick()
{
    SendControl(Link::CurrentGatewayTarget(), Link::HomematicFrameCommand(row(0)));
}
