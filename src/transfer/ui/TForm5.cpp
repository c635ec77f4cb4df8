/*
 * Follows a transfer through the pipeline's signals and shows it as ticked boxes, a byte label and
 * a bar. The bar is not a measurement: once the upload starts, a timer moves it one step at a
 * time, quickly up to the pipeline's target and slowly beyond. When it is full, a second timer
 * closes the window. Cancelling goes back to the pipeline as a flag.
 */
#include "transfer/ui/TForm5.h"

#include "base/Translate.h"
#include "transfer/TransferPipeline.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Milliseconds per bar step: the 200 steps take about 6 seconds at the fast rate and a minute at
// the slow one.
constexpr int kFast = 30;
constexpr int kSlow = 300;
}

TForm5::TForm5(TransferPipeline &pipeline, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_pipeline(pipeline)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(Translate(QStringLiteral("Konfiguration übertragen")));
    setMinimumWidth(280);
    auto *lay = new QVBoxLayout(this);
    m_ip = new QLabel(this);
    m_ip->setObjectName(QStringLiteral("LB_IP"));
    m_bytes = new QLabel(QStringLiteral("0 kBytes"), this);
    m_bytes->setObjectName(QStringLiteral("LB_Bytes"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB_Progress"));
    m_bar->setRange(0, 200);
    m_bar->setTextVisible(false);
    lay->addWidget(m_ip);
    lay->addWidget(m_bytes);
    lay->addWidget(m_bar);
    static const char *const names[6] = {"CB_Parameter", "CB_Config", "CB_Extender", "CB_Skill", "CB_Cloud", "CB_Finished"};
    for (int i = 0; i < 6; ++i) {
        auto *cb = new QCheckBox(Translate(Transfer::boxCaption(i)), this);
        cb->setObjectName(QLatin1String(names[i]));
        cb->setEnabled(false);
        m_boxes[size_t(i)] = cb;
        lay->addWidget(cb);
    }
    m_cancel = new QPushButton(Translate(QStringLiteral("Abbrechen")), this);
    m_cancel->setObjectName(QStringLiteral("BT_Cancel"));
    lay->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &TForm5::BT_CancelClick);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setObjectName(QStringLiteral("TI_Progress"));
    m_progressTimer->setInterval(kFast);
    connect(m_progressTimer, &QTimer::timeout, this, &TForm5::TI_ProgressTimer);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("TI_Close"));
    m_closeTimer->setInterval(1500);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        m_closeTimer->stop();
        close();
    });

    connect(&pipeline, &TransferPipeline::showProgress, this, [this](const QString &label) {
        m_ip->setText(label);
        // A transfer started while the last one's window is still closing: start afresh,
        // and keep the pending close from hiding the new transfer.
        if (isVisible()) {
            m_progressTimer->stop();
            // show() on a window already visible raises no show event, so the reset done there has
            // to be called by hand. The bar then rests at 0 until uploadStarted starts its timer.
            resetForShow();
        }
        show();
        raise();
    });
    connect(&pipeline, &TransferPipeline::boxChanged, this, [this](int b, bool on) {
        if (b >= 0 && b < 6)
            m_boxes[size_t(b)]->setChecked(on);
    });
    connect(&pipeline, &TransferPipeline::byteLabelChanged, m_bytes, &QLabel::setText);
    // Passing the interval also undoes a slow rate left over from an earlier transfer.
    connect(&pipeline, &TransferPipeline::uploadStarted, this, [this] { m_progressTimer->start(kFast); });
    connect(&pipeline, &TransferPipeline::progressTargetChanged, this, [this](int target) {
        // A new target lets a slowed bar hurry again.
        if (m_progressTimer->isActive() && m_bar->value() < target)
            m_progressTimer->setInterval(kFast);
    });
}

void TForm5::resetForShow()
{
    m_bytes->setText(Translate(QStringLiteral("Warten")));
    for (QCheckBox *cb : m_boxes)
        cb->setChecked(false);
    m_bar->setValue(0);
    m_bar->setVisible(true);
    m_ip->setVisible(true);
    m_closeTimer->stop();
}

void TForm5::showEvent(QShowEvent *e)
{
    resetForShow();
    QDialog::showEvent(e);
}

void TForm5::TI_ProgressTimer()
{
    // The bar advances on each tick, even past the target, so it keeps moving while a step takes
    // long. With a target of 100 it slows on reaching 100 and creeps on; a new target of 150 makes
    // it fast again until 150.
    m_bar->setValue(qMin(m_bar->maximum(), m_bar->value() + 1));
    const int target = m_pipeline.progressTarget();
    // Tested before the target, so a full bar ends the run whatever the target is.
    if (m_bar->value() >= m_bar->maximum()) {
        m_progressTimer->stop();
        m_closeTimer->start();
    } else if (m_bar->value() < target) {
        m_progressTimer->setInterval(kFast);
    } else if (m_bar->value() == target) {
        m_progressTimer->setInterval(kSlow);
    }
}

void TForm5::BT_CancelClick()
{
    // The flag must be set before close(), because closeEvent reads it to decide whether to enable
    // the browser button again.
    m_pipeline.cancel();
    close();
    if (enableTransferButton)
        enableTransferButton();
}

void TForm5::closeEvent(QCloseEvent *e)
{
    // The close box cancels; the close timer and "Abbrechen" close without asking.
    if (e->spontaneous())
        m_pipeline.cancel();
    m_progressTimer->stop();
    m_bar->setValue(0);
    if (m_pipeline.cancelled() && enableBrowserButton)
        enableBrowserButton();
    QDialog::closeEvent(e);
}
