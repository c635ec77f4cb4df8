#pragma once
// One firmware update as the "Firmware Update" page runs it, without the page: the
// commands to the gateway, the FTP server for an update from file, the progress timer and
// the gateway's progress messages. The page and `harbix-cli firmware` both drive it.
#include "link/Firmware.h"
#include "link/FirmwareFtpServer.h"
#include "link/GatewayTarget.h"

#include <QObject>
#include <QTimer>

#include <functional>

class EventChannel;

class FirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProgressTickMs = 1000;
    static constexpr int SilenceLimitMs = 100000; // no progress for this long: give up

    explicit FirmwareUpdate(QObject *parent = nullptr);
    ~FirmwareUpdate() override;

    // The event channel that carries the progress messages, sends "D" and searches again.
    void setEventChannel(EventChannel *events);
    // The gateway being updated (its host is the FTP server's only client).
    void setGateway(const GatewayTarget &target) { m_target = target; }
    // How commands reach the gateway (default: SendControl to the target, no success message).
    void setSender(std::function<bool(const QString &command)> send) { m_send = std::move(send); }
    // Adapter inventory (default: NetworkGuard::adapterInventory()).
    void setAdapters(std::function<QList<NetworkGuard::Adapter>()> adapters) { m_adapters = std::move(adapters); }
    void setFtpPort(quint16 port) { m_ftpPort = port; } // 0: HARBIX_FTP_PORT or 21
    void setTimingForTesting(int tickMs, int silenceMs);

    // "Von Server laden": "D", then "FWUPDATESERV=88". false when not delivered.
    bool startFromServer();
    // "Von Datei laden": the two files, the FTP server, "FWUPDATE=" + PC address.
    bool startFromFile(const QString &imagePath, const QString &checksumPath);
    // Ends a running update (window closed, CLI interrupted): the server closes.
    void cancel();

    // A progress message of the gateway (the event channel's firmwareMessage).
    void handleMessage(const QString &text);

    bool running() const { return m_running; }
    const FirmwarePageState &state() const { return m_state; }
    FirmwareFtpServer &ftpServer() { return m_ftp; }
    QTimer &progressTimer() { return m_progress; }
    QString pcAddress() const { return m_pc; }

signals:
    void changed();                  // status list, bar or button changed
    void finished(bool success);     // success, failure, time-out or cancel

private:
    void addStatus(const QString &german);
    void fail(const QString &german, bool withMessage);
    void touch();

    EventChannel *m_events = nullptr;
    GatewayTarget m_target;
    QString m_pc;
    std::function<bool(const QString &)> m_send;
    std::function<QList<NetworkGuard::Adapter>()> m_adapters;
    quint16 m_ftpPort = 0;
    FirmwareFtpServer m_ftp;
    FirmwarePageState m_state;
    QTimer m_progress;
    QTimer m_silence;
    bool m_running = false;
    bool m_fromFile = false;
};
