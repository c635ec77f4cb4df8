/*
 * Shows version values in a small dialog and reacts to mouse input on labels and a group box that
 * have no click signals of their own. The constructor builds the rows and installs the dialog as
 * event filter on the MAC label and the group. setDeviceInfo later fills the device rows, and
 * eventFilter reads the MAC back from its label. The text "-" therefore serves both as display and
 * as the mark for "no value".
 */
#include "app/ui/TForm2.h"

#include "app/ui/ProgramVersion.h"
#include "app/ui/TForm12.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Systeminformationen"));
    m_group = new QGroupBox(QStringLiteral("Versionen"), this);
    m_group->setObjectName(QStringLiteral("GB_Versions"));
    auto *form = new QFormLayout(m_group);
    // Returns the value label so that rows changing later can be kept in a member. The software
    // row is fixed, so its label is not kept.
    auto addRow = [&](const char *caption, const char *name, const QString &value) {
        auto *cap = new QLabel(QString::fromUtf8(caption), m_group);
        cap->setObjectName(QStringLiteral("LB_") + QString::fromLatin1(name) + QStringLiteral("Caption"));
        auto *val = new QLabel(value, m_group);
        val->setObjectName(QStringLiteral("LB_") + QString::fromLatin1(name));
        form->addRow(cap, val);
        return val;
    };
    addRow("Software:", "Software", kProgramVersion);
    m_firmware = addRow("Firmware:", "Firmware", QStringLiteral("-"));
    m_hardware = addRow("Hardware:", "Hardware", QStringLiteral("-"));
    m_mac = addRow("Mac-Adresse:", "Mac", QStringLiteral("-"));
    m_mac->setCursor(Qt::PointingHandCursor);
    m_mac->installEventFilter(this);
    m_group->installEventFilter(this);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BT_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_group);
    lay->addWidget(ok, 0, Qt::AlignRight);
}

void TForm2::setDeviceInfo(const QString &firmware, const QString &hardware, const QString &mac)
{
    m_firmware->setText(firmware.isEmpty() ? QStringLiteral("-") : firmware);
    m_hardware->setText(hardware.isEmpty() ? QStringLiteral("-") : hardware);
    m_mac->setText(mac.isEmpty() ? QStringLiteral("-") : mac);
}

// Removes only "-" and lowers the case: "00-1A-2B" becomes "001a2b". Other separators stay.
QString TForm2::clipboardMac(const QString &mac)
{
    QString m = mac;
    return m.remove(QLatin1Char('-')).toLower();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mac && event->type() == QEvent::MouseButtonRelease) {
        // The placeholder is not copied, so a click before the address is known leaves the
        // clipboard as it was. The release is consumed either way.
        if (m_mac->text() != QStringLiteral("-")) {
            QApplication::clipboard()->setText(clipboardMac(m_mac->text()));
            ShowMessageBox(QStringLiteral("Die MAC Adresse wurde in die Zwischenablage kopiert!"));
        }
        return true;
    }
    if (watched == m_group && event->type() == QEvent::MouseButtonDblClick) {
        emit functionTestRequested();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
