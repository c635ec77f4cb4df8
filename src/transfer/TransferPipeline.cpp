/*
 * Runs a LAN transfer from the user-interface side. start() checks the request, switches from an
 * extender to its master where needed, generates the content, copies everything into a job and
 * starts one worker thread. The worker reports through queued signals, which onNotice() turns into
 * check boxes, a byte label and a progress target from 0 to 200. onFinished() then joins the
 * thread, shows the result and records a successful transfer in the history. Cancel, failure and
 * byte counts are shared with the worker through m_shared, which must therefore outlive it.
 */
#include "transfer/TransferPipeline.h"

#include "base/Clock.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "link/GatewayClient.h"
#include "model/Configuration.h"
#include "transfer/TransferHistory.h"

#include <QCoreApplication>
#include <QThread>

namespace {
const char *const kMsgCloudCredentials = "Bitte Cloud Benutzername und Kennwort prüfen!";
const char *const kMsgFirmware = "Bitte führen Sie ein Firmware-Update des Domoras durch!";
const char *const kMsgNotAll = "Es konnten nicht alle Daten übertragen werden!";
// A cancel is the user's choice, not a failure: no error text of the aborted request.
const char *const kMsgCancelled = "Die Übertragung wurde abgebrochen.";
const char *const kMsgSuccess = "Die Daten wurden erfolgreich übertragen! Durch einen Klick auf den Browser Button kann "
                                "das Webinterface direkt geöffnet werden.";
const char *const kMsgVoice = "\"Alexa, suche nach neuen Geräten\", wenn Szenen oder Aktoren hinzugefügt wurden!";

// The firmware version the setup window shows ("8.8") times 10; -1 when unknown.
int shownFirmwareTimesTen(const QString &shown)
{
    const QString t = shown.trimmed();
    if (t.isEmpty() || t == QLatin1String("-/-"))
        return -1;
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Rounded, because 8.8 has no exact binary form; "8,8" and "8.8" both give 88. Text that is no
    // number gives 0 and not -1, so start() treats it as a wrong version, not as an unknown one.
    return ok ? qRound(v * 10) : 0;
}
}

namespace Transfer {
QString boxCaption(int box)
{
    // The order must follow enum Box, since the box number is the index.
    static const char *const captions[BoxCount] = {"Parameter übertragen", "Konfiguration übertragen",
                                                   "Extender konfigurieren", "Skill konfigurieren",
                                                   "Cloud konfigurieren", "Übertragung beendet"};
    return box >= 0 && box < BoxCount ? QString::fromUtf8(captions[box]) : QString();
}
}

