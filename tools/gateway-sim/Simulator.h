#pragma once
// harbix-gateway-sim: a simulated gateway on loopback. It speaks what the gateway
// receives and answers (HTTP paths, the UDP search and events, the firmware FTP client)
// and records everything it receives as JSON lines.
#include "SimImage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUdpSocket>

class QTcpSocket;

namespace sim {

struct Fault
{
    enum Mode { None, Status, Close, Reset, Delay, Silence };
    Mode mode = None;
    int value = 0; // status code or delay in ms
};
// "404", "status=500", "close", "reset", "delay=3000", "silence"
bool ParseFault(const QString &text, Fault *out);

struct Options
{
    QHostAddress address{QStringLiteral("127.0.0.2")};
    quint16 httpPort = 0;     // 0: a free port
    quint16 udpPort = 30303;  // HARBIX_UDP_PORT sets the default
    quint16 controlPort = 0;  // 0: none (stdin commands always work)
    bool controlPortWanted = false;
    QString recordPath;
    QString filesDir;
    QString configPath;       // a configuration file served (gzip) at /config.hbc
    QString authLogin, authPassword;
    bool requireAuth = false;
    int downMs = 0;           // the HTTP port opens only after this time
    bool alsoPort80 = false;  // also serve on port 80 when that can be bound

    // WhoAmI values
    QString mac = QStringLiteral("0004A3A1B2C3");
    QString firmware = QStringLiteral("8.8");
    QString hardware = QStringLiteral("1.0");
    QString whoamiPort;       // empty: "80"
    QString login, password;  // reported in the WhoAmI reply ("-" when empty)
    QString ssid = QStringLiteral("HomeNet");
    QString kind = QStringLiteral("Domra");
    QString th433 = QStringLiteral("-90"), th868 = QStringLiteral("-85");
    QString mode433 = QStringLiteral("0"), mode868 = QStringLiteral("0");
    QString udns = QStringLiteral("0"), logging = QStringLiteral("0");
    int whoamiLines = 17;
    bool udpSilent = false;
    QHostAddress pcAddress{QStringLiteral("127.0.0.1")}; // events go here until a "D" arrives
    QString temperature = QStringLiteral("21.5");
    QMap<QString, QString> spiAnswers; // /spi.htm test body ("testir", ...) -> answer
    QMap<QString, QString> registers;  // "433,0" -> hexadecimal value (reads, writes)
    // /params.json clock: empty values follow the simulator's local clock (moved by a
    // "settime=" command).
    QString clockTime, weekday, dst;
    QStringList networks{QStringLiteral("HomeNet:6:80"), QStringLiteral("Domora:1:100"), QStringLiteral("Office:11:40")};
    QMap<QString, Fault> faults; // path ("/control", "*") -> fault
    QMap<QString, QString> variables; // values the pages' "~name~" variables get
    quint16 ftpPort = 21;       // HARBIX_FTP_PORT sets the default
    bool ftpInvalid = false;    // report "FW Invalid" instead of checking
    bool ftpNever = false;      // accept "FWUPDATE=" or "FWUPDATESERV=" but never fetch nor report
};

class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(Options o, QObject *parent = nullptr);
    bool start(QString *error);
    QJsonObject readyInfo() const;
    // One control command ("announce", "event TEXT", ...); returns the reply line.
    QString command(const QString &line);

signals:
    void quitRequested();

private:
    struct Conn;
    void record(QJsonObject o);
    void onHttpConnection();
    void onControlConnection();
    void onConnRead(QTcpSocket *s);
    void handleRequest(QTcpSocket *s, Conn &c);
    void respond(QTcpSocket *s, int status, const QByteArray &body, const QByteArray &type = "text/html",
                 const QList<QPair<QByteArray, QByteArray>> &extra = {});
    void onUdp();
    QByteArray whoAmIText() const;
    void sendEvent(const QByteArray &text);
    QJsonObject handleUpload(const QByteArray &contentType, const QByteArray &body, bool *ok);
    void applyControl(const QString &body);
    void startServerUpdate();
    void startFtpUpdate(const QString &pcAddress);
    bool listenHttp();
    void writeFiles();
    QByteArray substitute(const ImageFile &f) const;
    QByteArray paramsJson() const;
    void applySetTime(const QJsonObject &params);

    Options m_o;
    QTcpServer m_http;
    QTcpServer m_http80; // the port the WhoAmI reply names, when the main port is another
    QTcpServer m_control;
    QUdpSocket m_udp;
    QFile m_record;
    QElapsedTimer m_clock;
    QHostAddress m_pc;
    quint16 m_pcPort = 0;
    QList<ImageFile> m_files;
    QByteArray m_configGz;
    QHash<QTcpSocket *, Conn *> m_conns;
    int m_httpRequests = 0;
    int m_udpDatagrams = 0;
    int m_uploads = 0;
    qint64 m_clockOffsetSecs = 0; // of the gateway clock against the local one
};

}
