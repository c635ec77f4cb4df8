#pragma once
// The request helpers every window uses to talk to the selected gateway over HTTP.
// Every request goes to the current entry of the device list with the current access
// data (Basic authentication always on). Answers are judged the gateway's way: 404 is a
// delivered command, a graceful close is success, time-outs, refused connections and
// other statuses are failures.
#include "link/HttpExchange.h"

#include <QHostAddress>
#include <QThread>
#include <array>

// Time-outs of the helpers.
namespace GatewayTimeouts {
constexpr int Command = 10000;
constexpr int Status = 5000;
constexpr int Ping = 300;
// Tests shorten the command and status time-outs (0 restores the values above).
void setForTesting(int commandMs, int statusMs);
int command();
int status();
}
// Longest command text posted to /control.
constexpr int MaxCommandLength = 1023;

// Whether the device list has a non-empty text. When it is empty and no search runs it
// shows "Bitte wählen Sie zunächst einen Domora aus!" and, with an empty list, starts a
// search and opens the Setup window (hook). Safe to call from worker threads.
bool RequireDevice();

// The worker of one SendControl request; it owns its command text, flag and error.
class ThttpThread : public QThread
{
    Q_OBJECT
public:
    ThttpThread(QUrl url, QByteArray body, AccessData access, QObject *parent = nullptr);
    bool success() const { return m_success; }
    QString errorText() const { return m_error; }
    const HttpAnswer &answer() const { return m_answer; }
protected:
    void run() override;
private:
    QUrl m_url;
    QByteArray m_body;
    AccessData m_access;
    HttpAnswer m_answer;
    bool m_success = false;
    QString m_error;
};

// Posts a command text (already encoded; cut to 1023 characters) to /control of the
// selected gateway and waits, the event loop running. On failure shows "Verbindung zum
// Domora fehlgeschlagen!" with the error; on success, when asked, "Die Daten wurden
// erfolgreich übertragen!".
bool SendControl(const QString &command, bool reportSuccess = false);
// The same with an error text for callers that want it (and the judged answer).
bool SendControl(const QString &command, bool reportSuccess, QString *error);

// POST of body to "http://" + hostAndPath (DeviceHost with port + path); the answer text,
// empty on failure. Errors are shown when showErrors is set.
QString PostDevicePath(const QString &hostAndPath, const QString &body, bool showErrors);
// POST with an empty body to "http://" + DeviceHost without port + "/" + path.
bool ProbeDevicePath(const QString &path);
// Plain GET of "http://" + address, decoded from UTF-8; no device check.
QString GetUrlText(const QString &addressWithoutScheme, bool *failed);

// One echo request (300 ms); where ICMP is not allowed, and in loopback-only mode (where
// every 127.x address answers ICMP), a TCP probe of the gateway's HTTP port: a connection
// or a refusal means the host answered.
bool PingDevice(const QString &host);
enum class PingMethod { Automatic, Icmp, TcpProbe };
void SetPingMethod(PingMethod method);
// The port the TCP probe uses (the HTTP port of the current access data unless set).
void SetPingProbePort(int port); // 0 = from the current access data

// The system resolver's first IPv4 address of host; 0.0.0.0 when unknown.
std::array<quint8, 4> HostToAddress(const QString &host, QString *internalError = nullptr);

// A query for the A record of name sent straight to the public DNS server of the
// settings (section "Config", key "Public DNS Server", host[:port], default port 53);
// the address of the first A record, empty on failure or without A record.
QString ResolveByPublicDns(const QString &name);
QString ResolveByPublicDns(const QString &name, const QHostAddress &server, quint16 port, int timeoutMs = 2000);
// DNS message helpers (public for tests and the fuzzer).
QByteArray BuildDnsQuery(const QString &name, quint16 id);
QString ParseDnsAnswer(const QByteArray &answer, quint16 id);
