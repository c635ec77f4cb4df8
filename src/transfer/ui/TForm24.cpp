/*
 * Shows the cloud login and four read-only step boxes, which the caller ticks through setBox. Each
 * run begins with showFor, which clears what the last run left, and ends with startCloseTimer,
 * which closes the window two seconds later.
 */
#include "transfer/ui/TForm24.h"

#include "base/Translate.h"
#include "transfer/CloudPath.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

TForm24::TForm24(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form24"));
    setWindowTitle(Translate(QStringLiteral("Konfiguration übertragen")));
    auto *lay = new QGridLayout(this);
    auto *caption = new QLabel(Translate(QStringLiteral("Cloud Login:")), this);
    m_login = new QLabel(this);
    m_login->setObjectName(QStringLiteral("LB_CloudLogin"));
    lay->addWidget(caption, 0, 0);
    lay->addWidget(m_login, 0, 1);
    static const char *const names[4] = {"CB_Generate", "CB_Upload", "CB_Command", "CB_Finished"};
    for (int i = 0; i < 4; ++i) {
        auto *cb = new QCheckBox(Translate(CloudBox::caption(i)), this);
        cb->setObjectName(QLatin1String(names[i]));
        cb->setEnabled(false);
        m_boxes[size_t(i)] = cb;
        lay->addWidget(cb, i + 1, 0, 1, 2);
    }
    m_close = new QTimer(this);
    m_close->setObjectName(QStringLiteral("TI_Close"));
    m_close->setInterval(2000);
    connect(m_close, &QTimer::timeout, this, [this] {
        // A QTimer repeats until stopped, and this one should fire once per run.
        m_close->stop();
        close();
    });
}

void TForm24::showFor(const QString &login)
{
    m_login->setText(login);
    for (QCheckBox *cb : m_boxes)
        cb->setChecked(false);
    // A close still pending from the previous run would otherwise hide the window during the new
    // one.
    m_close->stop();
    show();
    raise();
}

void TForm24::setBox(int box, bool ticked)
{
    // Numbers outside 0 to 3 are ignored, which keeps the array access in range.
    if (box >= 0 && box < 4)
        m_boxes[size_t(box)]->setChecked(ticked);
}

void TForm24::startCloseTimer()
{
    m_close->start();
}
