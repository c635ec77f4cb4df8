#pragma once
// The UDP event channel on port 30303 (HARBIX_UDP_PORT overrides it): the search sweep,
// the SSDP search, the keep-contact datagram, and the read handler that dispatches the
// gateway's datagrams. Consumers (trigger editor, actuator manager, learning window,
// firmware page, debug window, PC-command executor, Hue and Sonos readers, setup window)
// connect to its signals; until a window exists a test handler may stand in.
//
// In loopback-only mode the channel binds 127.0.0.1, so a simulated gateway can take
// 127.0.0.2 with the same port.
#include "link/AccessData.h"
#include "link/NetworkGuard.h"
#include "link/WhoAmI.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <optional>

class DeviceListModel;

struct SweepTiming
{
    int startDelayMs = 1000;  // before the first datagram
    int paceMs = 2;           // between two datagrams
    int beforeSsdpMs = 2000;  // after the sweep, before the first SSDP search
    int betweenSsdpMs = 3000; // between the two SSDP searches
};

namespace Link {
// The addresses a sweep sends "D" to for one adapter: a0.a1.(c OR (a2 AND m2)).h for
// c = 0..255-m2 and h = 1..254 (the mask's fourth octet is not used).
QList<QHostAddress> SweepTargets(const QHostAddress &address, const QHostAddress &mask);

// The SSDP search text.
QByteArray SsdpSearchText();
} // namespace Link

class EventChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultPort = 30303;
    static constexpr int RefreshMs = 3000;
    static constexpr int KeepContactMs = 120000;
    static constexpr int ReSearchMs = 6000;
    static constexpr int SearchTicks = 332; // of the 60 ms animation timer

    explicit EventChannel(DeviceListModel &list, QObject *parent = nullptr);
    ~EventChannel() override;

    // The port of the channel: HARBIX_UDP_PORT or 30303.
    static quint16 configuredPort();

    // Opens the socket (and, unless told otherwise, runs one sweep without animation).
    bool open(quint16 port = 0, bool initialSweep = true);
    bool isOpen() const;
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    void setSweepTiming(const SweepTiming &t) { m_timing = t; }
    // Overrides the adapter inventory (tests); empty = NetworkGuard::adapterInventory().
    void setInventoryForTesting(const QList<NetworkGuard::Adapter> &adapters) { m_inventory = adapters; }
    // SSDP target (section "Config", key "SSDP Target", default 239.255.255.250:1900).
    void setSsdpTarget(const QHostAddress &address, quint16 port);

    // The search button: ignored while a search runs.
    void startSearch();
    bool searching() const { return m_searching; }
    bool sweepRunning() const { return m_phase != Idle; }
    // Still sending "D" datagrams (start delay or sweep; the SSDP searches come later).
    bool sweepSending() const { return m_phase == StartDelay || m_phase == Sweeping; }
    // Ends the visible search (first reply, or 332 animation ticks).
    void endSearch();

    // Sends "D" to an address (selection, manual entry, keep-contact).
    void sendHello(const QString &address);
    // Checked send from the channel's socket.
    qint64 send(const QByteArray &data, const QHostAddress &to, quint16 port);

    // The read handler; called for each received datagram (public for tests and fuzzing).
    void handleDatagram(const QHostAddress &sender, const QByteArray &bytes);

    // State the read handler consults.
    void setMasterAddress(const QString &address) { m_master = address; }
    QString masterAddress() const { return m_master; }
    void setSenderCodesPaused(bool paused) { m_senderPaused = paused; } // "Aktualisieren" runs
    void setFirmwareUpdateSucceeded() { m_firmwareSucceeded = true; }
    // Settings file for "Last Device" (default: Harbix.ini).
    void setSettingsPath(const QString &iniPath) { m_iniPath = iniPath; }

    // Device list behaviour.
    void selectEntry(const QString &text);       // a gateway entry or "Cloud Verbindung"
    void chooseManualEntry();                    // "Manuelle Eingabe" chosen
    // Enter in the list; returns false (with a message) when the host cannot be resolved.
    bool confirmManualEntry(const QString &text);
    bool acceptKey(QChar key);                   // false: the key is refused

    // Timers (exposed for tests).
    QTimer &refreshTimer() { return m_refreshTimer; }
    QTimer &keepContactTimer() { return m_keepContactTimer; }
    QTimer &reSearchTimer() { return m_reSearchTimer; }

    int sweepsStarted() const { return m_sweepsStarted; }
    int searchesStarted() const { return m_searchesStarted; }

