/*
 * Drives one update from a start method to finished(). A start method hands the gateway its
 * command; after that gateway messages, FTP signals and two timers change m_state, and changed()
 * tells the page to redraw. m_running marks an update in progress and guards the silence timer,
 * which touch() restarts on each sign of life. An update ends in handleMessage(), in fail() or,
 * when loaded from the server, quietly in the silence timer.
 */
#include "link/FirmwareUpdate.h"

#include "base/Messages.h"
#include "base/Translate.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/LinkLog.h"

namespace {
const QString kStarted = QStringLiteral("Die neue Firmware wird nun übertragen! Dieser Vorgang kann einige Minuten dauern.");
const QString kInvalidFile = QStringLiteral("Die Firmware Datei ist ungültig!");
const QString kNotDelivered = QStringLiteral("Die Datei konnte nicht übermittelt werden!");
}

FirmwareUpdate::FirmwareUpdate(QObject *parent) : QObject(parent)
{
    m_progress.setInterval(ProgressTickMs);
    m_silence.setInterval(SilenceLimitMs);
    m_silence.setSingleShot(true);
    // One percent per tick: from 0 the default 1000 ms interval fills the bar in 100 ticks, 100
    // seconds. The flag in m_state drops together with the timer, because handleMessage() compares
    // the two.
    connect(&m_progress, &QTimer::timeout, this, [this] {
        m_state.bar = qMin(100, m_state.bar + 1);
        m_state.timerRunning = m_state.bar < 100;
        if (m_state.bar >= 100)
            m_progress.stop();
        emit changed();
    });
    // Single-shot, so it fires once after a whole interval without touch().
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_running)
            return;
        if (m_fromFile) {
            fail(QStringLiteral("Übertragung fehlgeschlagen!"), true); // the FTP server closes
            return;
        }
        // From the server nothing of ours runs that must stop, and the gateway may well be
        // updating while its messages do not reach us: the page only fills its bar.
        m_running = false;
        emit finished(false);
    });
    // A command line from the gateway proves it is alive and restarts the silence limit, just as a
    // progress message does.
    connect(&m_ftp, &FirmwareFtpServer::commandReceived, this, [this](const QString &line) {
        touch();
        if (LinkLog::active())
            LinkLog::append(QStringLiteral("FTP AData: ") + line);
    });
    connect(&m_ftp, &FirmwareFtpServer::imageRequested, this, [this] {
        m_progress.stop();
        m_state.timerRunning = false;
        addStatus(QStringLiteral("Übertrage Firmware..."));
    });
    connect(&m_ftp, &FirmwareFtpServer::checksumRequested, this, [this] {
        m_progress.start();
        m_state.timerRunning = true;
        addStatus(QStringLiteral("Übertrage Prüfsumme..."));
    });
}

FirmwareUpdate::~FirmwareUpdate() = default;

void FirmwareUpdate::setEventChannel(EventChannel *events)
{
    // Without the disconnect the old channel would still deliver, and setting the same channel
    // twice would run handleMessage() twice per message.
    if (m_events)
        disconnect(m_events, nullptr, this, nullptr);
    m_events = events;
    if (m_events)
        connect(m_events, &EventChannel::firmwareMessage, this, &FirmwareUpdate::handleMessage);
}

void FirmwareUpdate::setTimingForTesting(int tickMs, int silenceMs)
{
    // Zero or a negative value restores the default interval.
    m_progress.setInterval(tickMs > 0 ? tickMs : ProgressTickMs);
    m_silence.setInterval(silenceMs > 0 ? silenceMs : SilenceLimitMs);
}

void FirmwareUpdate::addStatus(const QString &german)
{
    m_state.status << Translate(german);
    emit changed();
}

void FirmwareUpdate::touch()
{
    // start() on an active QTimer begins the interval again. The check keeps a late message from
    // arming the timer after the update has ended.
    if (m_running)
        m_silence.start();
}

