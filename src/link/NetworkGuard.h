#pragma once
// One guard under every socket Harbix opens (HTTP, UDP, FTP, ping, DNS).
//
// With HARBIX_LOOPBACK_ONLY=1 in the environment every destination outside 127.0.0.0/8
// (and ::1) is refused before a socket connects or a datagram leaves, the refusal is
// logged loudly, and the adapter inventory of the search sweep is 127.0.0.1/255.255.255.0.
// In that mode host names other than "localhost" are refused without being resolved,
// because resolving them could itself send a query to an outside DNS server.
#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

class QAbstractSocket;
class QUdpSocket;

namespace NetworkGuard {

bool loopbackOnly();
// Tests can switch the mode without touching the environment (std::nullopt-like: -1 = env).
void setLoopbackOnlyForTesting(int mode);

bool isLoopback(const QHostAddress &address);
// true when the guard lets traffic go to this address.
bool allowAddress(const QHostAddress &address);
// Checks a host of a URL or socket call: an address literal, "localhost", or (outside
// loopback-only mode) any name. On refusal logs and, when why is given, fills it.
bool allowHost(const QString &host, QString *why = nullptr);
// The refusal message used for every refused destination.
QString refusalText(const QString &destination);

// Checked UDP send; returns -1 (and sends nothing) when refused.
qint64 writeDatagram(QUdpSocket &socket, const QByteArray &data, const QHostAddress &to, quint16 port);
// The address our servers bind (event channel, firmware FTP server): 127.0.0.1 in
// loopback-only mode, any IPv4 address otherwise. Servers also check each peer with
// allowAddress before they answer it.
QHostAddress listenAddress();

// Checked TCP connect; returns false (and does not connect) when refused.
bool connectToHost(QAbstractSocket &socket, const QString &host, quint16 port);

struct Adapter
{
    QHostAddress address;
    QHostAddress netmask;
    bool operator==(const Adapter &) const = default;
};
// The local adapters the sweep and the firmware update use: adapters with a default
// route (IPv4), else the host's own addresses with 255.255.255.0; in loopback-only mode
// exactly 127.0.0.1/255.255.255.0.
QList<Adapter> adapterInventory();

// Every refusal so far (for tests and the diagnostics window).
int refusalCount();
}

// A QNetworkAccessManager that refuses non-permitted hosts before any connection,
// checks every redirect target and never uses a proxy in loopback-only mode.
class GuardedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit GuardedNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};
