#pragma once
// Test helpers of the transfer tests: running harbix-cli with its own settings folder,
// and a gateway stand-in that cuts the connection in the middle of an upload.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>

struct CliRun
{
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;
};

// Runs HARBIX_BIN_DIR/harbix-cli with HARBIX_APPDATA=appData (loopback only, offscreen).
CliRun RunHarbixCli(const QStringList &args, const QString &appData, int timeoutMs = 60000);

// Accepts connections on 127.0.0.1; answers requests with a body of at most cutAfter
// bytes with 200 OK, and aborts larger ones after cutAfter bytes of the body (no answer).
class CutUploadServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit CutUploadServer(qint64 cutAfter, QObject *parent = nullptr);
    bool start();
    QString hostWithPort() const;
    int connections() const { return m_connections; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    qint64 m_cutAfter;
    int m_connections = 0;
};
