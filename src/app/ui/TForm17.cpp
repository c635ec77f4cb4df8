/*
 * Edits the login name and password held in CurrentAccess. Each change of a field is written there
 * at once, so OK merely closes the dialog and leaving it with Escape takes nothing back.
 * loadFromCurrent() goes the other way and fills the fields from the stored values.
 */
#include "app/ui/TForm17.h"

#include "link/AccessData.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm17::TForm17(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("Aktuelle Zugangsdaten"));
    auto *info = new QLabel(QStringLiteral("Wenn der Zugriff auf die Wifi Bridge verweigert wird, weil bereits "
                                           "Zugangsdaten vergeben wurden, können Sie diese hier angeben."),
                            this);
    info->setObjectName(QStringLiteral("LB_Info"));
    info->setWordWrap(true);
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("ED_Login"));
    m_pass = new QLineEdit(this);
    m_pass->setObjectName(QStringLiteral("ED_Pass"));
    // Hides the characters on screen only; text() and textChanged still deliver the real password.
    m_pass->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    auto *l1 = new QLabel(QStringLiteral("Login:"), this);
    l1->setObjectName(QStringLiteral("LB_Login"));
    auto *l2 = new QLabel(QStringLiteral("Pass:"), this);
    l2->setObjectName(QStringLiteral("LB_Pass"));
    form->addRow(l1, m_login);
    form->addRow(l2, m_pass);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BT_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addLayout(form);
    lay->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(360);

    // The fields' contents are what requests use.
    connect(m_login, &QLineEdit::textChanged, this, [](const QString &t) { CurrentAccess::setLogin(t); });
    connect(m_pass, &QLineEdit::textChanged, this, [](const QString &t) { CurrentAccess::setPassword(t); });
}

void TForm17::loadFromCurrent()
{
    const AccessData a = CurrentAccess::get();
    // Filling the fields must not count as typing: without the blockers, each setText() that
    // changes a field would write the value straight back to CurrentAccess. They release the
    // signals at the end of the function.
    const QSignalBlocker b1(m_login), b2(m_pass);
    m_login->setText(a.login);
    m_pass->setText(a.password);
}
