#include "app/ui/TForm12.h"

#include "app/IniFile.h"
#include "app/ShowMessages.h"
#include "app/Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPointer<TForm12> g_box;
}

TForm12::TForm12(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Harbix"));
    setModal(true);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("IM_Info"));
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_icon->setAlignment(Qt::AlignTop);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("LB_Message"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(270);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setTextFormat(Qt::PlainText);

    m_check = new QCheckBox(QStringLiteral("Meldung nicht mehr anzeigen"), this);
    m_check->setObjectName(QStringLiteral("CB_DontShow"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BT_OK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addWidget(m_text, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_check);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(bottom);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
}

TForm12 *TForm12::instance()
{
    if (!g_box) {
        QWidget *parent = QApplication::activeWindow();
        g_box = new TForm12(parent);
    }
    return g_box;
}

void TForm12::setInstance(TForm12 *box) { g_box = box; }

bool TForm12::showMessage(const QString &german, int number, int timeoutMs)
{
    if (number != 0 && ShowMessages::isSuppressed(IniFile::harbix(), number))
        return false;
    m_check->setVisible(number != 0);
    m_check->setChecked(false);
    m_text->setText(Translate(german));
    adjustSize();
    // Centred on the window that owns the box.
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        move(owner->frameGeometry().center() - rect().center());
    if (timeoutMs > 0)
        m_timer->start(timeoutMs);
    exec();
    m_timer->stop();
    if (number != 0 && m_check->isChecked()) {
        IniFile ini = IniFile::harbix();
        ShowMessages::suppress(ini, number);
    }
    return true;
}

void ShowMessageBox(const QString &german, int number)
{
    TForm12::instance()->showMessage(german, number);
}

void ShowMessageBoxTimed(const QString &german, int number)
{
    TForm12::instance()->showMessage(german, number, 3000);
}

void ShowMemoryFull()
{
    ShowMessageBox(QStringLiteral("Der Speicher ist voll!"), 0);
}