signals:
    // Every datagram (Hue and Sonos answer readers).
    void datagramReceived(const QHostAddress &sender, const QString &text);
    // A scene of the gateway fires a PC command.
    void pcCommand(int actuatorId, int command);
    // "dbg: " lines, as "time: text" (the debug window shows them when open).
    void debugLine(const QString &line);
    // Texts that are not debug lines, for the firmware page ("FW ...").
    void firmwareMessage(const QString &text);
    // "ir=", "433=", "868=": prefix without "=", the code.
    void learnedCode(const QString &prefix, const QString &code);
    void homematicFrame(const QString &text); // "hmraw=..." whole text
    void irCheck(const QString &value);       // the text after "ircheck="
    void senderCode(const SenderCode &code);
    // A WhoAmI reply of the selected gateway (fields of the Setup and main window).
    void selectedGatewayReply(const WhoAmIReply &reply);
    // A new gateway entered from a reply: start the status read and the WiFi-list read.
    void gatewayFound(const QString &address);
    // The selected entry for the status bar and the transfer button's hint.
    void selectedEntryShown(const QString &text);
    // A gateway entry was selected or confirmed: start the status read (and WiFi list).
    void statusReadRequested(const QString &address, bool withWifiList);
    // "Cloud Verbindung" selected (true) or a gateway selected (false): the setup pages.
    void cloudSelected(bool cloud);
    // The current access data were overwritten (a reply of the selected gateway or a
    // manual entry login:password@host:port); the Setup window mirrors them.
    void accessDataChanged();
    // The port of the selected gateway was moved to 80 (after the message).
    void portMoved();
    // The firmware update just succeeded and the gateway is back: offer a new transfer.
    void retransferSuggested();
    void searchStarted();
    void searchFinished();

private:
    enum Phase { Idle, StartDelay, Sweeping, BeforeSsdp, BetweenSsdp };
    void readPending();
    void startSweep();
    void sweepStep();
    void sendSsdp();
    void handleWhoAmI(const QHostAddress &sender, const QString &text);
    QString senderText(const QHostAddress &a) const;
    QString selectedAddress() const;
    // Overwrites the current access data with the values given (a reply of the selected
    // gateway, a manual entry); accessDataChanged when that changed them.
    AccessData updateAccess(const std::optional<QString> &login, const std::optional<QString> &password,
                            const std::optional<QString> &port);

    DeviceListModel &m_list;
    QUdpSocket m_socket;
    quint16 m_port = 0;
    QString m_error;
    SweepTiming m_timing;
    QList<NetworkGuard::Adapter> m_inventory;
    QHostAddress m_ssdpAddress{QStringLiteral("239.255.255.250")};
    quint16 m_ssdpPort = 1900;

    bool m_searching = false;
    Phase m_phase = Idle;
    QList<QHostAddress> m_targets;
    qsizetype m_next = 0;
    QTimer m_sweepTimer;
    QTimer m_phaseTimer;
    QTimer m_refreshTimer;
    QTimer m_searchEndTimer;
    QTimer m_keepContactTimer;
    QTimer m_reSearchTimer;

    QString m_master;
    QString m_iniPath;
    bool m_senderPaused = false;
    bool m_firmwareSucceeded = false;
    bool m_ownsSearchHook = false;
    int m_sweepsStarted = 0;
    int m_searchesStarted = 0;
};