bool FirmwareUpdate::startFromServer()
{
    if (m_events)
        m_events->sendHello(m_target.host()); // the gateway learns where its progress goes
    const QString command = QStringLiteral("FWUPDATESERV=%1").arg(Firmware::Release);
    // The default sender waits with the event loop running, so signals can arrive before this call
    // returns.
    const bool delivered = m_send ? m_send(command) : SendControl(m_target, command);
    if (!delivered)
        return false;
    m_fromFile = false;
    m_running = true;
    m_state.bar = 0;
    m_state.timerRunning = true;
    m_progress.start();
    m_silence.start();
    emit changed();
    ShowMessageBox(kStarted);
    return true;
}

bool FirmwareUpdate::startFromFile(const QString &imagePath, const QString &checksumPath)
{
    FirmwareFiles files;
    if (!Link::LoadFirmwareFiles(imagePath, checksumPath, &files)) {
        ShowMessageBox(kInvalidFile);
        return false;
    }
    const QString gateway = m_target.host();
    // The host becomes the FTP server's only permitted peer, so it must be a plain IPv4 address
    // and not a name. No message is shown in this case.
    if (!Link::IsFourPartAddress(gateway))
        return false;
    // The server binds the same address that the command names below, so the gateway connects back
    // to where the server listens.
    m_pc = Link::ChoosePcAddress(m_adapters ? m_adapters() : NetworkGuard::adapterInventory(), gateway);
    m_ftp.setFiles(files);
    QString error;
    if (!m_ftp.start(QHostAddress(m_pc), QHostAddress(gateway), m_ftpPort, &error)) {
        Base::ShowTranslatedMessage(Translate(kNotDelivered) + QLatin1Char(' ') + error);
        return false;
    }
    // Set before the command goes out, since the gateway may open its FTP session while the sender
    // is still waiting, and touch() ignores it unless m_running is set.
    m_fromFile = true;
    m_running = true;
    m_silence.start();
    const QString command = QStringLiteral("FWUPDATE=") + m_pc;
    const bool delivered = m_send ? m_send(command) : SendControl(m_target, command);
    // Takes back what was started above. finished() is not emitted; the caller learns of the
    // failure from the return value.
    if (!delivered) {
        m_running = false;
        m_silence.stop();
        m_ftp.stop();
        return false;
    }
    m_progress.start();
    m_state.timerRunning = true;
    ShowMessageBox(kStarted);
    m_state.bar = 1;
    emit changed();
    return true;
}

void FirmwareUpdate::fail(const QString &german, bool withMessage)
{
    // All state is reset before addStatus() emits changed(), so the page redraws with the button
    // enabled and the bar at 0. finished() comes last.
    m_running = false;
    m_ftp.stop();
    m_progress.stop();
    m_silence.stop();
    m_state.timerRunning = false;
    m_state.buttonEnabled = true;
    m_state.bar = 0;
    addStatus(german);
    if (withMessage)
        ShowMessageBox(kNotDelivered);
    emit finished(false);
}

void FirmwareUpdate::cancel()
{
    if (m_running)
        fail(QStringLiteral("Übertragung fehlgeschlagen!"), m_fromFile);
}

void FirmwareUpdate::handleMessage(const QString &text)
{
    // Remembered because the code below clears m_running. A result that arrives after the silence
    // limit still updates the page, but does not emit finished() a second time.
    const bool wasRunning = m_running;
    const FirmwareReaction r = Link::ApplyFirmwareMessage(m_state, text);
    if (!r.handled)
        return;
    touch();
    // ApplyFirmwareMessage() gets only the state, so the real timer is brought into line with its
    // flag here.
    if (m_state.timerRunning != m_progress.isActive())
        m_state.timerRunning ? m_progress.start() : m_progress.stop();
    if (r.stopServer)
        m_ftp.stop();
    if (r.finished) {
        m_running = false;
        m_silence.stop();
        if (r.success && m_events)
            m_events->setFirmwareUpdateSucceeded();
    }
    emit changed();
    if (!r.message.isEmpty())
        ShowMessageBox(r.message);
    if (r.newSearch && m_events)
        m_events->startSearch();
    if (r.finished && wasRunning)
        emit finished(r.success);
}