TransferPipeline::TransferPipeline(TransferHooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

TransferPipeline::~TransferPipeline()
{
    // The worker holds a pointer to m_shared and is a child of this object, so it must have ended
    // before either is destroyed; Qt does not allow a running QThread to be deleted. The wait
    // blocks until the worker has noticed the cancel.
    if (m_thread) {
        m_shared.cancel = true;
        m_thread->wait();
    }
}

QString TransferPipeline::waitingLabel(int n)
{
    // Cycles through zero to four dots. onNotice() counts up first, so the first notice shows one
    // dot and the fifth none.
    return Translate(QStringLiteral("Warten")) + QString(n % 5, QLatin1Char('.'));
}

void TransferPipeline::setBox(int box, bool ticked)
{
    if (box < 0 || box >= Transfer::BoxCount)
        return;
    m_boxes[size_t(box)] = ticked;
    emit boxChanged(box, ticked);
}

void TransferPipeline::setTarget(int target)
{
    m_target = qBound(0, target, 200);
    emit progressTargetChanged(m_target);
}

TransferRequest Transfer::BuildTransferRequest(const IniFile &ini, const CredentialStore &store, Configuration &cfg,
                                     const GatewayTarget &gateway, const QString &baseFolder,
                                     const QString &programFolder, const TransferSetupValues &setup)
{
    // The order matters: the settings are loaded first, then the chosen gateway replaces the
    // device and port in them. The setup values come after that, because ApplySetupValues() may
    // fall back to the loaded network name.
    TransferRequest req;
    req.cfg = &cfg;
    req.settings = Generate::LoadDeviceSettings(ini, cfg, &store);
    req.gateway = gateway;
    req.settings.selectedDevice = gateway.entry;
    req.settings.httpPort = gateway.access.port;
    Transfer::ApplySetupValues(req, setup);
    req.serviceNetwork = ini.readString(Transfer::kConfigSection, Transfer::kServiceNetworkKey);
    req.cloudBaseUrl = ini.readString(Transfer::kCloudSection, Transfer::kCloudBaseKey).trimmed();
    req.baseFolder = baseFolder;
    req.programFolder = programFolder;
    return req;
}

void Transfer::ApplySetupValues(TransferRequest &req, const TransferSetupValues &setup)
{
    req.settings.firmwareShown = setup.firmwareShown;
    // An empty address keeps the one loaded from the settings.
    if (!setup.dynDnsAddress.isEmpty())
        req.settings.dynDnsAddress = setup.dynDnsAddress;
    req.macLabel = setup.macLabel;
    // wlanKnown decides, not the text: a known but empty selection stays empty and does not fall
    // back to the stored network.
    req.wlanSelected = setup.wlanKnown ? setup.wlanSelected : req.settings.ssid;
}

TransferPipeline::Outcome TransferPipeline::start(TransferRequest req)
{
    // m_thread stays set until onFinished() has run, so a worker that has ended but is not yet
    // cleaned up still counts as busy.
    if (m_thread)
        return Outcome::Busy;

    // 1. The cloud path.
    if (req.gateway.isCloud()) {
        // Nothing is sent from here; the outcome tells the caller to take the cloud path itself.
        if (req.settings.hasCloudCredentials())
            return Outcome::CloudPath;
        ShowMessageBox(QString::fromUtf8(kMsgCloudCredentials));
        return Outcome::NoCloudCredentials;
    }
    // 2. A gateway must be selected.
    if (!RequireDevice(req.gateway))
        return Outcome::NoDevice;
    // 3. A changed configuration that has a file is saved first.
    if (req.cfg && req.cfg->isChanged() && !req.cfg->fileName.isEmpty() && m_hooks.save)
        m_hooks.save();
    // 4. An extender is selected: the transfer goes to its master.
    const auto &ext = req.settings.extenderIP;
    // Slot 0 holds the master, slots 1 to 8 the extenders. Empty slots are skipped, as they would
    // otherwise match an empty gateway entry.
    bool isExtender = false;
    for (int i = 1; i <= 8; ++i)
        isExtender = isExtender || (!ext[size_t(i)].isEmpty() && ext[size_t(i)] == req.gateway.entry);
    if (isExtender && !ext[0].isEmpty() && ext[0] != req.gateway.hostWithPort() && m_hooks.selectEntryContaining) {
        const QString now = m_hooks.selectEntryContaining(ext[0]);
        // Waits in steps of 10 ms while events are handled, so the window can react to the new
        // selection: 500 ms make 50 rounds, and less than 10 ms makes none.
        for (int i = 0; i < req.masterSwitchWaitMs / 10; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        // The content is made for the master: actuators behind the extender that was
        // selected are routed through it from now on.
        if (!now.isEmpty()) {
            // Both fields change together, because the transfer goes to the gateway while the
            // content is generated from the settings. When the hook finds no entry, the transfer
            // stays with the extender.
            req.gateway.entry = now;
            req.settings.selectedDevice = now;
        }
        // Read again after the wait, as the setup window may now show another device. The firmware
        // gate below and the history entry use these values.
        if (m_hooks.setupValues)
            Transfer::ApplySetupValues(req, m_hooks.setupValues());
    }
    const QString host = req.gateway.host();
    // 5. The firmware gate.
    const int shown = shownFirmwareTimesTen(req.settings.firmwareShown);
    // An unknown version (-1) passes; a known one must match exactly, so "8.7", which gives 87, is
    // refused.
    if (shown >= 0 && shown != Transfer::kFirmwareRelease) {
        ShowMessageBox(QString::fromUtf8(kMsgFirmware));
        return Outcome::FirmwareMismatch;
    }
    // 6. The progress window.
    m_address = req.gateway.hostWithPort();
    m_boxes.fill(false);
    m_waitCount = 0;
    m_byteLabel = Translate(QStringLiteral("Warten"));
    m_result.clear();
    setTarget(1);
    // From here until the thread starts, an early return emits no finished(); the caller learns of
    // the end from the outcome alone.
    emit showProgress(QStringLiteral("[") + host + QStringLiteral("]"));

    // 7 to 15. The content and the size check.
    const TransferContentOutcome content = Transfer::GenerateTransferImage(req, &m_imageSize);
    if (content == TransferContentOutcome::GenerationFailed)
        return Outcome::GenerationFailed;
    if (content == TransferContentOutcome::TooLarge)
        return Outcome::TooLarge;
    const Configuration &cfg = req.configuration();

    TransferJob job;
    job.gateway = req.gateway;
    job.settings = req.settings;
    job.baseFolder = req.baseFolder;
    job.wlanSelected = req.wlanSelected;
    job.serviceNetwork = req.serviceNetwork;
    CloudAccount account;
    account.baseUrl = req.cloudBaseUrl;
    account.login = req.settings.cloudLogin;
    account.password = req.settings.cloudPassword;
    // The placeholder for an unknown MAC must not reach the cloud or the voice assistant as if it
    // were an address.
    account.macLabel = req.macLabel == QLatin1String("-/-") ? QString() : req.macLabel;
    job.cloudConfigured = account.configured();
    job.cloud = Transfer::CollectCloudInputs(cfg, req.settings, account, req.baseFolder, req.programFolder);
    job.voice.baseUrl = req.cloudBaseUrl;
    job.voice.macLabel = account.macLabel;
    job.voice.email = req.settings.amzEmail;
    if (!req.settings.amzEmail.isEmpty())
        job.voice.description = Transfer::BuildVoiceAssistantDescription(cfg, Generate::ToEncoderContext(req.settings), account.macLabel,
                                                               req.settings.amzEmail);
    job.clock = req.clock;
    job.connectTimeoutMs = req.connectTimeoutMs;
    job.timeoutMs = req.timeoutMs;
    job.pingPauseMs = req.pingPauseMs;
    job.pingWaitMs = req.pingWaitMs;
    job.stepPauseMs = req.stepPauseMs;
    job.ping = req.ping;
    // Shown in the failure message: the master's address when one is set, else the address this
    // transfer went to.
    m_finalAddress = ext[0].isEmpty() ? m_address : ext[0];
    // Captures copies, since req is gone by the time onFinished() calls this. The time is taken at
    // that call, so the entry carries the end of the transfer. The clock is held as a pointer and
    // must live until then.
    m_recordHistory = [folder = req.baseFolder, address = m_address, mac = req.macLabel, clock = req.clock] {
        return Transfer::RecordTransferInHistory(folder, address, mac, clock ? clock->now() : QDateTime::currentDateTime());
    };
    m_voiceMessage = !req.settings.amzEmail.isEmpty();

    if (m_hooks.buttons)
        m_hooks.buttons(false, false);
    // Cleared before the worker exists; a cancel left over from the last transfer would otherwise
    // carry over into this one.
    m_shared.reset();
    auto *t = new TMyThread(std::move(job), &m_shared, this);
    // Queued, so the slots run in this object's thread and can use the members without a lock. All
    // of them go to the same receiver, so notices sent before the thread ended are handled before
    // onFinished().
    connect(t, &TMyThread::notice, this, &TransferPipeline::onNotice, Qt::QueuedConnection);
    connect(t, &TMyThread::untick, this, [this](int box) { setBox(box, false); }, Qt::QueuedConnection);
    connect(t, &TMyThread::uploadStarted, this, &TransferPipeline::uploadStarted, Qt::QueuedConnection);
    connect(t, &TMyThread::hint, this, &TransferPipeline::hintChanged, Qt::QueuedConnection);
    connect(t, &QThread::finished, this, &TransferPipeline::onFinished, Qt::QueuedConnection);
    m_thread = t;
    t->start();
    return Outcome::Started;
}

void TransferPipeline::onNotice(int kind, qint64 value)
{
    switch (kind) {
    case TransferNotice::Waiting:
        m_byteLabel = waitingLabel(++m_waitCount);
        emit byteLabelChanged(m_byteLabel);
        break;
    case TransferNotice::Parameters:
        setBox(Transfer::BoxParameters, true);
        setTarget(180);
        break;
    case TransferNotice::Extenders:
        setBox(Transfer::BoxExtenders, true);
        setTarget(185);
        break;
    case TransferNotice::Skill:
        setBox(Transfer::BoxSkill, true);
        setTarget(190);
        break;
    case TransferNotice::Cloud:
        setBox(Transfer::BoxCloud, true);
        setTarget(195);
        break;
    case TransferNotice::Upload: {
        const qint64 total = m_shared.bytesTotal.load();
        // Below 1024 bytes the label would read "0 kBytes", so it and the box wait; 2048 bytes
        // show "2 kBytes".
        if (value > 1023) {
            m_byteLabel = QStringLiteral("%1 kBytes").arg(value / 1024);
            emit byteLabelChanged(m_byteLabel);
            setBox(Transfer::BoxConfiguration, true);
        }
        // The upload covers 0 to 175 of the scale: 524288 of 1048576 bytes give 87. The check
        // avoids a division by zero while the total is not known.
        if (total > 0)
            setTarget(int(double(value) / double(total) * 175));
        break;
    }
    default:
        break;
    }
}

void TransferPipeline::onFinished()
{
    if (m_thread) {
        // finished() is emitted shortly before the thread has really ended, so it is joined before
        // it is released. Clearing m_thread lets start() accept a new transfer.
        m_thread->wait();
        m_thread->deleteLater();
        m_thread = nullptr;
    }
    setTarget(200);
    setBox(Transfer::BoxFinished, true);
    const bool failed = m_shared.failed.load();
    const bool cancelled = m_shared.cancel.load();
    // Tested before failed, because an aborted request may have set that flag as well.
    if (cancelled) {
        m_result = Translate(QString::fromUtf8(kMsgCancelled));
        ShowMessageBox(QString::fromUtf8(kMsgCancelled));
    } else if (failed) {
        m_result = Translate(QString::fromUtf8(kMsgNotAll)) + QStringLiteral("\r\n\r\n") + m_shared.lastShownError()
            + QStringLiteral(" [") + m_finalAddress + QStringLiteral("]");
        Base::ShowTranslatedMessage(m_result);
    } else {
        // Only a complete transfer enters the history, as later comparisons take the newest entry
        // for what the gateway holds. A failed recording gives a notice and leaves the result a
        // success.
        if (m_recordHistory)
            if (const QString notice = m_recordHistory(); !notice.isEmpty())
                emit historyNotice(notice);
        m_result = Translate(QString::fromUtf8(kMsgSuccess));
        ShowMessageBox(QString::fromUtf8(kMsgSuccess), ShowMessages::TransferSucceeded);
    }
    // Also shown after a failed transfer, but not after a cancel.
    if (m_voiceMessage && !cancelled)
        ShowMessageBox(QString::fromUtf8(kMsgVoice), ShowMessages::SearchNewDevices);
    if (m_hooks.buttons)
        m_hooks.buttons(true, true);
    // Carries only the failure flag, so false does not rule out that the transfer was cancelled.
    emit finished(failed);
}
