/*
 * Edits two infrared settings and runs a live reception check while the window is open. Showing it
 * loads the settings, clears the display and then asks the gateway to report keys; each report
 * arrives through irCheckReceived(), which shows the key, raises the level bar and starts the
 * decay timer. The bar's own value is the only record of the level, and both the key and the decay
 * step compute from it. done() saves the settings and switches the reporting off again.
 */
#include "link/ui/TForm8.h"

#include "base/Settings.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/GatewayTarget.h"
#include "link/MonitorCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QShowEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TForm8::TForm8(EventChannel *events, QWidget *parent) : QDialog(parent), m_events(events)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Fernbedienung"));

    auto *keyCaption = new QLabel(QStringLiteral("Empfangene Taste:"), this);
    keyCaption->setObjectName(QStringLiteral("LB_KeyCaption"));
    m_key = new QLabel(this);
    m_key->setObjectName(QStringLiteral("LB_Key"));
    m_key->setProperty("hxNoTranslate", true);
    // Room for three wide letters, so that the layout stays steady while short key names come and
    // go.
    m_key->setMinimumWidth(m_key->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 4);
    QFont bold = m_key->font();
    bold.setBold(true);
    m_key->setFont(bold);
    m_level = new QProgressBar(this);
    m_level->setObjectName(QStringLiteral("PB_Level"));
    m_level->setOrientation(Qt::Vertical);
    m_level->setRange(0, IrCheck::MaxLevel);
    m_level->setValue(0);
    m_level->setTextVisible(false);
    m_level->setFixedWidth(16);

    auto *sequencesCaption = new QLabel(QStringLiteral("Lernsequenz:"), this);
    sequencesCaption->setObjectName(QStringLiteral("LB_LearnSequences"));
    m_sequences = new QComboBox(this);
    m_sequences->setObjectName(QStringLiteral("CB_LearnSequences"));
    m_sequences->setSizeAdjustPolicy(QComboBox::AdjustToContents); // follows the language
    // The order is part of the stored setting, which is the index plus one: "mittel" at index 1 is
    // saved as 2. Reordering the items would change the meaning of saved values.
    m_sequences->addItems({QStringLiteral("kurz (Harmony)"), QStringLiteral("mittel"), QStringLiteral("lang")});
    sequencesCaption->setBuddy(m_sequences);
    m_echoFilter = new QCheckBox(QStringLiteral("Echofilter für Wireless Extender"), this);
    m_echoFilter->setObjectName(QStringLiteral("CB_EchoFilter"));
    // clicked, not toggled: setChecked() in loadSettings() does not emit it, so only the user's
    // own switching is reported.
    connect(m_echoFilter, &QCheckBox::clicked, this, &TForm8::echoFilterChanged);

    auto *grid = new QGridLayout;
    grid->addWidget(keyCaption, 0, 0);
    grid->addWidget(m_key, 0, 1);
    grid->addWidget(sequencesCaption, 1, 0);
    grid->addWidget(m_sequences, 1, 1);
    grid->addWidget(m_echoFilter, 2, 0, 1, 2);
    grid->addWidget(m_level, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(10);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BT_OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addStretch();
    lay->addWidget(buttons);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    m_decay.setObjectName(QStringLiteral("TI_DecayTimer"));
    m_decay.setInterval(IrCheck::DecayMs);
    connect(&m_decay, &QTimer::timeout, this, &TForm8::TI_DecayTimer);
    if (m_events)
        connect(m_events, &EventChannel::irCheck, this, &TForm8::irCheckReceived);
    loadSettings();
}

int TForm8::level() const { return m_level->value(); }
QString TForm8::keyShown() const { return m_key->text(); }

void TForm8::loadSettings()
{
    const Settings settings;
    m_sequences->setCurrentIndex(settings.learnSequences() - 1);
    m_echoFilter->setChecked(settings.echoFilter());
}

void TForm8::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Reloading then would throw away choices not yet saved and start the check a
    // second time.
    if (e->spontaneous())
        return;
    loadSettings();
    m_key->clear();
    m_level->setValue(0);
    // After the window is up: the request waits with the event loop running.
    QTimer::singleShot(0, this, &TForm8::startCheck);
}

void TForm8::startCheck()
{
    const GatewayTarget target = Link::CurrentGatewayTarget();
    // The window may have been closed before this queued call runs. Without the test, "ircheck=1"
    // would follow the "ircheck=0" from done() and leave the check switched on.
    if (!isVisible() || !target.selected())
        return;
    // "D" first, so that the gateway sends the keys to this PC.
    if (m_events)
        m_events->sendHello(target.host());
    SendControl(target, QStringLiteral("ircheck=1"));
}

void TForm8::irCheckReceived(const QString &value)
{
    // A message arriving after closing must not start the decay timer again.
    if (!isVisible())
        return;
    m_level->setValue(Link::IrLevelAfterKey(m_level->value()));
    // Restarts the interval if already running, so the first decay step comes a full interval
    // after the latest key.
    m_decay.start();
    m_key->setText(Link::IrCheckKey(value));
}

void TForm8::TI_DecayTimer()
{
    m_level->setValue(Link::IrLevelAfterDecay(m_level->value()));
    // At zero there is nothing left to lower; the next key starts the timer again.
    if (m_level->value() == 0)
        m_decay.stop();
}

void TForm8::done(int result)
{
    // OK and cancelling both arrive here, so the settings are saved however the dialog is closed.
    Settings settings;
    settings.setEchoFilter(m_echoFilter->isChecked());
    settings.setLearnSequences(m_sequences->currentIndex() + 1);
    m_decay.stop();
    // Hides the window before the request below, so that keys reported while it is under way are
    // ignored by irCheckReceived().
    QDialog::done(result);
    const GatewayTarget target = Link::CurrentGatewayTarget();
    if (target.selected())
        SendControl(target, QStringLiteral("ircheck=0"));
}
