#pragma once
// The FTP server the gateway fetches a firmware image from ("Von Datei laden"). It binds one
// PC address, serves only the gateway being updated (any other peer is refused before the
// greeting), accepts any account from it, offers exactly the two firmware files for reading
// (no other listing, no path outside them, no upload) and opens its passive data ports in
// a fixed range. It runs on the user-interface thread's event loop.
#include "link/Firmware.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class FirmwareFtpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 21;
    static constexpr quint16 PassiveFirst = 1000;
    static constexpr quint16 PassiveLast = 65535;
    static constexpr int MaxSessions = 4;

    // HARBIX_FTP_PORT or 21.
    static quint16 configuredPort();

    explicit FirmwareFtpServer(QObject *parent = nullptr);
    ~FirmwareFtpServer() override;

    void setFiles(const FirmwareFiles &files) { m_files = files; }
    void setPassiveRange(quint16 first, quint16 last);

    // Listens on bindAddress:port (0: configuredPort()) for the gateway `peer` only.
    bool start(const QHostAddress &bindAddress, const QHostAddress &peer, quint16 port, QString *error);
    void stop();
    bool isRunning() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    int refusedPeers() const { return m_refused; }

    struct Session;

signals:
    void imageRequested();    // RETR of the image: stop the progress timer, "Übertrage Firmware..."
    void checksumRequested(); // RETR of the checksum: start the timer, "Übertrage Prüfsumme..."
    void commandReceived(const QString &line); // every command line (PASS masked)

private:
    void onNewConnection();
    void onReadyRead(Session *s);
    void handle(Session *s, const QByteArray &verb, const QString &arg);
    void reply(Session *s, const QByteArray &text);
    bool openPassive(Session *s, quint16 *port);
    void startTransfer(Session *s);
    void closeSession(Session *s);
    // The served file for a name (no folders), or nullptr.
    const QByteArray *fileFor(const QString &name, QString *canonical) const;

    QTcpServer m_server;
    QHostAddress m_peer;
    FirmwareFiles m_files;
    quint16 m_passiveFirst = PassiveFirst;
    quint16 m_passiveLast = PassiveLast;
    quint16 m_passiveNext = PassiveFirst;
    QHash<QTcpSocket *, Session *> m_sessions;
    int m_refused = 0;
};
