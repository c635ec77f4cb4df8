#pragma once
// Test helpers of the transfer tests: running harbix-cli with its own settings folder,
// and a gateway stand-in that cuts the connection in the middle of an upload.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

struct CliRun
{
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;
};

// What a run may add: environment values, bytes on stdin (closed after them), a child
// set-up (resource limits; async-signal-safe calls only).
struct CliSetup
{
    QList<QPair<QString, QString>> env;
    QByteArray input;
    std::function<void()> childSetup;
    QString programDir; // replaces HARBIX_PROGRAM_DIR when given
};

// Runs HARBIX_BIN_DIR/harbix-cli with HARBIX_APPDATA=appData (loopback only, offscreen);
// programDir replaces HARBIX_PROGRAM_DIR when given. The process ends with the test.
CliRun RunHarbixCli(const QStringList &args, const QString &appData, int timeoutMs = 60000,
                    const QString &programDir = {});
CliRun RunHarbixCli(const QStringList &args, const QString &appData, const CliSetup &setup, int timeoutMs = 60000);

// A copy of the shipped data (Theme 1, MPFS, cloud) in `to` whose theme carries an extra
// picture "pic/noise.jpg" of `bytes` incompressible bytes: images of a chosen size.
bool MakeProgramFolderWithNoise(const QString &to, qint64 bytes);

// Accepts connections on 127.0.0.1; answers requests with a body of at most cutAfter
// bytes with 200 OK, and aborts larger ones after cutAfter bytes of the body (no answer).
class CutUploadServer : public QTcpServer
{
    Q_OBJECT
public:
    // Abort: the connection is reset. Close: the server ends its side in an orderly way
    // (FIN) and reads on.
    enum class Cut { Abort, Close };
    explicit CutUploadServer(qint64 cutAfter, Cut how = Cut::Abort, QObject *parent = nullptr);
    bool start();
    QString hostWithPort() const;
    int connections() const { return m_connections; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    qint64 m_cutAfter;
    Cut m_how;
    int m_connections = 0;
};
