#pragma once
// The request helpers every window uses to talk to a gateway over HTTP. Every request goes
// to the GatewayTarget it is given (Basic authentication always on). Answers are judged
// the gateway's way: 404 is a delivered command, a graceful close is success, time-outs,
// refused connections and other statuses are failures.
#include "link/GatewayTarget.h"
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

// Whether a gateway is chosen (the target's entry is not empty). When none is and no search
// runs it shows "Bitte wählen Sie zunächst einen Domora aus!" and, with an empty device
// list, starts a search and opens the Setup window (hook). The message part runs on the
// user-interface thread, so workers may call it.
bool RequireDevice(const GatewayTarget &target);
// The windows' check: RequireDevice(CurrentGatewayTarget()). User-interface thread only.
bool RequireDevice();

// The worker of one gateway request (a command, the configuration download): performs
// the call on its own thread.
class ThttpThread : public QThread
{
    Q_OBJECT
public:
    explicit ThttpThread(HttpCall call, QObject *parent = nullptr);
    const HttpAnswer &answer() const { return m_answer; }
protected:
    void run() override;
private:
    HttpCall m_call;
    HttpAnswer m_answer;
};
namespace Link {
// "Verbindung zum Domora fehlgeschlagen!", two line breaks and what the failed answer
// tells the user, in the language in use.
QString ConnectionFailureMessage(const HttpAnswer &answer);

// Performs the call on a ThttpThread while the caller waits with its event loop running
// (timers and UDP go on).
HttpAnswer PerformHttpOnWorker(const HttpCall &call);

// The form-encoded POST of body to "http://" + hostWithPort + "/control" with Basic
// authentication (also with an empty login name) and an answer of at most 1 MiB.
HttpCall ControlRequest(const QString &hostWithPort, const QByteArray &body, const AccessData &access, int timeoutMs);
} // namespace Link

// Posts a command text (already encoded; cut to 1023 characters) to /control of the target
// and waits, the event loop running. On failure shows "Verbindung zum Domora
// fehlgeschlagen!" with the error; on success, when asked, "Die Daten wurden erfolgreich
// übertragen!". The error text (and the judged answer) for callers that want it.
bool SendControl(const GatewayTarget &target, const QString &command, bool reportSuccess = false,
                 QString *error = nullptr);

// POST of body to "http://" + the target's host with port + path ("/params.json"); the
// answer text, empty on failure. Errors are shown when showErrors is set.
QString PostDevicePath(const GatewayTarget &target, const QString &path, const QString &body, bool showErrors);
// POST with an empty body to "http://" + the target's host without port + "/" + path.
bool ProbeDevicePath(const GatewayTarget &target, const QString &path);
// Plain GET of "http://" + address, decoded from UTF-8; no device check.
QString GetUrlText(const QString &addressWithoutScheme, bool *failed);

// One echo request (300 ms) to the target's host; where ICMP is not allowed, and in
// loopback-only mode (where every 127.x address answers ICMP), a TCP probe of the
// target's HTTP port (80 when it has none): a connection or a refusal means the host
// answered.
bool PingDevice(const GatewayTarget &target);

// The system resolver's first IPv4 address of host; 0.0.0.0 when unknown.
std::array<quint8, 4> HostToAddress(const QString &host, QString *internalError = nullptr);

// A query for the A record of name sent straight to the public DNS server of the
// settings (section "Config", key "Public DNS Server", host[:port], default port 53);
// the address of the first A record, empty on failure or without A record.
QString ResolveByPublicDns(const QString &name);
QString ResolveByPublicDns(const QString &name, const QHostAddress &server, quint16 port, int timeoutMs = 2000);
namespace Link {
// DNS message helpers (public for tests and the fuzzer).
QByteArray BuildDnsQuery(const QString &name, quint16 id);
QString ParseDnsAnswer(const QByteArray &answer, quint16 id);
} // namespace Link
